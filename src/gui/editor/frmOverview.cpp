/*
 * Shows the classes of the current configuration in a table to sort, filter and edit, with a list
 * of problems and a page of balance charts. Form_Load opens the model; once the table has painted,
 * a timer reads the remaining classes in slices, and the problems are worked out when the model is
 * complete. A change by another program starts a delay that ends in readAgain, which opens the
 * model anew and finds the selection again by class id. The view counts the proxy's rows and the
 * model its own, so rows are mapped whenever they pass between the two. Closing goes through
 * done(), which stores an open cell first.
 */
#include "gui/editor/frmOverview.h"
#include "base/FileWriter.h"
#include "base/MessageText.h"
#include "gui/app/Dialogs.h"
#include "gui/app/MenuKeys.h"
#include "gui/app/Module1.h"
#include "gui/app/UndoHistory.h"
#include "gui/app/WindowPlace.h"
#include "gui/editor/ChartPane.h"
#include "gui/editor/OverviewDelegate.h"
#include "gui/editor/frmClasses.h"
#include "gui/editor/frmOverviewSet.h"
#include "model/editor/Captions.h"
#include "model/editor/OverviewClipboard.h"
#include "model/editor/OverviewModel.h"
#include "model/editor/OverviewProblems.h"
#include "store/ClassRecord.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace gui {

namespace {

// A list of "name:width" entries, one for each shown column, in their order from left to right.
const QString kColumnsKey = QStringLiteral("overview/columns");
const QString kSortKey =
    QStringLiteral("overview/sort"); // "column:ascending" or "column:descending"
// Classes read at each turn of the event loop while the window is shown: a few milliseconds,
// so the window answers the user meanwhile.
constexpr int kSlice = 2048;
// Long enough to gather the changes of one command of another program, short enough to look
// immediate.
constexpr int kChangeDelayMs = 200;

} // namespace

// The model is also kept under its own type, so that sorting and filtering can ask it by row
// number instead of going through item data.
OverviewProxy::OverviewProxy(model::OverviewModel* model, QObject* parent)
    : QSortFilterProxyModel(parent), m_model(model)
{
    setSourceModel(model);
}

// Spaces around the text do not count, so typing one before or after the filter changes nothing
// and the rows are not filtered again.
void OverviewProxy::setNameFilter(const QString& text)
{
    const QString filter = text.trimmed();
    if (filter == m_filter)
        return;
    m_filter = filter;
    invalidateFilter();
}

// Both indexes are of the source model, so their rows go to it unmapped. The answer is for
// ascending order; the base class turns it round for a descending sort.
bool OverviewProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return m_model->lessThan(left.column(), left.row(), right.row());
}

// The base class also asks this for rows inserted later, so classes that arrive in slices obey the
// filter at once.
bool OverviewProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    return m_model->matches(sourceRow, m_filter);
}

