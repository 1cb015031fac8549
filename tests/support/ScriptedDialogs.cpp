#include "ScriptedDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QtTest>

ScriptedDialogs::~ScriptedDialogs() = default;

bool ScriptedDialogs::allUsed() const
{
    return m_inputs.isEmpty() && m_yesNo.isEmpty() && m_files.isEmpty() && m_windows.isEmpty();
}

void ScriptedDialogs::clear()
{
    messages.clear();
    messageTitles.clear();
    prompts.clear();
    promptTitles.clear();
    questions.clear();
    questionTitles.clear();
    fileFilters.clear();
    windowsShown = 0;
    busyCount = 0;
    closeRefused = false;
    progressLabels.clear();
    progressReports = 0;
}

void ScriptedDialogs::message(const QString& text, const QString& title)
{
    messages.append(text);
    messageTitles.append(title);
    if (m_failOnMessage)
        QTest::qFail(qPrintable(QStringLiteral("unexpected message: ") + text), __FILE__, __LINE__);
}

bool ScriptedDialogs::askYesNo(const QString& text, const QString& title)
{
    questions.append(text);
    questionTitles.append(title);
    if (m_yesNo.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected question: ") + text), __FILE__,
                     __LINE__);
        return false;
    }
    return m_yesNo.takeFirst();
}

QString ScriptedDialogs::inputBox(const QString& prompt, const QString& title, const QString&)
{
    prompts.append(prompt);
    promptTitles.append(title);
    if (m_inputs.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected input box: ") + prompt), __FILE__,
                     __LINE__);
        return {};
    }
    return m_inputs.takeFirst();
}

QString ScriptedDialogs::openFileName(const QString& filter)
{
    fileFilters.append(filter);
    if (m_files.isEmpty()) {
        QTest::qFail("unexpected open file dialog", __FILE__, __LINE__);
        return {};
    }
    return m_files.takeFirst();
}

QString ScriptedDialogs::saveFileName(const QString& filter)
{
    fileFilters.append(filter);
    if (m_files.isEmpty()) {
        QTest::qFail("unexpected save file dialog", __FILE__, __LINE__);
        return {};
    }
    return m_files.takeFirst();
}

void ScriptedDialogs::showModal(QWidget* window)
{
    ++windowsShown;
    window->show();
    QCoreApplication::processEvents();
    if (m_windows.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected window: ") + window->objectName()),
                     __FILE__, __LINE__);
    } else {
        auto handler = m_windows.takeFirst();
        handler(window);
    }
    if (window->isVisible()) {
        window->close();
        if (window->isVisible()) {
            // The window kept itself open (a refused value); a user would correct it.
            closeRefused = true;
            window->hide();
        }
    }
}

void ScriptedDialogs::setBusy(bool busy)
{
    if (busy) {
        ++busyDepth;
        ++busyCount;
    } else if (busyDepth > 0) {
        --busyDepth;
    }
}

namespace {
class ScriptedProgress : public Progress
{
public:
    ScriptedProgress(int* reports, int cancelAt) : m_reports(reports), m_cancelAt(cancelAt) {}
    bool advance(qint64, qint64) override
    {
        ++*m_reports;
        return m_cancelAt == 0 || ++m_seen < m_cancelAt;
    }

private:
    int* m_reports;
    int m_cancelAt;
    int m_seen = 0;
};
} // namespace

std::unique_ptr<Progress> ScriptedDialogs::startProgress(const QString& label)
{
    progressLabels.append(label);
    const int cancelAt = m_cancelAt;
    m_cancelAt = 0;
    return std::make_unique<ScriptedProgress>(&progressReports, cancelAt);
}
