/*
 * Runs one kivo-cli command from the command line to the exit code. runCli wraps the streams in
 * Output and calls run, which parses the options, looks the command up in the commands() table and
 * refuses a wrong command line before a store is opened. It then opens what the command's Needs
 * asks for, fills an Env and calls the command's function with it. A function returns false for a
 * failure and leaves findings, as of lint and diff, in Env::code. runCli flushes last, since a
 * failed flush still changes the exit code.
 */
#include "cli/CliCommands.h"

#include "base/Cp1252.h"
#include "base/DataDir.h"
#include "base/MessageText.h"
#include "cli/CliChart.h"
#include "cli/CliReports.h"
#include "cli/Output.h"
#include "model/app/Stores.h"
#include "model/classfile/ClassFileInput.h"
#include "model/classfile/Export.h"
#include "model/classfile/Import.h"
#include "model/classfile/Show.h"
#include "model/config/ConfigCommands.h"
#include "model/config/Transfer.h"
#include "model/editor/SetFields.h"
#include "model/journal/History.h"
#include "model/journal/Revert.h"
#include "store/Journal.h"
#include "store/ServerIdentity.h"
#include "store/ServerStore.h"

#include <QCommandLineParser>
#include <QDir>

#include <functional>
#include <memory>

namespace cli {

namespace {

// Names for the two streams where a message or a request would otherwise show a path.
const QString kStandardInput = QStringLiteral("(standard input)");
const QString kStandardOutput = QStringLiteral("(standard output)");
// Compared with the whole argument, so ./- is still an ordinary path to a file called -.
const QString kStdio = QStringLiteral("-");

// These strings are both the text of the synopsis and the key run looks for in Command::options,
// so the table and the checks must use the same constant. run also takes a command that lists
// kKindOption for one whose second argument is the picture's path and reads args[1] without a
// check of its own: such a command needs two required arguments.
const QString kKindOption = QStringLiteral("--kind limits|ammo|weapons");
const QString kPageOption = QStringLiteral("--page N");
const QString kReplaceOption = QStringLiteral("--replace");
const QString kClassOption = QStringLiteral("--class N");
const QString kSinceOption = QStringLiteral("--since TIME");

// Where the synopses end and their descriptions begin in the usage text.
constexpr int kSynopsisWidth = 27;

// What run has to make ready before it calls the command. A function may use Env::m and
// Env::remote only as far as its value here promises, for they are null otherwise.
enum class Needs
{
    // No data directory is chosen and the server's URI is not checked, so show and check work
    // whatever KIVO_SERVER holds. upgrade is listed here too and connects by Env::server itself.
    Nothing,
    // The directory is chosen but no store is opened: modid and diff make their own Stores from
    // Env::dir.
    DataDir,
    ConfigStore, // the data directory as for Stores; the command opens the store it reads
    // Env::m is open, on the server when one is given and on the files of the data directory
    // otherwise.
    Stores,
    // The stores of the data directory's files and those of the server, both opened: the
    // server must be given.
    FilesAndServer
};

// What a command's function gets to work with and where it leaves its results. run fills it by
// position, so a member put in between the others shifts the values after it unless the list in
// run changes too.
struct Env
{
    QIODevice& in;
    Output& out;
    // run has compared their number with the command's required and optional arguments, so a
    // function may index the required ones without a check. An optional one has to be tested for
    // first.
    QStringList args; // the command's own arguments
    bool plain = false;
    QString kind; // chart's --kind
    int page = 0; // chart's --page; 0 for every class
    base::datadir::Choice dir;
    // Empty means the files of the data directory; the functions tell the two cases apart by this
    // alone.
    QString server; // --server or KIVO_SERVER: the stores are on this server
    QString serverSource;
    // Borrowed from run, which owns the stores and keeps them until the command has returned.
    model::Stores* m = nullptr;
    model::Stores* remote = nullptr; // FilesAndServer: the server's stores; m holds the files'
    bool replace = false;
    std::optional<int> classNum = {}; // history's --class
    QString since = {};               // history's --since, as the journal writes times
    bool reference = false;           // revert's --reference
    int code = 0; // the exit code of a command that did its work: lint and diff tell by it
    // What a command that changed a store or a file reports, kept for the message when
    // standard output fails afterwards: the change stands, and a retry would not find it so.
    QString done;
    QStringList notes = {}; // what opening the stores upgraded, for standard error

    // For commands that changed something; those that only read use out.print. Otherwise a failed
    // output would be answered with the claim that the command was carried out.
    void report(const QString& line)
    {
        // Trimmed because runCli puts it at the end of a one-line message, where the line break
        // would be printed escaped.
        done = line.trimmed();
        out.print(line);
    }
};

// A command: its arguments, the options it takes, what it needs opened first, what it does
// (the lines of its description in the usage text), and its work; run sets *error when it
// fails.
struct Command
{
    QString name;
    QStringList required;
    QStringList optional;
    QStringList options;
    Needs needs;
    QStringList description;
    std::function<bool(Env&, QString*)> run;
    int failure = 1;   // the exit code when run fails
    bool more = false; // the last required argument may be given again and again

    // Builds the line from the same lists run checks against, so usage text and errors agree with
    // what is accepted. export gives "export NAME FILE [--plain]", set gives "set NAME CLASS
    // COLUMN=VALUE...".
    QString synopsis() const
    {
        QStringList parts{name};
        parts << required;
        // Before the optional arguments are added, while the last part is still the last required
        // one. A command with more set needs at least one required argument, or the dots would
        // land on its name.
        if (more)
            parts.last() += QStringLiteral("...");
        for (const QString& o : optional)
            parts << QLatin1Char('[') + o + QLatin1Char(']');
        for (const QString& o : options)
            parts << QLatin1Char('[') + o + QLatin1Char(']');
        return parts.join(QLatin1Char(' '));
    }