// Builds and connects the window but opens no configuration: that is left to Form_Load, which can
// fail and say so. The model comes first because the proxy and the delegate are made from it.
frmOverview::frmOverview(Module1& module, QWidget* parent) : QDialog(parent), m(module)
{
    setObjectName(QStringLiteral("frmOverview"));
    setWindowTitle(tr("ZN KIVO 1 - Class Overview"));
    m_model = new model::OverviewModel(this);
    m_proxy = new OverviewProxy(m_model, this);
    m_delegate = new OverviewDelegate(m_model->references(), this);
    m_problems = new model::overview::ProblemList(this);
    buildControls();
    menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("menu"));
    m_history = new UndoHistory(*m.ui, this);
    m_history->addEditMenu(menu, tr("Ed&it"));
    openMenusWithF10(menu);
    buildLayout();
    // Each store of the table is one step: a cell, Set for Selected, a Paste.
    connect(m_model, &model::OverviewModel::cellsStored, this, [this](const QList<int>& rows) {
        // The rows are captured by copy, so the callback does not depend on the signal's argument,
        // which ends with the emission. Problems wait for a complete model, as with the other
        // refreshes.
        m_history->record(*m.DatDB, m_stepText, [this, rows] {
            m_model->reread(rows);
            if (m_model->isComplete())
                refreshProblems();
        });
    });
    // setModel gives a view a new selection model, so the connections to selectionModel() have to
    // come after these calls.
    lstProblems->setModel(m_problems);
    tblClasses->setModel(m_proxy);
    tblClasses->setItemDelegate(m_delegate);
    // The current class's last change came with its row: a move reads nothing.
    connect(tblClasses->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &frmOverview::showLastChange);
    connect(m_model, &model::OverviewModel::dataChanged, this, &frmOverview::showLastChange);
    connect(m_model, &model::OverviewModel::modelReset, this, &frmOverview::showLastChange);
    // This also sorts at once by the header's present indicator; restoreColumns later puts the
    // user's saved order in its place.
    tblClasses->setSortingEnabled(true);
    // The charts are made when their page is first shown. makeBalance sets balance even when it
    // can only show a reason, so it runs once.
    connect(tabOverview, &QTabWidget::currentChanged, this, [this] {
        if (tabOverview->currentWidget() == tabBalance && !balance)
            makeBalance();
    });

    m_reading = new QTimer(this);
    // With an interval of 0 the timer fires once for each turn of the event loop, so user input is
    // handled between two slices.
    m_reading->setInterval(0);
    connect(m_reading, &QTimer::timeout, this, &frmOverview::readSlice);
    m_changed = new QTimer(this);
    m_changed->setSingleShot(true);
    m_changed->setInterval(kChangeDelayMs);
    connect(m_changed, &QTimer::timeout, this, &frmOverview::readAgain);

    connect(btEditClass, &QPushButton::clicked, this, &frmOverview::btEditClass_Click);
    connect(btSetSelected, &QPushButton::clicked, this, &frmOverview::btSetSelected_Click);
    connect(btCopy, &QPushButton::clicked, this, &frmOverview::btCopy_Click);
    connect(btPaste, &QPushButton::clicked, this, &frmOverview::btPaste_Click);
    connect(btExportCsv, &QPushButton::clicked, this, &frmOverview::btExportCsv_Click);
    connect(fldFilter, &QLineEdit::textChanged, this, &frmOverview::fldFilter_Change);
    // A problem chosen by mouse or keyboard selects its cell.
    connect(lstProblems->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &frmOverview::lstProblems_Click);
    connect(tblClasses, &QTableView::doubleClicked, this, &frmOverview::tblClasses_DblClick);
    // The table's own keys for the clipboard, beside the buttons' access keys.
    auto* copy = new QAction(tblClasses);
    copy->setShortcut(QKeySequence::Copy);
    // WidgetShortcut limits the keys to the table's own focus: in an open cell editor or the
    // filter field, copy and paste still work on the text there.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &frmOverview::btCopy_Click);
    auto* paste = new QAction(tblClasses);
    paste->setShortcut(QKeySequence::Paste);
    paste->setShortcutContext(Qt::WidgetShortcut);
    connect(paste, &QAction::triggered, this, &frmOverview::btPaste_Click);
    tblClasses->addActions({copy, paste});

    // A refused edit is told once the view has closed its editor, and the editor comes back
    // with the refused value.
    connect(m_model, &model::OverviewModel::editRefused, this,
            [this](const QModelIndex& index, const QString& message, const QString&) {
                // The call below is queued and rows may move before it runs; a persistent index
                // follows them where a plain one would go stale.
                const QPersistentModelIndex at(index);
                QMetaObject::invokeMethod(
                    this, [this, at, message] { showRefusal(at, message); }, Qt::QueuedConnection);
            });
    connect(m_model, &model::OverviewModel::dataChanged, this, [this] {
        if (m_model->isComplete())
            refreshProblems();
    });
    connect(m_model, &model::OverviewModel::readFailed, this, [this](const QString& message) {
        m_reading->stop();
        m.ui->message(message);
        updateCount();
    });
    connect(m_proxy, &QSortFilterProxyModel::rowsInserted, this, &frmOverview::updateCount);
    resize(1180, 600);
    windowplace::keep(this);
}

