#include "cli/CliReports.h"

#include "base/MessageText.h"
#include "cli/Output.h"
#include "model/app/Stores.h"
#include "model/classfile/ClassDiff.h"
#include "model/classfile/ClassFileInput.h"
#include "model/editor/Lint.h"

#include <QFileInfo>
#include <QStringList>

namespace cli {

namespace reports {

namespace {

// A line of values between tabs: a tab or a line break inside a value would break the
// layout, so control characters are shown escaped ("\t", "\n"), whole.
void printRow(Output& out, const QStringList& columns)
{
    QStringList shown;
    for (const QString& c : columns)
        shown << base::msgtext::escaped(c);
    out.print(shown.join(QLatin1Char('\t')) + QLatin1Char('\n'));
}

bool classesOf(model::Stores& m, const QString& argument, const Input& stdinput,
               QList<store::classrecord::Values>* classes, QString* error)
{
    if (argument == QLatin1String("-")) {
        model::classfile::ClassFileInput in(stdinput.device, stdinput.name);
        return model::classfile::classesOfFile(in, classes, error);
    }
    if (isClassFile(argument)) {
        model::classfile::ClassFileInput in(argument);
        return model::classfile::classesOfFile(in, classes, error);
    }
    if (!m.DatDB && !m.openStores(error))
        return false;
    return model::classfile::classesOfConfiguration(*m.DatDB, *m.RefDB, argument, classes, error);
}

} // namespace

bool isClassFile(const QString& argument)
{
    const QFileInfo info(argument);
    return (info.exists() && !info.isDir()) ||
           argument.endsWith(QLatin1String(".class"), Qt::CaseInsensitive);
}

bool lint(model::Stores& m, const QString& name, Output& out, bool* found, QString* error)
{
    QList<model::lint::Problem> problems;
    if (!model::lint::checkConfiguration(*m.DatDB, *m.RefDB, name, &problems, error))
        return false;
    for (const model::lint::Problem& p : problems)
        printRow(out, {p.classNum > 0 ? QString::number(p.classNum) : QString(), p.className,
                       p.field, p.text});
    *found = !problems.isEmpty();
    return true;
}

bool diff(model::Stores& m, const QString& a, const QString& b, const Input& stdinput, Output& out,
          bool* found, QString* error)
{
    if (a == QLatin1String("-") && b == QLatin1String("-")) {
        *error = QStringLiteral("Standard input (-) can be one side of diff only.");
        return false;
    }
    QList<store::classrecord::Values> before, after;
    if (!classesOf(m, a, stdinput, &before, error) || !classesOf(m, b, stdinput, &after, error))
        return false;
    const QList<model::classfile::ClassDifference> differences =
        model::classfile::compareClasses(before, after);
    for (const model::classfile::ClassDifference& d : differences) {
        const QString position = QString::number(d.position);
        switch (d.kind) {
        case model::classfile::ClassDifference::Kind::Changed:
            for (const model::classfile::FieldDifference& f : d.fields)
                printRow(out, {position, d.className, f.field, f.before, f.after});
            break;
        case model::classfile::ClassDifference::Kind::OnlyBefore:
            printRow(out, {position, d.className, QStringLiteral("only in A")});
            break;
        case model::classfile::ClassDifference::Kind::OnlyAfter:
            printRow(out, {position, d.className, QStringLiteral("only in B")});
            break;
        }
    }
    *found = !differences.isEmpty();
    return true;
}

} // namespace reports

} // namespace cli
