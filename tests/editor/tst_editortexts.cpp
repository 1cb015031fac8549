// The texts of the class editor, the overview, its Set dialog and the balance charts in the
// user's language: under a translation that marks every text it is asked for, no text of
// these windows shows unmarked (so none escaped the translation); under German every one of
// them has a German text and fits its widget at the window's default size; and kivo-cli,
// which shares the overview's check and the charts' renderer, stays English under any locale.
#include "EditorFixture.h"
#include "ProgramRun.h"
#include "TestMain.h"
#include "gui/editor/BalanceCharts.h"
#include "gui/editor/ChartData.h"
#include "gui/editor/ChartPane.h"
#include "gui/editor/ChartPaneMaker.h"
#include "gui/editor/OverviewDelegate.h"
#include "gui/editor/frmOverview.h"
#include "gui/editor/frmOverviewSet.h"
#include "model/editor/OverviewColumns.h"
#include "model/editor/OverviewModel.h"

#include <QAbstractAxis>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTranslator>

#include <algorithm>
#include <functional>

namespace {

const QChar kOpen(0x27E6);  // ⟦
const QChar kClose(0x27E7); // ⟧

// Every text it is asked for comes back between marks.
class MarkingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char*, int) const override
    {
        return kOpen + QString::fromUtf8(source) + kClose;
    }
};

// The German translation, noting every text of these windows it has no German for.
class GermanTranslator : public QTranslator
{
public:
    bool load(const QString& qm) { return m_german.load(qm); }
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override
    {
        const QString german = m_german.translate(context, source, disambiguation, n);
        const QString ctx = QString::fromLatin1(context);
        const bool ours = ctx.startsWith(QLatin1String("gui::charts")) ||
                          ctx.startsWith(QLatin1String("gui::frm")) ||
                          ctx == QLatin1String("gui::BalanceCharts") ||
                          ctx == QLatin1String("gui::ClassTable") ||
                          ctx.startsWith(QLatin1String("model::"));
        if (german.isEmpty() && ours)
            missing.insert(ctx + QLatin1String(": ") + QString::fromUtf8(source));
        return german;
    }
    mutable QSet<QString> missing;

private:
    QTranslator m_german;
};

// One text a window shows and where.
struct Shown
{
    QString where;
    QString text;
};

// Every text the widget and its children show: window titles, labels, buttons, boxes,
// frames, tabs, placeholders, combo box entries, menus, header captions, list rows,
// accessible names, and the charts' titles, axis titles and legends.
void collect(QWidget* top, QList<Shown>* out)
{
    const auto add = [out](const QObject* o, const QString& what, const QString& text) {
        if (!text.isEmpty())
            out->append({o->objectName() + QLatin1Char(' ') + what, text});
    };
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* w : widgets) {
        if (w->isWindow())
            add(w, QStringLiteral("title"), w->windowTitle());
        if (!w->isVisibleTo(top) && w != top)
            continue;
        add(w, QStringLiteral("accessible name"), w->accessibleName());
        if (auto* l = qobject_cast<QLabel*>(w))
            add(w, QStringLiteral("label"), l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            add(w, QStringLiteral("button"), b->text());
        if (auto* g = qobject_cast<QGroupBox*>(w))
            add(w, QStringLiteral("frame"), g->title());
        if (auto* e = qobject_cast<QLineEdit*>(w))
            add(w, QStringLiteral("placeholder"), e->placeholderText());
        if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i)
                add(w, QStringLiteral("tab"), t->tabText(i));
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            add(w, QStringLiteral("placeholder"), c->placeholderText());
            for (int i = 0; i < c->count(); ++i)
                add(w, QStringLiteral("entry"), c->itemText(i));
        }
        if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            std::function<void(const QList<QAction*>&)> actions = [&](const QList<QAction*>& list) {
                for (QAction* a : list) {
                    // Undo and Redo are every window's, made by the application's undo
                    // history, and checked with its windows.
                    if (a->objectName() == QLatin1String("mnuUndo") ||
                        a->objectName() == QLatin1String("mnuRedo"))
                        continue;
                    add(a, QStringLiteral("menu"), a->text());
                    if (a->menu())
                        actions(a->menu()->actions());
                }
            };
            actions(bar->actions());
        }
        if (auto* view = qobject_cast<QTableView*>(w); view && view->model()) {
            const QAbstractItemModel* model = view->model();
            for (int c = 0; c < model->columnCount(); ++c)
                add(w, QStringLiteral("column"),
                    model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            for (int r = 0; r < model->rowCount(); ++r)
                for (int c = 0; c < model->columnCount(); ++c)
                    add(w, QStringLiteral("cell"), model->index(r, c).data().toString());
        }
        if (auto* list = qobject_cast<QListView*>(w); list && list->model())
            for (int r = 0; r < list->model()->rowCount(); ++r)
                add(w, QStringLiteral("row"), list->model()->index(r, 0).data().toString());
    }
    if (auto* charts = qobject_cast<gui::BalanceCharts*>(top)) {
        QChart* chart = charts->chart();
        add(charts, QStringLiteral("chart title"), chart->title());
        for (QAbstractAxis* axis : chart->axes())
            add(charts, QStringLiteral("axis title"), axis->titleText());
        for (QAbstractSeries* s : chart->series()) {
            add(charts, QStringLiteral("series"), s->name());
            if (auto* bars = qobject_cast<QBarSeries*>(s))
                for (QBarSet* set : bars->barSets())
                    add(charts, QStringLiteral("bar set"), set->label());
        }
    }
}