frmOverview::~frmOverview()
{
    // Deleted with a cell still open (not closed through done()): hiding the window takes the
    // focus from the cell's editor, which would store its text through members already gone.
    // What is typed goes with the window instead.
    m_delegate->disconnect(tblClasses);
}

QString frmOverview::selectClass()
{
    return tr("You must select a class");
}

// The text has one source because readAgain both shows it and later compares the status bar with
// it, to clear no other note.
QString frmOverview::changedMeanwhile()
{
    return tr("Another program changed the classes: they are read again once this cell is stored.");
}

// Returns false, after a message, when the stores are not open or the model cannot open the
// configuration. A failure to follow other programs' changes is told too, but the window still
// opens, since the table works without it.
bool frmOverview::Form_Load()
{
    if (!m.DatDB || !m.RefDB) {
        m.ui->message(tr("The class overview cannot open: the stores are not open."));
        return false;
    }
    lblConfig->setText(m.CurrentConfig);
    QString error;
    if (!m_model->open(*m.DatDB, *m.RefDB, m.datPath(), m.CurrentConfig, &error)) {
        m.ui->message(error);
        return false;
    }
    // Widths by the kind of column and the caption, then the user's own.
    const int ch = fontMetrics().averageCharWidth();
    QHeaderView* header = tblClasses->horizontalHeader();
    for (int c = 0; c < model::overview::columnCount(); ++c) {
        const model::overview::Column& col = model::overview::columns()[c];
        int chars = 8;
        if (col.type == model::overview::ColumnType::Text)
            chars = 14;
        else if (model::overview::isSlot(col))
            chars = 16;
        else if (model::overview::isSet(col))
            chars = 30;
        const int caption =
            header->fontMetrics().horizontalAdvance(model::captions::shown(col.caption)) + 28;
        // The wider of the two wins. With an average character of 7 pixels a set column asks for
        // 30 * 7 + 12 = 222 and a plain one for 8 * 7 + 12 = 68; a caption of 60 pixels asks for
        // 60 + 28 = 88, which widens the plain column to 88.
        header->resizeSection(c, qMax(caption, chars * ch + 12));
    }
    // Has to follow the default widths, or they would overwrite the saved ones. A column without a
    // saved entry keeps its default.
    restoreColumns();
    // A configuration that open() read whole gets its problems now. For a longer one the event
    // filter waits for the first paint and then starts the reading.
    if (m_model->isComplete())
        refreshProblems();
    else
        tblClasses->viewport()->installEventFilter(this);
    updateCount();
    // What other programs change shows here as it does in the main window's list.
    if (!m.DatDB->backend().followClasses(
            this, [this] { classesChanged(); }, &error))
        m.ui->message(tr("The overview will not follow the changes of other programs (open it "
                         "again to see them): %1")
                          .arg(error));
    return true;
}

// Fills the balance page with the charts or, when no maker is to be had, with a label that gives
// the reason. Either one becomes balance, which keeps the constructor's handler from calling this
// again.
void frmOverview::makeBalance()
{
    QString error;
    const charts::PaneMaker make = charts::paneMaker(&error);
    if (!make) {
        auto* why = new QLabel(tr("The balance charts cannot be shown: %1").arg(error), tabBalance);
        why->setObjectName(QStringLiteral("lblNoCharts"));
        why->setTextFormat(Qt::PlainText);
        why->setWordWrap(true);
        why->setAlignment(Qt::AlignCenter);
        tabBalance->layout()->addWidget(why);
        balance = why;
        return;
    }
    // The charts draw the table's rows as it sorts and filters them; a click on a class's
    // bar shows that class in the table.
    charts::PaneSetup setup;
    setup.ui = m.ui;
    setup.model = m_proxy;
    setup.protectedFiles = m.protectedFiles();
    setup.classClicked = [this](int row) {
        // The pane was given the proxy, so the clicked row is a row of the proxy, while
        // selectClassRow wants one of the model. A row that is no longer there gives an invalid
        // index and the click is ignored.
        const QModelIndex source = m_proxy->mapToSource(m_proxy->index(row, 0));
        if (!source.isValid())
            return;
        tabOverview->setCurrentWidget(tblClasses);
        selectClassRow(source.row());
    };
    setup.chartSaved = [this](const QString& path) {
        statusBar->showMessage(windowplace::savedNote(tr("Chart"), path));
    };
    balance = make(setup, tabBalance);
    tabBalance->layout()->addWidget(balance);
}

