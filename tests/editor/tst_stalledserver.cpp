#include "EditorFixture.h"
#include "ProgramRun.h"
#include "TestMain.h"
#include "store/ServerStore.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QUrl>
#include <QUrlQuery>

// A server that stops answering while a window works on it: the link to it (a proxy between,
// which goes on taking what is sent, so TCP sees nothing wrong) stops carrying. The window is
// held no longer than the connect timeout, says the connection was lost, keeps what was typed,
// and works again once the link carries again.
class TestStalledServer : public QObject
{
    Q_OBJECT
private slots:
    void windowGivesUpWithinTheConnectTimeout_data();
    void windowGivesUpWithinTheConnectTimeout();
    void editWhoseCommitAnswerIsCutIsKnownStored();
};

namespace {

// The proxy between the window and the test server, told by lines on its standard input.
class Proxy
{
public:
    bool start(const QString& socket)
    {
        m_process.setProgram(QStringLiteral(KIVO_DELAY_PROXY));
        m_process.setArguments({QStringLiteral("--to-unix"), socket,
                                QStringLiteral("--round-trip-ms"), QStringLiteral("0")});
        m_process.start();
        const QByteArray line = readLine();
        if (!line.startsWith("port "))
            return false;
        port = line.mid(5).trimmed().toInt();
        return port > 0;
    }
    // Sends the command and waits for the proxy to say it took it.
    bool tell(const QByteArray& command, const QByteArray& answer)
    {
        m_process.write(command + '\n');
        return said(answer);
    }
    // Waits for the proxy's next line.
    bool said(const QByteArray& answer) { return readLine().trimmed() == answer; }
    ~Proxy()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(kivotest::kProgramDeadlineMs))
            m_process.kill();
    }
    int port = 0;

private:
    QByteArray readLine()
    {
        QDeadlineTimer deadline(kivotest::kProgramDeadlineMs);
        while (!m_process.canReadLine() && !deadline.hasExpired() &&
               m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        return m_process.readLine();
    }
    QProcess m_process;
};

} // namespace

void TestStalledServer::windowGivesUpWithinTheConnectTimeout_data()
{
    QTest::addColumn<QString>("typed"); // into Max Health before the move; empty for none
    QTest::newRow("a move") << QString();
    QTest::newRow("a move that stores an edit") << QStringLiteral("321");
}

void TestStalledServer::windowGivesUpWithinTheConnectTimeout()
{
    QFETCH(QString, typed);
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2, 3}));

    // The test server's URI names its socket's folder and port, the role and the database.
    const QUrl direct(qEnvironmentVariable("KIVO_SERVER"));
    const QUrlQuery query(direct);
    const QString socket = QStringLiteral("%1/.s.PGSQL.%2")
                               .arg(query.queryItemValue(QStringLiteral("host")),
                                    query.queryItemValue(QStringLiteral("port")));
    Proxy proxy;
    QVERIFY(proxy.start(socket));
    // The windows' stores through the proxy, with a connect timeout of 2 s to keep the test
    // short; the program's main bounds the waits for answers, as here.
    f.m->Server = QStringLiteral("postgresql://%1@127.0.0.1:%2%3?connect_timeout=2")
                      .arg(query.queryItemValue(QStringLiteral("user")))
                      .arg(proxy.port)
                      .arg(direct.path());
    store::server::boundAnswers(true);
    const auto unbound = qScopeGuard([] { store::server::boundAnswers(false); });
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("1"));

    if (!typed.isEmpty())
        f.field(QStringLiteral("fldHealth"))->setText(typed);
    QVERIFY(proxy.tell("stop", "stopped"));
    f.d.allowMessages();
    QElapsedTimer held;
    held.start();
    f.click("btnNext");
    const qint64 ms = held.elapsed();
    // The bound and nothing else ended the wait: not before it, and not long after it even on
    // a loaded machine.
    QVERIFY2(ms >= 1900 && ms < 30000, qPrintable(QString::number(ms)));
    QCOMPARE(f.d.messages.size(), 1);
    QVERIFY2(f.d.messages.first().contains(QLatin1String("was lost")),
             qPrintable(f.d.messages.first()));
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("1"));
    if (!typed.isEmpty())
        QCOMPARE(f.text(QStringLiteral("fldHealth")), typed);

    // The link carries again: the next move connects anew, stores what stayed typed, moves on.
    QVERIFY(proxy.tell("go", "forwarding"));
    f.d.messages.clear();
    f.click("btnNext");
    QCOMPARE(f.d.messages, QStringList());
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("2"));
    if (!typed.isEmpty())
        QCOMPARE(f.datValue(QStringLiteral("select max_health from classdef where "
                                           "package_name = 'Alpha' and class_num = 1")),
                 QVariant(typed.toInt()));
}

// The link breaks once the server has committed a class edit and before its answer gets back:
// the window connects again, finds the edit stored, says so and moves on as after any store.
void TestStalledServer::editWhoseCommitAnswerIsCutIsKnownStored()
{
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2, 3}));
    const QUrl direct(qEnvironmentVariable("KIVO_SERVER"));
    const QUrlQuery query(direct);
    Proxy proxy;
    QVERIFY(proxy.start(QStringLiteral("%1/.s.PGSQL.%2")
                            .arg(query.queryItemValue(QStringLiteral("host")),
                                 query.queryItemValue(QStringLiteral("port")))));
    f.m->Server = QStringLiteral("postgresql://%1@127.0.0.1:%2%3")
                      .arg(query.queryItemValue(QStringLiteral("user")))
                      .arg(proxy.port)
                      .arg(direct.path());
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    f.field(QStringLiteral("fldHealth"))->setText(QStringLiteral("321"));
    // The COMMIT that follows the journal's record of the edit.
    QVERIFY(proxy.tell("cut-after-commit journal (changed_by", "armed"));
    f.d.allowMessages();
    f.click("btnNext");
    QVERIFY(proxy.said("cut"));
    QTRY_COMPARE_WITH_TIMEOUT(f.d.messages.size(), 1, kivotest::kProgramDeadlineMs);
    QVERIFY2(f.d.messages.first().startsWith(QLatin1String("The change was stored")),
             qPrintable(f.d.messages.first()));
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("2"));
    QCOMPARE(f.datValue(QStringLiteral("select max_health from classdef where "
                                       "package_name = 'Alpha' and class_num = 1")),
             QVariant(321));
    // Stored once: one change of the class in the journal.
    QCOMPARE(f.datValue(QStringLiteral("select count(*) from journal_row where table_name = "
                                       "'classdef' and action = 'update'")),
             QVariant(1));
}

KIVO_TEST_MAIN_GUI(TestStalledServer)
#include "tst_stalledserver.moc"
