#include "gui/editor/SlotPicker.h"

#include <QEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>

#include <cmath>

namespace gui {

SlotPickerBox::SlotPickerBox(QWidget* parent) : QComboBox(parent)
{
    setMinimumContentsLength(kPickerChars);
    // The wheel must not give the focus either (QComboBox's default), or the first notch
    // over a box would take it and the next would change the weapon.
    setFocusPolicy(Qt::StrongFocus);
}

void SlotPickerBox::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore(); // on to the window, which may scroll
        return;
    }
    QComboBox::wheelEvent(event);
}

QSize SlotPickerBox::sizeHint() const
{
    if (!m_hint.isValid()) {
        // QComboBox's own measure for that policy: the characters and the icon, the line's
        // height, then the style's frame and arrow.
        const QFontMetrics fm = fontMetrics();
        const QSize icon = iconSize();
        const int lineHeight = qMax(int(std::ceil(QFontMetricsF(fm).height())), 14) + 2;
        const QSize text(kPickerChars * fm.horizontalAdvance(QLatin1Char('X')) + icon.width() + 4,
                         qMax(lineHeight, icon.height() + 2));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        m_hint = style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this);
    }
    return m_hint;
}

void SlotPickerBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_hint = QSize();
    QComboBox::changeEvent(event);
}

namespace slotpicker {

void fill(QComboBox* picker, const QList<model::classes::PickerEntry>& entries)
{
    // The first entry into an empty box selects it; that is no user's choice.
    const QSignalBlocker quiet(picker);
    picker->clear();
    for (const model::classes::PickerEntry& e : entries)
        picker->addItem(e.name, e.id);
    picker->setCurrentIndex(entries.isEmpty() ? -1 : 0);
}

qint16 findPos(const QComboBox* picker, const QString& idText)
{
    const QString text = idText.trimmed();
    if (text.isEmpty())
        return -1;
    bool ok = false;
    const qint16 sought = text.toShort(&ok);
    if (!ok)
        return -1;
    qint16 pos = -1;
    const int last = qMin(picker->count() - 1, 32767);
    for (int i = 0; i <= last; ++i)
        if (picker->itemData(i).toInt() == sought)
            pos = qint16(i);
    return pos;
}

QString missingText(const QString& idText)
{
    return model::classes::missingSlotText(idText);
}

namespace {

void showEntry(QComboBox* picker, int pos, const QString& placeholder)
{
    const QSignalBlocker quiet(picker);
    // Only a new text costs a new layout of the window.
    if (pos < 0 && picker->placeholderText() != placeholder)
        picker->setPlaceholderText(placeholder);
    picker->setCurrentIndex(pos < picker->count() ? pos : -1);
}

} // namespace

void showSlot(QComboBox* picker, int pos, const QString& idText)
{
    showEntry(picker, pos, pos < 0 ? missingText(idText) : QString());
}

void clearSlot(QComboBox* picker)
{
    showEntry(picker, -1, QString());
}

QString selectedIdText(const QComboBox* picker)
{
    const int i = picker->currentIndex();
    if (i < 0)
        return {};
    return QString::number(picker->itemData(i).toInt());
}

} // namespace slotpicker

} // namespace gui