// Runs when the current cell moves, when data changes and when the model is reset. An unknown
// change sets an empty text, so the note of the class shown before does not stay behind.
void frmOverview::showLastChange()
{
    const QModelIndex current = m_proxy->mapToSource(tblClasses->currentIndex());
    const store::journal::LastChange change =
        current.isValid() ? m_model->lastChange(current.row()) : store::journal::LastChange();
    lblLastChange->setText(change.isKnown() ? lastChangeText(change) : QString());
}

// A running timer is not started again, so a steady flow of changes cannot put the reading off:
// changes at 0, 50 and 150 ms lead to one reading at 200 ms.
void frmOverview::classesChanged()
{
    if (!m_changed->isActive())
        m_changed->start();
}

void frmOverview::readAgain()
{
    // A cell being typed, or a window over this one, keeps the table as it is until it is done.
    const bool typing = tblClasses->indexWidget(tblClasses->currentIndex()) != nullptr;
    // This dialog may itself be the active modal widget, which must not hold up its own reading;
    // another one on top of it does.
    const QWidget* modal = QApplication::activeModalWidget();
    if (typing || !isVisible() || (modal && modal != this)) {
        if (typing)
            statusBar->showMessage(changedMeanwhile());
        // The timer is single-shot, so it is started again here: the test repeats at each delay
        // until the table is free or done() stops the timer.
        m_changed->start();
        return;
    }
    // Only this window's own note is cleared; one about a saved file stays.
    if (statusBar->currentMessage() == changedMeanwhile())
        statusBar->clearMessage();
    // The selection and the current cell stay on their classes.
    QSet<qint64> selected;
    for (int row : selectedRows())
        selected.insert(m_model->classId(row));
    // Taken before open(), after which the old row numbers and indexes mean nothing. The class ids
    // still hold, and -1 stands for no current cell.
    const QModelIndex current = m_proxy->mapToSource(tblClasses->currentIndex());
    const qint64 currentId = current.isValid() ? m_model->classId(current.row()) : -1;
    const int currentColumn = current.isValid() ? current.column() : -1;
    // Reading of the old rows ends here. It starts again below if the newly opened model is still
    // incomplete, which can be so when there was no selection and no current cell to find.
    m_reading->stop();
    QString error;
    // The classes kept are found wherever they are in the configuration, not only among the
    // first read.
    if (!m_model->open(*m.DatDB, *m.RefDB, m.datPath(), m.CurrentConfig, &error) ||
        ((!selected.isEmpty() || currentId >= 0) && !m_model->readAll(&error))) {
        m.ui->message(error);
        updateCount();
        return;
    }
    if (!m_model->isComplete())
        m_reading->start();
    else
        refreshProblems();
    QItemSelection keep;
    QModelIndex at;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const qint64 id = m_model->classId(r);
        // One cell stands for its whole row, since the selection is widened to rows at the end.
        // Without a current cell the column is 0, as -1 would give no valid index. A class that
        // the filter hides maps to an invalid index and drops out of the selection.
        const QModelIndex cell = m_proxy->mapFromSource(m_model->index(r, qMax(0, currentColumn)));
        if (!cell.isValid())
            continue;
        if (selected.contains(id))
            keep.select(cell, cell);
        if (id == currentId)
            at = cell;
    }
    // NoUpdate moves the current cell without touching the selection, which is then set in one
    // step from the collected cells.
    if (at.isValid())
        tblClasses->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    tblClasses->selectionModel()->select(keep, QItemSelectionModel::ClearAndSelect |
                                                   QItemSelectionModel::Rows);
    // Read anew, the table stands at its top: it goes back to where the user was.
    if (at.isValid())
        tblClasses->scrollTo(at);
    updateCount();
}

