/*
 * Creates, fills, reads and places the cell editors of a table, choosing the widget by the
 * column's kind. The view drives it through createEditor, setEditorData and setModelData, which
 * rely on the value functions that also work without a model index. Later steps recognise the
 * editor by its widget class, so the kinds must stay distinguishable by qobject_cast. When the
 * model refuses a value, setModelData keeps it with its cell, and the next setEditorData for that
 * cell uses it up. commit runs the store and close steps at once and reports whether the model
 * accepted.
 */
#include "gui/editor/OverviewDelegate.h"
#include "gui/editor/SlotPicker.h"
#include "model/editor/Captions.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

namespace gui {

using model::overview::Column;

namespace {

const Column& columnAt(int column)
{
    return model::overview::columns()[column];
}

} // namespace

// The reference lists are held by reference, so they must outlive the delegate.
OverviewDelegate::OverviewDelegate(const model::overview::References& refs, QObject* parent)
    : QStyledItemDelegate(parent), m_refs(refs)
{
}

QWidget* OverviewDelegate::createValueEditor(QWidget* parent, int column) const
{
    const Column& c = columnAt(column);
    QWidget* editor = nullptr;
    if (model::overview::isSlot(c)) {
        auto* picker = new SlotPickerBox(parent);
        slotpicker::fill(picker, m_refs.entries(c));
        picker->setAccessibleName(model::captions::shown(c.caption));
        editor = picker;
    } else if (model::overview::isSet(c)) {
        auto* list = new QListWidget(parent);
        const QList<model::classes::BoxRow>& boxes = m_refs.boxes(c);
        for (int k = 0; k < boxes.size(); ++k) {
            auto* item = new QListWidgetItem(boxes[k].name, list);
            // A disabled reference row shows the stored flag and cannot be changed, as its
            // greyed box in the class editor.
            item->setFlags(boxes[k].enabled
                               ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable
                               : Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            // Each item carries its bit number, which is its position in the box list and not the
            // row's identifier.
            item->setData(Qt::UserRole, k);
        }
        list->setAccessibleName(model::captions::shown(c.caption));
        editor = list;
    } else {
        auto* field = new QLineEdit(parent);
        field->setAccessibleName(model::captions::shown(c.caption));
        editor = field;
    }
    editor->setObjectName(QStringLiteral("cellEditor"));
    return editor;
}

void OverviewDelegate::setEditorValue(QWidget* editor, int column, const QVariant& editValue,
                                      const QString& text) const
{
    const Column& c = columnAt(column);
    if (auto* field = qobject_cast<QLineEdit*>(editor)) {
        field->setText(text);
        field->selectAll();
    } else if (auto* picker = qobject_cast<QComboBox*>(editor)) {
        const QSignalBlocker quiet(picker);
        int pos = -1;
        // Both sides must be valid, since an invalid variant converts to 0 and a null slot would
        // otherwise match an entry with identifier 0. The loop runs to the end, so the last of
        // several equal identifiers is selected.
        for (int i = 0; i < picker->count(); ++i)
            if (editValue.isValid() && picker->itemData(i).isValid() &&
                picker->itemData(i).toLongLong() == editValue.toLongLong())
                pos = i;
        if (pos < 0) {
            // The picker shows what the slot holds, also when no enabled entry has it.
            picker->insertItem(0, model::overview::slotText(m_refs.entries(c), editValue),
                               editValue);
            // The inserted entry carries the original value as its data, so reading an untouched
            // picker gives back the same identifier or null.
            pos = 0;
        }
        picker->setCurrentIndex(pos);
    } else if (auto* list = qobject_cast<QListWidget*>(editor)) {
        // A null value converts to 0 and leaves every box unchecked. The value 5 checks the items
        // with bit numbers 0 and 2.
        const qint64 bits = editValue.toLongLong();
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            const int k = item->data(Qt::UserRole).toInt();
            item->setCheckState(bits & (qint64(1) << k) ? Qt::Checked : Qt::Unchecked);
        }
        if (list->count() > 0)
            list->setCurrentRow(0);
    }
}

QVariant OverviewDelegate::editorValue(QWidget* editor, int) const
{
    if (auto* field = qobject_cast<QLineEdit*>(editor))
        return field->text();
    if (auto* picker = qobject_cast<QComboBox*>(editor)) {
        const QVariant id = picker->currentData();
        return id.isValid() ? QVariant(id.toLongLong()) : QVariant();
    }
    if (auto* list = qobject_cast<QListWidget*>(editor)) {
        qint64 bits = 0;
        // Disabled items are read too, so their stored flags survive an edit of the others.
        // Checked items 0 and 2 give 1 | 4 = 5; no checked item gives 0, not null.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                bits |= qint64(1) << list->item(i)->data(Qt::UserRole).toInt();
        return bits;
    }
    return {};
}

QWidget* OverviewDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const
{
    QWidget* editor = createValueEditor(parent, index.column());
    if (auto* field = qobject_cast<QLineEdit*>(editor))
        field->setFrame(false);
    if (auto* picker = qobject_cast<QComboBox*>(editor)) {
        // A choice from the list is the edit: stored at once, as the class editor's Click.
        auto* self = const_cast<OverviewDelegate*>(this);
        // activated is raised by the user's choice and not by setCurrentIndex, so filling the
        // editor does not commit it. The cast is needed because this method is const while commit
        // is not.
        connect(picker, &QComboBox::activated, self, [self, picker] { self->commit(picker); });
    }
    return editor;
}

void OverviewDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The kept value is copied and cleared before use, so it is shown once and a later opening
    // reads the model again. For a text field it is the typed text itself, unconverted.
    if (m_kept.isValid() && QModelIndex(m_kept) == index) {
        const QVariant kept = m_keptValue;
        m_kept = QPersistentModelIndex();
        m_keptValue.clear();
        setEditorValue(editor, index.column(), kept, kept.toString());
        return;
    }
    // Pickers and sets work from the stored value, a text field from the shown text.
    setEditorValue(editor, index.column(), index.data(Qt::EditRole),
                   index.data(Qt::DisplayRole).toString());
}

void OverviewDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const
{
    const QVariant value = editorValue(editor, index.column());
    // The model alone decides whether a value is acceptable. The persistent index lets the kept
    // value follow its cell when rows move.
    m_refused = !model->setData(index, value, Qt::EditRole);
    if (m_refused) {
        m_kept = index;
        m_keptValue = value;
    }
}

void OverviewDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    QRect r = editor->geometry();
    if (auto* list = qobject_cast<QListWidget*>(editor)) {
        // The whole list below the cell, as a drop-down shows it.
        const int rows = qBound(1, list->count(), 12);
        // An empty list has no row to measure, so the cell's height stands in.
        const int row = list->sizeHintForRow(0) > 0 ? list->sizeHintForRow(0) : r.height();
        r.setHeight(rows * row + 2 * list->frameWidth() + 2);
        r.setWidth(qMax(r.width(), list->sizeHintForColumn(0) + 40));
    } else if (auto* picker = qobject_cast<QComboBox*>(editor)) {
        // The picker may outgrow its cell but never gets smaller than it.
        r.setWidth(qMax(r.width(), picker->sizeHint().width()));
        r.setHeight(qMax(r.height(), picker->sizeHint().height()));
    }
    editor->setGeometry(r);
}

bool OverviewDelegate::commit(QWidget* editor)
{
    // Cleared first, so a refusal from an earlier edit is not reported for this one.
    m_refused = false;
    // The view answers this signal by calling setModelData, which sets m_refused before the emit
    // returns. It must precede closeEditor, because the value is read from the open editor.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    return !m_refused;
}

} // namespace gui
