// The windows' texts and their translations. Under a pseudo-translation that marks every
// text of the German translation file, every window shows no text unmarked: a text that
// escaped tr(), or that lupdate did not find, or that is looked up under another context than
// the one it was found in, would show as it is written. Under German, no caption of a window
// at its default size is cut. The refusals the windows tell of, made of the sentences of the
// lower layers and the store's data, come whole in the user's language.
#include "ConfigList.h"
#include "GuiFixture.h"
#include "ProgramRun.h"
#include "TestMain.h"
#include "TypeText.h"
#include "gui/config/frmConfig.h"
#include "gui/editor/ChartPane.h"
#include "gui/editor/ChartPaneMaker.h"
#include "gui/editor/frmClasses.h"
#include "gui/editor/frmOverview.h"
#include "gui/refdata/RefEditors.h"
#include "model/config/ConfigCommands.h"
#include "model/editor/OverviewColumns.h"
#include "model/editor/OverviewModel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QTranslator>
#include <QValueAxis>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Qt's own texts (the buttons of a button box, the key names of a menu) are Qt's to translate:
// they are marked too, so that only the program's own texts can show unmarked. Qt's contexts
// are its classes ("QPlatformTheme"); the program's are within its namespaces ("gui::frmConfig").
class QtTextsMarked : public QTranslator
{
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* source, const char* = nullptr,
                      int = -1) const override
    {
        const QByteArray c(context ? context : "");
        if (!c.startsWith('Q') || c.contains("::"))
            return {};
        return QStringLiteral("[[%1]]").arg(QString::fromUtf8(source));
    }
    bool isEmpty() const override { return false; }
};

// Writes the pseudo-translation of the German file: every source text between [[ and ]], each
// plural form alike.
bool writePseudo(const QString& from, const QString& to, QString* error)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot read %1 or write %2").arg(from, to);
        return false;
    }
    QXmlStreamReader r(&in);
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeDTD(QStringLiteral("<!DOCTYPE TS>"));
    w.writeStartElement(QStringLiteral("TS"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("2.1"));
    w.writeAttribute(QStringLiteral("language"), QStringLiteral("de_DE"));
    bool numerus = false;
    bool inContext = false;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == QLatin1String("context")) {
            if (inContext)
                w.writeEndElement(); // the context before
            w.writeStartElement(QStringLiteral("context"));
            inContext = true;
        } else if (r.name() == QLatin1String("name")) {
            w.writeTextElement(QStringLiteral("name"), r.readElementText());
        } else if (r.name() == QLatin1String("message")) {
            numerus = r.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
        } else if (r.name() == QLatin1String("source")) {
            const QString source = r.readElementText();
            const QString marked = QStringLiteral("[[%1]]").arg(source);
            w.writeStartElement(QStringLiteral("message"));
            if (numerus)
                w.writeAttribute(QStringLiteral("numerus"), QStringLiteral("yes"));
            w.writeTextElement(QStringLiteral("source"), source);
            w.writeStartElement(QStringLiteral("translation"));
            if (numerus) {
                w.writeTextElement(QStringLiteral("numerusform"), marked);
                w.writeTextElement(QStringLiteral("numerusform"), marked);
            } else {
                w.writeCharacters(marked);
            }
            w.writeEndElement();
            w.writeEndElement();
        }
    }
    w.writeEndDocument(); // closes the last context and TS
    if (r.hasError()) {
        *error = r.errorString();
        return false;
    }
    return true;
}

// A window as a user opens it from the main window, and what is done in it first.
struct Opening
{
    QString opener;                                  // a button or menu entry of the main window
    std::function<void(QWidget*)> prepare = nullptr; // in the opened window, before it is looked at
    QString inner; // a button of that window opening the one checked
};

// A refusal as a user meets it: the window's own step, another program's change, and the
// window's step that the store refuses, which the refusal takes as `step` with the number of
// the change it concerns (0 for none). What the status line told on the way goes into
// `status`.
using Refused = std::function<void(qint64 change, const std::function<void()>& step)>;
struct Refusal
{
    std::function<void(GuiFixture& f, const Refused& refused, QStringList* status)> run;
};

} // namespace

Q_DECLARE_METATYPE(Opening)
Q_DECLARE_METATYPE(Refusal)

