/*
 * Messages, questions and file choices block until answered, over the window parent() picks, while
 * a nested count drives the hourglass.
 */
#pragma once

#include "gui/app/Dialogs.h"

#include <QPointer>
#include <QWidget>

namespace gui {

// The dialogs of the real program, on Qt's standard dialogs.
class QtDialogs : public Dialogs
{
public:
    void setParentWindow(QWidget* w) { m_parent = w; }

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
    // Active modal widget first, then active window, then m_parent, which may be null.
    QWidget* parent() const;
    QPointer<QWidget> m_parent;
    // Depth of setBusy(true) calls: the cursor changes only between 0 and 1, and message() drops
    // it to 0, then restores it.
    int m_busy = 0;
};

} // namespace gui
