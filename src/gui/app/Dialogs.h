#pragma once

#include "base/Progress.h"

#include <QCoreApplication>
#include <QString>
#include <memory>

class QWidget;

namespace gui {

// The only door to the user: message box, input box, file dialog, hourglass and showing
// a window modally. The windows use it; the program gives them the Qt implementation and
// the tests a scripted one.
class Dialogs
{
public:
    virtual ~Dialogs();

    // The caption of every message box that names no title of its own.
    static QString programTitle();

    // A message with the OK button alone, no icon.
    virtual void message(const QString& text, const QString& title = QString()) = 0;
    // A question with Yes and No, the critical icon and No as the default. True for Yes.
    virtual bool askYesNo(const QString& text, const QString& title) = 0;
    // A warning with Discard and Cancel, Cancel the default. True for Discard.
    virtual bool askDiscard(const QString& text, const QString& title) = 0;
    // The typed text; Cancel gives empty text.
    virtual QString inputBox(const QString& prompt, const QString& title,
                             const QString& defaultAnswer = QString()) = 0;
    // A file name chosen for reading or writing; Cancel gives empty text.
    // The filter is in Qt's form: "Class Config (*.class);;All Files (*)".
    // For writing, *chosenFilter (when given) receives the entry of the filter the user chose.
    virtual QString openFileName(const QString& filter) = 0;
    virtual QString saveFileName(const QString& filter, QString* chosenFilter = nullptr) = 0;
    // Shows a window modally; returns when it has closed.
    virtual void showModal(QWidget* window) = 0;
    // The screen-wide hourglass; calls nest.
    virtual void setBusy(bool busy) = 0;
    // Progress of a long command: a progress dialog with Cancel that appears once the
    // command has run for about half a second. It goes away with the returned object.
    virtual std::unique_ptr<base::Progress> startProgress(const QString& label) = 0;
};

// Holds the hourglass for a scope, so an early return or an error restores the pointer.
class Hourglass
{
public:
    explicit Hourglass(Dialogs& d) : m_d(d) { m_d.setBusy(true); }
    ~Hourglass() { release(); }
    void release()
    {
        if (m_on) {
            m_on = false;
            m_d.setBusy(false);
        }
    }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    Dialogs& m_d;
    bool m_on = true;
};

// A name typed without a suffix takes the one of the filter entry chosen ("CSV Files (*.csv)"
// gives ".csv"), so the file is found again by its kind; an entry of all files adds none.
QString withFilterSuffix(const QString& path, const QString& chosenFilter);
// The suffix of a filter entry's first pattern of one ("*.csv" gives ".csv"); empty for none.
QString filterSuffix(const QString& chosenFilter);

// The file dialog filter of class files.
inline QString classFileFilter()
{
    return QCoreApplication::translate("gui::Dialogs", "Class Config (*.class);;All Files (*)");
}

} // namespace gui
