#pragma once

#include "model/app/Stores.h"

#include <QObject>
#include <QString>

#include <memory>

class QWidget;

namespace gui {

class Dialogs;

// The state every window shares, for the whole run: the stores and the Mod ID, and what only
// the windows keep. Main creates one and hands it by reference to each window it opens; a
// test builds its own on a temporary directory.
class Module1 : public model::Stores
{
public:
    // While it lives, a change whose commit's answer never came but which landed all the same
    // is told to the user through ui, once the action that stored it has ended.
    explicit Module1(const QString& dataDir);
    ~Module1();
    Module1(const Module1&) = delete;
    Module1& operator=(const Module1&) = delete;

    QWidget* MainForm = nullptr;
    QString CurrentConfig;
    bool ProtectOutput = false;
    Dialogs* ui = nullptr; // set by Main (the Qt dialogs) or by a test (scripted ones)

private:
    std::unique_ptr<QObject> m_notes; // a note not yet shown goes with it
};

} // namespace gui
