/*
 * Stands in for the user: a dialog call of the program records what it would show and takes the
 * next entry from the front of a queue the test filled beforehand. A question, input box or file
 * dialog that finds its queue empty fails the test and still returns No or an empty text, because
 * recording a failure does not stop the running program. At the end verifyAllUsed() turns what is
 * left in the queues into a failure.
 */
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QtTest>

namespace {
QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Records a failure of the running test; outside a test there is nothing to fail.
void fail(const QString& why)
{
    if (QTest::currentTestFunction())
        QTest::qFail(qPrintable(why), __FILE__, __LINE__);
    else
        qWarning("%s", qPrintable(why));
}
} // namespace

ScriptedDialogs::~ScriptedDialogs() = default;

bool ScriptedDialogs::ExpectedMessage::matches(const QString& text) const
{
    if (exact)
        return text == parts.value(0);
    // With no parts the loop has nothing to refuse, so any text matches.
    for (const QString& p : parts)
        if (!text.contains(p, cs))
            return false;
    return true;
}

QString ScriptedDialogs::ExpectedMessage::describe() const
{
    if (exact)
        return QStringLiteral("message ") + quoted(parts.value(0));
    QStringList each;
    for (const QString& p : parts)
        each << quoted(p);
    return QStringLiteral("message containing ") + each.join(QStringLiteral(", "));
}

void ScriptedDialogs::expectMessage(const QString& text)
{
    m_expected.append({{text}, true, Qt::CaseSensitive});
}

void ScriptedDialogs::expectMessageContaining(const QStringList& parts, Qt::CaseSensitivity cs)
{
    m_expected.append({parts, false, cs});
}

bool ScriptedDialogs::allUsed() const
{
    return unused().isEmpty();
}

QStringList ScriptedDialogs::unused() const
{
    QStringList out;
    for (const QString& text : m_inputs)
        out << QStringLiteral("input box answer ") + quoted(text);
    for (bool yes : m_yesNo)
        out << QStringLiteral("question answer ") + QLatin1String(yes ? "Yes" : "No");
    for (const QString& path : m_files)
        out << QStringLiteral("file dialog answer ") + quoted(path);
    if (!m_windows.isEmpty())
        out << QStringLiteral("%1 window(s) to handle").arg(m_windows.size());
    for (const ExpectedMessage& e : m_expected)
        out << e.describe();
    if (m_cancelAt != 0)
        out << QStringLiteral("cancel of a long command at report %1").arg(m_cancelAt);
    return out;
}

void ScriptedDialogs::verifyAllUsed() const
{
    if (QTest::currentTestFailed())
        return;
    const QStringList left = unused();
    if (!left.isEmpty())
        fail(QStringLiteral("prepared but never asked for: ") + left.join(QStringLiteral("; ")));
}

void ScriptedDialogs::clear()
{
    messages.clear();
    messageTitles.clear();
    prompts.clear();
    promptTitles.clear();
    promptDefaults.clear();
    questions.clear();
    questionTitles.clear();
    fileFilters.clear();
    windowsShown = 0;
    // Only the count starts again; busyDepth is the present state, and the setBusy(false) for an
    // hourglass already on may still come.
    busyCount = 0;
    closeRefused = false;
    progressLabels.clear();
    progressReports = 0;
}

void ScriptedDialogs::message(const QString& text, const QString& title)
{
    messages.append(text);
    messageTitles.append(title);
    // Expectations come before m_allowMessages: while one is left, the next message must match it
    // even when others are allowed. A mismatch uses it up too, so one wrong text does not shift
    // the messages after it.
    if (!m_expected.isEmpty()) {
        const ExpectedMessage e = m_expected.takeFirst();
        if (!e.matches(text))
            fail(QStringLiteral("message %1 shown where a %2 was expected")
                     .arg(quoted(text), e.describe()));
    } else if (!m_allowMessages) {
        fail(QStringLiteral("unexpected message: ") + quoted(text));
    }
}

