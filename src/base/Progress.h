#pragma once

#include <QtGlobal>

namespace base {

// Progress of a long command, and the user's cancel. The window shows a progress dialog;
// the command line shows nothing.
class Progress
{
public:
    virtual ~Progress() = default;
    // Reports done of total; false when the user asked to cancel.
    virtual bool advance(qint64 done, qint64 total) = 0;
};

class NoProgress : public Progress
{
public:
    bool advance(qint64, qint64) override { return true; }
};

} // namespace base
