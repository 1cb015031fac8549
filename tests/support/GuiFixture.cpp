/*
 * Gives each window test a Module1 wired to scripted dialogs and a temporary directory, dropping m
 * before d on setup and teardown because m->ui points at the dialogs d owns.
 */
#include "GuiFixture.h"
#include "StoreFixture.h"
#include "TestMain.h"
#include "gui/app/Translations.h"

#include <QtGlobal>

void kivotest::installTranslations(QCoreApplication& app)
{
    gui::translations::install(app);
}

GuiFixture::GuiFixture()
{
    setUp();
}

GuiFixture::~GuiFixture()
{
    tearDown();
}

void GuiFixture::setUp()
{
    m.reset();
    d = std::make_unique<ScriptedDialogs>();
    dir = std::make_unique<TempDataDir>();
    restart();
}

void GuiFixture::tearDown()
{
    if (d)
        d->verifyAllUsed();
    m.reset();
    d.reset();
    dir.reset();
}

bool GuiFixture::openStores()
{
    QString error;
    if (!m->openStores(&error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    return true;
}

void GuiFixture::restart(const QString& dataDir)
{
    // Assignment alone would build the new Module1 while the old one still existed.
    m.reset();
    m = std::make_unique<gui::Module1>(dataDir.isEmpty() ? dir->path() : dataDir);
    kivotest::placeStores(*m);
    m->ui = d.get();
}
