#pragma once

#include "app/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Dialogs for tests: a queue of answers, a record of everything shown. A dialog the test
// did not prepare an answer for fails the test.
class ScriptedDialogs : public Dialogs
{
public:
    ~ScriptedDialogs() override;

    // Answers, each used once, in order.
    void answerInput(const QString& text) { m_inputs.append(text); }
    void answerYesNo(bool yes) { m_yesNo.append(yes); }
    void answerFile(const QString& path) { m_files.append(path); }
    // What to do with the next window shown modally; the window is closed afterwards
    // (through its close handling) unless the handler closed it.
    void onWindow(std::function<void(QWidget*)> handler) { m_windows.append(std::move(handler)); }
    // Messages are expected by default; call this to make any message fail the test.
    void failOnMessage(bool fail) { m_failOnMessage = fail; }
    // The next long command is cancelled at its n-th progress report.
    void cancelProgressAt(int n) { m_cancelAt = n; }

    // What the user saw.
    QStringList messages;      // texts of message boxes, in order
    QStringList messageTitles; // their captions ("" for the program's title)
    QStringList prompts;       // prompts of input boxes
    QStringList promptTitles;
    QStringList questions; // texts of Yes/No questions
    QStringList questionTitles;
    QStringList fileFilters;
    int windowsShown = 0;
    int busyDepth = 0;          // hourglass now
    int busyCount = 0;          // times the hourglass went on
    bool closeRefused = false;  // a window refused to close after its handler
    QStringList progressLabels; // long commands that reported progress
    int progressReports = 0;

    // True when every prepared answer was used.
    bool allUsed() const;
    void clear();

    void message(const QString& text, const QString& title = QString()) override;
    bool askYesNo(const QString& text, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultAnswer = QString()) override;
    QString openFileName(const QString& filter) override;
    QString saveFileName(const QString& filter) override;
    void showModal(QWidget* window) override;
    void setBusy(bool busy) override;
    std::unique_ptr<Progress> startProgress(const QString& label) override;

private:
    QStringList m_inputs;
    QList<bool> m_yesNo;
    QStringList m_files;
    QList<std::function<void(QWidget*)>> m_windows;
    bool m_failOnMessage = false;
    int m_cancelAt = 0;
};