bool frmOverview::eventFilter(QObject* watched, QEvent* event)
{
    // The other classes are read once the first ones are on the screen: a slice read before
    // the first paint would only keep the window from showing.
    if (watched == tblClasses->viewport() && event->type() == QEvent::Paint) {
        // The filter serves for one paint event and then removes itself.
        tblClasses->viewport()->removeEventFilter(this);
        // The filter sees the event before the viewport does, so the start is put off by one turn
        // of the event loop to let this paint finish first.
        if (!m_model->isComplete())
            QTimer::singleShot(0, m_reading, qOverload<>(&QTimer::start));
    }
    return QDialog::eventFilter(watched, event);
}

void frmOverview::readSlice()
{
    QString error;
    // After a failure the timer has to stop, or the same read would be tried, and its message
    // shown, at each turn.
    if (!m_model->readMore(kSlice, &error, false)) {
        m_reading->stop();
        m.ui->message(error);
    }
    if (m_model->isComplete()) {
        m_reading->stop();
        refreshProblems();
    }
    updateCount();
}

void frmOverview::updateCount()
{
    const int all = m_model->rowCount();
    const int shown = m_proxy->rowCount();
    // tr replaces %n with the total, which leaves %1 for arg. With 300 classes read and 12 let
    // through the text is "Showing 12 of 300 classes", followed by ", reading more..." while the
    // model is incomplete.
    QString text = shown == all ? tr("%n classes", nullptr, all)
                                : tr("Showing %1 of %n classes", nullptr, all).arg(shown);
    if (!m_model->isComplete())
        text = tr("%1, reading more...").arg(text);
    lblCount->setText(text);
}

// Works on the rows in the model, so callers make sure first that it is complete: a check of some
// of the classes would give a wrong count.
void frmOverview::refreshProblems()
{
    // The classes as the table read them: the configuration is read once for both.
    model::lint::References refs;
    QString error;
    // Replacing the list can change its current item, which would run lstProblems_Click and move
    // the table's current cell though the user chose nothing.
    const QSignalBlocker quiet(lstProblems->selectionModel());
    if (!model::lint::readReferences(*m.RefDB, &refs, &error)) {
        m_problems->setError(error);
        Label3->setText(tr("Pro&blems:"));
        return;
    }
    QList<model::overview::Problem> found =
        model::overview::problems(m_model->config(), m_model->rows(), refs);
    Label3->setText(found.isEmpty() ? tr("Pro&blems: none")
                                    : tr("Pro&blems: %1").arg(found.size()));
    // The list is moved away here, so its size has to be read for the label before this line.
    m_problems->setProblems(std::move(found));
}

// The place to edit again comes from the delegate, not from the index passed in. Without a kept
// index, or with the window hidden, the message is all that happens.
void frmOverview::showRefusal(const QModelIndex&, const QString& message)
{
    m.ui->message(message);
    const QModelIndex at = m_delegate->keptIndex();
    if (at.isValid() && isVisible()) {
        tblClasses->setCurrentIndex(at);
        tblClasses->edit(at);
    }
}

// Returns rows of the model in the order the table shows them. They are sorted while they are
// still the proxy's rows: if model rows 5 and 2 stand first and second on the screen, the result
// is 5, 2, whichever was clicked first.
QList<int> frmOverview::selectedRows() const
{
    QModelIndexList picked = tblClasses->selectionModel()->selectedRows();
    std::sort(picked.begin(), picked.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QList<int> rows;
    rows.reserve(picked.size());
    for (const QModelIndex& i : picked)
        rows.append(m_proxy->mapToSource(i).row());
    return rows;
}

// Gives the model's column numbers from left to right as the user arranged them, without the
// hidden ones. If the third of three columns was dragged to the front, the result is 2, 0, 1.
QList<int> frmOverview::visualColumns() const
{
    const QHeaderView* header = tblClasses->horizontalHeader();
    QList<int> out;
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical))
            out.append(logical);
    }
    return out;
}

