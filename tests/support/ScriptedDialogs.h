#pragma once

#include "gui/app/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Dialogs for tests: a queue of answers, a record of everything shown. Nothing reaches the
// user unannounced: a message the test did not expect (or allow), or an input box, question,
// file dialog or window it prepared no answer for, fails the test where it appears. What
// was prepared and never came fails it at the end (verifyAllUsed, which GuiFixture calls).
class ScriptedDialogs : public gui::Dialogs
{
public:
    ~ScriptedDialogs() override;

    // Answers, each used once, in order.
    void answerInput(const QString& text) { m_inputs.append(text); }
    void answerYesNo(bool yes) { m_yesNo.append(yes); }
    // A Discard/Cancel question takes its answer from the same queue: true for Discard.
    void answerFile(const QString& path) { answerSaveFile(path, QString()); }
    // A save dialog's answer with the filter entry chosen; answerFile chooses the first.
    void answerSaveFile(const QString& path, const QString& chosenFilter)
    {
        m_files.append(path);
        m_chosenFilters.append(chosenFilter);
    }
    // What to do with the next window shown modally; the window is closed afterwards
    // (through its close handling) unless the handler closed it.
    void onWindow(std::function<void(QWidget*)> handler) { m_windows.append(std::move(handler)); }
    // The next long command is cancelled at its n-th progress report.
    void cancelProgressAt(int n) { m_cancelAt = n; }

    // Messages, in the order they are to come: the next one is exactly this text, or holds
    // every one of these parts.
    void expectMessage(const QString& text);
    void expectMessageContaining(const QStringList& parts,
                                 Qt::CaseSensitivity cs = Qt::CaseSensitive);
    // Any message beyond the expected ones is accepted (and recorded in messages), for a
    // test that checks them itself.
    void allowMessages(bool allow = true) { m_allowMessages = allow; }

    // What the user saw.
    QStringList messages;      // texts of message boxes, in order
    QStringList messageTitles; // their captions ("" for the program's title)
    QStringList prompts;       // prompts of input boxes
    QStringList promptTitles;
    QStringList promptDefaults; // the text each input box started with
    QStringList questions;      // texts of Yes/No questions
    QStringList questionTitles;
    QStringList fileFilters;
    int windowsShown = 0;
    int busyDepth = 0;          // hourglass now
    int busyCount = 0;          // times the hourglass went on
    bool closeRefused = false;  // a window refused to close after its handler
    QStringList progressLabels; // long commands that reported progress
    int progressReports = 0;

    // True when every prepared answer was used and every expected message came.
    bool allUsed() const;
    // What was prepared or expected and has not come yet, one line each.
    QStringList unused() const;
    // Fails the running test when something of unused() is left; a test that has failed
    // already is left with its first failure.
    void verifyAllUsed() const;
    // Forgets what the user saw; prepared answers and expected messages stay.
    void clear();

    void message(const QString& text, const QString& title = QString()) override;
    bool askYesNo(const QString& text, const QString& title) override;
    bool askDiscard(const QString& text, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultAnswer = QString()) override;
    QString openFileName(const QString& filter) override;
    QString saveFileName(const QString& filter, QString* chosenFilter = nullptr) override;
    void showModal(QWidget* window) override;
    void setBusy(bool busy) override;
    std::unique_ptr<base::Progress> startProgress(const QString& label) override;

private:
    struct ExpectedMessage
    {
        QStringList parts; // the whole text when exact
        bool exact = true;
        Qt::CaseSensitivity cs = Qt::CaseSensitive;
        bool matches(const QString& text) const;
        QString describe() const;
    };

    QStringList m_inputs;
    QList<bool> m_yesNo;
    QStringList m_files;
    QStringList m_chosenFilters; // beside m_files; empty for the first entry
    QList<std::function<void(QWidget*)>> m_windows;
    QList<ExpectedMessage> m_expected;
    bool m_allowMessages = false;
    int m_cancelAt = 0;
};
