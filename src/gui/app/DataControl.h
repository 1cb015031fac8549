#pragma once

#include "store/Database.h"
#include "store/Recordset.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace gui {

class Dialogs;

// The visible navigator of a window's rows (first, previous, next, last and a caption).
// It owns its recordset and its own connection to the store, shows the current row in
// the bound widgets, raises Reposition after every move, and stores the changed bound
// values when it moves, before addNew, and when its window closes. When the store
// refuses a value the user is told which field and why, and the typed values stay. A store
// writes only what the user changed, into the row shown, while it holds what was shown:
// another program's change to the same field, or its delete of the row, is reported with
// what the store holds now, and the typed values stay.
class DataControl : public QWidget
{
    Q_OBJECT
public:
    explicit DataControl(Dialogs& dialogs, QWidget* parent = nullptr);
    ~DataControl() override;

    void setCaption(const QString& caption);
    QString caption() const;

    // The store file this control opens through its own connection at Refresh.
    void setDatabaseName(const QString& path, store::schema::Store store);
    void setRecordSource(const QString& sql, const QVariantList& params = {});

    // Opens the store, runs the record source, shows the first row. A failure is shown
    // to the user and returns false.
    bool Refresh();

    store::Recordset* recordset() const { return m_rs.get(); }
    store::Connection* connection() const { return m_conn.get(); }

    // Bindings: the widget shows the column of the current row; what the user types or
    // ticks (or the program sets) goes back into the column.
    void bind(QLineEdit* field, const QString& column);
    void bind(QCheckBox* box, const QString& column);
    void bind(QLabel* label, const QString& column); // display only

    // Moves store the shown row's edits first; a refused edit keeps the row shown.
    bool moveFirst();
    bool movePrevious();
    bool moveNext();
    bool moveLast();
    // Stores the edits, then shows a new empty row (stored on the next move or close).
    bool addNew();
    // Removes the shown row from the table at once, only while it is the row shown. No row
    // is shown afterwards. False, with a message, when the store refuses or another program
    // deleted the row first (the row stays shown; the next move leaves it).
    bool deleteCurrent();
    // Stores the bound values the user changed in the shown row, each only while the store
    // still holds what was shown (store::updateRow). False, with a message, when the store
    // refuses a value, another program changed the same field meanwhile, or deleted the
    // row; the typed values stay on screen. Once told of a deleted row, the next call (a
    // move, a close) leaves it. When something was stored the row is shown as stored.
    bool storeEdits();
    // For a window's close: stores the edits; false keeps the window open.
    bool canClose();

    bool hasRow() const; // a stored row or a new one is shown

    // Whether the shown row holds what the user typed, ticked or chose and is not stored:
    // a changed field or box, or a new row typed into.
    bool hasTyping() const;
    // Drops that typing: the shown row shows what is stored now (a new row is dropped and
    // the last row shown), and Reposition follows. Nothing is written.
    void dropTyping();
    // Reads the rows again and shows the one under the key, or the row at the place the
    // shown one had when that one is gone; for a window whose rows an undo changed. What
    // is typed and not stored is dropped.
    bool refreshAt(qint64 key);

    // Shows the recordset's current row without storing anything, and raises
    // Reposition: for a caller that moved or appended through the recordset itself.
    void showRecordsetRow();

signals:
    void Reposition();
    // The user's change of a row was stored (the row's key; added for a new row), or the
    // shown row deleted: the window keeps it as a step of its undo history.
    void rowStored(qint64 key, bool added);
    void rowDeleted(qint64 key);

private:
    struct Binding
    {
        QPointer<QWidget> widget;
        QString column;
        store::schema::Kind kind = store::schema::Kind::Text;
        enum Type
        {
            Text,
            Check,
            Label
        } type = Text;
        int field = -1;         // the column's place in the recordset's rows
        QVariant shown;         // the stored value the widget was given
        QString shownText;      // the text it was given (Text, Label)
        bool shownTick = false; // the tick it was given (Check)
    };
    // What storing the shown row came to.
    enum class Stored
    {
        Unchanged, // nothing was typed
        Written,
        Refused,  // a value or the store refused: the user has been told
        Conflict, // another program changed a field the user changed: the user has been told
        Gone,     // the row shown is no longer in the store: the user has been told
        // The store refused the row for a reason that is not a value (no right to write, a
        // read-only store): correcting a value cannot help.
        Unwritable
    };

    void addBinding(QWidget* widget, const QString& column, Binding::Type type);
    Stored storeShown();
    void reconnectIfLost();
    // Stores the shown row's edits before a move: true when the move may go on.
    bool leaveShown();
    bool afterMove(bool ok, const QString& error);
    void showCurrent();
    void showBinding(Binding& b, const QVariant& v);
    void updateButtons();
    QString fieldCaption(const Binding& b) const;
    QString widgetText(const Binding& b) const;
    QString shownText(const Binding& b, const QVariant& v) const;
    QString rowName() const;
    // The message for a refused store; byValue says whether a value of the row caused it.
    QString refusal(const QString& storeError, bool* byValue = nullptr) const;
    Stored refused(const QString& storeError);
    QString conflictMessage(const store::RowResult& r,
                            const QList<QPair<int, store::ColumnChange>>& changes) const;
    store::schema::Kind kindOf(const QString& column) const;

    Dialogs& m_dialogs;
    QString m_path;
    store::schema::Store m_store = store::schema::Store::Config;
    QString m_source;
    QVariantList m_params;
    std::unique_ptr<store::Connection> m_conn;
    std::unique_ptr<store::Recordset> m_rs; // goes before its connection
    QList<Binding> m_bindings;
    QList<QPointer<QWidget>> m_disabledByMe;
    // The user has been told that the row shown is gone: the next move or close leaves it.
    bool m_goneTold = false;
    // A close is asking whether to discard a row the store cannot take: its message is part
    // of that question rather than one of its own.
    bool m_closing = false;
    QString m_unwritable; // why the store could not take the row, for that question
    QLabel* m_caption = nullptr;
    QToolButton* m_first = nullptr;
    QToolButton* m_prev = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_last = nullptr;
};

} // namespace gui
