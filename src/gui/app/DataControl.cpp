/*
 * Moves a window between the rows of a recordset and writes back what the user changed in the
 * bound widgets. Refresh opens the connection and the recordset, and showCurrent copies the
 * current row into the widgets, while each binding keeps the value, text or tick it was given as a
 * baseline. storeShown later compares the widgets with those baselines; the moves, addNew,
 * storeEdits and canClose go through it and act on the outcome it returns. The database name and
 * record source have to be set before Refresh, which is where they are used.
 */
#include "gui/app/DataControl.h"
#include "base/MessageText.h"
#include "gui/app/Dialogs.h"
#include "store/ClassRecord.h"
#include "store/ServerStore.h"
#include "store/ValueText.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace gui {

namespace {

QToolButton* navButton(QWidget* parent, const QString& name, Qt::ArrowType arrow,
                       const QString& text, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    if (arrow != Qt::NoArrow)
        b->setArrowType(arrow);
    b->setText(text);
    b->setToolTip(tip);
    // The arrow buttons have no text and the other two only symbols, so the tip is what gives a
    // screen reader a name to read.
    b->setAccessibleName(tip);
    // A tool button takes focus by Tab only unless told otherwise; here a click moves the focus to
    // it as well.
    b->setFocusPolicy(Qt::StrongFocus);
    b->setAutoRaise(false);
    return b;
}

} // namespace

DataControl::DataControl(Dialogs& dialogs, QWidget* parent) : QWidget(parent), m_dialogs(dialogs)
{
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    m_first = navButton(this, QStringLiteral("btnFirst"), Qt::NoArrow, QStringLiteral("|◀"),
                        tr("First row"));
    m_prev = navButton(this, QStringLiteral("btnPrevious"), Qt::LeftArrow, {}, tr("Previous row"));
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setFrameShape(QFrame::Panel);
    m_caption->setFrameShadow(QFrame::Sunken);
    m_caption->setMinimumWidth(90);
    m_caption->setContentsMargins(6, 0, 6, 0);
    m_next = navButton(this, QStringLiteral("btnNext"), Qt::RightArrow, {}, tr("Next row"));
    m_last = navButton(this, QStringLiteral("btnLast"), Qt::NoArrow, QStringLiteral("▶|"),
                       tr("Last row"));
    lay->addWidget(m_first);
    lay->addWidget(m_prev);
    lay->addWidget(m_caption, 1);
    lay->addWidget(m_next);
    lay->addWidget(m_last);
    connect(m_first, &QToolButton::clicked, this, &DataControl::moveFirst);
    connect(m_prev, &QToolButton::clicked, this, &DataControl::movePrevious);
    connect(m_next, &QToolButton::clicked, this, &DataControl::moveNext);
    connect(m_last, &QToolButton::clicked, this, &DataControl::moveLast);
    // There is no recordset yet, so this turns all four buttons off until Refresh finds rows.
    updateButtons();
}

DataControl::~DataControl()
{
    m_rs.reset();
    m_conn.reset();
}

// The caption is also the control's name for a screen reader and names the rows in Refresh's error
// message.
void DataControl::setCaption(const QString& caption)
{
    m_caption->setText(caption);
    setAccessibleName(caption);
}

QString DataControl::caption() const
{
    return m_caption->text();
}

// A different path closes the recordset and then the connection it works on, so that the next
// Refresh opens the new file. The same path keeps the open connection.
void DataControl::setDatabaseName(const QString& path, store::schema::Store store)
{
    if (path != m_path) {
        m_rs.reset();
        m_conn.reset();
    }
    m_path = path;
    m_store = store;
}

// Takes effect at the next Refresh; a recordset already open keeps its rows until then.
void DataControl::setRecordSource(const QString& sql, const QVariantList& params)
{
    m_source = sql;
    m_params = params;
}

