/*
 * Runs a program as a child process and turns its end into a RunResult. The Running constructor
 * prepares and starts it and hands over its input; finish() then waits up to the deadline, stops
 * what still runs and collects the output. A failed start is kept in m_startFailure until finish()
 * reports it, so callers have one place to look.
 */
#include "ProgramRun.h"

#include <QFileInfo>
#include <QProcessEnvironment>

namespace kivotest {

QString cliProgram()
{
    const QString fromCtest = qEnvironmentVariable("KIVO_CLI");
    return fromCtest.isEmpty() ? QStringLiteral(KIVO_CLI_BUILT) : fromCtest;
}

QString RunResult::describe() const
{
    QString how = ended() ? QStringLiteral("exit %1").arg(code) : failure;
    QString said = err.trimmed();
    if (said.size() > 2000)
        said = said.left(2000) + QStringLiteral(" ...");
    // The three-argument arg() fills the places in one pass, so a %1 inside the command or the
    // error output stays as it is.
    return QStringLiteral("%1: %2; standard error: %3")
        .arg(command, how, said.isEmpty() ? QStringLiteral("(nothing)") : said);
}

Running::Running(const QString& program, const QStringList& arguments, const RunOptions& options)
    : m_command(
          (QFileInfo(program).fileName() + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')))
              .trimmed()),
      m_deadline(kProgramDeadlineMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the first = divides name from value: A=b=c sets A to b=c.
    for (const QString& e : options.env)
        env.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    // Removal comes after the additions, so a name in both lists ends up unset.
    for (const QString& name : options.unset)
        env.remove(name);
    m_process.setProcessEnvironment(env);
    if (!options.workingDirectory.isEmpty())
        m_process.setWorkingDirectory(options.workingDirectory);
    if (!options.outputFile.isEmpty())
        m_process.setStandardOutputFile(
            options.outputFile, options.appendOutput ? QIODevice::Append : QIODevice::Truncate);
    m_process.start(program, arguments);
    // Starting ends either way, started or refused; on a loaded machine it may take a while.
    if (!m_process.waitForStarted(-1)) {
        m_startFailure = QStringLiteral("did not start: %1").arg(m_process.errorString());
        return;
    }
    if (!options.input.isEmpty())
        m_process.write(options.input);
    // Without this a program that reads to the end of its input would wait on; data still queued
    // is written before the channel closes.
    if (!options.inputOpen)
        m_process.closeWriteChannel();
}

Running::~Running()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(-1);
    }
}

bool Running::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

RunResult Running::finish()
{
    RunResult r;
    r.command = m_command;
    if (!m_startFailure.isEmpty()) {
        r.failure = m_startFailure;
        return r;
    }
    // The first call has read the output, which cannot be read again, so a second one gets a
    // failure instead of an empty result.
    if (m_finished) {
        r.failure = QStringLiteral("was finished already");
        return r;
    }
    m_finished = true;
    // waitForFinished() says false also for a program that has ended already.
    if (isRunning())
        m_process.waitForFinished(int(qMax<qint64>(0, m_deadline.remainingTime())));
    if (isRunning()) {
        m_process.kill();
        m_process.waitForFinished(-1);
        r.failure = QStringLiteral("did not end within %1 s and was stopped")
                        .arg(kProgramDeadlineMs / 1000);
    } else if (m_process.exitStatus() != QProcess::NormalExit) {
        r.failure = QStringLiteral("crashed or was killed");
    } else {
        r.code = m_process.exitCode();
    }
    // Read after a crash or a forced stop too, so the result holds what the program wrote before
    // it.
    r.outBytes = m_process.readAllStandardOutput();
    r.errBytes = m_process.readAllStandardError();
    r.out = QString::fromUtf8(r.outBytes);
    r.err = QString::fromUtf8(r.errBytes);
    return r;
}

RunResult runProgram(const QString& program, const QStringList& arguments,
                     const RunOptions& options)
{
    return Running(program, arguments, options).finish();
}

RunResult runKivoCli(const QStringList& arguments, const RunOptions& options)
{
    return runProgram(cliProgram(), arguments, options);
}

} // namespace kivotest
