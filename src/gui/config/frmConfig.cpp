#include "gui/config/frmConfig.h"
#include "base/MessageText.h"
#include "gui/app/DataControl.h"
#include "gui/app/Dialogs.h"
#include "gui/app/MenuKeys.h"
#include "gui/app/Module1.h"
#include "gui/app/UndoHistory.h"
#include "gui/app/WindowPlace.h"
#include "gui/app/frmAbout.h"
#include "gui/app/frmGuide.h"
#include "gui/editor/frmClasses.h"
#include "gui/editor/frmOverview.h"
#include "gui/refdata/RefEditors.h"
#include "model/classfile/Import.h"
#include "model/config/ConfigCommands.h"
#include "model/config/ConfigName.h"
#include "store/Journal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStringListModel>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace gui {

namespace {
const char* const kSelectFirst =
    QT_TRANSLATE_NOOP("gui::frmConfig", "You must select a class configuration");
// Long enough to gather the notices of one command of another author (an import sends one
// per statement), short enough to look immediate.
constexpr int kChangeDelayMs = 200;
} // namespace

class frmConfig::Command
{
public:
    explicit Command(frmConfig& w) : m_w(w) { ++m_w.m_commands; }
    ~Command()
    {
        if (--m_w.m_commands == 0 && m_w.m_changePending)
            m_w.m_changeTimer->start();
    }
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

private:
    frmConfig& m_w;
};

template <typename Handler> auto frmConfig::asCommand(Handler handler)
{
    return [this, handler] {
        const Command running(*this);
        (this->*handler)();
    };
}