namespace {

void showTab(QWidget* window, const QString& page)
{
    auto* tabs = window->findChild<QTabWidget*>();
    QVERIFY(tabs);
    QWidget* w = window->findChild<QWidget*>(page);
    QVERIFY2(w, qPrintable(page));
    tabs->setCurrentWidget(w);
}

// What a window shows as text: its title, captions, menus, tabs, headers, the choices of its
// boxes, tips and the texts of its charts, each with where it stands.
QList<QPair<QString, QString>> shownTexts(QWidget* window)
{
    QList<QPair<QString, QString>> texts{{QStringLiteral("window title"), window->windowTitle()}};
    auto add = [&](const QWidget* w, const QString& what, QString text) {
        if (Qt::mightBeRichText(text))
            text = QTextDocumentFragment::fromHtml(text).toPlainText();
        texts.append(
            {QStringLiteral("%1 %2 (%3)")
                 .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), what),
             text});
    };
    std::function<void(const QWidget*, const QList<QAction*>&)> menu;
    menu = [&](const QWidget* w, const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            if (a->isSeparator())
                continue;
            add(w, QStringLiteral("menu entry %1").arg(a->objectName()), a->text());
            if (a->menu())
                menu(a->menu(), a->menu()->actions());
        }
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (!w->toolTip().isEmpty())
            add(w, QStringLiteral("tip"), w->toolTip());
        if (auto* l = qobject_cast<QLabel*>(w))
            add(w, QStringLiteral("text"), l->text());
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            add(w, QStringLiteral("text"), b->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            add(w, QStringLiteral("title"), g->title());
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            add(w, QStringLiteral("placeholder"), e->placeholderText());
        if (auto* bar = qobject_cast<QMenuBar*>(w))
            menu(bar, bar->actions());
        if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                add(w, QStringLiteral("tab %1").arg(i), tabs->tabText(i));
        if (auto* box = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < box->count(); ++i)
                add(w, QStringLiteral("choice %1").arg(i), box->itemText(i));
        if (auto* header = qobject_cast<QHeaderView*>(w); header && header->model())
            for (int i = 0; i < header->count(); ++i)
                add(w, QStringLiteral("header %1").arg(i),
                    header->model()->headerData(i, header->orientation()).toString());
        if (auto* view = qobject_cast<QChartView*>(w); view && view->chart()) {
            QChart* chart = view->chart();
            add(w, QStringLiteral("chart title"), chart->title());
            for (QAbstractAxis* axis : chart->axes())
                add(w, QStringLiteral("axis"), axis->titleText());
            for (QAbstractSeries* series : chart->series())
                add(w, QStringLiteral("series"), series->name());
        }
    }
    return texts;
}

// The words of text that are neither marked nor data: the marked parts (innermost first, as
// a marked text may hold another) and the data go; a letter left is a text unmarked.
bool unmarked(QString text, const QStringList& data)
{
    static const QRegularExpression marked(QStringLiteral("\\[\\[[^\\[\\]]*\\]\\]"));
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    text.remove(QLatin1Char('&'));
    for (QString before; before != text;) {
        before = text;
        text.replace(marked, QStringLiteral(" "));
    }
    for (const QString& d : data)
        text.replace(d, QStringLiteral(" "));
    return text.contains(letter);
}

// Every word of a text that the German translation holds comes back between marks, its
// placeholders as they are; a text it does not hold comes back unmarked. A sentence whose
// parts are filled in shows any part that escaped translation as unmarked words.
const QChar kWordOpen(0x27E6);  // ⟦
const QChar kWordClose(0x27E7); // ⟧

class WordsMarked : public QTranslator
{
public:
    bool load(const QString& qm) { return m_german.load(qm); }
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override
    {
        if (m_german.translate(context, source, disambiguation, n).isEmpty())
            return {};
        static const QRegularExpression word(QStringLiteral("(?<!%)(\\p{L}+)"));
        return QString::fromUtf8(source).replace(word,
                                                 kWordOpen + QStringLiteral("\\1") + kWordClose);
    }

private:
    QTranslator m_german;
};