// The old recordset goes before anything can fail, so every failure leaves no row, and showCurrent
// then empties and disables the bound fields. An open connection is used again. Typing is
// overwritten without being stored, so a caller that wants it kept must store it first.
bool DataControl::Refresh()
{
    QString error;
    m_rs.reset();
    if (!m_conn) {
        m_conn = store::Connection::open(m_path, m_store, &error);
        if (!m_conn) {
            m_dialogs.message(error);
            showCurrent();
            return false;
        }
    }
    m_rs = std::make_unique<store::Recordset>(*m_conn, m_source, m_params);
    if (!m_rs->open(&error)) {
        m_rs.reset();
        m_dialogs.message(tr("The rows of %1 cannot be read: %2").arg(caption(), error));
        showCurrent();
        return false;
    }
    // Each column's place is found once: a move then reads every binding by position.
    for (Binding& b : m_bindings)
        b.field = m_rs->fieldIndex(b.column);
    // Has to follow the lookup above, because it reads each value by the position found there.
    showCurrent();
    emit Reposition();
    return true;
}

void DataControl::bind(QLineEdit* field, const QString& column)
{
    // A line edit holds 32,767 characters unless told otherwise, and would cut a longer
    // stored text, which the next store then writes back cut.
    field->setMaxLength(std::numeric_limits<int>::max());
    addBinding(field, column, Binding::Text);
}

void DataControl::bind(QCheckBox* box, const QString& column)
{
    addBinding(box, column, Binding::Check);
}

void DataControl::bind(QLabel* label, const QString& column)
{
    // A stored text is shown as it stands, never read as markup.
    label->setTextFormat(Qt::PlainText);
    addBinding(label, column, Binding::Label);
}

void DataControl::addBinding(QWidget* widget, const QString& column, Binding::Type type)
{
    Binding b;
    b.widget = widget;
    b.column = column;
    b.kind = kindOf(column);
    b.type = type;
    // Before the first Refresh there is no recordset to ask, and -1 stands until Refresh looks the
    // place up. A binding added later finds it at once, but its widget stays as it is until the
    // next showCurrent.
    b.field = m_rs ? m_rs->fieldIndex(column) : -1;
    m_bindings.append(b);
}

// The tables of Config are searched before those of Reference, and the first one with a column of
// that name decides the kind, whatever table the record source reads. A name found in none counts
// as text.
store::schema::Kind DataControl::kindOf(const QString& column) const
{
    // Bindings are made before the first Refresh; the column's kind comes from the schema.
    for (store::schema::Store s : {store::schema::Store::Config, store::schema::Store::Reference})
        for (const store::schema::Table* t : store::schema::tables(s))
            if (const store::schema::Column* c = t->column(column))
                return c->kind;
    return store::schema::Kind::Text;
}

bool DataControl::hasRow() const
{
    return m_rs && (m_rs->hasCurrent() || m_rs->isNew());
}

// Writes one value into its widget and sets the baseline that storeShown and hasTyping compare
// with. The two must change together, or an untouched field would look edited. The widget must
// still exist: callers check the pointer first.
void DataControl::showBinding(Binding& b, const QVariant& v)
{
    b.shown = v;
    switch (b.type) {
    case Binding::Text: {
        auto* field = static_cast<QLineEdit*>(b.widget.data());
        b.shownText = store::valuetext::toText(b.kind, v);
        // Setting the text also clears the field's own undo: what it shows now is stored, so
        // Undo there is the window's.
        if (field->text() != b.shownText || field->isUndoAvailable() || field->isRedoAvailable())
            field->setText(b.shownText);
        // Setting a text leaves the cursor at its end; this brings a long text back to its
        // beginning.
        field->setCursorPosition(0);
        break;
    }
    case Binding::Label:
        b.shownText = store::valuetext::toText(b.kind, v);
        static_cast<QLabel*>(b.widget.data())->setText(b.shownText);
        break;
    case Binding::Check:
        // Null and 0 show as not ticked, any other number as ticked.
        b.shownTick = !v.isNull() && v.toLongLong() != 0;
        static_cast<QCheckBox*>(b.widget.data())->setChecked(b.shownTick);
        break;
    }
}

