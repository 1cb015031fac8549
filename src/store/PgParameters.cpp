#include "store/PgDriver.h"
#include "store/PgSupport.h"
#include "store/ServerStore.h"

#include <algorithm>

namespace store {

namespace pg {

QByteArray rewriteParameters(const QString& sql, const PutParameter& put, int* count,
                             const Qualifier& qualifier)
{
    const QByteArray in = sql.toUtf8();
    QByteArray out;
    out.reserve(in.size() + 16);
    int n = 0;
    const qsizetype size = in.size();
    const auto wordChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || (c & 0x80) || c == '$';
    };
    qsizetype i = 0;
    QByteArray lastWord; // the last name or keyword, in lower case, while qualifying
    bool renamed = false;
    while (i < size) {
        const char c = in[i];
        const bool afterWord = i > 0 && wordChar(in[i - 1]);
        const bool wordStart = !afterWord && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                              c == '_' || (c & 0x80));
        if (c == '?') {
            put(out, ++n);
            ++i;
        } else if (wordStart && qualifier.schema.size() > 0) {
            qsizetype j = i;
            while (j < size && wordChar(in[j]) && in[j] != '$')
                ++j;
            // A name after a '.' is a column or a table of a schema already; one before a '.'
            // names a table of the statement, by the name it stands under there.
            qsizetype before = i - 1;
            while (before >= 0 && (in[before] == ' ' || in[before] == '\n' || in[before] == '\t'))
                --before;
            const bool qualified = (before >= 0 && in[before] == '.') || (j < size && in[j] == '.');
            const QByteArray word = in.mid(i, j - i).toLower();
            // The new name of RENAME TO is the table's in its own schema, and takes none.
            if (!qualified && !renamed && qualifier.tables.contains(word))
                out += qualifier.schema + '.';
            renamed = lastWord == "rename" && word == "to";
            lastWord = word;
            out.append(in.constData() + i, j - i);
            i = j;
        } else if (c == '\'' || c == '"') {
            // A literal or a quoted name; a doubled quote stands for itself. E'...' takes
            // backslash escapes.
            const bool escapes = c == '\'' && i > 0 && (in[i - 1] == 'e' || in[i - 1] == 'E') &&
                                 !(i > 1 && wordChar(in[i - 2]));
            qsizetype j = i + 1;
            while (j < size) {
                if (escapes && in[j] == '\\' && j + 1 < size) {
                    j += 2;
                } else if (in[j] == c) {
                    if (j + 1 < size && in[j + 1] == c)
                        j += 2;
                    else
                        break;
                } else {
                    ++j;
                }
            }
            j = std::min(j + 1, size);
            out.append(in.constData() + i, j - i);
            i = j;
        } else if (c == '-' && i + 1 < size && in[i + 1] == '-') {
            qsizetype j = in.indexOf('\n', i);
            j = j < 0 ? size : j;
            out.append(in.constData() + i, j - i);
            i = j;
        } else if (c == '/' && i + 1 < size && in[i + 1] == '*') {
            qsizetype j = i + 2;
            int depth = 1;
            while (j < size && depth > 0) {
                if (in[j] == '/' && j + 1 < size && in[j + 1] == '*') {
                    ++depth;
                    j += 2;
                } else if (in[j] == '*' && j + 1 < size && in[j + 1] == '/') {
                    --depth;
                    j += 2;
                } else {
                    ++j;
                }
            }
            out.append(in.constData() + i, j - i);
            i = j;
        } else if (c == '$' && !afterWord) {
            // $tag$ ... $tag$, the tag possibly empty; $1 and the like are no quote.
            qsizetype j = i + 1;
            while (j < size && wordChar(in[j]) && in[j] != '$' &&
                   !(j == i + 1 && in[j] >= '0' && in[j] <= '9'))
                ++j;
            if (j < size && in[j] == '$') {
                const QByteArray tag = in.mid(i, j - i + 1);
                const qsizetype close = in.indexOf(tag, j + 1);
                const qsizetype end = close < 0 ? size : close + tag.size();
                out.append(in.constData() + i, end - i);
                i = end;
            } else {
                out += c;
                ++i;
            }
        } else {
            out += c;
            ++i;
        }
    }
    *count = n;
    return out;
}

QByteArray numberedParameters(const QString& sql, int* count, const Qualifier& qualifier)
{
    return rewriteParameters(
        sql,
        [](QByteArray& out, int n) {
            out += '$';
            out += QByteArray::number(n);
        },
        count, qualifier);
}

} // namespace pg

namespace pg {

Qualifier qualifierOf(schema::Store store)
{
    Qualifier q;
    q.schema = server::schemaName(store).toUtf8();
    for (const schema::Table* t : schema::tables(store))
        q.tables.insert(t->name.toLower().toUtf8());
    // The server's own table of the store's version, and the change journal's.
    q.tables.insert("store_version");
    q.tables.insert("journal");
    q.tables.insert("journal_row");
    if (store == schema::Store::Config)
        q.tables.insert("journal_classdef");
    return q;
}

const Qualifier& qualifierOf(const QSqlDatabase& db)
{
    static const Qualifier none;
    const auto* driver = dynamic_cast<const PgDriver*>(db.driver());
    return driver ? driver->qualifier() : none;
}

} // namespace pg

} // namespace store