bool frmOverview::requireSelection()
{
    if (!tblClasses->selectionModel()->selectedRows().isEmpty())
        return true;
    m.ui->message(selectClass());
    return false;
}

void frmOverview::btEditClass_Click()
{
    const QModelIndex current = tblClasses->currentIndex();
    // The current cell can stand on an unselected row, for instance after Ctrl and a click took
    // the row out. Such a row is not opened.
    if (!current.isValid() || !tblClasses->selectionModel()->isRowSelected(current.row())) {
        m.ui->message(selectClass());
        return;
    }
    tblClasses_DblClick(current);
}

void frmOverview::tblClasses_DblClick(const QModelIndex& index)
{
    const int row = m_proxy->mapToSource(index).row();
    if (row < 0)
        return;
    // The editor is not opened from here: the class number is left in m_editClass and the dialog
    // closes as accepted, through done().
    m_editClass = m_model->classNumber(row).toInt();
    accept();
}

// Gathers one cell for each row into a single setCells call, so the whole change is one step of
// the history. The result goes back to the dialog that asked for it.
bool frmOverview::applyToSelected(const QList<int>& rows, int column, const QVariant& value)
{
    QList<model::OverviewModel::CellValue> cells;
    for (int r : rows)
        cells.append({r, column, value});
    QString error;
    if (m_model->setCells(cells, &error))
        return true;
    m.ui->message(error);
    return false;
}

void frmOverview::btSetSelected_Click()
{
    if (!requireSelection())
        return;
    // These numbers stay right while the dialog is open: readAgain waits for as long as another
    // modal window is active, so the model is not opened anew under them.
    const QList<int> rows = selectedRows();
    const QModelIndex current = tblClasses->currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    // The value the dialog starts from is the current cell's or, without one, that of the first
    // selected class in the first column.
    const QModelIndex source = m_model->index(
        current.isValid() ? m_proxy->mapToSource(current).row() : rows.first(), column);
    frmOverviewSet dialog(
        *m_delegate, column, model::captions::shown(model::overview::columns()[column].caption),
        int(rows.size()), source.data(Qt::EditRole), source.data(Qt::DisplayRole).toString(),
        [this, rows, column](const QVariant& value) {
            // A named object, so that it lives until applyToSelected has returned; the handler of
            // cellsStored takes the step's text from m_stepText.
            const StepText step(m_stepText, tr("Set for Selected"));
            return applyToSelected(rows, column, value);
        },
        this);
    m.ui->showModal(&dialog);
}

void frmOverview::btCopy_Click()
{
    if (!requireSelection())
        return;
    QGuiApplication::clipboard()->setText(
        model::overview::copyText(*m_model, selectedRows(), visualColumns()));
}

void frmOverview::btPaste_Click()
{
    if (!requireSelection())
        return;
    model::overview::PasteTarget target;
    target.selectedRows = selectedRows();
    target.shownColumns = visualColumns();
    // The rows are listed in the order of the screen but as rows of the model, the same numbering
    // as selectedRows and currentRow.
    target.shownRows.reserve(m_proxy->rowCount());
    for (int r = 0; r < m_proxy->rowCount(); ++r)
        target.shownRows.append(m_proxy->mapToSource(m_proxy->index(r, 0)).row());
    // The current cell, or the first selected class's first shown column.
    const QModelIndex current = m_proxy->mapToSource(tblClasses->currentIndex());
    target.currentRow = current.isValid() ? current.row() : target.selectedRows.first();
    target.currentColumn = current.isValid() ? current.column() : target.shownColumns.value(0);
    QList<model::OverviewModel::CellValue> cells;
    QString error;
    const StepText step(m_stepText, tr("Paste"));
    // One call of the model: all of the paste is stored, or none of it.
    if (!model::overview::pasteCells(*m_model, QGuiApplication::clipboard()->text(), target, &cells,
                                     &error) ||
        !m_model->setCells(cells, &error))
        m.ui->message(error);
}

