// Two programs at once: the class editor (the real window, in this process) stores edits
// while kivo-cli imports and copies on the same store in processes of their own. Every edit
// either lands or is reported, every command either lands whole or fails with a message, and
// the store stays consistent.
#include "Check.h"
#include "Faults.h"
#include "GuiFixture.h"
#include "ProgramRun.h"
#include "StoreFixture.h"
#include "TestMain.h"
#include "TestServer.h"
#include "WindowDriver.h"
#include "gui/config/frmConfig.h"
#include "gui/editor/frmClasses.h"
#include "model/classfile/Import.h"
#include "store/Journal.h"
#include "store/ServerStore.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <functional>
#include <map>
#include <set>

namespace {

struct Edit
{
    QString name;
    int armor = 0;
    bool item = false;
};

// One kivo-cli command run again and again in the background, each run under a new name.
class Repeater
{
public:
    Repeater(QString kind, std::function<QStringList(int)> args)
        : m_kind(std::move(kind)), m_args(std::move(args))
    {
    }
    // Starts the next run when the last one has ended; collects what it gave.
    void poll(const QString& dataDir, bool startAnother)
    {
        if (m_p && m_p->isRunning())
            return;
        if (m_p) {
            const kivotest::RunResult r = m_p->finish();
            m_results.push_back({m_name, r.code, r.ended() ? r.err : r.describe()});
            m_p.reset();
        }
        if (!startAnother)
            return;
        m_name = QStringLiteral("%1 %2").arg(m_kind).arg(++m_runs);
        m_p = std::make_unique<kivotest::Running>(
            kivotest::cliProgram(),
            QStringList{QStringLiteral("--data-dir"), dataDir} + m_args(m_runs));
    }
    bool running() const { return m_p && m_p->isRunning(); }

    struct Result
    {
        QString name;
        int code;
        QString err;
    };
    const std::vector<Result>& results() const { return m_results; }

private:
    QString m_kind;
    std::function<QStringList(int)> m_args;
    std::unique_ptr<kivotest::Running> m_p;
    QString m_name;
    int m_runs = 0;
    std::vector<Result> m_results;
};

QString g_importFile;

QStringList importArgs(int run)
{
    return {QStringLiteral("import"), g_importFile, QStringLiteral("import %1").arg(run)};
}

QStringList copyArgs(int run)
{
    return {QStringLiteral("copy"), QStringLiteral("Source"), QStringLiteral("copy %1").arg(run)};
}

QVariant value(store::Connection& c, const QString& sql, const QVariantList& params = {})
{
    QSqlQuery q(c.db());
    q.prepare(sql);
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec() || !q.next())
        return QStringLiteral("<%1>").arg(q.lastError().text());
    return q.value(0);
}

// The store as a whole after programs wrote to it side by side: no class without its
// configuration and, in a file, a sound file with every key kept (the server checks its keys
// on every statement and has no integrity check of its own to ask).
void checkConsistent(store::Connection& c)
{
    if (!store::server::isServer(c.path())) {
        QCOMPARE(value(c, QStringLiteral("pragma integrity_check")).toString(),
                 QStringLiteral("ok"));
        QSqlQuery fk(c.db());
        QVERIFY(fk.exec(QStringLiteral("pragma foreign_key_check")));
        QVERIFY(!fk.next());
    }
    QCOMPARE(value(c, QStringLiteral("select count(*) from classdef c where not exists "
                                     "(select 1 from package p where p.package_name = "
                                     "c.package_name)"))
                 .toInt(),
             0);
}

} // namespace

class TestConcurrent : public QObject
{
    Q_OBJECT
private slots:
    void editorWhileImportAndCopyRun();
    void twoEditorsAmongEightWriters();
    void editOfAClassThatAnotherProgramDeleted();
    void editorAfterDeleteAndImport();
    void twoEditorsOnTheSameClass();
    void firstStartsSideBySide();
};