// Overwrites whatever is typed with the recordset's current row, or with empty values when there
// is none. It also ends the state in which the user has been told that the row is gone, since
// another row or none is now shown.
void DataControl::showCurrent()
{
    m_goneTold = false;
    const bool row = hasRow();
    for (Binding& b : m_bindings)
        if (b.widget)
            showBinding(b, row ? m_rs->value(b.field) : QVariant());
    // Nothing can be typed into no row: the fields wait for one.
    if (!row) {
        // A field that is already disabled is not put on the list, so the return of a row does not
        // enable what the window itself had disabled. It also keeps repeated calls without a row
        // from listing a field twice.
        for (const Binding& b : m_bindings)
            if (b.widget && b.type != Binding::Label && b.widget->isEnabled()) {
                b.widget->setEnabled(false);
                m_disabledByMe.append(b.widget);
            }
    } else {
        for (const QPointer<QWidget>& w : m_disabledByMe)
            if (w)
                w->setEnabled(true);
        m_disabledByMe.clear();
    }
    updateButtons();
}

// With three rows, position 1 enables all four buttons, position 0 turns off First and Previous,
// and position 2 turns off Next and Last. On a new row Next is off and the other three lead back
// to the stored rows. No recordset counts as zero rows, and everything is off.
void DataControl::updateButtons()
{
    const int n = m_rs ? m_rs->recordCount() : 0;
    const int pos = m_rs ? m_rs->position() : -1;
    const bool onNew = m_rs && m_rs->isNew();
    m_first->setEnabled(n > 0 && (pos != 0 || onNew));
    m_prev->setEnabled(n > 0 && (pos > 0 || onNew || pos >= n));
    m_next->setEnabled(n > 0 && pos < n - 1 && !onNew);
    m_last->setEnabled(n > 0 && (pos != n - 1 || onNew));
}

// Only a line edit has typed text. A check box gives an empty string here, which is why the
// callers that look for edits compare its tick instead.
QString DataControl::widgetText(const Binding& b) const
{
    if (b.type == Binding::Text)
        return static_cast<QLineEdit*>(b.widget.data())->text();
    return {};
}

// Finds the name a message uses for a field. It tries the buddy label, then a check box's own
// text, then the accessible name, and falls back to the column name, so an unlabelled field can
// still be told apart.
QString DataControl::fieldCaption(const Binding& b) const
{
    // The caption label is the field's buddy, which is also what a screen reader reads.
    if (b.widget) {
        for (QLabel* l : b.widget->window()->findChildren<QLabel*>()) {
            if (l->buddy() == b.widget) {
                QString t = l->text();
                // The mnemonic mark and closing colons are dropped: "&Class Num:" becomes "Class
                // Num".
                t.remove(QLatin1Char('&'));
                t = t.trimmed();
                while (t.endsWith(QLatin1Char(':')))
                    t.chop(1);
                if (!t.isEmpty())
                    return t;
            }
        }
        if (b.type == Binding::Check) {
            QString t = static_cast<QCheckBox*>(b.widget.data())->text();
            t.remove(QLatin1Char('&'));
            if (!t.isEmpty())
                return t;
        }
        if (!b.widget->accessibleName().isEmpty())
            return b.widget->accessibleName();
    }
    return b.column;
}

