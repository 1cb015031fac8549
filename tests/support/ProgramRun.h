#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

// Programs run by the tests in processes of their own: the real kivo-cli above all, for its
// exit codes, its output and what it leaves when it runs beside a window or another program.
namespace kivotest {

// The kivo-cli under test: KIVO_CLI as ctest sets it, or else the one this build made.
QString cliProgram();

// How long a test waits for a program that ends by itself before it calls it hung and stops
// it. Far beyond any run on a small, loaded machine, and below ctest's timeout, so that the
// report names the program that did not end instead of ctest ending the whole test.
constexpr int kProgramDeadlineMs = 240000;

struct RunOptions
{
    QByteArray input;          // written to standard input, which is then closed
    bool inputOpen = false;    // ... or left open, for the test to write to (Running::process())
    QStringList env;           // NAME=VALUE, added to the test's own environment
    QStringList unset;         // names taken out of it
    QString workingDirectory;  // the test's own when empty
    QString outputFile;        // standard output goes into this file instead of being read
    bool appendOutput = false; // into outputFile's end, as the shell's >> does
};

struct RunResult
{
    QString command;
    int code = -1;   // the exit code; -1 when the program did not end by itself (see failure)
    QString failure; // empty when it ended by itself; else why there is no exit code
    QString out;     // standard output and standard error as UTF-8 text
    QString err;
    QByteArray outBytes; // the same, byte for byte
    QByteArray errBytes;

    bool ended() const { return failure.isEmpty(); }
    // For a check's message: the command, how it ended and what it said on standard error.
    QString describe() const;
};

// A program started beside the test, for a test that acts while it runs (reads its pipe,
// runs others at once). Stopped, if it still runs, when the object goes.
class Running
{
public:
    Running(const QString& program, const QStringList& arguments, const RunOptions& options = {});
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    bool isRunning() const;
    // kProgramDeadlineMs from the start: for a test that does work of its own meanwhile.
    const QDeadlineTimer& deadline() const { return m_deadline; }
    QProcess& process() { return m_process; }
    // Waits for the end, up to the deadline (it is stopped then), and says how it ended.
    RunResult finish();

private:
    QString m_command;
    QString m_startFailure;
    QProcess m_process;
    QDeadlineTimer m_deadline;
    bool m_finished = false;
};

// Runs a program to its end and says how it ended.
RunResult runProgram(const QString& program, const QStringList& arguments,
                     const RunOptions& options = {});
// Runs the kivo-cli under test to its end.
RunResult runKivoCli(const QStringList& arguments, const RunOptions& options = {});

} // namespace kivotest
