#pragma once

#include "model/app/Stores.h"

#include <QString>

class QWidget;

namespace gui {

class Dialogs;

// The state every window shares, for the whole run: the stores and the Mod ID, and what only
// the windows keep. Main creates one and hands it by reference to each window it opens; a
// test builds its own on a temporary directory.
class Module1 : public model::Stores
{
public:
    using model::Stores::Stores;

    QWidget* MainForm = nullptr;
    QString CurrentConfig;
    bool ProtectOutput = false;
    Dialogs* ui = nullptr; // set by Main (the Qt dialogs) or by a test (scripted ones)
};

} // namespace gui