// Turns a store error into a message about the field concerned. byValue is set for any constraint
// the pattern knows, even when no bound field matches and the general text is returned; refused
// uses it to tell whether correcting a value could help.
QString DataControl::refusal(const QString& storeError, bool* byValue) const
{
    // SQLite names the columns of a refused constraint: "UNIQUE constraint failed:
    // classdef.package_name, classdef.class_num", "CHECK constraint failed: max_health".
    static const QRegularExpression re(
        QStringLiteral("(UNIQUE|CHECK|NOT NULL) constraint failed: ([\\w., ]+)"));
    const auto m = re.match(storeError);
    if (byValue)
        *byValue = m.hasMatch();
    if (m.hasMatch()) {
        const QString what = m.captured(1);
        QStringList cols = m.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // Columns are tried from the last one back: in the UNIQUE example above class_num is
        // looked for first, and package_name only if no field is bound to class_num.
        for (int i = cols.size() - 1; i >= 0; --i) {
            // Keeps what follows the last dot: "classdef.class_num" gives "class_num", and
            // "max_health", which has no dot, stays whole.
            const QString col = cols[i].trimmed().section(QLatin1Char('.'), -1);
            for (const Binding& b : m_bindings) {
                // A label is passed over because the user cannot type a correction into it.
                if (b.type == Binding::Label || b.column.compare(col, Qt::CaseInsensitive) != 0)
                    continue;
                const QString field = fieldCaption(b);
                const QString typed = base::msgtext::shown(widgetText(b));
                if (what == QLatin1String("UNIQUE"))
                    return tr("\"%1\" cannot take \"%2\": another row already has "
                              "this value.")
                        .arg(field, typed);
                if (what == QLatin1String("NOT NULL"))
                    return tr("\"%1\" needs a value.").arg(field);
                return tr("\"%1\" cannot take \"%2\".").arg(field, typed);
            }
        }
    }
    // Reached when no bound field could be named. A lost connection then explains the failure
    // better than the raw error does.
    if (const QString lost = m_conn ? m_conn->lostConnection() : QString(); !lost.isEmpty())
        return tr("The row cannot be stored: %1. What you typed stays on screen, "
                  "and the next store connects again.")
            .arg(lost);
    return tr("The row cannot be stored: %1").arg(storeError);
}

QString DataControl::shownText(const Binding& b, const QVariant& v) const
{
    if (b.type == Binding::Check)
        return !v.isNull() && v.toLongLong() != 0 ? tr("ticked") : tr("not ticked");
    return store::valuetext::toText(b.kind, v);
}

QString DataControl::rowName() const
{
    // The row by what names it, as the window showed it: "Config Name "Alpha", Class Num "3"".
    QStringList parts;
    for (const auto& id : m_rs->shownRow().identity) {
        QString caption = id.first;
        // An identity column without a binding keeps its own name; with several bindings, the
        // caption of the last one is used.
        for (const Binding& b : m_bindings)
            if (b.column.compare(id.first, Qt::CaseInsensitive) == 0)
                caption = fieldCaption(b);
        parts << QStringLiteral("%1 \"%2\"")
                     .arg(caption, base::msgtext::shown(
                                       store::valuetext::toText(kindOf(id.first), id.second)));
    }
    return parts.isEmpty() ? tr("The row shown") : tr("The row shown (%1)").arg(parts.join(", "));
}

// Pairs each conflicting column with the user's change to it by column name. The first number of a
// change is its index in m_bindings, which leads back to the widget and its caption.
QString DataControl::conflictMessage(const store::RowResult& r,
                                     const QList<QPair<int, store::ColumnChange>>& changes) const
{
    QStringList lines{tr("Another program changed this row while you edited it, so "
                         "nothing of it was stored:")};
    for (const store::ColumnConflict& c : r.conflicts)
        for (const auto& change : changes) {
            if (change.second.column != c.column)
                continue;
            const Binding& b = m_bindings.at(change.first);
            // A text is quoted from the widget, just as the user typed it, rather than from the
            // value it was turned into.
            const QString typed =
                b.type == Binding::Check ? shownText(b, change.second.value) : widgetText(b);
            lines << tr("\"%1\" now holds \"%2\"; you typed \"%3\".")
                         .arg(fieldCaption(b), base::msgtext::shown(shownText(b, c.stored)),
                              base::msgtext::shown(typed));
        }
    lines << tr("What you typed stays on screen: move on or close the window again "
                "to store it over the other program's value, or change it.");
    return lines.join(QLatin1Char('\n'));
}

// Sorts a failed store into two outcomes. A broken constraint or a lost connection is Refused,
// since another value or another try can succeed; anything else is Unwritable. That text is kept
// in m_unwritable because, during a close, canClose puts it into its own question and no message
// is shown here.
DataControl::Stored DataControl::refused(const QString& storeError)
{
    bool byValue = false;
    const QString text = refusal(storeError, &byValue);
    // A lost connection comes back with the next command: what is typed waits for it.
    const bool lost = m_conn && !m_conn->lostConnection().isEmpty();
    if (byValue || lost) {
        m_dialogs.message(text);
        return Stored::Refused;
    }
    m_unwritable = text;
    if (!m_closing)
        m_dialogs.message(text);
    return Stored::Unwritable;
}

