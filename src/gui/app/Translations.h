#pragma once

#include <QStringList>

class QCoreApplication;

namespace gui {

namespace translations {

// The windows in the user's language: the program's translation and Qt's own for the first
// of QLocale::system().uiLanguages() that the program has a translation for; English when it
// has none, or when the messages' locale is C. Numbers are read and written in the C locale
// from then on, whatever the language, in every field and file. For kivo alone: kivo-cli
// stays English, as scripts read it.
void install(QCoreApplication& app);

// Where the program's .qm files are looked for, in this order: share/kivo/translations beside
// the program's bin folder (the installed layout and the build tree), then the desktop's data
// folders.
QStringList folders();

} // namespace translations

} // namespace gui
