/*
 * A dialog that asks for one value and passes it on without storing it. The delegate creates and
 * fills the editor for the column, and on OK reads the value back for m_apply; only a true result
 * closes the dialog. The delegate is held by reference and must outlive the dialog, and m_apply
 * must not be empty when OK is pressed.
 */
#include "gui/editor/frmOverviewSet.h"
#include "gui/editor/OverviewDelegate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace gui {

frmOverviewSet::frmOverviewSet(const OverviewDelegate& delegate, int column, const QString& caption,
                               int classes, const QVariant& editValue, const QString& text,
                               std::function<bool(const QVariant&)> apply, QWidget* parent)
    : QDialog(parent), m_delegate(delegate), m_column(column), m_apply(std::move(apply))
{
    setObjectName(QStringLiteral("frmOverviewSet"));
    setWindowTitle(tr("Set for Selected"));

    // tr fills in %n before arg fills in %1: caption "Speed" with 3 classes gives "&Speed of the 3
    // selected classes:", and Alt+S reaches the editor.
    Label1 = new QLabel(classes == 1
                            ? tr("&%1 of the selected class:").arg(caption)
                            : tr("&%1 of the %n selected classes:", nullptr, classes).arg(caption),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    m_editor = delegate.createValueEditor(this, column);
    m_editor->setObjectName(QStringLiteral("fldValue"));
    delegate.setEditorValue(m_editor, column, editValue, text);
    Label1->setBuddy(m_editor);

    btOK = new QPushButton(tr("&OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btCancel = new QPushButton(tr("&Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    connect(btOK, &QPushButton::clicked, this, &frmOverviewSet::btOK_Click);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Label1);
    lay->addWidget(m_editor, 1);
    lay->addLayout(buttons);
    // At least 320 wide: a hint of 250 becomes 320, one of 400 stays.
    resize(qMax(sizeHint().width(), 320), sizeHint().height());
}

void frmOverviewSet::btOK_Click()
{
    if (m_apply(m_delegate.editorValue(m_editor, m_column)))
        accept();
}

} // namespace gui
