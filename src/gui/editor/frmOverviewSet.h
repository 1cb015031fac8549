#pragma once

#include <QDialog>
#include <QVariant>

#include <functional>

class QLabel;
class QPushButton;

namespace gui {

class OverviewDelegate;

// "Set for Selected...": one value for one column of the selected classes, chosen with the
// editor of the column's cells. OK hands the value to the overview, which stores it; a value
// refused keeps the window open with what was chosen.
class frmOverviewSet : public QDialog
{
    Q_OBJECT
public:
    // apply stores the value and says whether it landed (it shows the message itself).
    frmOverviewSet(const OverviewDelegate& delegate, int column, const QString& caption,
                   int classes, const QVariant& editValue, const QString& text,
                   std::function<bool(const QVariant&)> apply, QWidget* parent = nullptr);

    QWidget* valueEditor() const { return m_editor; }

    void btOK_Click();

private:
    const OverviewDelegate& m_delegate;
    int m_column;
    std::function<bool(const QVariant&)> m_apply;
    QLabel* Label1 = nullptr;
    QWidget* m_editor = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;
};

} // namespace gui