bool ScriptedDialogs::askYesNo(const QString& text, const QString& title)
{
    questions.append(text);
    questionTitles.append(title);
    if (m_yesNo.isEmpty()) {
        fail(QStringLiteral("unexpected question: ") + quoted(text));
        return false;
    }
    return m_yesNo.takeFirst();
}

bool ScriptedDialogs::askDiscard(const QString& text, const QString& title)
{
    return askYesNo(text, title);
}

QString ScriptedDialogs::inputBox(const QString& prompt, const QString& title,
                                  const QString& defaultAnswer)
{
    prompts.append(prompt);
    promptTitles.append(title);
    promptDefaults.append(defaultAnswer);
    if (m_inputs.isEmpty()) {
        fail(QStringLiteral("unexpected input box: ") + quoted(prompt));
        return {};
    }
    return m_inputs.takeFirst();
}

QString ScriptedDialogs::openFileName(const QString& filter)
{
    fileFilters.append(filter);
    if (m_files.isEmpty()) {
        fail(QStringLiteral("unexpected open file dialog for ") + quoted(filter));
        return {};
    }
    // Both lists move together; leaving this entry would give the next save dialog the wrong
    // filter.
    m_chosenFilters.removeFirst();
    return m_files.takeFirst();
}

QString ScriptedDialogs::saveFileName(const QString& filter, QString* chosenFilter)
{
    fileFilters.append(filter);
    if (m_files.isEmpty()) {
        fail(QStringLiteral("unexpected save file dialog for ") + quoted(filter));
        return {};
    }
    const QString chosen = m_chosenFilters.takeFirst();
    // Filter entries are separated by ;;, so with A (*.a);;B (*.b) and no chosen entry the caller
    // gets A (*.a).
    if (chosenFilter)
        *chosenFilter = chosen.isEmpty() ? filter.section(QStringLiteral(";;"), 0, 0) : chosen;
    return m_files.takeFirst();
}

void ScriptedDialogs::showModal(QWidget* window)
{
    ++windowsShown;
    window->show();
    QCoreApplication::processEvents();
    if (m_windows.isEmpty()) {
        fail(QStringLiteral("unexpected window: ") + window->objectName());
    } else {
        // Taken off the queue before it runs, so a window opened from inside the handler gets the
        // next handler and not this one.
        auto handler = m_windows.takeFirst();
        handler(window);
    }
    if (window->isVisible()) {
        window->close();
        if (window->isVisible()) {
            // The window kept itself open (a refused value); a user would correct it.
            closeRefused = true;
            // hide() does not go through the close handling that has just refused.
            window->hide();
        }
    }
}

void ScriptedDialogs::setBusy(bool busy)
{
    // Nested calls count: on, on, off, off leaves busyDepth where it was and adds 2 to busyCount.
    // An off at depth 0 is ignored.
    if (busy) {
        ++busyDepth;
        ++busyCount;
    } else if (busyDepth > 0) {
        --busyDepth;
    }
}

namespace {
// Counts reports into the dialogs' progressReports through a pointer, so the ScriptedDialogs must
// outlive it; m_seen counts for this command alone.
class ScriptedProgress : public base::Progress
{
public:
    ScriptedProgress(int* reports, int cancelAt) : m_reports(reports), m_cancelAt(cancelAt) {}
    bool advance(qint64, qint64) override
    {
        ++*m_reports;
        // With m_cancelAt 3, reports 1 and 2 return true and the third returns false, as do later
        // ones.
        return m_cancelAt == 0 || ++m_seen < m_cancelAt;
    }

private:
    int* m_reports;
    int m_cancelAt;
    int m_seen = 0;
};
} // namespace

std::unique_ptr<base::Progress> ScriptedDialogs::startProgress(const QString& label)
{
    progressLabels.append(label);
    const int cancelAt = m_cancelAt;
    // Cleared at the start so that the following command runs uncancelled; from here unused()
    // counts the cancellation as used.
    m_cancelAt = 0;
    return std::make_unique<ScriptedProgress>(&progressReports, cancelAt);
}
