#pragma once

#include <QtTest>

namespace kivotest {
// Offscreen platform, a private runtime directory, and a message filter for the one
// harmless warning of the offscreen plugin. Call before the application object exists.
void prepareEnvironment();
// Keeps the filter in front of Qt Test's own message handler, which replaces any handler
// installed before the tests run: it is put back each time a window is polished.
void keepMessageFilter(QCoreApplication* app);
// The windows' translations as the program installs them: in the C locale of the test runs,
// the English plural forms alone. Window tests only (GuiFixture.cpp).
void installTranslations(QCoreApplication& app);
} // namespace kivotest

// Core tests: no widgets, QCoreApplication.
#define KIVO_TEST_MAIN_CORE(TestObject)                                                            \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        kivotest::prepareEnvironment();                                                            \
        QCoreApplication app(argc, argv);                                                          \
        TestObject tc;                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

// Window tests: real widgets on the offscreen platform. QApplication comes from
// QtWidgets, which the window tests link.
#define KIVO_TEST_MAIN_GUI(TestObject)                                                             \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        kivotest::prepareEnvironment();                                                            \
        QApplication app(argc, argv);                                                              \
        kivotest::keepMessageFilter(&app);                                                         \
        kivotest::installTranslations(app);                                                        \
        TestObject tc;                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