void DataControl::reconnectIfLost()
{
    // The recordset works on the connection's Qt handle; asking the connection for it makes
    // a connection the server lost anew, so a command after the loss works again.
    if (m_conn)
        m_conn->db();
}

// Compares the widgets with their baselines and writes the differences as one change of the row.
// After Written the baselines still hold the old values, so the caller has to show a row next;
// otherwise the same edits would be found again.
DataControl::Stored DataControl::storeShown()
{
    reconnectIfLost();
    // Once the user has been told that the row is gone, its typing counts as no change, which is
    // what lets the next move or close leave it.
    if (!m_rs || !hasRow() || m_goneTold)
        return Stored::Unchanged;
    // Work out every changed value first, so a refusal changes nothing. A widget still
    // showing what it was given is no edit; only what differs is written.
    QList<QPair<int, store::ColumnChange>> changes;
    for (int i = 0; i < m_bindings.size(); ++i) {
        const Binding& b = m_bindings.at(i);
        if (!b.widget || b.type == Binding::Label)
            continue;
        QVariant value;
        if (b.type == Binding::Check) {
            const bool tick = static_cast<QCheckBox*>(b.widget.data())->isChecked();
            if (tick == b.shownTick)
                continue;
            value = qint64(tick ? 1 : 0);
        } else {
            const QString text = widgetText(b);
            if (text == b.shownText)
                continue;
            QString reason;
            if (m_store == store::schema::Store::Config)
                reason = store::classrecord::refusedText(b.column, text);
            if (!reason.isEmpty())
                reason = tr("it %1").arg(reason);
            // The text is converted only when it has not been refused already; either way reason
            // ends up in the message.
            if (!reason.isEmpty() || !store::valuetext::fromText(b.kind, text, &value, &reason)) {
                m_dialogs.message(tr("\"%1\" cannot take \"%2\": %3.")
                                      .arg(fieldCaption(b), base::msgtext::shown(text), reason));
                // The first field refused gets the focus, and the fields after it are not looked
                // at until the next try.
                b.widget->setFocus();
                return Stored::Refused;
            }
            // A text can differ from the one shown and still stand for the same value; such a
            // field is not written.
            if (store::valuetext::sameValue(b.kind, value, b.shown))
                continue;
        }
        // The value shown goes along with the new one, so that the update can tell whether another
        // program has changed the column since.
        changes.append({i, {b.column, b.shown, value}});
    }
    if (changes.isEmpty()) {
        // A new row nobody typed into is dropped, not stored.
        if (m_rs->isNew())
            m_rs->cancelUpdate();
        return Stored::Unchanged;
    }

    // A new row has no stored values that another program could have changed, so it goes in
    // through setField and update, without the outcomes of an existing row.
    if (m_rs->isNew()) {
        for (const auto& c : changes)
            m_rs->setField(c.second.column, c.second.value);
        QString error;
        if (!m_rs->update(&error))
            return refused(error);
        // Raised before any move, while the recordset still stands on the row just written and can
        // give its key.
        emit rowStored(m_rs->currentKey(), true);
        return Stored::Written;
    }

    QList<store::ColumnChange> columns;
    for (const auto& c : changes)
        columns.append(c.second);
    // Taken before the update, so that the message names the row as the user saw it.
    const QString name = rowName();
    const store::RowResult r = m_rs->updateCurrent(columns);
    switch (r.outcome) {
    case store::RowResult::Stored:
        emit rowStored(m_rs->currentKey(), false);
        return Stored::Written;
    case store::RowResult::Gone:
        // Makes the next storeShown return Unchanged; showCurrent clears it when the row is left.
        m_goneTold = true;
        m_dialogs.message(tr("%1 is no longer in the store: another program deleted it meanwhile. "
                             "What you typed was not stored and stays on screen; move on or close "
                             "the window again to leave it.")
                              .arg(name));
        return Stored::Gone;
    case store::RowResult::Conflict: {
        // The row now holds the other program's values. The fields the user did not touch
        // show them; the typed ones keep their text, measured from now on against what is
        // stored, so storing again is the user's choice with both values known.
        for (int i = 0; i < m_bindings.size(); ++i) {
            Binding& b = m_bindings[i];
            if (!b.widget)
                continue;
            const QVariant now = m_rs->value(b.field);
            const bool typed = std::any_of(changes.begin(), changes.end(),
                                           [i](const auto& c) { return c.first == i; });
            if (!typed) {
                showBinding(b, now);
                continue;
            }
            // Only the baseline moves, the widget keeps its text. If 5 was shown, another program
            // stored 7 and the user typed 9, the baseline becomes 7: the next store writes 9 over
            // 7, while typing 7 would now count as no edit.
            b.shown = now;
            b.shownText = store::valuetext::toText(b.kind, now);
            b.shownTick = !now.isNull() && now.toLongLong() != 0;
        }
        m_dialogs.message(conflictMessage(r, changes));
        emit Reposition();
        return Stored::Conflict;
    }
    case store::RowResult::Failed:
        return refused(r.error);
    }
    return Stored::Refused;
}