void TestConcurrent::editorWhileImportAndCopyRun()
{
    GuiFixture f;
    TempDataDir& dir = *f.dir;
    ScriptedDialogs& d = *f.d;
    gui::Module1& m = *f.m;
    TempDataDir files;
    constexpr int kEdited = 20, kSource = 5000, kImported = 5000;
    g_importFile = files.filePath(QStringLiteral("import.class"));
    QVERIFY(faults::writeBytes(g_importFile, faults::classFile(QStringLiteral("Imp"), kImported)));
    QVERIFY(faults::writeBytes(files.filePath(QStringLiteral("edit.class")),
                               faults::classFile(QStringLiteral("Edit"), kEdited)));
    QVERIFY(faults::writeBytes(files.filePath(QStringLiteral("source.class")),
                               faults::classFile(QStringLiteral("Source"), kSource)));

    QVERIFY(f.openStores());
    QString error;
    int n = 0;
    for (const char* name : {"Edit", "Source"})
        KIVO_VERIFY_OK(model::classfile::importClassFile(
                           *m.DatDB, files.filePath(QString::fromLatin1(name).toLower() + ".class"),
                           QString::fromLatin1(name), nullptr, &n, &error),
                       error);

    gui::frmConfig w(m);
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(drive::select(&w, QStringLiteral("Edit")));

    Repeater imports(QStringLiteral("import"), importArgs);
    Repeater copies(QStringLiteral("copy"), copyArgs);
    std::map<int, Edit> landed; // class number -> the last edit that was stored
    int reported = 0, moves = 0, waited = 0;
    QStringList reports;
    // A refused edit is counted and its window checked below; at the end none may have been.
    d.allowMessages();

    d.onWindow([&](QWidget* editor) {
        auto* item = editor->findChild<QCheckBox*>(QStringLiteral("Check1_0"));
        QVERIFY(item && item->isVisible() && item->isEnabled());
        QElapsedTimer t;
        t.start();
        // Edit and move on until each command has run a few times side by side with it.
        while ((imports.results().size() < 4 || copies.results().size() < 8 || moves < 60) &&
               t.elapsed() < 60000) {
            imports.poll(dir.path(), true);
            copies.poll(dir.path(), true);
            const int classNum = drive::text(editor, "Text1").toInt();
            const Edit e{QStringLiteral("edit %1").arg(moves), moves % 1000, !item->isChecked()};
            QVERIFY(drive::type(editor, "fldClassName", e.name));
            QVERIFY(drive::type(editor, "fldArmor", QString::number(e.armor)));
            QTest::keyClick(item, Qt::Key_Space);
            QCOMPARE(item->isChecked(), e.item);
            const qsizetype shown = d.messages.size();
            QElapsedTimer move;
            move.start();
            // Forward to the last class, then back to the first, and so on.
            if (classNum < kEdited && (moves / (kEdited - 1)) % 2 == 0)
                drive::next(editor);
            else if (classNum > 1)
                drive::previous(editor);
            else
                drive::next(editor);
            ++moves;
            // A move that took this long waited for the other program's write lock.
            if (move.elapsed() > 30)
                ++waited;
            if (d.messages.size() == shown) {
                landed[classNum] = e;
                QVERIFY(drive::text(editor, "Text1").toInt() != classNum);
            } else {
                // A refused edit stays on screen, so the user can store it again.
                ++reported;
                reports << d.messages.last();
                QCOMPARE(drive::text(editor, "Text1").toInt(), classNum);
                QCOMPARE(drive::text(editor, "fldClassName"), e.name);
            }
            QCoreApplication::processEvents();
        }
        while (imports.running() || copies.running()) {
            QCoreApplication::processEvents();
            imports.poll(dir.path(), false);
            copies.poll(dir.path(), false);
            QThread::msleep(10);
        }
        imports.poll(dir.path(), false);
        copies.poll(dir.path(), false);
        // Nothing runs beside the editor any more: what is shown must now be stored.
        const int classNum = drive::text(editor, "Text1").toInt();
        const Edit e{QStringLiteral("last edit"), 999, item->isChecked()};
        QVERIFY(drive::type(editor, "fldClassName", e.name));
        QVERIFY(drive::type(editor, "fldArmor", QString::number(e.armor)));
        const qsizetype shown = d.messages.size();
        QVERIFY(editor->close());
        QCOMPARE(d.messages.size(), shown);
        landed[classNum] = e;
    });
    drive::click(&w, "btEdit");
    QVERIFY(d.allUsed());
    qInfo("%d moves (%d waited for a lock) with %d edits refused; %zu imports and %zu copies "
          "beside them",
          moves, waited, reported, imports.results().size(), copies.results().size());
    for (const QString& r : reports)
        qInfo("refused: %s", qPrintable(r));

    // Every stored edit is in the store, none lost or overwritten by the other programs.
    QVERIFY(!landed.empty());
    for (const auto& [classNum, e] : landed) {
        QSqlQuery q(m.DatDB->db());
        q.prepare(QStringLiteral("select class_name, max_armor, i1 from classdef "
                                 "where package_name = 'Edit' and class_num = ?"));
        q.addBindValue(classNum);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toString(), e.name);
        QCOMPARE(q.value(1).toInt(), e.armor);
        QVERIFY2((q.value(2).toInt() != 0) == e.item,
                 qPrintable(QStringLiteral("class %1 (%2): i1 is %3")
                                .arg(classNum)
                                .arg(e.name)
                                .arg(q.value(2).toInt())));
    }
    QCOMPARE(value(*m.DatDB, QStringLiteral("select count(*) from classdef where package_name "
                                            "= 'Edit'"))
                 .toInt(),
             kEdited);

    // Each command landed whole, or failed with its message and left nothing.
    const auto check = [&](const Repeater& r, int whole, const QString& like) {
        for (const auto& run : r.results()) {
            const int classes = value(*m.DatDB,
                                      QStringLiteral("select count(*) from classdef where "
                                                     "package_name = ?"),
                                      {run.name})
                                    .toInt();
            const int packages = value(*m.DatDB,
                                       QStringLiteral("select count(*) from package where "
                                                      "package_name = ?"),
                                       {run.name})
                                     .toInt();
            if (run.code == 0) {
                QVERIFY2(classes == whole && packages == 1, qPrintable(run.name));
                const QVariant differ = value(
                    *m.DatDB,
                    QStringLiteral("select count(*) from (select class_num, class_name, "
                                   "skin_name1, max_health, maxslugs, s1, i9 from classdef "
                                   "where package_name = ? except select class_num, class_name, "
                                   "skin_name1, max_health, maxslugs, s1, i9 from classdef "
                                   "where package_name = ?) as d"),
                    {run.name, like});
                QVERIFY2(differ.toInt() == 0, qPrintable(run.name));
            } else {
                QVERIFY2(
                    run.code == 1 && run.err.startsWith(QLatin1String("kivo-cli: ")),
                    qPrintable(
                        QStringLiteral("%1 gave %2: %3").arg(run.name).arg(run.code).arg(run.err)));
                QVERIFY2(classes == 0 && packages == 0, qPrintable(run.name));
                qInfo("%s failed: %s", qPrintable(run.name), qPrintable(run.err.trimmed()));
            }
        }
    };
    int imported = 0;
    KIVO_VERIFY_OK(model::classfile::importClassFile(*m.DatDB, g_importFile,
                                                     QStringLiteral("reference"), nullptr,
                                                     &imported, &error),
                   error);
    check(imports, kImported, QStringLiteral("reference"));
    check(copies, kSource, QStringLiteral("Source"));

    checkConsistent(*m.DatDB);
    if (QTest::currentTestFailed())
        return;
    // How many moves met the other programs' locks is reported above, not asserted: a clock
    // on a fast machine may see none.
    QCOMPARE(reported, 0);
}