    // Lays the command out in two columns: two spaces, the synopsis padded to 26 characters, one
    // space, the description. The synopsis of export has exactly 26 characters and shares its
    // line; that of set has 30 and stands alone above its description.
    QString usage() const
    {
        QString text;
        QString first = synopsis();
        // A synopsis wider than its column gets a line of its own.
        if (first.size() > kSynopsisWidth - 1) {
            text = QLatin1String("  ") + first + QLatin1Char('\n');
            first.clear();
        }
        // Only the first description line carries the synopsis. After it first is empty, and
        // leftJustified then pads to a blank column of the same width.
        for (const QString& line : description) {
            text += QLatin1String("  ") + first.leftJustified(kSynopsisWidth - 1) +
                    QLatin1Char(' ') + line + QLatin1Char('\n');
            first.clear();
        }
        return text;
    }
};

QString classCount(int n)
{
    return n == 1 ? QStringLiteral("1 class") : QStringLiteral("%1 classes").arg(n);
}

// A FILE argument to read: "-" is standard input.
std::unique_ptr<model::classfile::ClassFileInput> input(Env& e, const QString& file)
{
    // Only standard input needs the command's device; a file is opened by its name. The device is
    // the one given to runCli, so a caller can feed a class file from any QIODevice.
    if (file == kStdio)
        return std::make_unique<model::classfile::ClassFileInput>(&e.in, kStandardInput);
    return std::make_unique<model::classfile::ClassFileInput>(file);
}

// Without a server run opens no stores for this command and e.m is null, so the names are read
// through the directory's path. The test on e.server has to match the one in run that opens the
// stores for Needs::ConfigStore.
bool cmdList(Env& e, QString* error)
{
    QByteArray lines;
    if (e.server.isEmpty() ? !model::config::configNameLines(e.dir.path, &lines, error, &e.notes)
                           : !model::config::configNameLines(*e.m->DatDB, &lines, error))
        return false;
    e.out.print(lines);
    return true;
}

// A flush that fails returns false without a message. run then stays silent, and runCli reports
// the failed output once at its end.
bool cmdExport(Env& e, QString* error)
{
    // Must come before the request is built, which takes the ID from e.m->ModID.
    if (!e.m->ReadModID(error))
        return false;
    // With - as FILE the bytes go to the device and the path is a mere name in parentheses. The
    // name of the file is in args[1], that of the configuration in args[0].
    const bool toOutput = e.args[1] == kStdio;
    model::classfile::ExportRequest request;
    request.configName = e.args[0];
    request.path = toOutput ? kStandardOutput : e.args[1];
    request.device = toOutput ? &e.out.device() : nullptr;
    request.modId = e.m->ModID;
    // The scrambled form is the default; --plain turns it off.
    request.protectOutput = !e.plain;
    request.settingsFile = e.m->iniPath();
    // Whatever was printed goes first; the file itself is written past the held text.
    if (toOutput && !e.out.flush())
        return false;
    int classes = 0;
    if (!model::classfile::exportConfiguration(*e.m->DatDB, *e.m->RefDB, request, nullptr, &classes,
                                               error))
        return false;
    // On standard output the file is all there is to read.
    if (!toOutput)
        e.report(QStringLiteral("Exported %1 from '%2' to %3.\n")
                     .arg(classCount(classes), base::msgtext::shown(request.configName),
                          base::msgtext::shown(QDir::toNativeSeparators(request.path))));
    return true;
}

// The arguments come the other way round than for export: the file first, then the name of the new
// configuration.
bool cmdImport(Env& e, QString* error)
{
    int classes = 0;
    const auto in = input(e, e.args[0]);
    if (!model::classfile::importClassFile(*e.m->DatDB, *in, e.args[1], nullptr, &classes, error))
        return false;
    e.report(QStringLiteral("Imported %1 into '%2'.\n")
                 .arg(classCount(classes), base::msgtext::shown(e.args[1])));
    return true;
}

// Both ways hand the output over piece by piece through a callback that returns e.out.ok(), so a
// reader that closed the pipe can end the work early. No message is set for that here; the failed
// output is reported by runCli.
bool cmdShow(Env& e, QString* error)
{
    const auto in = input(e, e.args[0]);
    // Into a file or a pipe the plain file itself, byte for byte, which a script keeps or
    // reads on; to a terminal the lines to read, where a control character of the file would
    // be a command to the terminal.
    if (!e.out.isTerminal())
        return model::classfile::showPlainClassFile(
            *in,
            [&](QByteArrayView bytes) {
                // printBytes and not print: the bytes of the file must not pass through a text
                // conversion.
                e.out.printBytes(bytes);
                return e.out.ok();
            },
            error);
    return model::classfile::showClassFile(
        *in,
        [&](QByteArrayView line, QByteArrayView) {
            // Decoded first, since the line is Windows-1252 bytes, then escaped, and only then
            // given its line break, which escaping would otherwise turn into visible text.
            e.out.print(base::msgtext::escaped(base::cp1252::decode(line.toByteArray())) +
                        QLatin1Char('\n'));
            return e.out.ok();
        },
        error);
}

// Prints the count with out.print and not with report, as nothing was changed that would have to
// be told after a failed output.
bool cmdCheck(Env& e, QString* error)
{
    int classes = 0;
    const auto in = input(e, e.args[0]);
    if (!model::classfile::checkClassFile(*in, &classes, error))
        return false;
    e.out.print(classCount(classes) + QLatin1Char('\n'));
    return true;
}

// Works on a Stores of its own that is never opened and gets no Server: the Mod ID belongs to the
// data directory, also when the command line names a server.
bool cmdModId(Env& e, QString* error)
{
    model::Stores m(e.dir.path);
    if (e.args.isEmpty()) {
        if (!m.ReadModID(error))
            return false;
        e.out.print(m.ModID + QLatin1Char('\n'));
        return true;
    }
    // The window takes an empty answer as a cancel; here it can only be a mistake.
    if (e.args[0].isEmpty()) {
        *error = QStringLiteral("The Mod ID cannot be empty.");
        return false;
    }
    if (!m.SaveModID(e.args[0], error))
        return false;
    // Shows the ID m holds after saving, not the argument as it was typed.
    e.report(QStringLiteral("Mod ID set to %1.\n").arg(base::msgtext::shown(m.ModID)));
    return true;
}

bool cmdCopy(Env& e, QString* error)
{
    if (!model::config::copyConfig(*e.m->DatDB, e.args[0], e.args[1], nullptr, error))
        return false;
    // Both names go into one arg call, which fills all places in a single pass. With chained calls
    // a configuration called "a%2" would have its %2 replaced by the next name.
    e.report(QStringLiteral("Copied '%1' to '%2'.\n")
                 .arg(base::msgtext::shown(e.args[0]), base::msgtext::shown(e.args[1])));
    return true;
}

bool cmdRename(Env& e, QString* error)
{
    if (!model::config::renameConfig(*e.m->DatDB, e.args[0], e.args[1], error))
        return false;
    e.report(QStringLiteral("Renamed '%1' to '%2'.\n")
                 .arg(base::msgtext::shown(e.args[0]), base::msgtext::shown(e.args[1])));
    return true;
}

bool cmdDelete(Env& e, QString* error)
{
    if (!model::config::deleteConfig(*e.m->DatDB, e.args[0], error))
        return false;
    e.report(QStringLiteral("Deleted '%1'.\n").arg(base::msgtext::shown(e.args[0])));
    return true;
}

// Problems found are a result and no failure: the function returns true and tells them by code 1.
// Its entry in the table has failure 2, so a script can tell a bad configuration from one that
// could not be read.
bool cmdLint(Env& e, QString* error)
{
    bool found = false;
    if (!cli::reports::lint(*e.m, e.args[0], e.out, &found, error))
        return false;
    e.code = found ? 1 : 0;
    return true;
}

// diff NAME: the files' configuration against its copy on the server.
bool diffWithServer(Env& e, QString* error)
{
    // cmdDiff has Needs::DataDir, so both pairs of stores are opened here. They share the data
    // directory, and only Server tells them apart; it has to be set before openStores.
    model::Stores files(e.dir.path), onServer(e.dir.path);
    onServer.Server = e.server;
    // The server comes first, and && leaves the files' stores unopened when it cannot be reached.
    const bool opened = onServer.openStores(error) && files.openStores(error);
    // Taken over before the result is looked at, so that an upgrade already made is told even when
    // opening failed afterwards.
    e.notes += files.UpgradeNotes;
    if (!opened)
        return false;
    QStringList lines;
    if (!model::config::diffWithServer({*files.DatDB, *files.RefDB, *onServer.DatDB,
                                        *onServer.RefDB, store::server::identity(e.server)},
                                       e.args[0], &lines, error))
        return false;
    for (const QString& line : lines)
        e.out.print(line + QLatin1Char('\n'));
    // As for lint, a difference is told by code 1 and trouble by the command's failure code 2.
    e.code = lines.isEmpty() ? 0 : 1;
    return true;
}

// Serves two comparisons. With A alone it is the files against the server, and run has already
// refused that form when no server is given. With A and B each side may be a configuration, a file
// or standard input.
bool cmdDiff(Env& e, QString* error)
{
    if (e.args.size() == 1)
        return diffWithServer(e, error);
    // The stores are opened only for a configuration: two files need none.
    model::Stores m(e.dir.path);
    m.Server = e.server;
    bool found = false;
    const bool ok =
        cli::reports::diff(m, e.args[0], e.args[1], {&e.in, kStandardInput}, e.out, &found, error);
    // Added before the failure is returned: the stores may have been upgraded although the
    // comparison then failed.
    e.notes += m.UpgradeNotes;
    if (!ok)
        return false;
    e.code = found ? 1 : 0;
    return true;
}

// The request is filled in the order of chart::Request's members. The exit code goes straight into
// e.code, as the drawing may be done by the companion program.
bool cmdChart(Env& e, QString* error)
{
    return cli::chart::chart(*e.m, {e.dir.path, e.server, e.args[0], e.args[1], e.kind, e.page},
                             e.out, &e.code, error);
}

// Opens no store and makes no directory, so it can be used to look before anything exists. The
// data directory is printed with a server too, because kivo.ini stays there.
bool cmdWhere(Env& e, QString*)
{
    e.out.print(
        QStringLiteral("%1 (from %2)\n").arg(QDir::toNativeSeparators(e.dir.path), e.dir.source));
    if (!e.server.isEmpty())
        e.out.print(QStringLiteral("stores: %1 and %2 (from %3)\n")
                        .arg(store::server::shownStore(e.server, store::schema::Store::Config),
                             store::server::shownStore(e.server, store::schema::Store::Reference),
                             e.serverSource));
    return true;
}

// For one configuration of three classes and two reference rows the text is "1 configuration (3
// classes) and 2 reference rows".
QString transferCounts(const model::config::TransferResult& r)
{
    QString text =
        QStringLiteral("%1 (%2) and %3")
            .arg(r.configurations == 1 ? QStringLiteral("1 configuration")
                                       : QStringLiteral("%1 configurations").arg(r.configurations),
                 classCount(r.classes),
                 r.referenceRows == 1 ? QStringLiteral("1 reference row")
                                      : QStringLiteral("%1 reference rows").arg(r.referenceRows));
    return text;
}

// many must hold a %1 for the number, one is used as it stands. Zero takes the plural.
QString counted(int n, const QString& one, const QString& many)
{
    return n == 1 ? one : many.arg(n);
}

// What else the copy did, in parentheses at the end of its line; empty when nothing.
QString transferNotes(const model::config::TransferResult& r)
{
    // Two merged classes and one deleted class give " (2 classes merged; 1 class deleted)". The
    // leading space is part of the text, so the callers' formats put its place directly behind the
    // word before it and nothing is left over when there are no notes.
    QStringList notes;
    if (r.mergedClasses > 0)
        notes << counted(r.mergedClasses, QStringLiteral("1 class"), QStringLiteral("%1 classes")) +
                     QStringLiteral(" merged");
    if (r.renamedConfigurations > 0)
        notes << counted(r.renamedConfigurations, QStringLiteral("1 configuration"),
                         QStringLiteral("%1 configurations")) +
                     QStringLiteral(" renamed");
    if (r.deletedConfigurations > 0)
        notes << counted(r.deletedConfigurations, QStringLiteral("1 configuration"),
                         QStringLiteral("%1 configurations")) +
                     QStringLiteral(" deleted");
    if (r.deletedClasses > 0)
        notes << counted(r.deletedClasses, QStringLiteral("1 class"),
                         QStringLiteral("%1 classes")) +
                     QStringLiteral(" deleted");
    if (r.replacedConfigurations > 0)
        notes << counted(r.replacedConfigurations, QStringLiteral("1 configuration"),
                         QStringLiteral("%1 configurations")) +
                     QStringLiteral(" replaced");
    if (r.replacedReferenceRows > 0)
        notes << counted(r.replacedReferenceRows, QStringLiteral("1 reference row"),
                         QStringLiteral("%1 reference rows")) +
                     QStringLiteral(" overwritten");
    if (r.unchangedReferenceRows > 0)
        notes << counted(r.unchangedReferenceRows, QStringLiteral("1 reference row"),
                         QStringLiteral("%1 reference rows")) +
                     QStringLiteral(" already there");
    return notes.isEmpty() ? QString()
                           : QStringLiteral(" (%1)").arg(notes.join(QStringLiteral("; ")));
}

// What --replace overwrote of the target's own changes, a line each, before the summary.
void printOverwritten(Env& e, const model::config::TransferResult& r)
{
    // Printed and not reported: report would replace Env::done by each line, and the summary that
    // follows is what has to be kept there.
    for (const QString& line : r.overwritten)
        e.out.print(QStringLiteral("Overwritten: %1\n").arg(base::msgtext::escaped(line)));
    // overwrittenFields is the full count and may be larger than the list: with 25 fields and 20
    // lines the last line speaks of 5 more.
    const qint64 more = r.overwrittenFields - r.overwritten.size();
    if (more > 0)
        e.out.print(QStringLiteral("and %1 more overwritten (kivo-cli diff NAME lists every "
                                   "difference before a push or pull)\n")
                        .arg(more));
}

// Returns false in every case, so that a caller can leave with it in one statement. The hint is
// added only when the copy was refused for what the target already has, since --replace does not
// help against other failures. It starts with a space because it continues the message already in
// *error.
bool transferFailed(const model::config::TransferResult& r, QString* error)
{
    if (r.refusedPresent)
        *error += QStringLiteral(" Give --replace to replace what is there.");
    return false;
}

// The files' stores come first and the server's second, for push and for pull alike; the direction
// lies in the function called, not in this order. Both e.m and e.remote are dereferenced, so this
// is only for commands with Needs::FilesAndServer.
model::config::SyncStores syncStores(Env& e)
{
    return {*e.m->DatDB, *e.m->RefDB, *e.remote->DatDB, *e.remote->RefDB,
            store::server::identity(e.server)};
}

bool cmdPush(Env& e, QString* error)
{
    // The journal entries belong to the stores that are written, here the server's. Both objects
    // are named locals so that they live until the push has returned; as unnamed temporaries they
    // would be gone before it starts.
    const store::journal::Command dat(*e.remote->DatDB, QStringLiteral("Push"));
    const store::journal::Command ref(*e.remote->RefDB, QStringLiteral("Push"));
    model::config::TransferResult r;
    if (!model::config::push(syncStores(e), e.replace, nullptr, &r, error))
        return transferFailed(r, error);
    printOverwritten(e, r);
    e.report(QStringLiteral("Pushed %1 to %2 and %3 on %4%5.\n")
                 .arg(transferCounts(r), store::server::schemaName(store::schema::Store::Config),
                      store::server::schemaName(store::schema::Store::Reference),
                      base::msgtext::shown(e.server), transferNotes(r)));
    return true;
}

bool cmdPull(Env& e, QString* error)
{
    // The mirror of cmdPush: a pull writes the files' stores, so the journal commands stand on e.m
    // and not on e.remote.
    const store::journal::Command dat(*e.m->DatDB, QStringLiteral("Pull"));
    const store::journal::Command ref(*e.m->RefDB, QStringLiteral("Pull"));
    model::config::TransferResult r;
    if (!model::config::pull(syncStores(e), e.replace, nullptr, &r, error))
        return transferFailed(r, error);
    printOverwritten(e, r);
    e.report(QStringLiteral("Pulled %1 from %2 and %3 on %4 into %5%6.\n")
                 .arg(transferCounts(r), store::server::schemaName(store::schema::Store::Config),
                      store::server::schemaName(store::schema::Store::Reference),
                      base::msgtext::shown(e.server),
                      base::msgtext::shown(QDir::toNativeSeparators(e.dir.path)),
                      transferNotes(r)));
    return true;
}

// A text as diff prints it: control characters escaped, whole.
QString field(const QString& text)
{
    // Tabs are control characters as well, so a name that holds one cannot add a column to the
    // lines of history.
    return base::msgtext::escaped(text);
}

// Reads the changes of the configurations' store and, when neither a name nor a class narrows
// them, merges in those of the reference store.
bool cmdHistory(Env& e, QString* error)
{
    QList<model::journal::Change> changes;
    // value(0) gives an empty string when no NAME was given, where args[0] would reach past the
    // end of the list.
    if (!model::journal::readHistory(*e.m->DatDB, e.args.value(0), e.classNum, e.since, &changes,
                                     error))
        return false;
    // The reference store's changes concern no configuration.
    if (e.args.isEmpty() && !e.classNum) {
        // The filter by time still applies here; the two empty arguments stand for the name and
        // the class, which reference rows do not have.
        QList<model::journal::Change> reference;
        if (!model::journal::readHistory(*e.m->RefDB, {}, {}, e.since, &reference, error))
            return false;
        // Labels the changes before they are mixed with the others. The label also tells the
        // reader that revert needs --reference for such a number, since it looks in one store
        // only.
        for (model::journal::Change& c : reference)
            c.configuration = QStringLiteral("(reference)");
        changes += reference;
        // The times are compared as text, which puts them in order because the journal writes them
        // all in one form. The sort is stable, so changes of the same time keep their order within
        // a store, and those of the configurations come first.
        std::stable_sort(changes.begin(), changes.end(),
                         [](const model::journal::Change& a, const model::journal::Change& b) {
                             return a.at < b.at;
                         });
    }
    for (const model::journal::Change& c : changes) {
        // Each line has the same seven columns. A change that reverts nothing leaves its column
        // empty instead of dropping it, so a script can count on the positions.
        QStringList line{QString::number(c.id),
                         c.at,
                         field(c.who),
                         field(c.command),
                         field(c.configuration),
                         c.reverts ? QStringLiteral("reverts %1").arg(c.reverts) : QString(),
                         field(c.rows.join(QStringLiteral("; ")))};
        e.out.print(line.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    }
    return true;
}

// Undoing a change is itself recorded as a change: r.change is its number, and the report names
// both.
bool cmdRevert(Env& e, QString* error)
{
    bool ok = false;
    const qint64 change = e.args[0].toLongLong(&ok);
    // Refuses "12x", which does not convert, as well as 0 and negative numbers, before the store
    // is asked.
    if (!ok || change <= 0) {
        *error = QStringLiteral("'%1' is no change: give its number, as history prints it.")
                     .arg(base::msgtext::shown(e.args[0]));
        return false;
    }
    // A change is one of the configurations' unless the reference store's journal has it
    // alone; history prints the reference store's changes as "(reference)".
    store::Connection* store = e.m->DatDB.get();
    if (e.reference)
        store = e.m->RefDB.get();
    const model::journal::RevertResult r = model::journal::revertChange(*store, change);
    if (!r.ok) {
        *error = r.error;
        return false;
    }
    e.report(QStringLiteral("Reverted change %1 as change %2.\n").arg(change).arg(r.change));
    return true;
}

// All the COLUMN=VALUE arguments are taken apart before setFields is called, so a malformed third
// one leaves the first two unwritten. run makes sure that there is at least one.
bool cmdSet(Env& e, QString* error)
{
    bool ok = false;
    const int number = e.args[1].toInt(&ok);
    if (!ok) {
        *error = QStringLiteral("'%1' is no class number.").arg(base::msgtext::shown(e.args[1]));
        return false;
    }
    QList<QPair<QString, QString>> fields;
    for (const QString& a : e.args.mid(2)) {
        // Split at the first = only, so "name=a=b" sets name to "a=b". A missing = gives -1 and an
        // empty column name gives 0, and both are refused; "name=" passes with an empty value,
        // which is left for setFields to judge.
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            *error = QStringLiteral("'%1' is no COLUMN=VALUE.").arg(base::msgtext::shown(a));
            return false;
        }
        fields.append({a.left(eq), a.mid(eq + 1)});
    }
    if (!model::classes::setFields(*e.m->DatDB, e.args[0], number, fields, error))
        return false;
    // These arg calls are chained, so the configuration's name comes last: a % and a digit in it
    // would otherwise be taken for a place by the call after it.
    e.report(QStringLiteral("Set %1 of the class %2 of '%3'.\n")
                 .arg(fields.size() == 1 ? QStringLiteral("1 field")
                                         : QStringLiteral("%1 fields").arg(fields.size()))
                 .arg(number)
                 .arg(base::msgtext::shown(e.args[0])));
    return true;
}

// Prints the steps done even when a later one failed, but sets e.done only on success. The lines
// are joined by spaces there because done ends up in a one-line message.
bool cmdUpgrade(Env& e, QString* error)
{
    QStringList done;
    const bool ok = store::server::upgrade(e.server, &done, error);
    for (const QString& line : done)
        e.out.print(line + QLatin1Char('\n'));
    if (ok)
        e.done = done.join(QLatin1Char(' '));
    return ok;
}

// The list is built at the first call and lives as long as the program, so run can keep a pointer
// to an entry. Entries are filled in the order of Command's members, and the usage text lists them
// in the order they stand here. A new command needs an entry and a function; options that take
// effect must also be passed on by run through Env.
const QList<Command>& commands()
{
    // Shared by the entries, so that the same kind of argument has the same word in each synopsis.
    const QString name = QStringLiteral("NAME"), file = QStringLiteral("FILE");
    static const QList<Command> all = {
        {QStringLiteral("list"),
         {},
         {},
         {},
         Needs::ConfigStore,
         {QStringLiteral("the configurations, one a line, in list order")},
         cmdList},
        {QStringLiteral("export"),
         {name, file},
         {},
         {QStringLiteral("--plain")},
         Needs::Stores,
         {QStringLiteral("write configuration NAME as the class file FILE,"),
          QStringLiteral("scrambled (as Save As...) or plain with --plain"),
          QStringLiteral("(as Save Unprotected...), with the stored Mod ID")},
         cmdExport},
        {QStringLiteral("import"),
         {file, name},
         {},
         {},
         Needs::Stores,
         {QStringLiteral("read the class file FILE (plain or scrambled) into a new"),
          QStringLiteral("configuration NAME, all of it or nothing")},
         cmdImport},
        {QStringLiteral("show"),
         {file},
         {},
         {},
         Needs::Nothing,
         {QStringLiteral("write the class file FILE unscrambled, as the plain file")},
         cmdShow},
        {QStringLiteral("check"),
         {file},
         {},
         {},
         Needs::Nothing,
         {QStringLiteral("read FILE as import would, change nothing, and print"),
          QStringLiteral("the number of classes or what is wrong")},
         cmdCheck},
        {QStringLiteral("modid"),
         {},
         {QStringLiteral("NEW")},
         {},
         Needs::DataDir,
         {QStringLiteral("print the Mod ID, or set it to NEW")},
         cmdModId},
        {QStringLiteral("copy"),
         {QStringLiteral("SOURCE"), QStringLiteral("NEW")},
         {},
         {},
         Needs::Stores,
         {QStringLiteral("copy configuration SOURCE with its classes as NEW")},
         cmdCopy},
        {QStringLiteral("rename"),
         {QStringLiteral("OLD"), QStringLiteral("NEW")},
         {},
         {},
         Needs::Stores,
         {QStringLiteral("give configuration OLD the name NEW, its classes too")},
         cmdRename},
        {QStringLiteral("delete"),
         {name},
         {},
         {},
         Needs::Stores,
         {QStringLiteral("delete configuration NAME and its classes")},
         cmdDelete},
        {QStringLiteral("where"),
         {},
         {},
         {},
         Needs::DataDir,
         {QStringLiteral("print the data directory in use and where it came from;"),
          QStringLiteral("with a server, also its stores and where it was named")},
         cmdWhere},
        {QStringLiteral("lint"),
         {name},
         {},
         {},
         Needs::Stores,
         {QStringLiteral("print the problems of configuration NAME's classes that"),
          QStringLiteral("an export would carry to the mod, one a line")},
         cmdLint,
         2},
        {QStringLiteral("diff"),
         {QStringLiteral("A")},
         {QStringLiteral("B")},
         {},
         Needs::DataDir,
         {QStringLiteral("print what tells A and B apart as a class file carries"),
          QStringLiteral("them; A and B are each a configuration or a class file;"),
          QStringLiteral("with A alone, the files' configuration A against its"),
          QStringLiteral("copy on the server, field by field")},
         cmdDiff,
         2},
        {QStringLiteral("chart"),
         {name, file},
         {},
         {kKindOption, kPageOption},
         Needs::Stores,
         {QStringLiteral("draw a balance chart of configuration NAME (limits by"),
          QStringLiteral("default) into FILE, .svg or .png, as Save Chart... does;"),
          QStringLiteral("--page N: only its Nth page of 40 classes, as the window")},
         cmdChart},
        {QStringLiteral("push"),
         {},
         {},
         {kReplaceOption},
         Needs::FilesAndServer,
         {QStringLiteral("copy the configurations and reference rows to the server")},
         cmdPush},
        {QStringLiteral("pull"),
         {},
         {},
         {kReplaceOption},
         Needs::FilesAndServer,
         {QStringLiteral("copy the server's configurations and reference rows here")},
         cmdPull},
        {QStringLiteral("history"),
         {},
         {name},
         {kClassOption, kSinceOption},
         Needs::Stores,
         {QStringLiteral("print the changes recorded in the journal, one a line:"),
          QStringLiteral("change, time (UTC), who, command, configuration, what it"),
          QStringLiteral("reverts, what it did; of NAME, class N, since TIME")},
         cmdHistory},
        {QStringLiteral("revert"),
         {QStringLiteral("CHANGE")},
         {},
         {QStringLiteral("--reference")},
         Needs::Stores,
         {QStringLiteral("undo the change CHANGE (a number history prints) whole,"),
          QStringLiteral("or refuse when another program changed its values since;"),
          QStringLiteral("--reference: a change of the reference store")},
         cmdRevert},
        {QStringLiteral("set"),
         {name, QStringLiteral("CLASS"), QStringLiteral("COLUMN=VALUE")},
         {},
         {},
         Needs::Stores,
         {QStringLiteral("set fields of class number CLASS of configuration NAME by"),
          QStringLiteral("their column names (max_speed=320), checked as the class"),
          QStringLiteral("editor checks them")},
         cmdSet,
         1,
         true},
        {QStringLiteral("upgrade"),
         {},
         {},
         {},
         Needs::Nothing,
         {QStringLiteral("as the owner of the stores on the server, bring them to"),
          QStringLiteral("this program's version")},
         cmdUpgrade},
    };
    return all;
}

// The short text, shown after the reason for a wrong command line. --help adds kDetails to it.
QString usageText()
{
    QString text =
        QStringLiteral("Usage: kivo-cli [--data-dir DIR] [--server URI] COMMAND [ARGUMENTS]\n"
                       "\n"
                       "Commands:\n");
    for (const Command& c : commands())
        text += c.usage();
    return text;
}

// Scripts go by what is promised here about output columns and exit codes, so a change of
// cmdHistory, cmdLint, cmdDiff or runCli has to be checked against this text. It is shown by
// --help only.
const QString kDetails = QStringLiteral(
    "\n"
    "A FILE of - is standard input for import, check, show and diff, and standard output for\n"
    "export (which then prints nothing else); ./- names a file called -.\n"
    "\n"
    "Options:\n"
    "  --data-dir DIR             use the stores and kivo.ini of DIR\n"
    "  --server URI               use the stores on the PostgreSQL server URI, as in\n"
    "                             postgresql://user@host:5432/kivo?sslmode=require\n"
    "                             (the password from PGPASSWORD or ~/.pgpass, never in URI)\n"
    "  --plain                    export: write the plain form instead of the scrambled one\n"
    "  --replace                  push, pull: make the target's copy of a configuration\n"
    "                             the source's whole, and overwrite a reference row of the\n"
    "                             same identifier; prints what it overwrote\n"
    "  --kind KIND                chart: limits (health, armor, speed), ammo (the six\n"
    "                             ammunition limits) or weapons (who carries which)\n"
    "  --page N                   chart: only the Nth page of 40 classes (1 is the first),\n"
    "                             drawn as the class overview's chart shows it\n"
    "  -h, --help                 show this text\n"
    "  -v, --version              show the version\n"
    "  --                         end of the options: every word after it is a command or\n"
    "                             an argument, also one that begins with -, as in\n"
    "                             kivo-cli delete -- -old-\n"
    "\n"
    "Data directory, the first that applies: --data-dir DIR; the KIVO_DATA_DIR environment\n"
    "variable; the program's own directory, when it holds the stores or a file kivo.portable;\n"
    "otherwise the per-user data directory ($XDG_DATA_HOME/KIVO/kivo, by default\n"
    "~/.local/share/KIVO/kivo), also when the program's directory could be written.\n"
    "kivo-cli where prints the one in use and why. Missing stores are created there.\n"
    "The stores are on a server with --server URI or the KIVO_SERVER environment variable;\n"
    "kivo.ini stays in the data directory. Missing stores are created on the server.\n"
    "\n"
    "push and pull need a server (--server URI or KIVO_SERVER) and copy between it and the\n"
    "data directory's files. A pull keeps what it pulled as the base of each configuration\n"
    "(a base per server); push and pull compare it with both copies, class by class (by\n"
    "class number) and field by field: what changed on one side lands, changes of other\n"
    "fields on both sides merge, and the same field changed on both sides refuses the copy,\n"
    "naming each class, field and value. A configuration without a base whose name the\n"
    "target has is refused, as is a differing reference row: --replace overwrites them and\n"
    "prints what of the target's own it overwrote before the summary. Each target store\n"
    "lands in one transaction, checked inside it: a refusal, a value the target refuses, a\n"
    "cancel or a lost connection leave every store as it was. The configurations and the\n"
    "reference rows are two stores with a commit each; the reference rows commit first,\n"
    "and should the configurations' commit then fail, they stay (the message says so):\n"
    "running the command again copies the configurations.\n"
    "\n"
    "show writes the plain file byte for byte into a file or a pipe, and to a terminal\n"
    "each line with its control characters escaped.\n"
    "\n"
    "lint prints: class number, class name, field, problem, separated by tabs (a problem of\n"
    "the whole configuration has no class number); a slot holding 0 is empty, no problem.\n"
    "diff matches the classes by position in class number order and prints: position,\n"
    "class name of A, field, value in A, value in B; a class only one side has: position,\n"
    "class name, \"only in A\" or \"only in B\". A diff argument is - (a class file on\n"
    "standard input), a class file when a file of that path exists or it ends in .class,\n"
    "and otherwise a configuration name. Control characters in values print escaped.\n"
    "diff A alone (with a server) compares the files' configuration A with its copy on the\n"
    "server by class number: class number, class name, field, value here, value on the\n"
    "server, and who changed it since the base (changed here, changed on the server,\n"
    "changed on both sides, no base); a class one side lacks: class number, class name,\n"
    "\"only here\" or \"only on the server\".\n"
    "\n"
    "Exit status: 0 done; 1 failed, with one line on standard error saying why, and nothing\n"
    "changed; 1 also when standard output cannot be written, and then the line says whether\n"
    "the command was carried out all the same; 2 a wrong command line.\n"
    "On a server, a write whose connection broke after its commit was sent connects again\n"
    "and looks its change up: stored, it says so on standard error and exits 0; not stored,\n"
    "it says nothing was changed and exits 1; when that cannot be told, it says so, exits 1,\n"
    "and kivo-cli history shows whether the change is there.\n"
    "lint: 0 no problem, 1 problems found, 2 trouble (no such configuration, a store that\n"
    "cannot be read, output that cannot be written, a wrong command line). diff: 0 the\n"
    "same, 1 different, 2 trouble (no such configuration, a file that cannot be read, output\n"
    "that cannot be written, a wrong command line).\n");

// A message is one line on standard error, whatever the store, the system or a file put
// in it: line breaks and other control characters are escaped.
void failed(Output& err, const QString& message)
{
    // The line break is added after escaping, so it is the only real one in the line.
    err.print(QLatin1String("kivo-cli: ") + base::msgtext::escaped(message) + QLatin1Char('\n'));
}

// Notes of what was done on the way (an upgrade and the copy it kept), one line each on
// standard error, so that standard output holds only what the command prints.
void printNotes(Output& err, const QStringList& notes)
{
    for (const QString& note : notes)
        failed(err, note);
}

// Gives 2 whatever the command's own failure code is, and writes to standard error, so that a
// script reading standard output does not get the usage text.
int wrongUsage(Output& err, const QString& reason)
{
    err.print(QLatin1String("kivo-cli: ") + base::msgtext::escaped(reason) + QLatin1String("\n\n") +
              usageText());
    return 2;
}

// *failure is the exit code a failure of the command has, once the command is known: lint
// and diff tell their findings by 1, so their failures are 2.
int run(const QStringList& arguments, QIODevice& in, Output& out, Output& err, QString* done,
        int* failure)
{
    // Each option is made known for every command, because the parser reads options before the
    // command is known. Which command may have which option is checked further down.
    QCommandLineParser parser;
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Data directory."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("Server."),
                                    QStringLiteral("URI"));
    const QCommandLineOption plain(QStringLiteral("plain"), QStringLiteral("Plain export."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show the help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    const QCommandLineOption kind(QStringLiteral("kind"), QStringLiteral("Chart kind."),
                                  QStringLiteral("KIND"));
    const QCommandLineOption replace(QStringLiteral("replace"),
                                     QStringLiteral("Replace what is there."));
    const QCommandLineOption page(QStringLiteral("page"), QStringLiteral("Chart page."),
                                  QStringLiteral("N"));
    const QCommandLineOption classNum(QStringLiteral("class"), QStringLiteral("Class number."),
                                      QStringLiteral("N"));
    const QCommandLineOption since(QStringLiteral("since"), QStringLiteral("Since."),
                                   QStringLiteral("TIME"));
    const QCommandLineOption reference(QStringLiteral("reference"),
                                       QStringLiteral("The reference store."));
    parser.addOptions(
        {dataDir, server, plain, kind, page, replace, classNum, since, reference, help, version});
    // parse and not process: process would print and end the program by itself on an error, past
    // the two Output objects. The first element of arguments is taken for the program's name.
    if (!parser.parse(arguments))
        return wrongUsage(err, parser.errorText());
    // Asked before the command is looked for, so that --help and --version work without one. Given
    // both, help wins.
    if (parser.isSet(help)) {
        out.print(cliHelpText());
        return 0;
    }
    if (parser.isSet(version)) {
        out.print(QStringLiteral("kivo-cli " KIVO_VERSION "\n"));
        return 0;
    }

    QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return wrongUsage(err, QStringLiteral("no command given."));
    // Takes the command's name off, so that args holds its own arguments only and starts at index
    // 0 for it.
    const QString name = args.takeFirst();
    const Command* command = nullptr;
    for (const Command& c : commands())
        if (c.name == name)
            command = &c;
    if (!command)
        return wrongUsage(err,
                          QStringLiteral("unknown command '%1'.").arg(base::msgtext::shown(name)));
    *failure = command->failure;
    // The number of arguments given is also the index of the first one missing: export with a name
    // alone has args.size() 1, and required[1] is FILE.
    if (args.size() < command->required.size())
        return wrongUsage(err, QStringLiteral("%1 is missing %2 (kivo-cli %3).")
                                   .arg(name, command->required[args.size()], command->synopsis()));
    // Names the first argument too many, which stands right behind the required and optional ones:
    // for "check a b" that is index 1, "b". A command with more set takes any number.
    if (!command->more && args.size() > command->required.size() + command->optional.size())
        return wrongUsage(err,
                          QStringLiteral("unexpected argument '%1' (kivo-cli %2).")
                              .arg(base::msgtext::shown(
                                       args[command->required.size() + command->optional.size()]),
                                   command->synopsis()));
    // An option the command does not take is refused instead of ignored, so that nobody relies on
    // one without effect.
    if (parser.isSet(plain) && !command->options.contains(QStringLiteral("--plain")))
        return wrongUsage(err, QStringLiteral("--plain applies to export only."));
    if (parser.isSet(kind) && !command->options.contains(kKindOption))
        return wrongUsage(err, QStringLiteral("--kind applies to chart only."));
    if (parser.isSet(page) && !command->options.contains(kPageOption))
        return wrongUsage(err, QStringLiteral("--page applies to chart only."));
    // Stays 0 when --page is not given, which means every class. A typed 0 is refused below, so
    // the two cannot be mixed up.
    int pageNumber = 0;
    if (parser.isSet(page)) {
        bool number = false;
        pageNumber = parser.value(page).toInt(&number);
        if (!number || pageNumber < 1)
            return wrongUsage(err, QStringLiteral("--page needs a page number, 1 or more, not "
                                                  "'%1'.")
                                       .arg(base::msgtext::shown(parser.value(page))));
    }
    if (parser.isSet(replace) && !command->options.contains(kReplaceOption))
        return wrongUsage(err, QStringLiteral("--replace applies to push and pull only."));
    if ((parser.isSet(classNum) || parser.isSet(since)) &&
        command->name != QLatin1String("history"))
        return wrongUsage(err, QStringLiteral("--class and --since apply to history only."));
    if (parser.isSet(reference) && command->name != QLatin1String("revert"))
        return wrongUsage(err, QStringLiteral("--reference applies to revert only."));
    // An optional, because each integer, 0 included, can be asked for as a class number and none
    // is left to mean that --class was not given.
    std::optional<int> classFilter;
    if (parser.isSet(classNum)) {
        bool number = false;
        classFilter = parser.value(classNum).toInt(&number);
        if (!number)
            return wrongUsage(err, QStringLiteral("--class needs a class number."));
    }
    // Empty means no limit, and journalTime also answers with an empty text for a time it cannot
    // read; hence the refusal, without which a typing error would print the whole history.
    QString sinceFilter;
    if (parser.isSet(since)) {
        sinceFilter = model::journal::journalTime(parser.value(since));
        if (sinceFilter.isEmpty())
            return wrongUsage(err, QStringLiteral("--since needs a time in ISO 8601, as "
                                                  "2026-05-01 or 2026-05-01T12:00:00Z."));
    }

    // Before any store is opened: a picture that cannot be drawn is a wrong command line.
    if (QString why; command->options.contains(kKindOption) &&
                     !cli::chart::checkRequest(parser.value(kind), args[1], &why))
        return wrongUsage(err, why);
    // An empty KIVO_SERVER counts as not set. The test is made here because cmdDiff, once called
    // with one argument, goes straight to the server.
    if (command->name == QLatin1String("diff") && args.size() == 1 && !parser.isSet(server) &&
        qEnvironmentVariable("KIVO_SERVER").isEmpty())
        return wrongUsage(err, QStringLiteral("diff A alone compares the configuration A with "
                                              "its copy on the server: give --server URI or set "
                                              "KIVO_SERVER, or give B."));
    // Further down an empty value means that the option was not given. Without these two refusals
    // an unset variable in a script, as in --data-dir "$DIR", would quietly lead to the default
    // directory or to the files instead of the server.
    if (parser.isSet(dataDir) && parser.value(dataDir).isEmpty())
        return wrongUsage(err, QStringLiteral("--data-dir needs a directory."));
    if (parser.isSet(server) && parser.value(server).isEmpty())
        return wrongUsage(err, QStringLiteral("--server needs a URI."));

    // Filled by position. The three empty braces are dir, server and serverSource and the two null
    // pointers m and remote, all set below once they are known; the last two values are code and
    // done.
    Env env{in,
            out,
            args,
            parser.isSet(plain),
            parser.value(kind),
            pageNumber,
            {},
            {},
            {},
            nullptr,
            nullptr,
            parser.isSet(replace),
            classFilter,
            sinceFilter,
            parser.isSet(reference),
            0,
            {}};
    // The option goes before the environment variable.
    env.server = parser.isSet(server) ? parser.value(server) : qEnvironmentVariable("KIVO_SERVER");
    // upgrade has Needs::Nothing, so the test for Needs::FilesAndServer that follows does not
    // cover it.
    if (command->name == QLatin1String("upgrade") && env.server.isEmpty())
        return wrongUsage(err, QStringLiteral("upgrade needs a server: give --server URI or set "
                                              "KIVO_SERVER; the files are upgraded when they are "
                                              "opened."));
    if (command->needs == Needs::FilesAndServer && env.server.isEmpty())
        return wrongUsage(err, QStringLiteral("%1 needs a server: give --server URI or set "
                                              "KIVO_SERVER.")
                                   .arg(name));
    // Set without a server as well; cmdWhere shows it only when there is one.
    env.serverSource = parser.isSet(server)
                           ? QStringLiteral("--server")
                           : QStringLiteral("the KIVO_SERVER environment variable");
    // These own the stores and env only points to them. They belong to run itself and not to the
    // blocks below, so they outlive the call of the command.
    std::unique_ptr<model::Stores> m, onServer;
    QString error;
    if (command->needs != Needs::Nothing) {
        env.dir = base::datadir::choose(parser.value(dataDir));
        // Only a command that writes needs a folder it can write: where and reading the Mod
        // ID (a data-directory command without an argument) look, and change nothing on disk.
        const bool writes = command->needs != Needs::DataDir || !args.isEmpty();
        // diff has at least one argument and so always gets its folder prepared. From here on a
        // failure gives the command's own code, 2 for lint and diff, and no usage text.
        if (writes && !base::datadir::prepare(env.dir, &error)) {
            failed(err, error);
            return command->failure;
        }
    }
    // Told before a connection is tried. Commands that need nothing are left out, so a wrong
    // KIVO_SERVER does not stop them.
    if (!env.server.isEmpty() && command->needs != Needs::Nothing &&
        !store::server::checkUri(env.server, &error)) {
        failed(err, error);
        return command->failure;
    }
    // On a server the list opens the stores as every command does; the files have a faster
    // way of their own.
    if (command->needs == Needs::Stores ||
        (command->needs == Needs::ConfigStore && !env.server.isEmpty())) {
        m = std::make_unique<model::Stores>(env.dir.path);
        // Has to be set before openStores, which goes by it; empty, it opens the files of the
        // directory.
        m->Server = env.server;
        const bool opened = m->openStores(&error);
        // Printed before the result is looked at: an upgrade of a store stands even when opening
        // then fails.
        printNotes(err, m->UpgradeNotes);
        if (!opened) {
            failed(err, error);
            return command->failure;
        }
        env.m = m.get();
    }
    if (command->needs == Needs::FilesAndServer) {
        // Both objects get the same data directory, and only onServer is given a Server; m without
        // one is the files' side of the copy.
        m = std::make_unique<model::Stores>(env.dir.path);
        onServer = std::make_unique<model::Stores>(env.dir.path);
        onServer->Server = env.server;
        // The server first: one out of reach, or one that holds no stores, is told before a
        // missing data directory or store file is made.
        const bool opened = onServer->openStores(&error) && m->openStores(&error);
        printNotes(err, m->UpgradeNotes);
        if (!opened) {
            failed(err, error);
            return command->failure;
        }
        env.m = m.get();
        env.remote = onServer.get();
    }
    const bool ran = command->run(env, &error);
    // Notes of the commands that open stores themselves, as list and diff do. They are printed
    // whether the command succeeded or not.
    printNotes(err, env.notes);
    // A change whose commit's answer never came, and that landed all the same.
    printNotes(err, store::journal::takeCutOffNotes());
    if (!ran) {
        // Without a message of its own the command stopped because its output failed,
        // which the end of the run reports.
        if (!error.isEmpty() || out.ok())
            failed(err, error.isEmpty() ? QStringLiteral("the command failed.") : error);
        return command->failure;
    }
    *done = env.done;
    // Reached only by a command that did its work, so *done stays empty after a failure and runCli
    // does not claim that the command was carried out. The code is 0 unless the command set
    // another.
    return env.code;
}

} // namespace

QString cliHelpText()
{
    return usageText() + kDetails;
}

// The streams are parameters, so the whole program can be run on any QIODevice, without a process
// of its own.
int runCli(const QStringList& arguments, QIODevice& in, QIODevice& out, QIODevice& err)
{
    Output output(out);
    Output errors(err);
    QString done;
    // Holds until run knows the command and puts that command's own code here.
    int failure = 1;
    int code = run(arguments, in, output, errors, &done, &failure);
    // Text may still be held back until now, so only this flush tells whether everything was
    // written. A failure replaces the code of the command: lint that found problems gives 2 and
    // not 1, as its findings did not arrive. When something was changed, done is added, so that
    // the user does not repeat it.
    if (!output.flush()) {
        failed(errors, QStringLiteral("standard output cannot be written: ") + output.error() +
                           (done.isEmpty() ? QString()
                                           : QStringLiteral("; the command was carried out all "
                                                            "the same: ") +
                                                 done));
        code = failure;
    }
    // That standard error failed cannot be told anywhere, so the exit code alone has to carry it.
    if (!errors.flush())
        code = failure;
    return code;
}

} // namespace cli