// The words of a text that are neither marked nor data.
QString unmarkedWords(const QString& text, const QStringList& data)
{
    static const QRegularExpression marked(QStringLiteral("\u27E6[^\u27E7]*\u27E7"));
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    QString rest = text;
    rest.replace(marked, QStringLiteral(" "));
    for (const QString& d : data)
        rest.replace(d, QStringLiteral(" "));
    return rest.contains(letter) ? rest.simplified() : QString();
}

// A configuration with classes of these numbers, each named "C<num>".
bool addConfig(GuiFixture& f, const QString& name, const QList<int>& numbers)
{
    QString error;
    if (!model::config::newConfig(*f.m->DatDB, name, &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    for (int n : numbers) {
        QSqlQuery q(f.m->DatDB->db());
        q.prepare(QStringLiteral(
            "insert into classdef (package_name, class_num, class_name) values (?, ?, ?)"));
        q.addBindValue(name);
        q.addBindValue(n);
        q.addBindValue(QStringLiteral("C%1").arg(n));
        if (!q.exec())
            return false;
    }
    return true;
}

// The real kivo-cli on the fixture's data directory: the other program.
void otherProgram(GuiFixture& f, QStringList args)
{
    args.prepend(f.dir->path());
    args.prepend(QStringLiteral("--data-dir"));
    const kivotest::RunResult r = kivotest::runKivoCli(args);
    QVERIFY2(r.code == 0, qPrintable(r.describe()));
}

void triggerUndo(QWidget* window)
{
    auto* undo = window->findChild<QAction*>(QStringLiteral("mnuUndo"));
    QVERIFY(undo);
    undo->trigger();
}

// The class editor on Alpha's first class, its name typed over and stored by moving on.
void storeClassName(QWidget* editor, const QString& name)
{
    auto* field = editor->findChild<QLineEdit*>(QStringLiteral("fldClassName"));
    QVERIFY(field);
    field->setFocus();
    field->selectAll();
    typeText(field, name);
    QTest::mouseClick(editor->findChild<QToolButton*>(QStringLiteral("btnNext")), Qt::LeftButton);
}

std::unique_ptr<gui::frmClasses> classEditor(GuiFixture& f)
{
    f.m->CurrentConfig = QStringLiteral("Alpha");
    auto editor = std::make_unique<gui::frmClasses>(*f.m);
    if (!editor->Form_Load())
        return nullptr;
    editor->show();
    if (!QTest::qWaitForWindowExposed(editor.get()))
        return nullptr;
    return editor;
}

QVariant storedValue(store::Connection& c, const QString& sql)
{
    QSqlQuery q(c.db());
    if (!q.exec(sql) || !q.next())
        return {};
    return q.value(0);
}

// The newest change the store's journal holds, whichever connection made it: the windows
// write through their own.
qint64 lastChange(store::Connection& c)
{
    return storedValue(c, QStringLiteral("select max(id) from journal")).toLongLong();
}

// Every text of the stores, longest first: names of configurations, classes, weapons, ...
QStringList storedTexts(gui::Module1& m)
{
    QStringList texts;
    const QList<std::pair<store::Connection*, QStringList>> stores{
        {m.DatDB.get(), {QStringLiteral("package"), QStringLiteral("classdef")}},
        {m.RefDB.get(),
         {QStringLiteral("weapon"), QStringLiteral("grenade"), QStringLiteral("item"),
          QStringLiteral("special")}}};
    for (const auto& [c, tables] : stores)
        for (const QString& t : tables) {
            QSqlQuery q(c->db());
            if (!q.exec(QStringLiteral("select * from ") + t))
                continue;
            while (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    if (q.value(i).typeId() == QMetaType::QString &&
                        !q.value(i).toString().isEmpty())
                        texts << q.value(i).toString();
        }
    // The status line names the data directory.
    texts << QFileInfo(m.DataDir).absoluteFilePath() << m.DataDir;
    texts.removeDuplicates();
    std::sort(texts.begin(), texts.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return texts;
}

// A caption its widget cuts at the size it has: a word-wrapped label needs more height than
// it has at its width, any other caption more width or height than its size hint asks.
QStringList cutCaptions(QWidget* window)
{
    QStringList cut;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        // The status line shows what the store is, a path that may be long: its tip shows
        // it whole.
        bool inStatus = false;
        for (QWidget* p = w; p && p != window; p = p->parentWidget())
            inStatus = inStatus || qobject_cast<QStatusBar*>(p);
        if (inStatus)
            continue;
        auto* label = qobject_cast<QLabel*>(w);
        auto* button = qobject_cast<QAbstractButton*>(w);
        const QString text = label ? label->text() : button ? button->text() : QString();
        if (text.isEmpty() || (label && !label->pixmap().isNull()))
            continue;
        const QSize hint = w->sizeHint();
        const bool wraps = label && label->wordWrap();
        const bool fits = wraps ? label->heightForWidth(w->width()) <= w->height()
                                : hint.width() <= w->width() && hint.height() <= w->height();
        if (!fits)
            cut << QStringLiteral("%1 \"%2\": %3x%4, needs %5x%6")
                       .arg(w->objectName(), text)
                       .arg(w->width())
                       .arg(w->height())
                       .arg(hint.width())
                       .arg(wraps ? label->heightForWidth(w->width()) : hint.height());
    }
    return cut;
}

} // namespace

class tst_i18n : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void everyTextIsTranslated_data() { windows(); }
    void everyTextIsTranslated();
    void germanCaptionsFit_data() { windows(); }
    void germanCaptionsFit();
    void noGermanEntryUnfinished_data();
    void noGermanEntryUnfinished();
    void refusalsInTheUsersLanguage_data();
    void refusalsInTheUsersLanguage();

private:
    void windows();
    // Opens the window of the row from the main window of a store with one configuration
    // and hands it to look, with the texts of the stores.
    void open(const std::function<void(QWidget*, const QStringList&)>& look);
    void use(const QList<QTranslator*>& translators);

    QTemporaryDir m_dir;
    QString m_pseudoQm;
    QList<QTranslator*> m_installed;
};

void tst_i18n::initTestCase()
{
    // The charts linked in: the module is looked for beside the program, which a test is not.
    gui::charts::setPaneMaker(&gui::charts::makePane);
    QVERIFY(m_dir.isValid());
    const QString ts = m_dir.filePath(QStringLiteral("kivo_pseudo.ts"));
    m_pseudoQm = m_dir.filePath(QStringLiteral("kivo_pseudo.qm"));
    QString error;
    QVERIFY2(writePseudo(QStringLiteral(KIVO_TS_DE), ts, &error), qPrintable(error));
    QProcess lrelease;
    lrelease.start(QStringLiteral(KIVO_LRELEASE),
                   {QStringLiteral("-silent"), ts, QStringLiteral("-qm"), m_pseudoQm});
    QVERIFY(lrelease.waitForFinished(120000));
    QVERIFY2(lrelease.exitCode() == 0, lrelease.readAllStandardError().constData());
}

void tst_i18n::cleanup()
{
    use({});
}

void tst_i18n::use(const QList<QTranslator*>& translators)
{
    for (QTranslator* t : std::as_const(m_installed)) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    m_installed = translators;
    for (QTranslator* t : translators)
        QCoreApplication::installTranslator(t);
}

void tst_i18n::windows()
{
    QTest::addColumn<Opening>("opening");
    auto chart = [](int kind) {
        return [kind](QWidget* w) {
            showTab(w, QStringLiteral("tabBalance"));
            auto* box = w->findChild<QComboBox*>(QStringLiteral("cbChartKind"));
            QVERIFY(box);
            box->setCurrentIndex(kind);
        };
    };
    QTest::newRow("main window") << Opening{{}, {}, {}};
    QTest::newRow("class editor") << Opening{QStringLiteral("btEdit"), {}, {}};
    QTest::newRow("overview") << Opening{QStringLiteral("btOverview"), {}, {}};
    QTest::newRow("charts: limits") << Opening{QStringLiteral("btOverview"), chart(0), {}};
    QTest::newRow("charts: ammunition") << Opening{QStringLiteral("btOverview"), chart(1), {}};
    QTest::newRow("charts: weapons") << Opening{QStringLiteral("btOverview"), chart(2), {}};
    QTest::newRow("set for selected")
        << Opening{QStringLiteral("btOverview"),
                   [](QWidget* w) {
                       auto* table = w->findChild<QTableView*>(QStringLiteral("tblClasses"));
                       QVERIFY(table);
                       table->setCurrentIndex(table->model()->index(0, 1));
                   },
                   QStringLiteral("btSetSelected")};
    QTest::newRow("weapons") << Opening{QStringLiteral("mnuUpdateWeapons"), {}, {}};
    QTest::newRow("grenades") << Opening{QStringLiteral("mnuUpdateGrenades"), {}, {}};
    QTest::newRow("items") << Opening{QStringLiteral("mnuEditItems"), {}, {}};
    QTest::newRow("special abilities") << Opening{QStringLiteral("mnuEditSpecial"), {}, {}};
    QTest::newRow("about") << Opening{QStringLiteral("mnuAbout"), {}, {}};
    QTest::newRow("guide") << Opening{QStringLiteral("mnuGuide"), {}, {}};
}

void tst_i18n::open(const std::function<void(QWidget*, const QStringList&)>& look)
{
    QFETCH(Opening, opening);
    GuiFixture f;
    QVERIFY(f.openStores());
    QString error;
    QVERIFY2(model::config::newConfig(*f.m->DatDB, QStringLiteral("Alpha"), &error),
             qPrintable(error));
    for (int n : {1, 2}) {
        QSqlQuery q(f.m->DatDB->db());
        q.prepare(QStringLiteral(
            "insert into classdef (package_name, class_num, class_name) values (?, ?, ?)"));
        q.addBindValue(QStringLiteral("Alpha"));
        q.addBindValue(n);
        q.addBindValue(QStringLiteral("C%1").arg(n));
        QVERIFY(q.exec());
    }
    const QStringList data = storedTexts(*f.m);
    gui::frmConfig main(*f.m);
    QVERIFY(main.Form_Load());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    if (opening.opener.isEmpty()) {
        look(&main, data);
        return;
    }
    auto* list = main.findChild<QListView*>(QStringLiteral("classlist"));
    list->setCurrentIndex(list->model()->index(0, 0));
    bool looked = false;
    auto lookAt = [&](QWidget* window) {
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents();
        look(window, data);
        looked = true;
    };
    f.d->onWindow([&](QWidget* window) {
        if (opening.prepare)
            opening.prepare(window);
        if (QTest::currentTestFailed())
            return;
        if (opening.inner.isEmpty()) {
            lookAt(window);
            return;
        }
        f.d->onWindow(lookAt);
        auto* b = window->findChild<QAbstractButton*>(opening.inner);
        QVERIFY2(b, qPrintable(opening.inner));
        QTest::mouseClick(b, Qt::LeftButton);
    });
    if (auto* b = main.findChild<QAbstractButton*>(opening.opener))
        QTest::mouseClick(b, Qt::LeftButton);
    else if (auto* a = main.findChild<QAction*>(opening.opener))
        a->trigger();
    else
        QFAIL(qPrintable(opening.opener));
    if (!QTest::currentTestFailed())
        QVERIFY2(looked, "the window did not open");
}

void tst_i18n::everyTextIsTranslated()
{
    auto* pseudo = new QTranslator;
    QVERIFY(pseudo->load(m_pseudoQm));
    use({new QtTextsMarked, pseudo});
    open([](QWidget* window, const QStringList& data) {
        QStringList left;
        int seen = 0;
        for (const auto& [where, text] : shownTexts(window)) {
            if (text.isEmpty())
                continue;
            ++seen;
            if (unmarked(text, data))
                left << QStringLiteral("%1: \"%2\"").arg(where, text);
        }
        QVERIFY2(left.isEmpty(),
                 qPrintable(QStringLiteral("not translated:\n") + left.join(QLatin1Char('\n'))));
        QVERIFY(seen > 0);
    });
}

void tst_i18n::germanCaptionsFit()
{
    auto* own = new QTranslator;
    QVERIFY(own->load(QStringLiteral("kivo_de"), QStringLiteral(KIVO_QM_DIR)));
    auto* qt = new QTranslator;
    QVERIFY(
        qt->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    use({qt, own});
    open([](QWidget* window, const QStringList&) {
        // A pane shown by the last step lays out in the next turns of the event loop.
        (void)QTest::qWaitFor([&] { return cutCaptions(window).isEmpty(); }, 5000);
        const QStringList cut = cutCaptions(window);
        QVERIFY2(cut.isEmpty(),
                 qPrintable(
                     QStringLiteral("cut at %1x%2:\n").arg(window->width()).arg(window->height()) +
                     cut.join(QLatin1Char('\n'))));
    });
}

void tst_i18n::noGermanEntryUnfinished_data()
{
    // One row per context, so that an unfinished one names itself.
    QTest::addColumn<QStringList>("unfinished");
    QFile in(QStringLiteral(KIVO_TS_DE));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QXmlStreamReader r(&in);
    QString context;
    QStringList unfinished;
    QString source;
    auto row = [&] {
        if (!context.isEmpty())
            QTest::newRow(qPrintable(context)) << unfinished;
        unfinished.clear();
    };
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement() && r.name() == QLatin1String("context"))
            row();
        if (!r.isStartElement())
            continue;
        if (r.name() == QLatin1String("name"))
            context = r.readElementText();
        else if (r.name() == QLatin1String("source"))
            source = r.readElementText();
        else if (r.name() == QLatin1String("translation") &&
                 !r.attributes().value(QLatin1String("type")).isEmpty())
            unfinished << QStringLiteral("%1 (%2)").arg(
                source, r.attributes().value(QLatin1String("type")).toString());
    }
    QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
}