namespace {

// A class editor of a program of its own: its Module1 with its store connections, its
// dialogs, and the edits it stored or was refused.
struct Editor
{
    Editor(const QString& dataDir, const QString& config) : m(dataDir)
    {
        kivotest::placeStores(m);
        m.ui = &d;
        m.CurrentConfig = config;
        d.allowMessages();
    }
    ScriptedDialogs d;
    gui::Module1 m;
    std::unique_ptr<gui::frmClasses> w;
    std::map<int, Edit> landed; // class number -> the last edit stored
    int moves = 0;
    QStringList refused;
};

} // namespace

void TestConcurrent::twoEditorsAmongEightWriters()
{
    // Eight kivo-cli writers, each importing, copying and deleting configurations of its own
    // over and over, and two class editors storing edits, all on the same stores at once.
    // Nothing is lost: every command lands whole or fails with its message and leaves
    // nothing, every edit lands or is reported and kept on screen, and at the end the store
    // holds exactly what the commands that succeeded left.
    TempDataDir dir, files;
    constexpr int kWriters = 8, kEdited = 20, kImported = 1000;
    const QString importFile = files.filePath(QStringLiteral("import.class"));
    QVERIFY(faults::writeBytes(importFile, faults::classFile(QStringLiteral("Imp"), kImported)));
    QVERIFY(faults::writeBytes(files.filePath(QStringLiteral("edit.class")),
                               faults::classFile(QStringLiteral("Edit"), kEdited)));

    std::vector<std::unique_ptr<Editor>> editors;
    for (const char* config : {"Edit A", "Edit B"}) {
        editors.push_back(std::make_unique<Editor>(dir.path(), QString::fromLatin1(config)));
        gui::Module1& m = editors.back()->m;
        QString error;
        KIVO_VERIFY_OK(m.openStores(&error), error);
        int n = 0;
        KIVO_VERIFY_OK(model::classfile::importClassFile(
                           *m.DatDB, files.filePath(QStringLiteral("edit.class")), m.CurrentConfig,
                           nullptr, &n, &error),
                       error);
    }
    QString error;
    int n = 0;
    store::Connection& store = *editors.front()->m.DatDB;
    KIVO_VERIFY_OK(model::classfile::importClassFile(store, importFile, QStringLiteral("reference"),
                                                     nullptr, &n, &error),
                   error);
    for (auto& e : editors) {
        e->w = std::make_unique<gui::frmClasses>(e->m);
        QVERIFY(e->w->Form_Load());
        e->w->show();
    }

    // Writer w's run r: import "w<w> <c>", copy it to "w<w> <c> copy", delete "w<w> <c>",
    // with c counting the rounds.
    const auto name = [](int writer, int run) {
        return QStringLiteral("w%1 %2").arg(writer).arg((run - 1) / 3);
    };
    std::vector<std::unique_ptr<Repeater>> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.push_back(std::make_unique<Repeater>(
            QStringLiteral("w%1").arg(w), [w, name, importFile](int run) {
                switch ((run - 1) % 3) {
                case 0:
                    return QStringList{QStringLiteral("import"), importFile, name(w, run)};
                case 1:
                    return QStringList{QStringLiteral("copy"), name(w, run),
                                       name(w, run) + QStringLiteral(" copy")};
                default:
                    return QStringList{QStringLiteral("delete"), name(w, run)};
                }
            }));
    const auto pollAll = [&](bool startAnother) {
        for (auto& w : writers)
            w->poll(dir.path(), startAnother);
    };
    const auto enoughRuns = [&] {
        for (auto& w : writers)
            if (w->results().size() < 6)
                return false;
        return true;
    };

    // One edit in an editor and a move to the next or the previous class, which stores it.
    const auto editAndMove = [&](Editor& e, const QString& text, int armor) {
        QWidget* win = e.w.get();
        auto* item = win->findChild<QCheckBox*>(QStringLiteral("Check1_0"));
        QVERIFY(item && item->isEnabled());
        const int classNum = drive::text(win, "Text1").toInt();
        const Edit edit{text, armor, !item->isChecked()};
        QVERIFY(drive::type(win, "fldClassName", edit.name));
        QVERIFY(drive::type(win, "fldArmor", QString::number(edit.armor)));
        QTest::keyClick(item, Qt::Key_Space);
        QCOMPARE(item->isChecked(), edit.item);
        const qsizetype shown = e.d.messages.size();
        if (classNum < kEdited && (e.moves / (kEdited - 1)) % 2 == 0)
            drive::next(win);
        else if (classNum > 1)
            drive::previous(win);
        else
            drive::next(win);
        ++e.moves;
        if (e.d.messages.size() == shown) {
            e.landed[classNum] = edit;
            QVERIFY(drive::text(win, "Text1").toInt() != classNum);
        } else {
            // A refused edit stays on screen, so the user can store it again.
            e.refused << e.d.messages.last();
            QCOMPARE(drive::text(win, "Text1").toInt(), classNum);
            QCOMPARE(drive::text(win, "fldClassName"), edit.name);
        }
    };

    QElapsedTimer t;
    t.start();
    while ((!enoughRuns() || editors[0]->moves < 60 || editors[1]->moves < 60) &&
           t.elapsed() < 90000) {
        pollAll(true);
        for (auto& e : editors) {
            editAndMove(*e, QStringLiteral("edit %1").arg(e->moves), e->moves % 1000);
            if (QTest::currentTestFailed())
                return;
        }
        QCoreApplication::processEvents();
    }
    while (std::any_of(writers.begin(), writers.end(), [](auto& w) { return w->running(); })) {
        QCoreApplication::processEvents();
        pollAll(false);
        QThread::msleep(10);
    }
    pollAll(false);
    // Nothing runs beside the editors any more: what they show must now be stored.
    for (auto& e : editors) {
        const int classNum = drive::text(e->w.get(), "Text1").toInt();
        const Edit last{QStringLiteral("last edit"), 999,
                        e->w->findChild<QCheckBox*>(QStringLiteral("Check1_0"))->isChecked()};
        QVERIFY(drive::type(e->w.get(), "fldClassName", last.name));
        QVERIFY(drive::type(e->w.get(), "fldArmor", QString::number(last.armor)));
        const qsizetype shown = e->d.messages.size();
        QVERIFY(e->w->close());
        QCOMPARE(e->d.messages.size(), shown);
        e->landed[classNum] = last;
        qInfo("%s: %d moves, %lld edits refused", qPrintable(e->m.CurrentConfig), e->moves,
              qint64(e->refused.size()));
        for (const QString& r : e->refused)
            qInfo("refused: %s", qPrintable(r));
    }

    // Every stored edit is in the store, none lost or overwritten by the other programs.
    for (auto& e : editors) {
        QVERIFY(!e->landed.empty());
        for (const auto& [classNum, edit] : e->landed) {
            QSqlQuery q(store.db());
            q.prepare(QStringLiteral("select class_name, max_armor, i1 from classdef "
                                     "where package_name = ? and class_num = ?"));
            q.addBindValue(e->m.CurrentConfig);
            q.addBindValue(classNum);
            QVERIFY(q.exec() && q.next());
            QCOMPARE(q.value(0).toString(), edit.name);
            QCOMPARE(q.value(1).toInt(), edit.armor);
            QCOMPARE(q.value(2).toInt() != 0, edit.item);
        }
        QCOMPARE(value(store,
                       QStringLiteral("select count(*) from classdef where package_name = ?"),
                       {e->m.CurrentConfig})
                     .toInt(),
                 kEdited);
    }

    // What the writers' commands that succeeded leave, run after run; a failed command
    // leaves nothing and says why.
    std::set<QString> expected;
    int failed = 0;
    for (int w = 0; w < kWriters; ++w) {
        const auto& results = writers[w]->results();
        int landed[3] = {};
        for (size_t i = 0; i < results.size(); ++i) {
            const int run = int(i) + 1;
            const auto& r = results[i];
            if (r.code != 0) {
                QVERIFY2(r.code == 1 && r.err.startsWith(QLatin1String("kivo-cli: ")),
                         qPrintable(
                             QStringLiteral("%1 gave %2: %3").arg(r.name).arg(r.code).arg(r.err)));
                qInfo("%s failed: %s", qPrintable(r.name), qPrintable(r.err.trimmed()));
                ++failed;
                continue;
            }
            ++landed[(run - 1) % 3];
            switch ((run - 1) % 3) {
            case 0:
                expected.insert(name(w, run));
                break;
            case 1:
                expected.insert(name(w, run) + QStringLiteral(" copy"));
                break;
            default:
                expected.erase(name(w, run));
                break;
            }
        }
        // Each kind of command did land beside the others.
        QVERIFY2(landed[0] > 0 && landed[1] > 0 && landed[2] > 0,
                 qPrintable(QStringLiteral("writer %1: %2 imports, %3 copies, %4 deletes landed")
                                .arg(w)
                                .arg(landed[0])
                                .arg(landed[1])
                                .arg(landed[2])));
    }
    std::set<QString> found;
    QSqlQuery q(store.db());
    QVERIFY(q.exec(QStringLiteral("select package_name from package where ") +
                   store::journal::livePackages()));
    while (q.next())
        found.insert(q.value(0).toString());
    for (const char* own : {"Edit A", "Edit B", "reference"})
        QVERIFY(found.erase(QString::fromLatin1(own)) == 1);
    QCOMPARE(QStringList(found.begin(), found.end()),
             QStringList(expected.begin(), expected.end()));
    for (const QString& config : expected) {
        const QVariant classes =
            value(store, QStringLiteral("select count(*) from classdef where package_name = ?"),
                  {config});
        const QVariant differ = value(
            store,
            QStringLiteral("select count(*) from (select class_num, class_name, skin_name1, "
                           "max_health, maxslugs, s1, i9 from classdef where package_name = ? "
                           "except select class_num, class_name, skin_name1, max_health, "
                           "maxslugs, s1, i9 from classdef where package_name = 'reference') "
                           "as d"),
            {config});
        QVERIFY2(classes.toInt() == kImported && differ.toInt() == 0,
                 qPrintable(QStringLiteral("%1: %2 classes, %3 differ")
                                .arg(config, classes.toString(), differ.toString())));
    }
    qInfo("%zu configurations left by the writers; %d of their commands failed", expected.size(),
          failed);
    checkConsistent(store);
}