bool DataControl::storeEdits()
{
    switch (storeShown()) {
    case Stored::Unchanged:
        return true;
    case Stored::Written:
        // Shown as stored: the store's own form of each value, and what other programs
        // changed in the fields the user left alone.
        showCurrent();
        emit Reposition();
        return true;
    // The user has been told by now, also for Unwritable, because m_closing is not set here. The
    // widgets are left alone so the typing stays.
    case Stored::Refused:
    case Stored::Conflict:
    case Stored::Gone:
    case Stored::Unwritable:
        return false;
    }
    return false;
}

// The common end of a move. The row is shown even after a failure, so that the widgets and buttons
// match wherever the recordset now stands.
bool DataControl::afterMove(bool ok, const QString& error)
{
    if (!ok)
        m_dialogs.message(tr("The row cannot be read: %1").arg(error));
    showCurrent();
    emit Reposition();
    return ok;
}

// As in the other moves, a store that fails returns before the recordset is touched: the typed
// values stay and Reposition is not raised.
bool DataControl::moveFirst()
{
    if (!m_rs || !leaveShown())
        return false;
    QString e;
    const bool ok = m_rs->moveFirst(&e);
    return afterMove(ok, e);
}

bool DataControl::movePrevious()
{
    if (!m_rs || !leaveShown())
        return false;
    QString e;
    // From the end (or no row) the previous row is the last one.
    const int target = qMin(m_rs->position(), m_rs->recordCount()) - 1;
    // With three rows, position 2 leads to 1, and position 3, past the end, leads to 2. Position 0
    // would give -1 and is held at 0.
    const bool ok = m_rs->moveTo(qMax(0, target), &e);
    return afterMove(ok, e);
}

bool DataControl::moveNext()
{
    if (!m_rs || !leaveShown())
        return false;
    QString e;
    // The target stops at the last row: with three rows, position 2 gives the smaller of 3 and 2
    // and stays. The inner limit keeps it from falling to -1 when there are no rows.
    const bool ok = m_rs->moveTo(qMin(m_rs->position() + 1, qMax(0, m_rs->recordCount() - 1)), &e);
    return afterMove(ok, e);
}

bool DataControl::moveLast()
{
    if (!m_rs || !leaveShown())
        return false;
    QString e;
    const bool ok = m_rs->moveLast(&e);
    return afterMove(ok, e);
}

// On a new row nobody typed into, leaveShown drops that row before another is begun, so empty rows
// do not pile up.
bool DataControl::addNew()
{
    if (!m_rs || !leaveShown())
        return false;
    m_rs->addNew();
    showCurrent();
    emit Reposition();
    return true;
}

