#pragma once

#include <QDialog>
#include <QList>
#include <QSortFilterProxyModel>

#include <optional>

namespace model {
class OverviewModel;
}
class QLabel;
class QLineEdit;
class QListView;
class QMenuBar;
namespace model::overview {
class ProblemList;
}
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableView;
class QTimer;

namespace gui {

class Module1;
class OverviewDelegate;
class UndoHistory;

// Sorts and filters the overview's rows straight from the model's values.
class OverviewProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit OverviewProxy(model::OverviewModel* model, QObject* parent = nullptr);
    void setNameFilter(const QString& text);
    const QString& nameFilter() const { return m_filter; }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    model::OverviewModel* m_model;
    QString m_filter;
};

// The class overview: every class of the configuration in CurrentConfig side by side, edited
// in place by the class editor's rules, with the problems of the classes below the table.
class frmOverview : public QDialog
{
    Q_OBJECT
public:
    frmOverview(Module1& m, QWidget* parent = nullptr);
    ~frmOverview() override;

    // The load: the reference lists and the first classes; the others are read while the
    // window is shown. False (with a message shown) when the window cannot open.
    bool Form_Load();

    model::OverviewModel* model() const { return m_model; }
    QSortFilterProxyModel* proxy() const { return m_proxy; }
    // The class "Edit Class" chose: the class editor opens on it once the overview is closed.
    std::optional<int> classToEdit() const { return m_editClass; }

    void btEditClass_Click();
    void btSetSelected_Click();
    void btCopy_Click();
    void btPaste_Click();
    void btExportCsv_Click();
    void fldFilter_Change();
    void lstProblems_Click();
    void tblClasses_DblClick(const QModelIndex& index);

public slots:
    // Selects the class of that model row (a row of model(), not of the proxy) and shows it.
    void selectClassRow(int sourceRow);

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QString selectClass();
    static QString changedMeanwhile(); // the status line while a cell is being typed
    void buildControls();
    void buildLayout();
    void readSlice();
    void refreshProblems();
    void updateCount();
    void showLastChange();
    void showRefusal(const QModelIndex& sourceIndex, const QString& message);
    bool requireSelection();
    QList<int> selectedRows() const; // model rows, in the order the table shows them
    QList<int> visualColumns() const;
    void selectCell(int sourceRow, int column);
    bool applyToSelected(const QList<int>& rows, int column, const QVariant& value);
    QString pasteText(const QString& text, const QList<int>& rows);
    // Another program changed the classes: they are read again once no cell is being typed.
    void classesChanged();
    void readAgain();
    void makeBalance();
    void restoreColumns();
    void saveColumns() const;

    Module1& m;
    QMenuBar* menu = nullptr;
    UndoHistory* m_history = nullptr;
    // What the Edit menu calls the store under way: a cell unless a command says otherwise.
    QString m_stepText = tr("Edit Cell");
    struct StepText
    {
        StepText(QString& text, const QString& command) : m_text(text), m_was(text)
        {
            m_text = command;
        }
        ~StepText() { m_text = m_was; }
        StepText(const StepText&) = delete;
        StepText& operator=(const StepText&) = delete;

    private:
        QString& m_text;
        QString m_was;
    };
    model::OverviewModel* m_model = nullptr;
    OverviewProxy* m_proxy = nullptr;
    OverviewDelegate* m_delegate = nullptr;
    QTimer* m_reading = nullptr;
    QTimer* m_changed = nullptr; // gathers a burst of changes; waits while a cell is typed
    std::optional<int> m_editClass;

    QLabel* Label1 = nullptr;
    QLabel* lblConfig = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* fldFilter = nullptr;
    QLabel* lblCount = nullptr;
    QTabWidget* tabOverview = nullptr;
    QTableView* tblClasses = nullptr;
    // The Balance tab: the classes of the table as charts, made when it is first opened.
    QWidget* tabBalance = nullptr;
    QWidget* balance = nullptr;
    QLabel* Label3 = nullptr;
    QListView* lstProblems = nullptr;
    model::overview::ProblemList* m_problems = nullptr;
    QPushButton* btEditClass = nullptr;
    QPushButton* btSetSelected = nullptr;
    QPushButton* btCopy = nullptr;
    QPushButton* btPaste = nullptr;
    QPushButton* btExportCsv = nullptr;
    QStatusBar* statusBar = nullptr; // where a file written went
    QLabel* lblLastChange = nullptr; // who changed the current class last, and when
};

} // namespace gui