void TestConcurrent::editOfAClassThatAnotherProgramDeleted()
{
    // kivo-cli deletes the configuration while its class is being edited: the edit cannot
    // land, so the user must be told, and the window must still let the user go on.
    GuiFixture f;
    TempDataDir& dir = *f.dir;
    ScriptedDialogs& d = *f.d;
    gui::Module1& m = *f.m;
    TempDataDir files;
    const QString file = files.filePath(QStringLiteral("edit.class"));
    QVERIFY(faults::writeBytes(file, faults::classFile(QStringLiteral("Edit"), 3)));
    QVERIFY(f.openStores());
    QString error;
    int n = 0;
    KIVO_VERIFY_OK(model::classfile::importClassFile(*m.DatDB, file, QStringLiteral("Edit"),
                                                     nullptr, &n, &error),
                   error);
    gui::frmConfig w(m);
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(drive::select(&w, QStringLiteral("Edit")));
    d.onWindow([&](QWidget* editor) {
        QVERIFY(drive::type(editor, "fldClassName", QStringLiteral("Renamed")));
        const kivotest::RunResult del =
            kivotest::runKivoCli({QStringLiteral("--data-dir"), dir.path(),
                                  QStringLiteral("delete"), QStringLiteral("Edit")});
        QVERIFY2(del.code == 0, qPrintable(del.err));
        const qsizetype shown = d.messages.size();
        d.expectMessageContaining({"another program"});
        drive::next(editor);
        QVERIFY(d.allUsed());
        // Nothing is left to store into, so the window closes without holding the user; what
        // the display of the next (also deleted) class may still write is reported alike.
        d.allowMessages();
        QVERIFY(editor->close());
        for (qsizetype i = shown; i < d.messages.size(); ++i)
            QVERIFY2(d.messages[i].contains(QLatin1String("another program")),
                     qPrintable(d.messages[i]));
    });
    drive::click(&w, "btEdit");
    QVERIFY(!d.closeRefused);
    QCOMPARE(value(*m.DatDB, QStringLiteral("select count(*) from classdef where ") +
                                 store::journal::liveClasses())
                 .toInt(),
             0);
}