void tst_i18n::noGermanEntryUnfinished()
{
    QFETCH(QStringList, unfinished);
    QVERIFY2(unfinished.isEmpty(), qPrintable(unfinished.join(QLatin1Char('\n'))));
}

void tst_i18n::refusalsInTheUsersLanguage_data()
{
    // What the user sees, in English and in German: the message, then what the status line
    // told; "%change" is the number of the change refused. In the marked run every word
    // outside the data is to be marked.
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<QStringList>("english");
    QTest::addColumn<QStringList>("german");
    QTest::addColumn<QStringList>("data");

    const QList<std::tuple<const char*, Refusal, QStringList, QStringList, QStringList>> rows{
        {"class editor, Undo of an edit another program changed since",
         {[](GuiFixture& f, const Refused& refused, QStringList*) {
             QVERIFY(addConfig(f, QStringLiteral("Alpha"), {1, 2}));
             const auto editor = classEditor(f);
             QVERIFY(editor);
             storeClassName(editor.get(), QStringLiteral("Sniper"));
             QCOMPARE(storedValue(*f.m->DatDB, QStringLiteral("select class_name from classdef "
                                                              "where class_num = 1"))
                          .toString(),
                      QStringLiteral("Sniper"));
             const qint64 change = lastChange(*f.m->DatDB);
             otherProgram(f, {QStringLiteral("set"), QStringLiteral("Alpha"), QStringLiteral("1"),
                              QStringLiteral("class_name=Medic")});
             refused(change, [&] { triggerUndo(editor.get()); });
         }},
         {"Nothing was undone: The change %change cannot be reverted: the class 1 of 'Alpha' was "
          "changed since: class_name holds \"Medic\" now, and the revert would restore \"C1\". "
          "Nothing was changed."},
         {"Nichts wurde rückgängig gemacht: Die Änderung %change kann nicht zurückgenommen "
          "werden: die Klasse 1 von 'Alpha' wurde seitdem geändert: class_name enthält jetzt "
          "„Medic“, und das Zurücknehmen würde „C1“ wiederherstellen. Nichts wurde geändert."},
         {"class_name", "Medic", "Alpha", "C1"}},

        {"class editor, Undo of Add Class after another program changed the class",
         {[](GuiFixture& f, const Refused& refused, QStringList*) {
             QVERIFY(addConfig(f, QStringLiteral("Alpha"), {1}));
             const auto editor = classEditor(f);
             QVERIFY(editor);
             QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("AddClass")),
                               Qt::LeftButton);
             QCOMPARE(
                 storedValue(*f.m->DatDB, QStringLiteral("select count(*) from classdef")).toInt(),
                 2);
             const qint64 change = lastChange(*f.m->DatDB);
             otherProgram(f, {QStringLiteral("set"), QStringLiteral("Alpha"), QStringLiteral("2"),
                              QStringLiteral("class_name=Medic")});
             refused(change, [&] { triggerUndo(editor.get()); });
         }},
         {"Nothing was undone: The change %change cannot be reverted: the class 2 of 'Alpha' was "
          "changed since: class_name holds \"Medic\" now, where the change stored \"Class # 2\". "
          "Nothing was changed."},
         {"Nichts wurde rückgängig gemacht: Die Änderung %change kann nicht zurückgenommen "
          "werden: die Klasse 2 von 'Alpha' wurde seitdem geändert: class_name enthält jetzt "
          "„Medic“, die Änderung hatte „Class # 2“ gespeichert. Nichts wurde geändert."},
         {"class_name", "Medic", "Alpha", "Class # 2"}},

        {"main window, Undo of Delete after another program took the name",
         {[](GuiFixture& f, const Refused& refused, QStringList*) {
             QVERIFY(addConfig(f, QStringLiteral("Alpha"), {1}));
             QVERIFY(addConfig(f, QStringLiteral("Zulu"), {1}));
             gui::frmConfig main(*f.m);
             QVERIFY(main.Form_Load());
             main.show();
             QVERIFY(QTest::qWaitForWindowExposed(&main));
             configlist::of(&main)->setCurrentIndex(
                 configlist::indexOf(&main, QStringLiteral("Alpha")));
             f.d->answerYesNo(true);
             QTest::mouseClick(main.findChild<QPushButton*>(QStringLiteral("btDelete")),
                               Qt::LeftButton);
             QCOMPARE(configlist::names(&main), QStringList{QStringLiteral("Zulu")});
             const qint64 change = lastChange(*f.m->DatDB);
             otherProgram(
                 f, {QStringLiteral("copy"), QStringLiteral("Zulu"), QStringLiteral("Alpha")});
             refused(change, [&] { triggerUndo(&main); });
         }},
         {"Nothing was undone: The change %change cannot be reverted: the name 'Alpha' was taken "
          "since by the configuration 'Alpha'. Nothing was changed."},
         {"Nichts wurde rückgängig gemacht: Die Änderung %change kann nicht zurückgenommen "
          "werden: der Name 'Alpha' ist seitdem von der Konfiguration 'Alpha' belegt. Nichts "
          "wurde geändert."},
         {"Alpha"}},

        {"weapons, Undo of Delete after another row took the identifier",
         {[](GuiFixture& f, const Refused& refused, QStringList* status) {
             QVERIFY(addConfig(f, QStringLiteral("Alpha"), {1}));
             QSqlQuery q(f.m->RefDB->db());
             QVERIFY(q.exec(QStringLiteral("delete from weapon")));
             QVERIFY(q.exec(QStringLiteral("insert into weapon (w_id, w_name) values (3, "
                                           "'Railgun'), (4, 'Hyperblaster')")));
             QSqlQuery c(f.m->DatDB->db());
             QVERIFY(c.exec(QStringLiteral("update classdef set w1 = 3")));
             bool shown = false;
             f.d->onWindow([&](QWidget* w) {
                 shown = true;
                 QVERIFY(QTest::qWaitForWindowExposed(w));
                 QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command2")),
                                   Qt::LeftButton);
                 status->append(
                     w->findChild<QStatusBar*>(QStringLiteral("statusBar"))->currentMessage());
                 const qint64 change = lastChange(*f.m->RefDB);
                 QSqlQuery other(f.m->RefDB->db());
                 QVERIFY(other.exec(QStringLiteral(
                     "insert into weapon (w_id, w_name) values (3, 'Plasma Rifle')")));
                 refused(change, [&] { triggerUndo(w); });
             });
             gui::refdata::showWeapons(*f.m, nullptr);
             QVERIFY2(shown, "the weapons did not open");
         }},
         {"Nothing was undone: The change %change cannot be reverted: the weapon w_id 3 was "
          "given to another row since. Nothing was changed.",
          "Deleted 3 \"Railgun\"; 1 class uses it. Ctrl+Z brings it back."},
         {"Nichts wurde rückgängig gemacht: Die Änderung %change kann nicht zurückgenommen "
          "werden: die Zeile mit w_id 3 in weapon: ihre Kennung wurde seitdem an eine andere "
          "Zeile vergeben. Nichts wurde geändert.",
          "3 „Railgun“ gelöscht; 1 Klasse verwendet ihn. Strg+Z holt ihn zurück."},
         {"weapon", "w_id", "Railgun"}},

        {"overview, a cell stored after another program changed it",
         {[](GuiFixture& f, const Refused& refused, QStringList*) {
             QVERIFY(addConfig(f, QStringLiteral("Alpha"), {1, 2}));
             f.m->CurrentConfig = QStringLiteral("Alpha");
             gui::frmOverview overview(*f.m);
             QVERIFY(overview.Form_Load());
             overview.show();
             QVERIFY(QTest::qWaitForWindowExposed(&overview));
             QTRY_VERIFY(overview.model()->isComplete());
             auto* table = overview.findChild<QTableView*>(QStringLiteral("tblClasses"));
             const QModelIndex at = overview.proxy()->mapFromSource(overview.model()->index(
                 overview.model()->rowOfClass(1), model::overview::indexOf(u"class_name")));
             table->setCurrentIndex(at);
             table->edit(at);
             auto* field = qobject_cast<QLineEdit*>(table->indexWidget(at));
             QVERIFY(field);
             field->selectAll();
             typeText(field, QStringLiteral("Sniper"));
             // While the cell is typed in, the table stays as it was shown.
             otherProgram(f, {QStringLiteral("set"), QStringLiteral("Alpha"), QStringLiteral("1"),
                              QStringLiteral("class_name=Medic")});
             refused(0, [&] { QTest::keyClick(field, Qt::Key_Return); });
         }},
         {"\"Class Name\" of class 1 (\"C1\") has changed since it was shown: it now holds "
          "\"Medic\". \"Sniper\" was not stored."},
         {"„Klassenname“ von Klasse 1 („C1“) hat sich seit der Anzeige geändert: Es enthält "
          "jetzt „Medic“. „Sniper“ wurde nicht gespeichert."},
         {"Medic", "Sniper", "C1"}},
    };
    for (const auto& [name, refusal, english, german, data] : rows) {
        QTest::addRow("%s (marked)", name) << refusal << QStringList() << QStringList() << data;
        QTest::addRow("%s (German)", name) << refusal << QStringList() << german << data;
        QTest::addRow("%s (English)", name) << refusal << english << QStringList() << data;
    }
}

