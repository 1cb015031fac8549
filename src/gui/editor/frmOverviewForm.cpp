/*
 * Builds the class overview window in two steps that share the widget members. buildControls
 * creates the widgets and sets how they behave; buildLayout then arranges them, so it has to run
 * second, or it would place null pointers. The menu bar is made in neither: buildLayout attaches
 * whatever menu holds at that moment. The status bar and its label are made only in buildLayout,
 * so nothing may write to them earlier.
 */
#include "gui/app/BlueLabel.h"
#include "gui/app/Module1.h"
#include "gui/app/WindowPlace.h"
#include "gui/editor/frmOverview.h"
#include "model/editor/OverviewColumns.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace gui {

// The overview's controls and their arrangement; the handlers are in frmOverview.cpp.

void frmOverview::buildControls()
{
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    Label1 = label("Label1", tr("Config Name:"));
    lblConfig = new BlueLabel(this);
    lblConfig->setObjectName(QStringLiteral("lblConfig"));
    // A name containing something like <b> is shown as typed instead of being read as rich text.
    lblConfig->setTextFormat(Qt::PlainText);
    lblConfig->setAccessibleName(tr("Config Name"));
    QFont bold = lblConfig->font();
    bold.setBold(true);
    lblConfig->setFont(bold);

    Label2 = label("Label2", tr("&Filter:"));
    fldFilter = new QLineEdit(this);
    fldFilter->setObjectName(QStringLiteral("fldFilter"));
    fldFilter->setPlaceholderText(tr("class name or model"));
    fldFilter->setClearButtonEnabled(true);
    fldFilter->setAccessibleName(tr("Filter"));
    // The & in a label's text works only through a buddy: Alt+F on Label2 moves the focus to
    // fldFilter.
    Label2->setBuddy(fldFilter);
    lblCount = label("lblCount", {});

    tabOverview = new QTabWidget(this);
    tabOverview->setObjectName(QStringLiteral("tabOverview"));
    tblClasses = new QTableView(tabOverview);
    tblClasses->setObjectName(QStringLiteral("tblClasses"));
    tblClasses->setAccessibleName(tr("Classes"));
    tabOverview->addTab(tblClasses, tr("&Table"));
    // The charts are made when the tab is first opened (makeBalance).
    tabBalance = new QWidget(tabOverview);
    tabBalance->setObjectName(QStringLiteral("tabBalance"));
    // The layout starts empty and without margins, so a widget added later fills the page to its
    // edges.
    new QVBoxLayout(tabBalance);
    tabBalance->layout()->setContentsMargins({});
    tabOverview->addTab(tabBalance, tr("B&alance"));

    // Rows of one line each and widths by the kind of column: measuring the cells of
    // thousands of classes would cost more than reading them.
    tblClasses->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblClasses->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // DoubleClicked is left out, so a double click does not open a cell editor by itself.
    tblClasses->setEditTriggers(QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed |
                                QAbstractItemView::SelectedClicked);
    tblClasses->setWordWrap(false);
    tblClasses->setAlternatingRowColors(true);
    tblClasses->verticalHeader()->hide();
    tblClasses->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One fixed height serves all rows: a font 16 pixels high gives rows of 24.
    tblClasses->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    QHeaderView* header = tblClasses->horizontalHeader();
    // Once columns can be dragged, a column's visual position may differ from its model index;
    // code that needs the order on screen must map between the two.
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(true);
    // Section -1 means no column, so no sort arrow shows at first.
    header->setSortIndicator(-1, Qt::AscendingOrder);

    Label3 = label("Label3", tr("Pro&blems:"));
    lstProblems = new QListView(this);
    lstProblems->setObjectName(QStringLiteral("lstProblems"));
    lstProblems->setAccessibleName(tr("Problems"));
    // The view measures one item and uses its size for all, which holds only while every problem
    // has the same height.
    lstProblems->setUniformItemSizes(true);
    lstProblems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Label3->setBuddy(lstProblems);

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Enter in the table or the filter must not press a button.
        b->setAutoDefault(false);
        return b;
    };
    btEditClass = button("btEditClass", tr("&Edit Class"));
    btSetSelected = button("btSetSelected", tr("&Set for Selected..."));
    btCopy = button("btCopy", tr("&Copy"));
    btPaste = button("btPaste", tr("&Paste"));
    btExportCsv = button("btExportCsv", tr("E&xport CSV..."));
}

void frmOverview::buildLayout()
{
    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(lblConfig);
    top->addSpacing(24);
    top->addWidget(Label2);
    top->addWidget(fldFilter, 1);
    top->addSpacing(12);
    top->addWidget(lblCount);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btEditClass, btSetSelected, btCopy, btPaste, btExportCsv})
        buttons->addWidget(b);
    buttons->addStretch(1);

    const int lines = 5;
    // Room for about five problems: a font height of 16 gives 16 * 5 + 12 = 92 pixels. Longer
    // lists scroll.
    lstProblems->setFixedHeight(lstProblems->fontMetrics().height() * lines + 12);

    const windowplace::Frame frame = windowplace::scrolling(this);
    frame.outer->setMenuBar(menu);
    auto* main = new QVBoxLayout(frame.content);
    main->addLayout(top);
    // The only stretch in this column, so extra window height goes to the tabs.
    main->addWidget(tabOverview, 1);
    main->addWidget(Label3);
    main->addWidget(lstProblems);
    main->addLayout(buttons);
    statusBar = windowplace::addStatusBar(this, frame.outer);
    // Who changed the current class last, from the journal, beside the notes of files written.
    lblLastChange = new QLabel(statusBar);
    lblLastChange->setObjectName(QStringLiteral("lblLastChange"));
    lblLastChange->setTextFormat(Qt::PlainText);
    // A permanent widget is not hidden by the temporary messages of showMessage.
    statusBar->addPermanentWidget(lblLastChange);

    // Each call puts its second widget right after its first, so the pairs must stay chained in
    // this order; a new control needs both of its neighbours' calls changed.
    setTabOrder(fldFilter, tabOverview);
    setTabOrder(tabOverview, tblClasses);
    setTabOrder(tblClasses, lstProblems);
    setTabOrder(lstProblems, btEditClass);
    setTabOrder(btEditClass, btSetSelected);
    setTabOrder(btSetSelected, btCopy);
    setTabOrder(btCopy, btPaste);
    setTabOrder(btPaste, btExportCsv);
}

} // namespace gui