void TestConcurrent::editorAfterDeleteAndImport()
{
    // While the editor shows a class of Edit, kivo-cli deletes Edit and imports Other: in a
    // store that reuses keys Other's classes take the keys Edit's had. The typed edit and
    // Delete Class must not reach Other.
    TempDataDir dir, files;
    ScriptedDialogs d;
    const QString editFile = files.filePath(QStringLiteral("edit.class"));
    const QString otherFile = files.filePath(QStringLiteral("other.class"));
    QVERIFY(faults::writeBytes(editFile, faults::classFile(QStringLiteral("Edit"), 3)));
    QVERIFY(faults::writeBytes(otherFile, faults::classFile(QStringLiteral("Other"), 3)));
    gui::Module1 m(dir.path());
    kivotest::placeStores(m);
    m.ui = &d;
    QString error;
    KIVO_VERIFY_OK(m.openStores(&error), error);
    int n = 0;
    KIVO_VERIFY_OK(model::classfile::importClassFile(*m.DatDB, editFile, QStringLiteral("Edit"),
                                                     nullptr, &n, &error),
                   error);
    const auto dump = [&m] { return faults::dumpStore(m.datPath(), store::schema::Store::Config); };
    gui::frmConfig w(m);
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(drive::select(&w, QStringLiteral("Edit")));
    QString afterImport;
    d.onWindow([&](QWidget* editor) {
        QVERIFY(drive::type(editor, "fldClassName", QStringLiteral("Typed in Edit")));
        QVERIFY(drive::type(editor, "fldArmor", QStringLiteral("7")));
        QList<qint64> editKeys;
        QSqlQuery keys(m.DatDB->db());
        QVERIFY(keys.exec(QStringLiteral("select id from classdef order by id")));
        while (keys.next())
            editKeys << keys.value(0).toLongLong();
        for (const QStringList& args :
             {QStringList{QStringLiteral("delete"), QStringLiteral("Edit")},
              QStringList{QStringLiteral("import"), otherFile, QStringLiteral("Other")}}) {
            const kivotest::RunResult run =
                kivotest::runKivoCli(QStringList{QStringLiteral("--data-dir"), dir.path()} + args);
            QVERIFY2(run.code == 0, qPrintable(run.err));
        }
        // This store never gives a key twice; one that does (a store of the first version,
        // another backend) would have given Edit's keys to Other's classes, as here. The
        // server's identity takes no key from a statement, so it is opened for the move.
        // Edit's classes, kept by the journal, go first, as pruning would take them.
        QVERIFY(keys.exec(QStringLiteral("delete from package where package_key < ' '")));
        QVERIFY(keys.exec(QStringLiteral("select id from classdef order by id")));
        QList<qint64> otherKeys;
        while (keys.next())
            otherKeys << keys.value(0).toLongLong();
        QCOMPARE(otherKeys.size(), editKeys.size());
        keys.finish();
        std::unique_ptr<RawServer> raw;
        if (store::server::isServer(m.DatDB->path())) {
            raw = std::make_unique<RawServer>(
                store::server::schemaName(store::schema::Store::Config));
            QVERIFY(raw->exec(QStringLiteral("set lock_timeout = '10s'")));
            QVERIFY(raw->exec(
                QStringLiteral("alter table classdef alter column id set generated by default")));
        }
        for (int i = 0; i < editKeys.size(); ++i) {
            const QString move = QStringLiteral("update classdef set id = ? where id = ?");
            if (raw) {
                QVERIFY(raw->exec(move, {editKeys[i], otherKeys[i]}));
                continue;
            }
            QSqlQuery q(m.DatDB->db());
            q.prepare(move);
            q.addBindValue(editKeys[i]);
            q.addBindValue(otherKeys[i]);
            QVERIFY(q.exec());
        }
        if (raw)
            QVERIFY(raw->exec(
                QStringLiteral("alter table classdef alter column id set generated always")));
        raw.reset();
        afterImport = dump();

        d.expectMessageContaining({"(Config Name \"Edit\", Class Num \"1\") is no longer in "
                                   "the store: another program deleted it"});
        drive::next(editor);
        QVERIFY(d.allUsed());
        // The typed values stay on screen, on the class they were typed into.
        QCOMPARE(drive::text(editor, "fldClassName"), QStringLiteral("Typed in Edit"));
        QCOMPARE(drive::text(editor, "fldArmor"), QStringLiteral("7"));
        QCOMPARE(drive::text(editor, "Text1"), QStringLiteral("1"));
        d.expectMessageContaining({"Nothing was deleted", "Class Num \"1\""});
        QVERIFY(drive::click(editor, "Command1"));
        QVERIFY(d.allUsed());
        QCOMPARE(dump(), afterImport);
        // Moving on, Edit's other classes are gone too: nothing of Other is shown in their place.
        drive::next(editor);
        QCOMPARE(drive::text(editor, "Text1"), QString());
        QVERIFY(!editor->findChild<QLineEdit*>(QStringLiteral("fldClassName"))->isEnabled());
        QVERIFY(editor->close());
    });
    drive::click(&w, "btEdit");
    QVERIFY(!d.closeRefused);
    QCOMPARE(dump(), afterImport);
    QCOMPARE(value(*m.DatDB, QStringLiteral("select count(*) from classdef where package_name = "
                                            "'Other'"))
                 .toInt(),
             3);
}

