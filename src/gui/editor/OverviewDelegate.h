#pragma once

#include "model/editor/OverviewColumns.h"

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QVariant>

namespace gui {

// The editors of the overview's cells, as the class editor edits the same fields: a text
// field for texts and numbers (the typed text is converted when it is stored), a slot picker
// for weapons and grenades, a list of check boxes for items and abilities. A value the model
// refuses is kept, so the editor reopened on that cell shows it again.
class OverviewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    OverviewDelegate(const model::overview::References& refs, QObject* parent = nullptr);

    // An editor for a value of the column, and its value: typed text for a text field, an
    // identifier for a picker, bits for a set.
    QWidget* createValueEditor(QWidget* parent, int column) const;
    void setEditorValue(QWidget* editor, int column, const QVariant& editValue,
                        const QString& text) const;
    QVariant editorValue(QWidget* editor, int column) const;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // Stores what an open editor holds and closes it, as leaving the cell does. False when the
    // model refused it: the value is kept for the cell.
    bool commit(QWidget* editor);
    bool hasKept() const { return m_kept.isValid(); }
    QModelIndex keptIndex() const { return m_kept; }

private:
    const model::overview::References& m_refs;
    // A refused value and its cell.
    mutable QPersistentModelIndex m_kept;
    mutable QVariant m_keptValue;
    mutable bool m_refused = false;
};

} // namespace gui
