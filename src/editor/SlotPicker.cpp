/*
 * Sizes a combo box by its font and style instead of its entries, and converts between entries and
 * identifier text. fill stores each identifier as item data, which findPos searches and
 * selectedIdText reads back.
 */
#include "editor/SlotPicker.h"

#include <QEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <cmath>

SlotPickerBox::SlotPickerBox(QWidget* parent) : QComboBox(parent)
{
    setMinimumContentsLength(kPickerChars);
}

QSize SlotPickerBox::sizeHint() const
{
    // Measured once and kept; changeEvent discards the value when the font or style changes, so
    // the next call measures again.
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

void fill(QComboBox* picker, const QList<classes::PickerEntry>& entries)
{
    // The first entry into an empty box selects it; that is no user's choice.
    const QSignalBlocker quiet(picker);
    picker->clear();
    for (const classes::PickerEntry& e : entries)
        picker->addItem(e.name, e.id);
    picker->setCurrentIndex(entries.isEmpty() ? -1 : 0);
}

qint16 findPos(const QComboBox* picker, const QString& idText)
{
    const QString text = idText.trimmed();
    qint32 sought = 0;
    if (!text.isEmpty()) {
        bool ok = false;
        // toShort also fails on numbers out of range: "40000" gives position 0, as "abc" does.
        sought = text.toShort(&ok);
        if (!ok)
            return 0;
    }
    qint16 pos = 0;
    // The cap keeps every position within qint16.
    const int last = qMin(picker->count() - 1, 32767);
    // There is no early exit, so the last duplicate wins: with identifiers 0, 5, 7, 5 the text "5"
    // gives 3. Entry 0 is not compared, being the result for no match anyway.
    for (int i = 1; i <= last; ++i)
        if (picker->itemData(i).toInt() == sought)
            pos = qint16(i);
    return pos;
}

QString selectedIdText(const QComboBox* picker)
{
    const int i = picker->currentIndex();
    if (i < 0)
        return {};
    return QString::number(picker->itemData(i).toInt());
}

} // namespace slotpicker