void TestConcurrent::twoEditorsOnTheSameClass()
{
    // Two editors, each with its own store connection as two programs have, edit class 1:
    // the later store must not undo the earlier one.
    TempDataDir dir, files;
    const QString file = files.filePath(QStringLiteral("edit.class"));
    QVERIFY(faults::writeBytes(file, faults::classFile(QStringLiteral("Edit"), 2)));
    ScriptedDialogs da, db;
    gui::Module1 ma(dir.path()), mb(dir.path());
    kivotest::placeStores(ma);
    kivotest::placeStores(mb);
    ma.ui = &da;
    mb.ui = &db;
    QString error;
    KIVO_VERIFY_OK(ma.openStores(&error), error);
    KIVO_VERIFY_OK(mb.openStores(&error), error);
    int n = 0;
    KIVO_VERIFY_OK(model::classfile::importClassFile(*ma.DatDB, file, QStringLiteral("Edit"),
                                                     nullptr, &n, &error),
                   error);
    ma.CurrentConfig = mb.CurrentConfig = QStringLiteral("Edit");
    gui::frmClasses a(ma), b(mb);
    QVERIFY(a.Form_Load() && b.Form_Load());
    a.show();
    b.show();
    const QString armorBefore = drive::text(&b, "fldArmor");

    QVERIFY(drive::type(&a, "fldClassName", QStringLiteral("Name from A")));
    QVERIFY(drive::type(&a, "fldArmor", QStringLiteral("150")));
    QVERIFY(drive::next(&a));

    QVERIFY(drive::type(&b, "fldClassName", QStringLiteral("Name from B")));
    QVERIFY(drive::type(&b, "fldHealth", QStringLiteral("80")));
    db.expectMessageContaining(
        {"\"Class Name\" now holds \"Name from A\"; you typed \"Name from B\"."});
    QVERIFY(drive::next(&b));
    QVERIFY(db.allUsed());
    // Nothing of B's row was stored; B still shows what it typed, and A's armor beside it.
    const auto row = [&] {
        QSqlQuery q(ma.DatDB->db());
        q.exec(QStringLiteral("select class_name || '|' || max_armor || '|' || max_health from "
                              "classdef where package_name = 'Edit' and class_num = 1"));
        return q.next() ? q.value(0).toString() : QString();
    };
    const QString healthBefore = row().section(QLatin1Char('|'), 2);
    QCOMPARE(row(), QStringLiteral("Name from A|150|") + healthBefore);
    QCOMPARE(drive::text(&b, "Text1"), QStringLiteral("1"));
    QCOMPARE(drive::text(&b, "fldClassName"), QStringLiteral("Name from B"));
    QCOMPARE(drive::text(&b, "fldHealth"), QStringLiteral("80"));
    QCOMPARE(drive::text(&b, "fldArmor"), QStringLiteral("150"));
    QVERIFY(armorBefore != QLatin1String("150"));

    // Told of both, B stores its own over A's name; A's armor stays.
    QVERIFY(drive::next(&b));
    QCOMPARE(row(), QStringLiteral("Name from B|150|80"));
    QVERIFY(a.close() && b.close());
}

