#include "cli/CliCommands.h"

#include "app/Cp1252.h"
#include "app/DataDir.h"
#include "app/Module1.h"
#include "classfile/Export.h"
#include "classfile/Import.h"
#include "classfile/Scramble.h"
#include "cli/CliChart.h"
#include "cli/CliReports.h"
#include "config/ConfigCommands.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>

#include <functional>

namespace {

const QString kUsage = QStringLiteral(
    "Usage: kivo-cli [--data-dir DIR] COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  list                       the configurations, one a line, in list order\n"
    "  export NAME FILE [--plain] write configuration NAME as the class file FILE,\n"
    "                             scrambled (as Save As...) or plain with --plain\n"
    "                             (as Save Unprotected...), with the stored Mod ID\n"
    "  import FILE NAME           read the class file FILE (plain or scrambled) into a new\n"
    "                             configuration NAME, all of it or nothing\n"
    "  show FILE                  print the lines of the class file FILE unscrambled\n"
    "  check FILE                 read FILE as import would, change nothing, and print\n"
    "                             the number of classes or what is wrong\n"
    "  modid [NEW]                print the Mod ID, or set it to NEW\n"
    "  copy SOURCE NEW            copy configuration SOURCE with its classes as NEW\n"
    "  delete NAME                delete configuration NAME and its classes\n"
    "  where                      print the data directory in use and where it came from\n"
    "  lint NAME                  print the problems of configuration NAME's classes that\n"
    "                             an export would carry to the mod, one a line\n"
    "  diff A B                   print what tells A and B apart as a class file carries\n"
    "                             them; A and B are each a configuration or a class file\n"
    "  chart NAME FILE [--kind limits|ammo|weapons]\n"
    "                             draw a balance chart of configuration NAME's classes\n"
    "                             into FILE, an SVG or PNG picture by its suffix (.svg,\n"
    "                             .png), as Save Chart... does; limits by default\n");

const QString kDetails = QStringLiteral(
    "\n"
    "Options:\n"
    "  --data-dir DIR             use the stores and kivo.ini of DIR\n"
    "  --plain                    export: write the plain form instead of the scrambled one\n"
    "  --kind KIND                chart: limits (health, armor, speed), ammo (the six\n"
    "                             ammunition limits) or weapons (who carries which)\n"
    "  -h, --help                 show this text\n"
    "\n"
    "Data directory, the first that applies: --data-dir DIR; the KIVO_DATA_DIR environment\n"
    "variable; the program's own directory; the per-user data directory when the program's\n"
    "directory cannot be written and holds no stores. Missing stores are created there.\n"
    "\n"
    "lint prints: class number, class name, field, problem, separated by tabs (a problem of\n"
    "the whole configuration has no class number). diff matches the classes by position in\n"
    "class number order and prints: position, class name of A, field, value in A, value in\n"
    "B; a class only one side has: position, class name, \"only in A\" or \"only in B\".\n"
    "A diff argument is a class file when a file of that path exists or it ends in .class;\n"
    "otherwise it is a configuration name. Control characters in values print escaped.\n"
    "\n"
    "Exit status: 0 done; 1 failed, with one line on standard error saying why, and nothing\n"
    "changed; 2 a wrong command line.\n"
    "lint: 0 no problem, 1 problems found, 2 trouble (no such configuration, a store that\n"
    "cannot be read, a wrong command line). diff: 0 the same, 1 different, 2 trouble (no\n"
    "such configuration, a file that cannot be read, a wrong command line).\n");

enum class Needs
{
    Nothing,
    DataDir,
    Stores
};

struct Env
{
    QTextStream& out;
    QTextStream& err;
    QStringList args; // the command's own arguments
    bool plain = false;
    QString kind; // chart's --kind
    datadir::Choice dir;
    Module1* m = nullptr;
    int code = 0; // the exit code of a command that did its work: lint and diff tell by it
};

// A command, its arguments, what it needs opened first, and what it does; run sets
// *error when it fails.
struct Command
{
    QString name;
    QStringList required;
    QStringList optional;
    Needs needs;
    std::function<bool(Env&, QString*)> run;
    int failure = 1; // the exit code when run fails