void frmOverview::btExportCsv_Click()
{
    QString chosen;
    const QString path = withFilterSuffix(
        m.ui->saveFileName(tr("CSV Files (*.csv);;All Files (*)"), &chosen), chosen);
    if (path.isEmpty())
        return;
    Hourglass busy(*m.ui);
    QString error;
    // The filter and the sort see only what has been read, so the rest of the configuration has to
    // come in before the shown rows are listed.
    if (!m_model->readAll(&error)) {
        // The hourglass is released before each message here, so that the user does not answer it
        // under a busy cursor.
        busy.release();
        m.ui->message(error);
        return;
    }
    m_reading->stop();
    refreshProblems();
    updateCount();
    // The table as shown: the classes the filter lets through, in the shown order.
    QList<int> rows;
    rows.reserve(m_proxy->rowCount());
    for (int r = 0; r < m_proxy->rowCount(); ++r)
        rows.append(m_proxy->mapToSource(m_proxy->index(r, 0)).row());
    const QByteArray bytes = model::overview::csvFile(*m_model, rows, visualColumns());
    // A file replaced whole, or a pipe or a device written into; never a store or kivo.ini.
    base::FileWriter file(path, base::FileWriter::Purpose::Output,
                          {tr("a CSV file"), tr("a CSV export"), &base::msgtext::shownPath});
    file.protect(m.protectedFiles());
    QString why;
    // Starting with Kept sends a failed open() to the same message as a commit() that left the
    // file unwritten, with the reason in why.
    base::FileWriter::Result result = base::FileWriter::Result::Kept;
    if (file.open(&why)) {
        file.device()->write(bytes);
        result = file.commit(&why);
    }
    busy.release();
    const QString shown = base::msgtext::shownPath(path);
    if (result == base::FileWriter::Result::Kept)
        m.ui->message(tr("The CSV file %1 could not be written: %2").arg(shown, why));
    else if (result == base::FileWriter::Result::Unsynced)
        m.ui->message(tr("The CSV file %1 was written, but %2.").arg(shown, why));
    // An Unsynced file has been written, so it gets this note as well as its message.
    if (result != base::FileWriter::Result::Kept)
        statusBar->showMessage(windowplace::savedNote(tr("CSV file"), path));
}

void frmOverview::fldFilter_Change()
{
    m_proxy->setNameFilter(fldFilter->text());
    // The proxy's rowsInserted tells only of rows that come in. A narrower filter takes rows out,
    // so the count is renewed here too.
    updateCount();
}

void frmOverview::lstProblems_Click()
{
    const QModelIndex item = lstProblems->currentIndex();
    const QVariant classNum = item.data(model::overview::ProblemList::ClassRole);
    if (!classNum.isValid())
        return;
    // The class may not have been read yet. In that case the rest is read and the class looked up
    // once more; if it is still not found, the table stays as it is.
    int row = m_model->rowOfClass(classNum.toInt());
    QString error;
    if (row < 0 && !m_model->isComplete() && m_model->readAll(&error))
        row = m_model->rowOfClass(classNum.toInt());
    // The problem's column, or the column that shows it (a mask's flag is in its set).
    const QString name = item.data(model::overview::ProblemList::ColumnRole).toString();
    int column = model::overview::indexOf(name);
    if (column < 0)
        column = model::overview::columnOfField(store::classrecord::indexOf(name));
    if (row >= 0)
        selectCell(row, column);
}

