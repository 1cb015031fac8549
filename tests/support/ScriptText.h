#pragma once

#include <QString>
#include <QStringList>

// The statements of an SQL script as the tests write them: separated by ";" at a line's end,
// lines starting with "--" left out as comments, empty statements dropped.
inline QStringList scriptStatements(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.startsWith(QLatin1String("--")))
            lines << line;
    QStringList statements;
    for (const QString& s : lines.join(QLatin1Char('\n')).split(QStringLiteral(";\n")))
        if (!s.trimmed().isEmpty())
            statements << s;
    return statements;
}