void tst_i18n::refusalsInTheUsersLanguage()
{
    QFETCH(Refusal, refusal);
    QFETCH(QStringList, english);
    QFETCH(QStringList, german);
    QFETCH(QStringList, data);
    const bool marked = english.isEmpty() && german.isEmpty();
    const QStringList expected = marked ? QStringList() : english.isEmpty() ? german : english;
    if (marked) {
        auto* words = new WordsMarked;
        QVERIFY(
            words->load(QDir(QStringLiteral(KIVO_QM_DIR)).filePath(QStringLiteral("kivo_de.qm"))));
        use({words});
    } else if (!german.isEmpty()) {
        auto* own = new QTranslator;
        QVERIFY(own->load(QStringLiteral("kivo_de"), QStringLiteral(KIVO_QM_DIR)));
        use({own});
    }
    // English is what the test runs in: the C locale, no translation but the plural forms.

    GuiFixture f;
    QVERIFY(f.openStores());
    QStringList status;
    bool reached = false;
    refusal.run(
        f,
        [&](qint64 change, const std::function<void()>& step) {
            reached = true;
            if (marked)
                f.d->expectMessageContaining({QString(kWordOpen)});
            else
                f.d->expectMessage(QString(expected.first())
                                       .replace(QLatin1String("%change"), QString::number(change)));
            step();
            // With the window still there: the message comes, or the fixture fails the test
            // at its end, naming the message that never came.
            QTRY_VERIFY(f.d->allUsed());
        },
        &status);
    QVERIFY(reached);
    if (marked) {
        QStringList shown{f.d->messages.last()};
        shown += status;
        for (const QString& text : shown)
            QVERIFY2(unmarkedWords(text, data).isEmpty(),
                     qPrintable(
                         QStringLiteral("\"%1\" in \"%2\"").arg(unmarkedWords(text, data), text)));
    } else {
        QCOMPARE(status, expected.mid(1));
    }
}

KIVO_TEST_MAIN_GUI(tst_i18n)
#include "tst_i18n.moc"