    QString synopsis() const
    {
        QStringList parts{name};
        parts << required;
        for (const QString& o : optional)
            parts << QLatin1Char('[') + o + QLatin1Char(']');
        if (name == QLatin1String("export"))
            parts << QStringLiteral("[--plain]");
        if (name == QLatin1String("chart"))
            parts << QStringLiteral("[--kind limits|ammo|weapons]");
        return parts.join(QLatin1Char(' '));
    }
};

QString classCount(int n)
{
    return n == 1 ? QStringLiteral("1 class") : QStringLiteral("%1 classes").arg(n);
}

// Hands each line of the device to line(): CR LF, CR and LF each end a line, and a last
// line without a line end counts as well.
bool forEachLine(QIODevice& device, const std::function<void(const QByteArray&)>& line)
{
    QByteArray current;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    bool afterCr = false;
    for (;;) {
        const qint64 n = device.read(chunk.data(), chunk.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        for (qint64 i = 0; i < n; ++i) {
            const char c = chunk[i];
            if (afterCr) {
                afterCr = false;
                if (c == '\n')
                    continue;
            }
            if (c == '\r' || c == '\n') {
                line(current);
                current.clear();
                afterCr = c == '\r';
            } else {
                current += c;
            }
        }
    }
    if (!current.isEmpty())
        line(current);
    return true;
}

bool cmdList(Env& e, QString* error)
{
    QStringList names;
    if (!config::configNames(*e.m->DatDB, &names, error))
        return false;
    for (const QString& n : names)
        e.out << n << '\n';
    return true;
}

bool cmdExport(Env& e, QString* error)
{
    e.m->ReadModID();
    classfile::ExportRequest request;
    request.configName = e.args[0];
    request.path = e.args[1];
    request.modId = e.m->ModID;
    request.protectOutput = !e.plain;
    int classes = 0;
    if (!classfile::exportConfiguration(*e.m->DatDB, *e.m->RefDB, request, nullptr, &classes,
                                        error))
        return false;
    e.out << QStringLiteral("Exported %1 from '%2' to %3.")
                 .arg(classCount(classes), request.configName,
                      QDir::toNativeSeparators(request.path))
          << '\n';
    return true;
}

bool cmdImport(Env& e, QString* error)
{
    int classes = 0;
    if (!classfile::importClassFile(*e.m->DatDB, e.args[0], e.args[1], nullptr, &classes, error))
        return false;
    e.out << QStringLiteral("Imported %1 into '%2'.").arg(classCount(classes), e.args[1]) << '\n';
    return true;
}

bool cmdShow(Env& e, QString* error)
{
    const QString shown = QDir::toNativeSeparators(e.args[0]);
    QFile file(e.args[0]);
    if (!file.open(QIODevice::ReadOnly)) {
        *error =
            QStringLiteral("The class file %1 cannot be read: %2").arg(shown, file.errorString());
        return false;
    }
    const bool ok = forEachLine(file, [&](const QByteArray& line) {
        e.out << cp1252::decode(UnscrambleLine(line)) << '\n';
    });
    if (!ok) {
        *error =
            QStringLiteral("The class file %1 cannot be read: %2").arg(shown, file.errorString());
        return false;
    }
    return true;
}

bool cmdCheck(Env& e, QString* error)
{
    int classes = 0;
    if (!classfile::checkClassFile(e.args[0], &classes, error))
        return false;
    e.out << classCount(classes) << '\n';
    return true;
}

bool cmdModId(Env& e, QString* error)
{
    Module1 m(e.dir.path);
    m.ReadModID();
    if (e.args.isEmpty()) {
        e.out << m.ModID << '\n';
        return true;
    }
    // The window takes an empty answer as a cancel; here it can only be a mistake.
    if (e.args[0].isEmpty()) {
        *error = QStringLiteral("The Mod ID cannot be empty.");
        return false;
    }
    if (m.SetModID(e.args[0], error) != Module1::SetResult::Saved)
        return false;
    e.out << QStringLiteral("Mod ID set to %1.").arg(m.ModID) << '\n';
    return true;
}

bool cmdCopy(Env& e, QString* error)
{
    if (!config::copyConfig(*e.m->DatDB, e.args[0], e.args[1], nullptr, error))
        return false;
    e.out << QStringLiteral("Copied '%1' to '%2'.").arg(e.args[0], e.args[1]) << '\n';
    return true;
}

bool cmdDelete(Env& e, QString* error)
{
    bool found = false;
    if (!config::exists(*e.m->DatDB, e.args[0], &found, error))
        return false;
    if (!found) {
        *error = QStringLiteral("There is no configuration named '%1'.").arg(e.args[0]);
        return false;
    }
    if (!config::deleteConfig(*e.m->DatDB, e.args[0], error))
        return false;
    e.out << QStringLiteral("Deleted '%1'.").arg(e.args[0]) << '\n';
    return true;
}

bool cmdLint(Env& e, QString* error)
{
    bool found = false;
    if (!clireports::lint(*e.m, e.args[0], e.out, &found, error))
        return false;
    e.code = found ? 1 : 0;
    return true;
}

bool cmdDiff(Env& e, QString* error)
{
    // The stores are opened only for a configuration: two files need none.
    Module1 m(e.dir.path);
    bool found = false;
    if (!clireports::diff(m, e.args[0], e.args[1], e.out, &found, error))
        return false;
    e.code = found ? 1 : 0;
    return true;
}

bool cmdChart(Env& e, QString* error)
{
    return clichart::chart(*e.m, e.args[0], e.args[1], e.kind, e.out, error);
}

bool cmdWhere(Env& e, QString*)
{
    e.out << QDir::toNativeSeparators(e.dir.path) << " (from " << e.dir.source << ")\n";
    return true;
}

const QList<Command>& commands()
{
    const QString name = QStringLiteral("NAME"), file = QStringLiteral("FILE");
    static const QList<Command> all = {
        {QStringLiteral("list"), {}, {}, Needs::Stores, cmdList},
        {QStringLiteral("export"), {name, file}, {}, Needs::Stores, cmdExport},
        {QStringLiteral("import"), {file, name}, {}, Needs::Stores, cmdImport},
        {QStringLiteral("show"), {file}, {}, Needs::Nothing, cmdShow},
        {QStringLiteral("check"), {file}, {}, Needs::Nothing, cmdCheck},
        {QStringLiteral("modid"), {}, {QStringLiteral("NEW")}, Needs::DataDir, cmdModId},
        {QStringLiteral("copy"),
         {QStringLiteral("SOURCE"), QStringLiteral("NEW")},
         {},
         Needs::Stores,
         cmdCopy},
        {QStringLiteral("delete"), {name}, {}, Needs::Stores, cmdDelete},
        {QStringLiteral("where"), {}, {}, Needs::DataDir, cmdWhere},
        {QStringLiteral("lint"), {name}, {}, Needs::Stores, cmdLint, 2},
        {QStringLiteral("diff"),
         {QStringLiteral("A"), QStringLiteral("B")},
         {},
         Needs::DataDir,
         cmdDiff,
         2},
        {QStringLiteral("chart"), {name, file}, {}, Needs::Stores, cmdChart},
    };
    return all;
}

// A message is one line on standard error, whatever the store or the system put in it.
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

int failed(QTextStream& err, const QString& message, int code = 1)
{
    err << "kivo-cli: " << oneLine(message) << '\n';
    return code;
}

int wrongUsage(QTextStream& err, const QString& reason)
{
    err << "kivo-cli: " << oneLine(reason) << "\n\n" << kUsage;
    return 2;
}

} // namespace

QString cliHelpText()
{
    return kUsage + kDetails;
}

int runCli(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QCommandLineParser parser;
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Data directory."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption plain(QStringLiteral("plain"), QStringLiteral("Plain export."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show the help."));
    const QCommandLineOption kind(QStringLiteral("kind"), QStringLiteral("Chart kind."),
                                  QStringLiteral("KIND"));
    parser.addOptions({dataDir, plain, kind, help});
    if (!parser.parse(arguments))
        return wrongUsage(err, parser.errorText());
    if (parser.isSet(help)) {
        out << cliHelpText();
        return 0;
    }

    QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return wrongUsage(err, QStringLiteral("no command given."));
    const QString name = args.takeFirst();
    const Command* command = nullptr;
    for (const Command& c : commands())
        if (c.name == name)
            command = &c;
    if (!command)
        return wrongUsage(err, QStringLiteral("unknown command '%1'.").arg(name));
    if (args.size() < command->required.size())
        return wrongUsage(err, QStringLiteral("%1 is missing %2 (kivo-cli %3).")
                                   .arg(name, command->required[args.size()], command->synopsis()));
    if (args.size() > command->required.size() + command->optional.size())
        return wrongUsage(err, QStringLiteral("unexpected argument '%1' (kivo-cli %2).")
                                   .arg(args[command->required.size() + command->optional.size()],
                                        command->synopsis()));
    if (parser.isSet(plain) && name != QLatin1String("export"))
        return wrongUsage(err, QStringLiteral("--plain applies to export only."));
    if (parser.isSet(kind) && name != QLatin1String("chart"))
        return wrongUsage(err, QStringLiteral("--kind applies to chart only."));
    if (parser.isSet(dataDir) && parser.value(dataDir).isEmpty())
        return wrongUsage(err, QStringLiteral("--data-dir needs a directory."));

    Env env{out, err, args, parser.isSet(plain), parser.value(kind), {}, nullptr};
    std::unique_ptr<Module1> m;
    QString error;
    if (command->needs != Needs::Nothing) {
        env.dir = datadir::choose(parser.value(dataDir));
        if (!datadir::prepare(env.dir, &error))
            return failed(err, error, command->failure);
    }
    if (command->needs == Needs::Stores) {
        m = std::make_unique<Module1>(env.dir.path);
        if (!m->openStores(&error))
            return failed(err, error, command->failure);
        env.m = m.get();
    }
    if (!command->run(env, &error))
        return failed(err, error, command->failure);
    return env.code;
}
