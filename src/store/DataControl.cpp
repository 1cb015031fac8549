/*
 * Ties a set of widgets to the current row of a recordset and lets the user step through its rows,
 * add one or delete one. The source set beforehand is opened by Refresh, which keeps the
 * connection for later calls; showCurrent then copies the row into the bound widgets. Stepping to
 * another row or adding one first runs storeEdits, which writes back what differs from the row,
 * and a refusal there stops the step. Database path, source and bindings should therefore be in
 * place before Refresh. Listeners learn of a newly shown row through the Reposition signal.
 */
#include "store/DataControl.h"
#include "app/Dialogs.h"
#include "app/MessageText.h"
#include "store/ValueText.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

#include <limits>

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
    b->setAccessibleName(tip);
    // With this policy a click takes the focus as Tab does, so a field being typed in loses it
    // before the button's click is handled.
    b->setFocusPolicy(Qt::StrongFocus);
    b->setAutoRaise(false);
    return b;
}

} // namespace

// No recordset exists yet, so the closing updateButtons leaves all four buttons disabled until a
// Refresh finds rows. The caption alone has a stretch factor and takes the spare width.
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
    updateButtons();
}

// The recordset was built on the connection's database handle, so it has to go before the
// connection does.
DataControl::~DataControl()
{
    m_rs.reset();
    m_conn.reset();
}

void DataControl::setCaption(const QString& caption)
{
    m_caption->setText(caption);
    setAccessibleName(caption);
}

QString DataControl::caption() const
{
    return m_caption->text();
}

// A new path drops the recordset and then the connection, and the next Refresh opens the other
// store. With the same path both stay, so a changed store kind alone does not reopen anything.
void DataControl::setDatabaseName(const QString& path, schema::Store store)
{
    if (path != m_path) {
        m_rs.reset();
        m_conn.reset();
    }
    m_path = path;
    m_store = store;
}

// Only remembers the query; the rows on show stay those of the earlier one until Refresh runs.
void DataControl::setRecordSource(const QString& sql, const QVariantList& params)
{
    m_source = sql;
    m_params = params;
}

// Reads the source anew without storing edits first: what was typed and not yet stored is
// overwritten. On failure the user gets a message, no recordset is left, the widgets are emptied
// and disabled, and Reposition is not emitted.
bool DataControl::Refresh()
{
    QString error;
    m_rs.reset();
    if (!m_conn) {
        m_conn = Connection::open(m_path, m_store, &error);
        if (!m_conn) {
            m_dialogs.message(error);
            showCurrent();
            return false;
        }
    }
    m_rs = std::make_unique<Recordset>(m_conn->db(), m_source, m_params);
    if (!m_rs->open(&error)) {
        m_rs.reset();
        m_dialogs.message(
            QStringLiteral("The rows of %1 cannot be read: %2").arg(caption(), error));
        showCurrent();
        return false;
    }
    showCurrent();
    emit Reposition();
    return true;
}

void DataControl::bind(QLineEdit* field, const QString& column)
{
    // A line edit holds 32,767 characters unless told otherwise, and would cut a longer
    // stored text, which the next store then writes back cut.
    field->setMaxLength(std::numeric_limits<int>::max());
    m_bindings.append({field, column, kindOf(column), Binding::Text});
}

void DataControl::bind(QCheckBox* box, const QString& column)
{
    m_bindings.append({box, column, kindOf(column), Binding::Check});
}

void DataControl::bind(QLabel* label, const QString& column)
{
    // A stored text is shown as it stands, never read as markup.
    label->setTextFormat(Qt::PlainText);
    // Label bindings are display only: storeEdits passes them over, and showCurrent never disables
    // them.
    m_bindings.append({label, column, kindOf(column), Binding::Label});
}

// Looks the column up by name alone, Config tables before Reference ones, and the first table that
// has it decides. A name used in several tables must therefore have the same kind in each; an
// unknown name counts as text.
schema::Kind DataControl::kindOf(const QString& column) const
{
    // Bindings are made before the first Refresh; the column's kind comes from the schema.
    for (schema::Store s : {schema::Store::Config, schema::Store::Reference})
        for (const schema::Table* t : schema::tables(s))
            if (const schema::Column* c = t->column(column))
                return c->kind;
    return schema::Kind::Text;
}

bool DataControl::hasRow() const
{
    return m_rs && (m_rs->hasCurrent() || m_rs->isNew());
}

