#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

namespace store {

// A statement run straight on the client library under a connection, for the jobs that
// move many rows: Qt's binding and fetching layer (a QVariant and a UTF-16 copy of every
// value) costs more than the store's own work there. It runs on the connection's own
// handle, so it takes part in the connection's open transaction. Each backend has its own
// (store::Backend::statement); the SQL text is the same for all, with `?` for each
// parameter.
class Statement
{
public:
    enum class Read
    {
        // Each run's rows are read whole: other statements may run on the connection while
        // this one stands on a row.
        Whole,
        // The rows come a batch at a time, for a read of a whole configuration. Other
        // statements may still run on the connection between its steps.
        Streamed,
        // The rows come as the store sends them, the next ones on their way while the
        // current one is used: the read owns the connection from its first step until it
        // ends (Done or Error, or the statement goes), and nothing else may run on the
        // connection meanwhile.
        Alone
    };
    enum class Step
    {
        Row,  // a row is ready for value()
        Done, // the statement has run to its end
        Error // error() says why
    };
    enum class Type
    {
        Null,
        Integer,
        Real,
        Text,
        Blob
    };

    virtual ~Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // False when the statement cannot run: the connection is not open, or the store
    // refused the statement; error() says why.
    virtual bool isValid() const = 0;

    // Parameters count from 1. A value stays bound until it is bound again.
    virtual void bindNull(int index) = 0;
    virtual void bindInt(int index, int value) = 0;
    virtual void bindText(int index, const QString& text) = 0;
    // Text given as its UTF-8 bytes, bound without a conversion where the store takes them so.
    virtual void bindUtf8(int index, QByteArrayView utf8)
    {
        bindText(index, QString::fromUtf8(utf8));
    }
    // A value as Qt's driver binds it: null, a whole number, a real number or text.
    virtual void bindValue(int index, const QVariant& value) = 0;

    // After Done or Error the statement is ready to run again.
    virtual Step step() = 0;

    // The type of a column's value in the current row.
    virtual Type type(int column) const = 0;
    // A column of the current row as Qt's SQLite driver gives it: a qint64, a double, a
    // QString, a QByteArray, or a null QString.
    virtual QVariant value(int column) const = 0;
    // The same column read without a QVariant, for loops over many rows: as a whole number
    // (0 for null), and as text (a null QString for null).
    virtual qint64 int64(int column) const = 0;
    virtual QString text(int column) const = 0;
    // A text column's UTF-8 bytes, valid until the next step.
    virtual QByteArrayView utf8(int column) const = 0;
    virtual bool isNull(int column) const = 0;

    // The rows the last run that changed rows changed, once it is Done.
    virtual qint64 changes() const = 0;

    // The store's message for the last failure.
    virtual const QString& error() const = 0;

protected:
    Statement() = default;
};

// Rows written into one table in bulk, within the connection's open transaction, each
// backend the fastest way it has (store::Backend::rowWriter). A store may take the rows as
// they come and refuse one at once, or gather them and say at finish() which one it
// refused. Nothing else may run on the connection until finish(). A writer that goes
// without finish() leaves the transaction to be rolled back.
class RowWriter
{
public:
    virtual ~RowWriter() = default;
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // False when the writer could not start; error() says why.
    virtual bool isValid() const = 0;

    // The values of one row, in the order of the columns, then endRow().
    virtual void addNull() = 0;
    virtual void addInt(qint64 value) = 0;
    virtual void addText(const QString& text) = 0;
    // False when the row was refused or the rows cannot be sent; error() says why.
    virtual bool endRow() = 0;
    // A whole row at once, in the text form of a server's copy: the values separated by tabs,
    // \N for none, a backslash before a backslash, and \t, \n, \r and \0 for a tab, a line
    // feed, a carriage return and a NUL. A number is its digits. Then as endRow().
    virtual bool addTextRow(QByteArrayView row);
    // One value of such a row with its escapes undone (any other character after a backslash
    // stands for itself).
    static void unescape(QByteArrayView value, QByteArray* out);

    // Hands the rows given so far and their end to the store without waiting for its
    // answer, so that the caller's work overlaps the store's; finish() then waits for it.
    virtual bool close() { return true; }
    // Lands the rows given so far. False when the store refused them, with its message in
    // error().
    virtual bool finish() = 0;
    // After a failure, the row refused, counted from 0; -1 when the store names none.
    virtual qint64 failedRow() const = 0;
    virtual const QString& error() const = 0;

protected:
    RowWriter() = default;
};

} // namespace store
