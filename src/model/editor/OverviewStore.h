#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace store {
class Connection;
}
namespace store::classrecord {
class Values;
}
namespace store {
class ReadSnapshot;
}
namespace store {
class Statement;
}

namespace model {

// The class overview's side of the store: reading a configuration's classes in slices, and
// storing edits by the store's rule for rows shown.
namespace overview {

// The classes as read, in flat arrays: a configuration may hold 32,767 classes, and an object
// per value would cost several times the values themselves.
class ClassRows
{
public:
    ClassRows();
    int size() const { return int(m_ids.size()); }
    void clear();

    qint64 id(int row) const { return m_ids[std::size_t(row)]; }
    bool isNull(int row, int field) const;
    qint64 number(int row, int field) const; // 0 for no value
    QString text(int row, int field) const;  // a null QString for no value
    // No value is an invalid QVariant, a number a qint64, a text a QString.
    QVariant value(int row, int field) const;
    void setValue(int row, int field, const QVariant& value);
    // Every field of the row as the class record holds it, a field not read (the
    // configuration's name) without a value.
    void values(int row, store::classrecord::Values* out) const;
    // Who made the class's last change and when, as the journal's column gives it
    // (store::journal::lastChangeOf reads it); empty for none known.
    const QString& lastChange(int row) const { return m_lastChanges[std::size_t(row)]; }

    // The fields every row holds: those the overview's columns show, then every other one
    // but the configuration's name.
    static const QList<int>& fields();

    // Appends (or, at `row`, replaces) the row the statement stands on: the id, then the
    // fields in the order of fields(), then the last change.
    void take(const store::Statement& s, int row = -1);

private:
    // Where a field of the record is kept in a row.
    struct Place
    {
        int index = -1; // in the row's numbers or texts; -1 for a field not read
        bool text = false;
        int bit = 0; // of the row's no-value bits
    };
    bool nullAt(std::size_t row, int bit) const
    {
        return (m_nulls[row * m_nullWords + std::size_t(bit / 64)] >> (bit % 64)) & 1;
    }
    void setNullAt(std::size_t row, int bit, bool null);

    std::vector<Place> m_places;                                     // by field of the record
    std::vector<Place> m_read;                                       // in the order of fields()
    std::size_t m_numberCount = 0, m_textCount = 0, m_nullWords = 0; // of a row
    std::vector<qint64> m_ids;
    std::vector<qint64> m_numbers; // row after row
    std::vector<QString> m_texts;  // row after row
    std::vector<quint64> m_nulls;  // a bit per field read, row after row
    std::vector<QString> m_lastChanges;
};

// Reads the classes of one configuration in class number order, a slice at a time. The
// first slice comes from the shared connection, in one statement: over a link with latency
// the window's first screen waits for nothing else. The others come from one snapshot of
// the store on a connection of its own, made at the first read after it, so the shared
// connection stays free for the edits made meanwhile; they start after the last class
// number of the first slice.
class ClassReader
{
public:
    ClassReader();
    ~ClassReader();

    // Reads up to firstRows classes into rows (emptied first) through dat.
    bool open(store::Connection& dat, const QString& datPath, const QString& config, int firstRows,
              ClassRows* rows, QString* error);
    bool atEnd() const { return m_end; }
    // Appends up to maxRows classes; at the end the snapshot and the connection are let go.
    bool read(int maxRows, ClassRows* rows, QString* error);
    void close();

private:
    bool openRest(QString* error);

    QString m_datPath, m_config;
    qint64 m_lastNumber = 0;
    // The classes of the first slice: one the user renumbered past the slice's last
    // number before the rest was read comes again in the snapshot.
    QSet<qint64> m_firstIds;
    std::unique_ptr<store::Connection> m_conn;
    std::unique_ptr<store::ReadSnapshot> m_snapshot;
    std::unique_ptr<store::Statement> m_stmt;
    bool m_end = true;
};

// Reads one class again by its id into `row` of rows; *found is false when the class is no
// longer in the configuration.
bool readClass(store::Connection& dat, qint64 id, ClassRows* rows, int row, bool* found,
               QString* error);

// A change of one field of a class, as the user asked for it.
struct FieldChange
{
    int field = -1; // of the class record
    QVariant shown; // the value the overview showed
    QVariant value; // the value to store
    QString typed;  // the value as the user typed or pasted it, for messages
};

// The classes to change, each by the identity it was shown with.
struct ClassUpdate
{
    qint64 id = 0;
    QString config;
    QVariant classNum; // as shown
    QString className; // as shown, for messages
    QList<FieldChange> changes;
};

// Stores the changes of every class in one transaction: all land or none. Each class row
// is changed only while it is still the row shown (same id, configuration and number) and
// the changed fields still hold what was shown; otherwise nothing is stored and the message
// names the class, the field, what the store holds now and the typed value.
bool storeClasses(store::Connection& dat, const QList<ClassUpdate>& updates, QString* error);

} // namespace overview

} // namespace model
