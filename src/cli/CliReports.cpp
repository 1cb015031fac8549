#include "cli/CliReports.h"

#include "app/Module1.h"
#include "classfile/ClassDiff.h"
#include "config/Lint.h"

#include <QFileInfo>
#include <QStringList>

namespace clireports {

namespace {

// A value printed between tabs: a tab or a line break inside it would break the layout, so
// control characters are shown escaped ("\t", "\n", "\x01").
QString field(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\t')
            out += QLatin1String("\\t");
        else if (u == '\n')
            out += QLatin1String("\\n");
        else if (u == '\r')
            out += QLatin1String("\\r");
        else if (u < 0x20 || u == 0x7f)
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

void printRow(QTextStream& out, const QStringList& columns)
{
    QStringList shown;
    for (const QString& c : columns)
        shown << field(c);
    out << shown.join(QLatin1Char('\t')) << '\n';
}

bool classesOf(Module1& m, const QString& argument, QList<classrecord::Values>* classes,
               QString* error)
{
    if (isClassFile(argument))
        return classfile::classesOfFile(argument, classes, error);
    if (!m.DatDB && !m.openStores(error))
        return false;
    return classfile::classesOfConfiguration(*m.DatDB, *m.RefDB, argument, classes, error);
}

} // namespace

bool isClassFile(const QString& argument)
{
    const QFileInfo info(argument);
    return (info.exists() && !info.isDir()) ||
           argument.endsWith(QLatin1String(".class"), Qt::CaseInsensitive);
}

bool lint(Module1& m, const QString& name, QTextStream& out, bool* found, QString* error)
{
    QList<lint::Problem> problems;
    if (!lint::checkConfiguration(*m.DatDB, *m.RefDB, name, &problems, error))
        return false;
    for (const lint::Problem& p : problems)
        printRow(out, {p.classNum > 0 ? QString::number(p.classNum) : QString(), p.className,
                       p.field, p.text});
    *found = !problems.isEmpty();
    return true;
}

bool diff(Module1& m, const QString& a, const QString& b, QTextStream& out, bool* found,
          QString* error)
{
    QList<classrecord::Values> before, after;
    if (!classesOf(m, a, &before, error) || !classesOf(m, b, &after, error))
        return false;
    const QList<classfile::ClassDifference> differences = classfile::compareClasses(before, after);
    for (const classfile::ClassDifference& d : differences) {
        const QString position = QString::number(d.position);
        switch (d.kind) {
        case classfile::ClassDifference::Kind::Changed:
            for (const classfile::FieldDifference& f : d.fields)
                printRow(out, {position, d.className, f.field, f.before, f.after});
            break;
        case classfile::ClassDifference::Kind::OnlyBefore:
            printRow(out, {position, d.className, QStringLiteral("only in A")});
            break;
        case classfile::ClassDifference::Kind::OnlyAfter:
            printRow(out, {position, d.className, QStringLiteral("only in B")});
            break;
        }
    }
    *found = !differences.isEmpty();
    return true;
}

} // namespace clireports
