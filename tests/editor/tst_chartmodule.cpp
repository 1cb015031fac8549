// The charts module: the program starts without Qt Charts and Qt's OpenGL, and loads them,
// with kivo-charts.so, when the overview's Balance tab is first opened. This test links no
// chart code of its own, as the program does not.

#include "Check.h"
#include "GuiFixture.h"
#include "ProgramRun.h"
#include "StoreSql.h"
#include "TempDataDir.h"
#include "TestMain.h"
#include "gui/editor/frmOverview.h"
#include "model/config/ConfigCommands.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// The libraries only the charts need, as their files begin. Qt SVG is not among them: Qt's
// SVG image plugin brings it in as soon as a menu bar asks the style for its icons, in any
// program of Qt Widgets.
const QStringList kChartFiles{QStringLiteral("libQt6Charts"), QStringLiteral("libQt6OpenGL"),
                              QStringLiteral("kivo-charts")};

// The files a process has mapped ("self", or a process id), by name.
QStringList mappedFiles(const QString& process)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(process));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = int(line.indexOf('/'));
        if (slash < 0)
            continue;
        const QString name = QFileInfo(QString::fromLocal8Bit(line.mid(slash))).fileName();
        if (!out.contains(name))
            out.append(name);
    }
    return out;
}

// Those of the chart libraries among them.
QStringList chartFiles(const QStringList& mapped)
{
    QStringList out;
    for (const QString& name : mapped)
        for (const QString& chart : kChartFiles)
            if (name.startsWith(chart))
                out.append(name);
    return out;
}

bool mapsWidgets(const QStringList& mapped)
{
    return std::any_of(mapped.begin(), mapped.end(), [](const QString& name) {
        return name.startsWith(QLatin1String("libQt6Widgets"));
    });
}

} // namespace

class TestChartModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void programStartsWithoutTheCharts();
    void balanceTabLoadsTheModule();

private:
    QTemporaryDir m_settings;
};

void TestChartModule::initTestCase()
{
    QVERIFY(m_settings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QCoreApplication::setOrganizationName(QStringLiteral("KIVO"));
    QCoreApplication::setApplicationName(QStringLiteral("kivo-test"));
}

// The real program, its main window up on a new data directory: what it maps then.
void TestChartModule::programStartsWithoutTheCharts()
{
    const QString program = qEnvironmentVariable("KIVO_BIN");
    QVERIFY2(QFileInfo(program).isExecutable(), "KIVO_BIN names no program");
    TempDataDir dir;
    kivotest::RunOptions options;
    options.env = {QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                   QStringLiteral("XDG_CONFIG_HOME=") + m_settings.path()};
    kivotest::Running kivo(program, {QStringLiteral("--data-dir"), dir.path()}, options);
    QVERIFY(kivo.isRunning());
    // The main window makes the stores as it loads, long after the libraries are mapped.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dir.filePath(QStringLiteral("kivo_ref.mdb"))) ||
                                 !kivo.isRunning(),
                             kivotest::kProgramDeadlineMs);
    QVERIFY(kivo.isRunning());
    const QStringList mapped = mappedFiles(QString::number(kivo.process().processId()));
    QVERIFY2(mapsWidgets(mapped), qPrintable(mapped.join(QLatin1Char(' '))));
    QCOMPARE(chartFiles(mapped), QStringList());
}

void TestChartModule::balanceTabLoadsTheModule()
{
    GuiFixture f;
    QVERIFY(f.openStores());
    QString error;
    KIVO_VERIFY_OK(model::config::newConfig(*f.m->DatDB, QStringLiteral("Alpha"), &error), error);
    for (int n = 1; n <= 3; ++n)
        QVERIFY(exec(*f.m->DatDB,
                     QStringLiteral("insert into classdef (package_name, class_num, class_name, "
                                    "max_health) values ('Alpha', ?, ?, ?)"),
                     {n, QStringLiteral("C%1").arg(n), 100 * n}));
    f.m->CurrentConfig = QStringLiteral("Alpha");
    const auto openOverview = [&] {
        auto w = std::make_unique<gui::frmOverview>(*f.m);
        if (!w->Form_Load())
            return std::unique_ptr<gui::frmOverview>();
        w->show();
        return w;
    };
    const auto openBalance = [](gui::frmOverview& w) {
        w.findChild<QTabWidget*>(QStringLiteral("tabOverview"))
            ->setCurrentWidget(w.findChild<QWidget*>(QStringLiteral("tabBalance")));
    };
    QCOMPARE(chartFiles(mappedFiles(QStringLiteral("self"))), QStringList());

    // Where the module is not, the tab says so, and nothing else changes.
    {
        std::unique_ptr<gui::frmOverview> w = openOverview();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(chartFiles(mappedFiles(QStringLiteral("self"))), QStringList());
        openBalance(*w);
        auto* why = w->findChild<QLabel*>(QStringLiteral("lblNoCharts"));
        QVERIFY(why);
        QVERIFY2(why->text().startsWith(QStringLiteral(
                     "The balance charts cannot be shown: kivo-charts.so is in none of")),
                 qPrintable(why->text()));
        QVERIFY(!w->findChild<QWidget*>(QStringLiteral("balance")));
        QCOMPARE(f.d->messages, QStringList());
    }

    // Found beside the program (here: beside the kivo of this build), it is loaded on the
    // tab's first opening, and the charts work through it.
    QCoreApplication::addLibraryPath(QFileInfo(qEnvironmentVariable("KIVO_BIN")).absolutePath());
    std::unique_ptr<gui::frmOverview> w = openOverview();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(chartFiles(mappedFiles(QStringLiteral("self"))), QStringList());
    openBalance(*w);
    QWidget* balance = w->findChild<QWidget*>(QStringLiteral("balance"));
    QVERIFY(balance);
    QVERIFY(!w->findChild<QLabel*>(QStringLiteral("lblNoCharts")));
    const QStringList loaded = chartFiles(mappedFiles(QStringLiteral("self")));
    QVERIFY2(loaded.contains(QStringLiteral("kivo-charts.so")), qPrintable(loaded.join(' ')));
    QVERIFY2(std::any_of(loaded.begin(), loaded.end(),
                         [](const QString& n) { return n.startsWith("libQt6Charts"); }),
             qPrintable(loaded.join(' ')));
    QWidget* view = nullptr;
    for (QWidget* child : balance->findChildren<QWidget*>())
        if (QByteArray(child->metaObject()->className()).endsWith("QChartView"))
            view = child;
    QVERIFY(view);
    // Save Chart... writes the picture, and the overview's status bar names it.
    const QString path = QDir(m_settings.path()).filePath(QStringLiteral("balance.svg"));
    f.d->answerFile(path);
    QTest::mouseClick(balance->findChild<QPushButton*>(QStringLiteral("btSaveChart")),
                      Qt::LeftButton);
    QVERIFY(f.d->allUsed());
    QFile svg(path);
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().contains("<svg"));
    QCOMPARE(w->findChild<QStatusBar*>(QStringLiteral("statusBar"))->currentMessage(),
             QStringLiteral("Chart written to ") + QDir::toNativeSeparators(path));
    QCOMPARE(f.d->messages, QStringList());
}

KIVO_TEST_MAIN_GUI(TestChartModule)
#include "tst_chartmodule.moc"