void TestConcurrent::firstStartsSideBySide()
{
    // Several programs start at once on an empty data directory (a build running kivo-cli
    // in parallel): every one starts, and each store is created once and whole, as one
    // program alone creates it.
    const auto dumps = [](const QString& dataDir) {
        gui::Module1 m(dataDir);
        kivotest::placeStores(m);
        return faults::dumpStore(m.datPath(), store::schema::Store::Config) +
               faults::dumpStore(m.refPath(), store::schema::Store::Reference);
    };
    QString alone;
    {
        TempDataDir dir;
        const kivotest::RunResult run = kivotest::runKivoCli(
            {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("list")});
        QVERIFY2(run.code == 0, qPrintable(run.describe()));
        alone = dumps(dir.path());
        QVERIFY(alone.contains(QLatin1String("[weapon]\n'")));
    }
    for (int round = 0; round < 10; ++round) {
        TempDataDir dir;
        std::vector<std::unique_ptr<kivotest::Running>> runs;
        for (int i = 0; i < 8; ++i)
            runs.push_back(std::make_unique<kivotest::Running>(
                kivotest::cliProgram(),
                QStringList{QStringLiteral("--data-dir"), dir.path(), QStringLiteral("list")}));
        for (auto& p : runs) {
            const kivotest::RunResult r = p->finish();
            QVERIFY2(r.code == 0, qPrintable(r.describe()));
        }
        // Nothing of the creation is left behind (journal files may stay with a store that
        // several programs closed at once); with the stores on the server, nothing at all.
        QStringList files = faults::listing(dir.path());
        files.removeIf([](const QString& f) {
            return f.endsWith(QLatin1String("-wal")) || f.endsWith(QLatin1String("-shm"));
        });
        const QStringList stores =
            testserver::active()
                ? QStringList()
                : QStringList{QStringLiteral("kivo_dat.mdb"), QStringLiteral("kivo_ref.mdb")};
        QCOMPARE(files, stores);
        gui::Module1 m(dir.path());
        kivotest::placeStores(m);
        QString error;
        KIVO_VERIFY_OK(m.openStores(&error), error);
        if (!store::server::isServer(m.DatDB->path()))
            QCOMPARE(value(*m.DatDB, QStringLiteral("pragma integrity_check")).toString(),
                     QStringLiteral("ok"));
        QVERIFY(value(*m.RefDB, QStringLiteral("select count(*) from weapon")).toInt() > 0);
        m.DatDB.reset();
        m.RefDB.reset();
        QCOMPARE(dumps(dir.path()), alone);
    }
}

KIVO_TEST_MAIN_GUI(TestConcurrent)
#include "tst_concurrent.moc"