// Takes a row of the model, not of the proxy. A negative column keeps the user's present column,
// or the first one when there is no current cell.
void frmOverview::selectCell(int sourceRow, int column)
{
    if (sourceRow < 0 || sourceRow >= m_model->rowCount())
        return;
    if (column < 0)
        column = qMax(0, tblClasses->currentIndex().column());
    QModelIndex at = m_proxy->mapFromSource(m_model->index(sourceRow, column));
    if (!at.isValid()) {
        // The filter hides the class: show every class again.
        fldFilter->clear();
        at = m_proxy->mapFromSource(m_model->index(sourceRow, column));
    }
    tblClasses->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    tblClasses->scrollTo(at);
}

void frmOverview::selectClassRow(int sourceRow)
{
    selectCell(sourceRow, -1);
}

void frmOverview::done(int result)
{
    // An open editor is stored first, as leaving its cell does; a refused value keeps the
    // window open with what was typed.
    if (QWidget* editor = tblClasses->indexWidget(tblClasses->currentIndex()))
        if (!m_delegate->commit(editor))
            return;
    // The timers stop only after the open cell is stored: a refused value returns above, and the
    // window that stays open must go on reading.
    m_reading->stop();
    m_changed->stop();
    saveColumns();
    QDialog::done(result);
}

void frmOverview::restoreColumns()
{
    QHeaderView* header = tblClasses->horizontalHeader();
    const QStringList saved = QSettings().value(kColumnsKey).toStringList();
    int place = 0;
    for (const QString& entry : saved) {
        const int logical = model::overview::indexOf(entry.section(QLatin1Char(':'), 0, 0));
        // The name is compared as well, so an entry counts only for a column of exactly that name;
        // others are skipped without using up a place.
        if (logical < 0 ||
            model::overview::columns()[logical].name != entry.section(QLatin1Char(':'), 0, 0))
            continue;
        // moveSection works with places on the screen, and each accepted entry takes the next one
        // from the left. With columns a, b, c and the entries c, a, the first move gives c, a, b
        // and the second leaves a where it is. Columns without an entry end up on the right.
        header->moveSection(header->visualIndex(logical), place++);
        bool ok = false;
        const int width = entry.section(QLatin1Char(':'), 1).toInt(&ok);
        // A width that is missing, not a number or not above zero leaves the default from
        // Form_Load.
        if (ok && width > 0)
            header->resizeSection(logical, width);
    }
    // An unknown column leaves the present sort alone. Any direction other than "descending" is
    // taken as ascending.
    const QString sort = QSettings().value(kSortKey).toString();
    const int sorted = model::overview::indexOf(sort.section(QLatin1Char(':'), 0, 0));
    if (sorted >= 0 &&
        model::overview::columns()[sorted].name == sort.section(QLatin1Char(':'), 0, 0))
        tblClasses->sortByColumn(sorted,
                                 sort.section(QLatin1Char(':'), 1) == QLatin1String("descending")
                                     ? Qt::DescendingOrder
                                     : Qt::AscendingOrder);
}

// Writes the same "name:width" and "name:direction" forms that restoreColumns reads. Hidden
// columns are left out, as visualColumns skips them.
void frmOverview::saveColumns() const
{
    const QHeaderView* header = tblClasses->horizontalHeader();
    QStringList out;
    for (int logical : visualColumns())
        out.append(QStringLiteral("%1:%2")
                       .arg(model::overview::columns()[logical].name)
                       .arg(header->sectionSize(logical)));
    QSettings().setValue(kColumnsKey, out);
    // The indicator may stand on no column of the table. The saved entry is then removed, or the
    // next opening would bring back an older sort.
    const int sorted = header->sortIndicatorSection();
    if (sorted >= 0 && sorted < model::overview::columnCount())
        QSettings().setValue(kSortKey, QStringLiteral("%1:%2").arg(
                                           model::overview::columns()[sorted].name,
                                           header->sortIndicatorOrder() == Qt::DescendingOrder
                                               ? QStringLiteral("descending")
                                               : QStringLiteral("ascending")));
    else
        QSettings().remove(kSortKey);
}

} // namespace gui