frmConfig::frmConfig(Module1& module, QWidget* parent) : QMainWindow(parent), m(module)
{
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(tr("ZN Kivorra (KIVO) - Version 1.4"));

    auto* central = new QWidget(this);
    setCentralWidget(central);

    Label1 = new QLabel(tr("C&lass Configurations"), central);
    Label1->setObjectName(QStringLiteral("Label1"));
    // A view on a list of names rather than an item widget: with thousands of
    // configurations, one item object per name costs more than reading the names.
    classlist = new QListView(central);
    classlist->setObjectName(QStringLiteral("classlist"));
    ConfigNames = new QStringListModel(classlist);
    classlist->setModel(ConfigNames);
    classlist->setSelectionMode(QAbstractItemView::SingleSelection);
    classlist->setEditTriggers(QAbstractItemView::NoEditTriggers);
    classlist->setUniformItemSizes(true);
    Label1->setBuddy(classlist);

    auto makeButton = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, central);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    btNew = makeButton("btNew", tr("&New"));
    btDelete = makeButton("btDelete", tr("&Delete"));
    btEdit = makeButton("btEdit", tr("&Edit..."));
    btOverview = makeButton("btOverview", tr("&Overview..."));
    btCopy = makeButton("btCopy", tr("Make &Copy"));
    btRename = makeButton("btRename", tr("&Rename..."));
    btImport = makeButton("btImport", tr("&Import from Class File..."));
    btImport->setMinimumHeight(btNew->sizeHint().height() * 2);

    // The data controls of the window's design; the user does not operate them.
    auto makeData = [&](const char* name, const QString& caption) {
        auto* d = new DataControl(*m.ui, central);
        d->setObjectName(QLatin1String(name));
        d->setCaption(caption);
        d->setRecordSource(QStringLiteral("select * from package where ") +
                           store::journal::livePackages());
        d->hide();
        return d;
    };
    dbConfig = makeData("dbConfig", QStringLiteral("package"));
    dbConfig2 = makeData("dbConfig2", QStringLiteral("db2"));
    dbConfig3 = makeData("dbConfig3", QStringLiteral("db3"));

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btNew);
    buttons->addWidget(btDelete);
    buttons->addWidget(btEdit);
    buttons->addWidget(btOverview);
    buttons->addSpacing(24);
    buttons->addWidget(btCopy);
    buttons->addWidget(btRename);
    buttons->addWidget(btImport);
    buttons->addStretch(1);

    auto* grid = new QGridLayout(central);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(classlist, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->setColumnStretch(0, 1);

    // Menus. Each caption carries an access key (the letter after "&"), so Alt with it
    // opens the menu or runs the entry; the shown words are the documented ones.
    auto addMenu = [&](const char* name, const QString& title) {
        QMenu* menu = menuBar()->addMenu(title);
        menu->setObjectName(QLatin1String(name));
        return menu;
    };
    auto addEntry = [&](QMenu* menu, const char* name, const QString& text, auto handler) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, asCommand(handler));
        return a;
    };
    QMenu* mnuFile = addMenu("mnuFile", tr("&File"));
    QAction* refresh =
        addEntry(mnuFile, "mnuRefresh", tr("&Refresh"), &frmConfig::mnuRefresh_Click);
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    refresh->setShortcutContext(Qt::WindowShortcut);
    mnuFile->addSeparator();
    addEntry(mnuFile, "mnuSetModID", tr("Set &Mod ID..."), &frmConfig::mnuSetModID_Click);
    addEntry(mnuFile, "mnuExit", tr("E&xit"), &frmConfig::mnuExit_Click);
    QMenu* mnuUpdate = addMenu("mnuUpdate", tr("&Update"));
    addEntry(mnuUpdate, "mnuUpdateWeapons", tr("&Weapons..."), &frmConfig::mnuUpdateWeapons_Click);
    addEntry(mnuUpdate, "mnuUpdateGrenades", tr("&Grenades..."),
             &frmConfig::mnuUpdateGrenades_Click);
    addEntry(mnuUpdate, "mnuEditSpecial", tr("&Special Abilities..."),
             &frmConfig::mnuEditSpecial_Click);
    addEntry(mnuUpdate, "mnuEditItems", tr("&Items..."), &frmConfig::mnuEditItems_Click);
    QMenu* mnuHelp = addMenu("mnuHelp", tr("&Help"));
    QAction* guide = addEntry(mnuHelp, "mnuGuide", tr("KIVO &Guide"), &frmConfig::mnuGuide_Click);
    guide->setShortcut(QKeySequence::HelpContents);
    guide->setShortcutContext(Qt::WindowShortcut);
    addEntry(mnuHelp, "mnuAbout", tr("&About KIVO1..."), &frmConfig::mnuAbout_Click);
    m_history = new UndoHistory(*m.ui, this);
    m_history->addEditMenu(menuBar(), tr("Edi&t"));
    openMenusWithF10(menuBar());

    connect(classlist->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &frmConfig::classlist_Click);
    connect(btNew, &QPushButton::clicked, this, asCommand(&frmConfig::btNew_Click));
    connect(btDelete, &QPushButton::clicked, this, asCommand(&frmConfig::btDelete_Click));
    connect(btEdit, &QPushButton::clicked, this, asCommand(&frmConfig::btEdit_Click));
    // Enter and a double click open what the list points at, as Edit... does.
    connect(classlist, &QListView::activated, this, asCommand(&frmConfig::btEdit_Click));
    connect(btOverview, &QPushButton::clicked, this, asCommand(&frmConfig::btOverview_Click));
    connect(btCopy, &QPushButton::clicked, this, asCommand(&frmConfig::btCopy_Click));
    connect(btRename, &QPushButton::clicked, this, asCommand(&frmConfig::btRename_Click));
    // F2 renames the entry of the list, as in a file manager.
    auto* renameKey = new QShortcut(QKeySequence(Qt::Key_F2), classlist);
    renameKey->setContext(Qt::WidgetShortcut);
    connect(renameKey, &QShortcut::activated, this, asCommand(&frmConfig::btRename_Click));
    connect(btImport, &QPushButton::clicked, this, asCommand(&frmConfig::btImport_Click));

    m_changeTimer = new QTimer(this);
    m_changeTimer->setSingleShot(true);
    m_changeTimer->setInterval(kChangeDelayMs);
    connect(m_changeTimer, &QTimer::timeout, this, &frmConfig::refreshFromServer);

    lblStore = new QLabel(this);
    lblStore->setObjectName(QStringLiteral("lblStore"));
    lblStore->setTextFormat(Qt::PlainText);
    lblStore->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusBar()->addPermanentWidget(lblStore, 1);

    // A class file dropped on the window is imported, as Import from Class File... does.
    setAcceptDrops(true);

    setTabOrder(classlist, btNew);
    setTabOrder(btNew, btDelete);
    setTabOrder(btDelete, btEdit);
    setTabOrder(btEdit, btOverview);
    setTabOrder(btOverview, btCopy);
    setTabOrder(btCopy, btRename);
    setTabOrder(btRename, btImport);
    resize(460, 320);
    windowplace::keep(this);
}