// The part of a text that is neither marked nor data, when it holds a letter; else empty.
QString unmarked(const QString& text, const QStringList& data)
{
    QString outside;
    int depth = 0;
    for (QChar c : text) {
        if (c == kOpen)
            ++depth;
        else if (c == kClose)
            depth = std::max(0, depth - 1);
        else if (depth == 0)
            outside += c;
    }
    for (const QString& d : data)
        outside.replace(d, QString());
    const bool letters =
        std::any_of(outside.begin(), outside.end(), [](QChar c) { return c.isLetter(); });
    return letters ? outside.trimmed() : QString();
}

// A visible label, button or frame whose size hint is larger than the widget.
QStringList cutOff(QWidget* top)
{
    QStringList out;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top))
            continue;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            text = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            text = g->title();
        if (text.isEmpty())
            continue;
        const QSize hint = w->sizeHint();
        if (hint.width() > w->width() || hint.height() > w->height())
            out << QStringLiteral("%1 \"%2\": %3x%4 in %5x%6")
                       .arg(w->objectName(), text)
                       .arg(hint.width())
                       .arg(hint.height())
                       .arg(w->width())
                       .arg(w->height());
    }
    // A column's caption wider than the column.
    for (QTableView* view : top->findChildren<QTableView*>()) {
        QHeaderView* header = view->horizontalHeader();
        for (int c = 0; view->model() && c < view->model()->columnCount(); ++c) {
            const QString caption =
                view->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            if (header->fontMetrics().horizontalAdvance(caption) > header->sectionSize(c))
                out << QStringLiteral("column \"%1\": %2 wide")
                           .arg(caption)
                           .arg(header->sectionSize(c));
        }
    }
    return out;
}

} // namespace

class TestEditorTexts : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void everyTextIsTranslated();
    void germanFits();
    void cliIsEnglishUnderAnyLocale_data();
    void cliIsEnglishUnderAnyLocale();

private:
    // A configuration whose classes show every kind of cell and problem: an empty slot, one
    // holding an identifier no weapon has, two classes of one name, a limit of zero.
    bool prepare(EditorFixture& f);
    // The windows of this part, each at its default size, handed to check in turn with the
    // texts of data they may show.
    void eachWindow(EditorFixture& f,
                    const std::function<void(QWidget*, const QStringList& data)>& check);
    QTranslator* m_installed = nullptr;
};

void TestEditorTexts::cleanup()
{
    if (m_installed)
        QCoreApplication::removeTranslator(m_installed);
    delete m_installed;
    m_installed = nullptr;
}

bool TestEditorTexts::prepare(EditorFixture& f)
{
    // The charts linked in: the module is looked for beside the program, which a test is not.
    gui::charts::setPaneMaker(&gui::charts::makePane);
    return f.open() && f.setBoxRows(QStringLiteral("item"), 3) &&
           f.setBoxRows(QStringLiteral("special"), 4) &&
           f.addConfig(QStringLiteral("Alpha"), {1, 2, 3}) &&
           f.dat(QStringLiteral("update classdef set w2 = 99, i1 = 1, s2 = 1, max_armor = 0 "
                                "where class_num = 2")) &&
           f.dat(QStringLiteral("update classdef set class_name = 'C1' where class_num = 3"));
}

