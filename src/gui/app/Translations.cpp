#include "gui/app/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

namespace gui {

namespace translations {

QStringList folders()
{
    QStringList dirs;
    const QString beside = QDir(QCoreApplication::applicationDirPath())
                               .filePath(QStringLiteral("../share/kivo/translations"));
    if (QFileInfo(beside).isDir())
        dirs << QFileInfo(beside).canonicalFilePath();
    for (const QString& d : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                      QStringLiteral("kivo/translations"),
                                                      QStandardPaths::LocateDirectory))
        if (!dirs.contains(QFileInfo(d).canonicalFilePath()))
            dirs << QFileInfo(d).canonicalFilePath();
    return dirs;
}

namespace {

QTranslator* loaded(QCoreApplication& app, const QLocale& locale)
{
    auto* t = new QTranslator(&app);
    for (const QString& dir : folders())
        if (t->load(locale, QStringLiteral("kivo"), QStringLiteral("_"), dir))
            return t;
    delete t;
    return nullptr;
}

// The locale of messages as the C library takes it: LC_ALL, then LC_MESSAGES, then LANG. In
// the C locale the program speaks English, whatever LANGUAGE lists, as gettext's programs do.
bool messagesInC()
{
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(var);
        if (!value.isEmpty())
            return value == "C" || value == "POSIX" || value.startsWith("C.");
    }
    return true;
}

} // namespace

void install(QCoreApplication& app)
{
    const QLocale system = QLocale::system();
    // Fields and files hold numbers as the stores and the class file do: a decimal point and
    // no thousands separator, in every language.
    QLocale::setDefault(QLocale::c());
    // The English texts are the source; their plural forms ("1 class", "2 classes") come from
    // a translation of their own, below any other.
    if (QTranslator* english = loaded(app, QLocale(QLocale::English)))
        QCoreApplication::installTranslator(english);
    if (messagesInC())
        return;
    QTranslator* own = loaded(app, system);
    if (!own)
        return;
    if (own->language().startsWith(QLatin1String("en"))) {
        delete own; // English came after a language the program has no translation for
        return;
    }
    QCoreApplication::installTranslator(own);
    // Qt's dialogs and buttons in the same language as the windows, not the first one Qt has.
    auto* qt = new QTranslator(&app);
    if (qt->load(QLocale(own->language()), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
}

} // namespace translations

} // namespace gui