frmConfig::~frmConfig() = default;

bool frmConfig::Form_Load()
{
    m.ModID = QStringLiteral("0");
    QString settingsError;
    if (!m.ReadModID(&settingsError))
        m.ui->message(settingsError); // the program goes on with "0"
    m.CurrentConfig.clear();
    if (!m.DatDB || !m.RefDB) {
        QString error;
        if (!m.openStores(&error)) {
            m.ui->message(error);
            return false;
        }
        // An upgrade says where the store as it was is kept.
        for (const QString& note : m.UpgradeNotes)
            m.ui->message(note);
    }
    for (DataControl* d : {dbConfig, dbConfig2, dbConfig3})
        d->setDatabaseName(m.datPath(), store::schema::Store::Config);
    // Other authors' changes to the list arrive as the store's notices on the configuration
    // connection; without them the list is only as fresh as its last read.
    QString error;
    const QString off = m.DatDB->backend().changesNotFollowed();
    if (!off.isEmpty() && !findChild<QLabel*>(QStringLiteral("lblLiveUpdates"))) {
        // Not a failure, so no message to dismiss at every start: the window says it while
        // it is open.
        auto* note = new QLabel(
            tr("Live updates are off: %1. Refresh (F5) reads the list again.").arg(off), this);
        note->setObjectName(QStringLiteral("lblLiveUpdates"));
        note->setWordWrap(true);
        statusBar()->addWidget(note, 1);
    } else if (off.isEmpty() && !m.DatDB->backend().followChanges(
                                    this, [this] { configurationsChanged(); }, &error)) {
        m.ui->message(tr("The list of configurations will not follow the "
                         "changes of other authors (use Refresh): %1")
                          .arg(error));
    }
    // Which stores the window works on, for a user with more than one.
    lblStore->setText(m.shownPlace());
    lblStore->setToolTip(lblStore->text());
    RefreshList();
    return true;
}

void frmConfig::recordChange(const QString& text)
{
    // Undone or redone, the list is read again; the selection stays while its name is there.
    m_history->record(*m.DatDB, text, [this] { reloadList(); });
}

void frmConfig::showError(const QString& text)
{
    m.ui->message(text);
}

void frmConfig::RefreshList()
{
    m.CurrentConfig.clear();
    reloadList();
}

void frmConfig::reloadList()
{
    const QString selected = m.CurrentConfig;
    QStringList names;
    QString error;
    if (!model::config::configNames(*m.DatDB, &names, &error)) {
        showError(error);
        return;
    }
    const QSignalBlocker block(classlist->selectionModel());
    ConfigNames->setStringList(names);
    classlist->selectionModel()->clear();
    const qsizetype row = selected.isEmpty() ? -1 : names.indexOf(selected);
    if (row < 0) {
        m.CurrentConfig.clear();
        return;
    }
    const QModelIndex index = ConfigNames->index(int(row));
    classlist->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    classlist->scrollTo(index);
}

void frmConfig::mnuRefresh_Click()
{
    m_changePending = false; // read now
    reloadList();
}

void frmConfig::configurationsChanged()
{
    if (!m_changeTimer->isActive())
        m_changeTimer->start();
}

void frmConfig::refreshFromServer()
{
    // Under a command, or a window over this one, the selection is in use: the list is read
    // when it is over.
    if (m_commands > 0 || QApplication::activeModalWidget()) {
        m_changePending = true;
        if (m_commands == 0)
            m_changeTimer->start();
        return;
    }
    m_changePending = false;
    reloadList();
}