void TestEditorTexts::eachWindow(EditorFixture& f,
                                 const std::function<void(QWidget*, const QStringList&)>& check)
{
    // Names of rows, classes and the configuration are data, as is the fixed slot's weapon.
    QStringList data{QStringLiteral("Alpha"), QStringLiteral("Blaster")};
    for (const QString table : {"weapon", "grenade", "item", "special"}) {
        QSqlQuery q(f.m->RefDB->db());
        QVERIFY(q.exec(QStringLiteral("select %1_name from %2").arg(table.left(1), table)));
        while (q.next())
            data << q.value(0).toString();
    }
    QSqlQuery q(f.m->DatDB->db());
    QVERIFY(q.exec(
        QStringLiteral("select class_name, model_name, skin_name1, skin_name2 from classdef")));
    while (q.next())
        for (int c = 0; c < 4; ++c)
            data << q.value(c).toString();
    std::sort(data.begin(), data.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });

    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    QVERIFY(QTest::qWaitForWindowExposed(f.editor.get()));
    check(f.editor.get(), data);
    f.editor.reset();

    f.m->CurrentConfig = QStringLiteral("Alpha");
    auto overview = std::make_unique<gui::frmOverview>(*f.m);
    QVERIFY(overview->Form_Load());
    overview->show();
    QVERIFY(QTest::qWaitForWindowExposed(overview.get()));
    QTRY_VERIFY(overview->model()->isComplete());
    check(overview.get(), data);

    auto* tabs = overview->findChild<QTabWidget*>(QStringLiteral("tabOverview"));
    tabs->setCurrentWidget(overview->findChild<QWidget*>(QStringLiteral("tabBalance")));
    auto* charts = overview->findChild<gui::BalanceCharts*>(QStringLiteral("balance"));
    QVERIFY(charts);
    for (gui::charts::Kind kind :
         {gui::charts::Kind::Limits, gui::charts::Kind::Ammo, gui::charts::Kind::Weapons}) {
        charts->setKind(kind);
        // Laid out as the next turn of the event loop lays it out.
        QCoreApplication::sendPostedEvents();
        check(charts, data);
    }
    check(overview.get(), data);

    // Set for Selected on a slot column and on a set column, for two classes and for one.
    model::overview::References refs;
    QString error;
    QVERIFY2(model::overview::readReferences(*f.m->RefDB, &refs, &error), qPrintable(error));
    gui::OverviewDelegate delegate(refs);
    for (const char* name : {"w3", "items", "max_armor"})
        for (int classes : {1, 2}) {
            const int column = model::overview::indexOf(QString::fromLatin1(name));
            QVERIFY(column >= 0);
            gui::frmOverviewSet set(
                delegate, column, overview->model()->headerData(column, Qt::Horizontal).toString(),
                classes, QVariant(), QString(), [](const QVariant&) { return true; },
                overview.get());
            set.show();
            QVERIFY(QTest::qWaitForWindowExposed(&set));
            check(&set, data);
        }
}

void TestEditorTexts::everyTextIsTranslated()
{
    m_installed = new MarkingTranslator;
    QVERIFY(QCoreApplication::installTranslator(m_installed));
    EditorFixture f;
    QVERIFY(prepare(f));
    QStringList escaped;
    int texts = 0;
    eachWindow(f, [&](QWidget* window, const QStringList& data) {
        QList<Shown> shown;
        collect(window, &shown);
        texts += int(shown.size());
        for (const Shown& s : shown)
            if (const QString rest = unmarked(s.text, data); !rest.isEmpty())
                escaped << QStringLiteral("%1: %2 (\"%3\")").arg(s.where, s.text, rest);
    });
    if (QTest::currentTestFailed())
        return;
    QVERIFY(texts > 100); // the windows were there and showed their texts
    escaped.removeDuplicates();
    QVERIFY2(escaped.isEmpty(), qPrintable(escaped.join(QLatin1Char('\n'))));

    // Messages of the windows too: a command without a selection, a refused value.
    f.m->CurrentConfig = QStringLiteral("Alpha");
    gui::frmOverview overview(*f.m);
    QVERIFY(overview.Form_Load());
    overview.show();
    f.d.allowMessages();
    f.d.clear();
    QTest::mouseClick(overview.findChild<QPushButton*>(QStringLiteral("btEditClass")),
                      Qt::LeftButton);
    QVERIFY(overview.model()->setData(
                overview.model()->index(0, model::overview::indexOf(u"max_armor")),
                QStringLiteral("lots"), Qt::EditRole) == false);
    QTRY_COMPARE(f.d.messages.size(), 2);
    for (const QString& message : f.d.messages)
        QVERIFY2(unmarked(message, {}).isEmpty(), qPrintable(message));
}

