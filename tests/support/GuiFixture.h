#pragma once

#include "ScriptedDialogs.h"
#include "TempDataDir.h"
#include "gui/app/Module1.h"

#include <QString>
#include <memory>

// What every window test starts from: a fresh, empty data directory, scripted dialogs, and
// a Module1 on that directory (and on the test server, on a server run) that talks to the
// user through them. A test builds one of its
// own, or its test class derives from it and calls setUp() in init() and tearDown() in
// cleanup(), so no two tests share a directory, a store or an answer.
class GuiFixture
{
public:
    GuiFixture();
    ~GuiFixture();
    GuiFixture(const GuiFixture&) = delete;
    GuiFixture& operator=(const GuiFixture&) = delete;

    // Everything afresh, as the constructor makes it.
    void setUp();
    // The end of a test: fails it when a prepared answer or an expected message was not
    // used, then lets everything go, the Module1 (and its stores) first. The destructor
    // does the same when tearDown() has not run.
    void tearDown();

    // Creates the missing stores and opens both; false, with the reason as a warning, when
    // they cannot be opened.
    bool openStores();
    // The program started again, on the same data directory or on another: a new Module1
    // with the same dialogs. A window of the old one must be gone by then.
    void restart(const QString& dataDir = QString());

    std::unique_ptr<TempDataDir> dir;
    std::unique_ptr<ScriptedDialogs> d;
    std::unique_ptr<gui::Module1> m;
};