void frmConfig::classlist_Click()
{
    // The selected configuration is always the highlighted one: a highlight cleared (a
    // click below the entries, Ctrl with a click or Space on the entry) clears it too, so
    // Delete never asks about an entry the user no longer sees selected.
    const QModelIndexList selected = classlist->selectionModel()->selectedIndexes();
    m.CurrentConfig = selected.isEmpty()
                          ? QString()
                          : ConfigNames->index(selected.first().row()).data().toString();
}

bool frmConfig::requireSelection()
{
    if (!m.CurrentConfig.isEmpty())
        return true;
    m.ui->message(tr(kSelectFirst));
    return false;
}

bool frmConfig::selectionStillStored()
{
    std::optional<QString> stored;
    QString unread;
    // A store that cannot be read now is the command's to report.
    if (!model::config::storedName(*m.DatDB, m.CurrentConfig, &stored, &unread) ||
        stored == m.CurrentConfig)
        return true;
    RefreshList();
    return false;
}

void frmConfig::btNew_Click()
{
    const QString name =
        m.ui->inputBox(tr("Enter the Configuration Name"), tr("Enter Config Name"));
    if (name.isEmpty())
        return;
    QString error;
    if (!model::config::newConfig(*m.DatDB, name, &error)) {
        showError(error);
        return;
    }
    recordChange(tr("New"));
    RefreshList();
}

void frmConfig::btDelete_Click()
{
    if (!requireSelection())
        return;
    const bool yes = m.ui->askYesNo(tr("Are you sure you want to delete the '%1' Config?")
                                        .arg(base::msgtext::shown(m.CurrentConfig)),
                                    tr("Delete Confirmation"));
    if (!yes)
        return;
    QString error;
    if (!model::config::deleteConfig(*m.DatDB, m.CurrentConfig, &error)) {
        showError(error);
        selectionStillStored();
        return;
    }
    recordChange(tr("Delete"));
    RefreshList();
}

void frmConfig::btEdit_Click()
{
    if (!requireSelection())
        return;
    const QString name = m.CurrentConfig;
    if (!selectionStillStored()) {
        showError(model::config::noSuchConfig(name));
        return;
    }
    openClassEditor(std::nullopt);
    // Another program may have deleted it while the editor was open.
    selectionStillStored();
}

void frmConfig::openClassEditor(std::optional<int> classNum)
{
    Hourglass busy(*m.ui);
    frmClasses editor(m, this);
    const bool loaded = editor.Form_Load();
    // A class gone meanwhile is told, and the editor shows the first class.
    if (loaded && classNum)
        editor.showClass(*classNum);
    busy.release();
    if (loaded)
        m.ui->showModal(&editor);
}

void frmConfig::btOverview_Click()
{
    if (!requireSelection())
        return;
    const QString name = m.CurrentConfig;
    if (!selectionStillStored()) {
        showError(model::config::noSuchConfig(name));
        return;
    }
    std::optional<int> edit;
    {
        Hourglass busy(*m.ui);
        frmOverview overview(m, this);
        const bool loaded = overview.Form_Load();
        busy.release();
        if (!loaded)
            return;
        m.ui->showModal(&overview);
        edit = overview.classToEdit();
    }
    // "Edit Class" closed the overview: the class editor opens on that class.
    if (edit && selectionStillStored())
        openClassEditor(edit);
    selectionStillStored();
}

void frmConfig::btCopy_Click()
{
    if (!requireSelection())
        return;
    const QString name =
        m.ui->inputBox(tr("Enter the name of the config you wish to copy to"), tr("Copy Config"));
    if (name.isEmpty())
        return;
    Hourglass busy(*m.ui);
    QString error;
    auto progress = m.ui->startProgress(
        tr("Copying '%1' to '%2'...")
            .arg(base::msgtext::shown(m.CurrentConfig), base::msgtext::shown(name)));
    const bool copied =
        model::config::copyConfig(*m.DatDB, m.CurrentConfig, name, progress.get(), &error);
    progress.reset();
    if (!copied) {
        busy.release();
        showError(error);
        selectionStillStored();
        return;
    }
    recordChange(tr("Make Copy"));
    RefreshList();
}

