#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace store {
class Connection;
}

namespace model {

// What the journal of a store holds, for kivo-cli history.
namespace journal {

struct Change
{
    qint64 id = 0;
    QString at;  // UTC, ISO 8601
    QString who; // the user on the files, the role on a server
    QString command;
    QString configuration;
    qint64 reverts = 0;
    QStringList rows; // what it did to each row, in words
};

// The changes in the order they were made: those of the configuration (any when empty), of
// the class number, and at or after since (UTC, ISO 8601), each when given.
bool readHistory(store::Connection& connection, const QString& configuration,
                 std::optional<int> classNum, const QString& since, QList<Change>* changes,
                 QString* error);

// A time as the user gives it (a date, or a date and time with or without a zone; no zone is
// UTC) as the journal writes times; empty when it is none.
QString journalTime(const QString& text);

} // namespace journal

} // namespace model