// Unlike the moves, this stores no edits first, since they would go with the row. A new row is
// only cancelled, and rowDeleted is not raised because nothing stored went away.
bool DataControl::deleteCurrent()
{
    if (!m_rs)
        return false;
    if (m_rs->isNew()) {
        m_rs->cancelUpdate();
        showCurrent();
        return true;
    }
    reconnectIfLost();
    const QString name = rowName();
    // Name and key are read before the delete, after which the recordset no longer stands on that
    // row.
    const qint64 key = m_rs->currentKey();
    const store::RowResult r = m_rs->deleteCurrentRow();
    switch (r.outcome) {
    case store::RowResult::Stored:
        showCurrent();
        emit rowDeleted(key);
        return true;
    case store::RowResult::Gone:
        m_goneTold = true;
        // The name stands inside the sentence here, so its capital goes: "The row shown" becomes
        // "the row shown".
        m_dialogs.message(tr("Nothing was deleted: %1 is no longer in the store; "
                             "another program deleted it meanwhile.")
                              .arg(name.left(1).toLower() + name.mid(1)));
        return false;
    case store::RowResult::Conflict:
    case store::RowResult::Failed:
        break;
    }
    m_dialogs.message(tr("The row cannot be deleted: %1").arg(r.error));
    return false;
}

void DataControl::showRecordsetRow()
{
    showCurrent();
    emit Reposition();
}

// Unchanged also covers a row the user has been told is gone, so a second move gets past it.
bool DataControl::leaveShown()
{
    const Stored s = storeShown();
    return s == Stored::Unchanged || s == Stored::Written;
}

bool DataControl::canClose()
{
    // Set only around this one call: it holds back the message for an unwritable row, which
    // becomes part of the question below.
    m_closing = true;
    const Stored stored = storeShown();
    m_closing = false;
    switch (stored) {
    case Stored::Unchanged:
        return true;
    case Stored::Written:
        // A window that stays (its close was cancelled) shows the row as stored.
        showCurrent();
        emit Reposition();
        return true;
    case Stored::Conflict:
    case Stored::Gone:
        // Closing again gets further: a row that is gone then counts as unchanged, and after a
        // conflict the baselines already hold the other program's values, so the typed ones can be
        // written over them.
        return false; // the message said what closing again does
    case Stored::Unwritable:
        // No value the user could correct would go in: leaving without it is the way out.
        if (!m_dialogs.askDiscard(m_unwritable + tr("\n\nDiscard what you typed "
                                                    "and close the window?"),
                                  tr("Discard Changes")))
            return false;
        // Puts the widgets back to their baselines, so nothing is left to store if the window
        // stays after all.
        dropTyping();
        return true;
    case Stored::Refused:
        break;
    }
    // Comes after the message storeShown has already given about the value itself, and adds what
    // it means for the close.
    m_dialogs.message(tr("The window stays open until the value is corrected, so "
                         "that nothing typed is lost."));
    return false;
}

// Compares texts, not values: a text that storeShown would pass over as the same value still
// counts as typing here, so it can be taken back.
bool DataControl::hasTyping() const
{
    if (!hasRow())
        return false;
    for (const Binding& b : m_bindings) {
        if (!b.widget || b.type == Binding::Label)
            continue;
        const bool changed =
            b.type == Binding::Check
                ? static_cast<QCheckBox*>(b.widget.data())->isChecked() != b.shownTick
                : widgetText(b) != b.shownText;
        if (changed)
            return true;
    }
    return false;
}

void DataControl::dropTyping()
{
    if (!m_rs)
        return;
    // A new row goes, and the row it was begun from shows again; a stored row is read anew.
    QString error;
    bool ok = true;
    if (m_rs->isNew())
        m_rs->cancelUpdate();
    else
        ok = m_rs->moveTo(m_rs->position(), &error);
    afterMove(ok, error);
}

bool DataControl::refreshAt(qint64 key)
{
    // Taken before Refresh, which replaces the recordset and starts again at the first row.
    const int place = m_rs ? m_rs->position() : 0;
    if (!Refresh())
        return false;
    int target = m_rs->positionOf(key);
    // If the last of five rows, at place 4, is gone, four remain and the smaller of 4 and 3 gives
    // 3, the new last row.
    if (target < 0)
        target = qMin(place, m_rs->recordCount() - 1);
    // Refresh has already shown row 0. With no rows at all the target is -1, and there is nothing
    // to move to.
    if (target <= 0)
        return true;
    QString error;
    return afterMove(m_rs->moveTo(target, &error), error);
}

} // namespace gui
