#pragma once

// The dialogs of the windows a benchmark drives: they answer nothing, and a message means the
// window could not do its job, so it is printed and the run counts as failed.

#include "base/Progress.h"
#include "gui/app/Dialogs.h"

#include <cstdio>
#include <memory>

class SilentDialogs : public gui::Dialogs
{
public:
    void message(const QString& text, const QString&) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        failed = true;
    }
    bool askYesNo(const QString&, const QString&) override { return false; }
    bool askDiscard(const QString&, const QString&) override { return false; }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString openFileName(const QString&) override { return {}; }
    QString saveFileName(const QString&, QString*) override { return {}; }
    void showModal(QWidget*) override {}
    void setBusy(bool) override {}
    std::unique_ptr<base::Progress> startProgress(const QString&) override
    {
        return std::make_unique<base::NoProgress>();
    }
    bool failed = false;
};
