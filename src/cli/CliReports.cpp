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
QString rowText(const QStringList& columns)
{
    QStringList shown;
    for (const QString& c : columns)
        shown << base::msgtext::escaped(c);
    return shown.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

void printRow(Output& out, const QStringList& columns)
{
    out.print(rowText(columns));
}

// A side of diff, opened when the comparison comes to it.
model::classfile::OpenSource sourceOf(model::Stores& m, const QString& argument,
                                      const Input& stdinput)
{
    using model::classfile::ClassFileInput;
    return
        [&m, argument, stdinput](QString* error) -> std::unique_ptr<model::classfile::ClassSource> {
            if (argument == QLatin1String("-"))
                return model::classfile::classesOfFile(
                    std::make_unique<ClassFileInput>(stdinput.device, stdinput.name), error);
            if (isClassFile(argument))
                return model::classfile::classesOfFile(std::make_unique<ClassFileInput>(argument),
                                                       error);
            if (!m.DatDB && !m.openStores(error))
                return nullptr;
            return model::classfile::classesOfConfiguration(*m.DatDB, *m.RefDB, argument, error);
        };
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
    // Each problem is printed as it is found: the classes stream past, and so do their lines.
    bool any = false;
    const auto print = [&](const model::lint::Problem& p) {
        any = true;
        printRow(out, {p.classNum > 0 ? QString::number(p.classNum) : QString(), p.className,
                       p.field, p.text});
    };
    if (!model::lint::checkConfiguration(*m.DatDB, *m.RefDB, name, print, error))
        return false;
    *found = any;
    return true;
}

bool diff(model::Stores& m, const QString& a, const QString& b, const Input& stdinput, Output& out,
          bool* found, QString* error)
{
    if (a == QLatin1String("-") && b == QLatin1String("-")) {
        *error = QStringLiteral("Standard input (-) can be one side of diff only.");
        return false;
    }
    // What is found is printed only once both sides are read to their end: a side that
    // fails part way prints nothing but its message.
    QByteArray lines;
    const auto add = [&](const model::classfile::ClassDifference& d) {
        using Kind = model::classfile::ClassDifference::Kind;
        const QString position = QString::number(d.position);
        switch (d.kind) {
        case Kind::Changed:
            for (const model::classfile::FieldDifference& f : d.fields)
                lines += rowText({position, d.className, f.field, f.before, f.after}).toUtf8();
            break;
        case Kind::OnlyBefore:
            lines += rowText({position, d.className, QStringLiteral("only in A")}).toUtf8();
            break;
        case Kind::OnlyAfter:
            lines += rowText({position, d.className, QStringLiteral("only in B")}).toUtf8();
            break;
        }
    };
    if (!model::classfile::compareClasses(sourceOf(m, a, stdinput), sourceOf(m, b, stdinput), add,
                                          error))
        return false;
    out.print(lines);
    *found = !lines.isEmpty();
    return true;
}

} // namespace reports

} // namespace cli