void TestEditorTexts::germanFits()
{
    QTemporaryDir build;
    const QString qm = build.filePath(QStringLiteral("kivo_de.qm"));
    const kivotest::RunResult made = kivotest::runProgram(
        QStringLiteral(KIVO_LRELEASE),
        {QStringLiteral(KIVO_TS_DIR "/kivo_de.ts"), QStringLiteral("-qm"), qm});
    QVERIFY2(made.code == 0, qPrintable(made.describe()));
    auto* german = new GermanTranslator;
    m_installed = german;
    QVERIFY(german->load(qm));
    QVERIFY(QCoreApplication::installTranslator(german));

    EditorFixture f;
    QVERIFY(prepare(f));
    QStringList cut, english;
    eachWindow(f, [&](QWidget* window, const QStringList&) {
        // A pane shown by the last step lays out in the next turns of the event loop.
        (void)QTest::qWaitFor([&] { return cutOff(window).isEmpty(); }, 5000);
        cut << cutOff(window);
        if (window->isWindow() && window->windowTitle().contains(QLatin1String("Class")))
            english << window->windowTitle();
    });
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));
    QStringList missing(german->missing.begin(), german->missing.end());
    missing.sort();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    cut.removeDuplicates();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TestEditorTexts::cliIsEnglishUnderAnyLocale_data()
{
    // The commands that share the overview's check and the charts' renderer with the
    // windows, and the file they write ("" for none).
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");
    QTest::newRow("lint") << QStringList{"lint", "Alpha"} << QString();
    QTest::newRow("export and show")
        << QStringList{"export", "Alpha", "@/Alpha.cfg", "--plain"} << QStringLiteral("Alpha.cfg");
    QTest::newRow("chart limits") << QStringList{"chart", "Alpha", "@/l.svg"} << "l.svg";
    QTest::newRow("chart weapons")
        << QStringList{"chart", "Alpha", "@/w.svg", "--kind", "weapons"} << "w.svg";
    QTest::newRow("bad kind") << QStringList{"chart", "Alpha", "@/x.svg", "--kind", "x"}
                              << QString();
}

void TestEditorTexts::cliIsEnglishUnderAnyLocale()
{
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    EditorFixture f;
    QVERIFY(prepare(f));
    QByteArray seen[2];
    const QStringList locales[2] = {
        {"LC_ALL=C", "LANG=C", "LANGUAGE="},
        {"LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8", "LANGUAGE=de:en", "LC_MESSAGES=de_DE.UTF-8"},
    };
    for (int l = 0; l < 2; ++l) {
        QTemporaryDir out;
        QStringList a = args;
        a.replaceInStrings(QStringLiteral("@"), out.path());
        a.prepend(f.dir.path());
        a.prepend(QStringLiteral("--data-dir"));
        kivotest::RunOptions options;
        options.env = locales[l];
        const kivotest::RunResult r = kivotest::runKivoCli(a, options);
        QVERIFY2(r.ended(), qPrintable(r.describe()));
        QByteArray all = QByteArray::number(r.code) + '\n' + r.outBytes + r.errBytes;
        if (!file.isEmpty()) {
            QFile written(out.filePath(file));
            QVERIFY2(written.open(QIODevice::ReadOnly), qPrintable(r.describe()));
            all += written.readAll();
            if (file.endsWith(QLatin1String(".cfg"))) {
                const kivotest::RunResult shown =
                    kivotest::runKivoCli({QStringLiteral("show"), written.fileName()}, options);
                QVERIFY2(shown.code == 0, qPrintable(shown.describe()));
                all += shown.outBytes + shown.errBytes;
            }
        }
        seen[l] = all.replace(out.path().toUtf8(), "@");
    }
    QCOMPARE(seen[1], seen[0]);
    QVERIFY(seen[0].size() > 20); // something was said
}

KIVO_TEST_MAIN_GUI(TestEditorTexts)
#include "tst_editortexts.moc"