void DataControl::showCurrent()
{
    const bool row = hasRow();
    for (const Binding& b : m_bindings) {
        if (!b.widget)
            continue;
        // Without a row each binding gets a null value, which also unticks the check boxes.
        const QVariant v = row ? m_rs->field(b.column) : QVariant();
        switch (b.type) {
        case Binding::Text:
            static_cast<QLineEdit*>(b.widget.data())->setText(valuetext::toText(b.kind, v));
            // Setting the text leaves the cursor at its end; moving it back shows the beginning of
            // a text wider than the field.
            static_cast<QLineEdit*>(b.widget.data())->setCursorPosition(0);
            break;
        case Binding::Label:
            static_cast<QLabel*>(b.widget.data())->setText(valuetext::toText(b.kind, v));
            break;
        case Binding::Check:
            static_cast<QCheckBox*>(b.widget.data())
                ->setChecked(!v.isNull() && v.toLongLong() != 0);
            break;
        }
    }
    // Nothing can be typed into no row: the fields wait for one.
    if (!row) {
        for (const Binding& b : m_bindings)
            if (b.widget && b.type != Binding::Label && b.widget->isEnabled()) {
                // Only widgets enabled until now are disabled and remembered, so one that other
                // code had disabled is not enabled when a row comes back. A second call without a
                // row finds them disabled already and adds nothing twice.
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

// Without rows all four buttons are off. With 5 rows at position 0 only next and last work, at
// position 4 only first and previous. On a new row everything but next works, since nothing
// follows it.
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

QString DataControl::widgetText(const Binding& b) const
{
    if (b.type == Binding::Text)
        return static_cast<QLineEdit*>(b.widget.data())->text();
    return {};
}

// Finds the name the user knows the field by: its buddy label, then a check box's own text, then
// the accessible name, and last the column name. A label "&Max Armor:" gives "Max Armor".
QString DataControl::fieldCaption(const Binding& b) const
{
    // The caption label is the field's buddy, which is also what a screen reader reads.
    if (b.widget) {
        for (QLabel* l : b.widget->window()->findChildren<QLabel*>()) {
            if (l->buddy() == b.widget) {
                QString t = l->text();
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

// Turns a constraint error into a sentence about the field on screen. Text that does not match the
// pattern, or names no editable bound column, is passed on as SQLite worded it.
QString DataControl::refusal(const QString& storeError) const
{
    // SQLite names the columns of a refused constraint: "UNIQUE constraint failed:
    // classdef.package_name, classdef.class_num", "CHECK constraint failed: max_health".
    static const QRegularExpression re(
        QStringLiteral("(UNIQUE|CHECK|NOT NULL) constraint failed: ([\\w., ]+)"));
    const auto m = re.match(storeError);
    if (m.hasMatch()) {
        const QString what = m.captured(1);
        QStringList cols = m.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // Goes from the last column to the first: for "classdef.package_name, classdef.class_num"
        // it tries class_num, and package_name only if no editable widget is bound to class_num.
        // The section call strips the table name and leaves a bare "max_health" whole.
        for (int i = cols.size() - 1; i >= 0; --i) {
            const QString col = cols[i].trimmed().section(QLatin1Char('.'), -1);
            for (const Binding& b : m_bindings) {
                if (b.type == Binding::Label || b.column.compare(col, Qt::CaseInsensitive) != 0)
                    continue;
                const QString field = fieldCaption(b);
                const QString typed = msgtext::shown(widgetText(b));
                if (what == QLatin1String("UNIQUE"))
                    return QStringLiteral("\"%1\" cannot take \"%2\": another row already has "
                                          "this value.")
                        .arg(field, typed);
                if (what == QLatin1String("NOT NULL"))
                    return QStringLiteral("\"%1\" needs a value.").arg(field);
                return QStringLiteral("\"%1\" cannot take \"%2\".").arg(field, typed);
            }
        }
    }
    return QStringLiteral("The row cannot be stored: %1").arg(storeError);
}

// True means the caller may leave the row: the edits were stored, there were none, or the row is
// gone. False means a value was refused, the user has been told, and the typed text is still in
// the widgets.
bool DataControl::storeEdits()
{
    if (!m_rs || !hasRow())
        return true;
    // Work out every changed value first, so a refusal changes nothing.
    QList<QPair<QString, QVariant>> changes;
    for (const Binding& b : m_bindings) {
        if (!b.widget || b.type == Binding::Label)
            continue;
        QVariant value;
        if (b.type == Binding::Check) {
            value = qint64(static_cast<QCheckBox*>(b.widget.data())->isChecked() ? 1 : 0);
            // An unticked box of a row without the flag is no edit.
            const QVariant stored = m_rs->field(b.column);
            // Without this test, merely passing over a row would turn its null flags into 0.
            if (stored.isNull() && value.toLongLong() == 0)
                continue;
        } else {
            QString reason;
            if (!valuetext::fromText(b.kind, widgetText(b), &value, &reason)) {
                m_dialogs.message(QStringLiteral("\"%1\" cannot take \"%2\": %3.")
                                      .arg(fieldCaption(b), msgtext::shown(widgetText(b)), reason));
                b.widget->setFocus();
                return false;
            }
        }
        // A new row has nothing stored to compare with, so each value that is not null counts as a
        // change. An existing row is compared by kind, so only real differences are written.
        if (m_rs->isNew() ? !value.isNull()
                          : !valuetext::sameValue(b.kind, value, m_rs->field(b.column)))
            changes.append({b.column, value});
    }
    if (m_rs->isNew() && changes.isEmpty()) {
        // A new row nobody typed into is dropped, not stored empty.
        m_rs->cancelUpdate();
        return true;
    }
    if (changes.isEmpty())
        return true;
    for (const auto& c : changes)
        m_rs->setField(c.first, c.second);
    QString error;
    if (!m_rs->update(&error)) {
        const bool wasNew = m_rs->isNew();
        // An existing row gives up its pending values here, while the widgets keep the typed text
        // for correction. A new row is not cancelled, since that would drop the row itself.
        if (!wasNew)
            m_rs->cancelUpdate();
        m_dialogs.message(refusal(error));
        // A row another program deleted can take no value: holding its edits would keep the
        // user from ever moving on or closing the window.
        return !wasNew && m_rs->record().isEmpty();
    }
    return true;
}

// Shows the row and emits Reposition even when the move failed, so that widgets and buttons match
// wherever the recordset now stands.
bool DataControl::afterMove(bool ok, const QString& error)
{
    if (!ok)
        m_dialogs.message(QStringLiteral("The row cannot be read: %1").arg(error));
    showCurrent();
    emit Reposition();
    return ok;
}

bool DataControl::moveFirst()
{
    if (!m_rs || !storeEdits())
        return false;
    QString e;
    const bool ok = m_rs->moveFirst(&e);
    return afterMove(ok, e);
}

bool DataControl::movePrevious()
{
    if (!m_rs || !storeEdits())
        return false;
    QString e;
    // From the end (or no row) the previous row is the last one.
    const int target = qMin(m_rs->position(), m_rs->recordCount()) - 1;
    const bool ok = m_rs->moveTo(qMax(0, target), &e);
    return afterMove(ok, e);
}

bool DataControl::moveNext()
{
    if (!m_rs || !storeEdits())
        return false;
    QString e;
    // The target is capped at the last row: with 5 rows, position 4 stays 4. The inner qMax keeps
    // the cap from becoming -1 when there are no rows.
    const bool ok = m_rs->moveTo(qMin(m_rs->position() + 1, qMax(0, m_rs->recordCount() - 1)), &e);
    return afterMove(ok, e);
}

bool DataControl::moveLast()
{
    if (!m_rs || !storeEdits())
        return false;
    QString e;
    const bool ok = m_rs->moveLast(&e);
    return afterMove(ok, e);
}

// The row being left is stored first. The new one exists only in the recordset until a later
// storeEdits writes it, or drops it if nothing was entered.
bool DataControl::addNew()
{
    if (!m_rs || !storeEdits())
        return false;
    m_rs->addNew();
    showCurrent();
    emit Reposition();
    return true;
}

// Edits to the row are not stored first, as they go with it. A new row was never written, so
// cancelling it is enough and the store is not touched.
bool DataControl::deleteCurrent()
{
    if (!m_rs)
        return false;
    if (m_rs->isNew()) {
        m_rs->cancelUpdate();
        showCurrent();
        return true;
    }
    QString e;
    if (!m_rs->deleteCurrent(&e)) {
        m_dialogs.message(QStringLiteral("The row cannot be deleted: %1").arg(e));
        return false;
    }
    showCurrent();
    return true;
}

// Stores nothing first, so any unstored typing in the widgets is replaced by the recordset's row.
void DataControl::showRecordsetRow()
{
    showCurrent();
    emit Reposition();
}

// Asking also stores: pending edits are written when they are accepted. On a refusal the user
// first sees storeEdits' reason, then this message.
bool DataControl::canClose()
{
    if (storeEdits())
        return true;
    m_dialogs.message(QStringLiteral("The window stays open until the value is corrected, so "
                                     "that nothing typed is lost."));
    return false;
}