void frmConfig::btRename_Click()
{
    if (!requireSelection())
        return;
    // The field starts with the name as it is, to be changed where it needs to be.
    const QString name = m.ui->inputBox(tr("Enter the new name of the config"), tr("Rename Config"),
                                        m.CurrentConfig);
    if (name.isEmpty())
        return;
    QString error;
    if (!model::config::renameConfig(*m.DatDB, m.CurrentConfig, name, &error)) {
        showError(error);
        selectionStillStored();
        return;
    }
    recordChange(tr("Rename"));
    // The configuration stays selected, under its new name.
    m.CurrentConfig = name;
    reloadList();
}

void frmConfig::btImport_Click()
{
    importClassFile(QString());
}

// The one local file of a drag, when it brings one.
static QString droppedFile(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1 ||
        !mime->urls().first().isLocalFile())
        return {};
    return mime->urls().first().toLocalFile();
}

void frmConfig::dragEnterEvent(QDragEnterEvent* event)
{
    if (droppedFile(event->mimeData()).isEmpty())
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void frmConfig::dropEvent(QDropEvent* event)
{
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Asked once the drop is over: the program the file came from waits for its answer.
    QMetaObject::invokeMethod(
        this,
        [this, path] {
            const Command running(*this);
            importClassFile(path);
        },
        Qt::QueuedConnection);
}

void frmConfig::importClassFile(const QString& dropped)
{
    const QString name =
        m.ui->inputBox(tr("Enter the name of the config you wish to copy to"), tr("Copy Config"));
    if (name.isEmpty())
        return;
    QString error;
    bool found = false;
    if (!model::config::checkName(name, &error)) {
        showError(error);
        return;
    }
    if (!model::config::exists(*m.DatDB, name, &found, &error)) {
        showError(error);
        return;
    }
    if (found) {
        showError(model::config::nameInUse(name));
        return;
    }
    const QString path = dropped.isEmpty() ? m.ui->openFileName(classFileFilter()) : dropped;
    if (path.isEmpty())
        return;
    Hourglass busy(*m.ui);
    int classes = 0;
    auto progress = m.ui->startProgress(tr("Importing '%1'...").arg(base::msgtext::shown(name)));
    const bool imported =
        model::classfile::importClassFile(*m.DatDB, path, name, progress.get(), &classes, &error);
    progress.reset();
    if (!imported) {
        busy.release();
        showError(error);
        return;
    }
    recordChange(tr("Import"));
    RefreshList();
    busy.release();
    m.ui->message(tr("Import Complete"));
}

void frmConfig::mnuSetModID_Click()
{
    const QString answer = m.ui->inputBox(
        tr("Enter Your Mod ID (not required). Current ID = %1").arg(base::msgtext::shown(m.ModID)),
        tr("Mod ID"));
    // Blanks alone would read back as nothing: they count as no answer.
    if (answer.trimmed().isEmpty())
        return;
    QString error;
    if (m.SetModID(answer, &error) != Module1::SetResult::Saved)
        showError(error);
}

void frmConfig::mnuExit_Click()
{
    QCoreApplication::exit(0);
}

void frmConfig::mnuUpdateWeapons_Click()
{
    refdata::showWeapons(m, this);
}
void frmConfig::mnuUpdateGrenades_Click()
{
    refdata::showGrenades(m, this);
}
void frmConfig::mnuEditSpecial_Click()
{
    refdata::showSpecial(m, this);
}
void frmConfig::mnuEditItems_Click()
{
    refdata::showItems(m, this);
}

void frmConfig::mnuGuide_Click()
{
    frmGuide guide(this);
    guide.load(frmGuide::guidePath());
    m.ui->showModal(&guide);
}

void frmConfig::mnuAbout_Click()
{
    frmAbout about(this);
    m.ui->showModal(&about);
}

} // namespace gui
