// The server export's floor: prints one PostgreSQL select that makes a configuration's whole
// class file, plain, on the server (format by concatenation, string_agg in class number
// order), from the program's own description of the class record, so the query carries
// every word the export writes. Run through psql -At, with the configuration name and the
// Mod ID as psql variables, which psql quotes as literals:
//
//   kivo-bench-export-sql > export.sql
//   psql -At -v config="NAME" -v modid="ID" -f export.sql -o FILE
//
// psql ends the one row it prints with a line end of its own, past the file's last byte.

#include "model/classfile/ClassFileLayout.h"
#include "store/ClassRecord.h"

#include <QByteArray>
#include <QStringList>

#include <cstdio>

namespace {

QString literal(const QByteArray& text)
{
    QString s = QString::fromLatin1(text);
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// A value as the export writes it: text as it stands, a number in decimal, none as nothing.
QString valueOf(int column)
{
    return QStringLiteral("coalesce(c.%1::text, '')")
        .arg(store::classrecord::fields()[column].name);
}

} // namespace

int main()
{
    using namespace model::classfile::detail;
    const Layout& l = layout();
    const QList<store::classrecord::Field>& fields = store::classrecord::fields();
    QStringList ctes;
    QStringList masks;
    QStringList sums; // each mask's sum, worked out once a class
    for (std::size_t m = 0; m < l.masks.size(); ++m) {
        const store::classrecord::Mask& mask = *l.masks[m].mask;
        // The identifiers of the first rows of the reference table, ascending: bit n adds the
        // (n+1)-th when its flag is ticked (a number other than 0).
        ctes << QStringLiteral("ids%1 AS (SELECT array_agg(k ORDER BY k) AS v FROM (SELECT %2 "
                               "AS k FROM kivo_ref.%3 ORDER BY %2 LIMIT %4) s)")
                    .arg(m)
                    .arg(mask.key, mask.table)
                    .arg(mask.writtenFlags);
        QStringList terms;
        for (std::size_t b = 0; b < l.masks[m].writtenBits.size(); ++b) {
            const int c = l.masks[m].writtenBits[b];
            if (c >= 0)
                terms << QStringLiteral(
                             "CASE WHEN coalesce(c.%1, 0) <> 0 THEN coalesce(ids%2.v[%3], "
                             "0) ELSE 0 END")
                             .arg(fields[c].name)
                             .arg(m)
                             .arg(b + 1);
        }
        const QString sum =
            terms.isEmpty() ? QStringLiteral("0") : terms.join(QStringLiteral(" + "));
        sums << QStringLiteral("(%1)::integer AS m%2").arg(sum).arg(m);
        masks << QStringLiteral("CASE WHEN m.m%1 < 0 THEN '-' ELSE ' ' END || abs(m.m%1)::text")
                     .arg(m);
    }
    QStringList parts{QStringLiteral("E'\\r\\n['"), valueOf(l.className),
                      QStringLiteral("E']\\r\\n'")};
    for (const std::vector<Word>& line : l.valueLines) {
        for (std::size_t k = 0; k < line.size(); ++k) {
            const Word& w = line[k];
            if (k > 0)
                parts << QStringLiteral("' '");
            if (w.mask >= 0)
                parts << masks[w.mask];
            else if (!w.fixed.isEmpty())
                parts << literal(w.fixed);
            else if (w.column >= 0 && w.written)
                parts << valueOf(w.column);
        }
        parts << QStringLiteral("E'\\r\\n'");
    }
    QStringList from{QStringLiteral("kivo_dat.classdef c")};
    for (std::size_t m = 0; m < l.masks.size(); ++m)
        from << QStringLiteral("ids%1").arg(m);
    if (!sums.isEmpty())
        from << QStringLiteral("LATERAL (SELECT %1) m").arg(sums.join(QStringLiteral(", ")));
    const QString sql =
        QStringLiteral(
            "WITH %1\nSELECT 'V3 ' || :'modid' || E'\\r\\n' || :'config' || E'\\r\\n' ||\n"
            "  coalesce(string_agg(%2, '' ORDER BY c.class_num), '')\nFROM %3\n"
            "WHERE c.package_name = :'config';\n")
            .arg(ctes.join(QStringLiteral(",\n     ")), parts.join(QStringLiteral(" || ")),
                 from.join(QStringLiteral(", ")));
    std::fputs(sql.toUtf8().constData(), stdout);
    return 0;
}
