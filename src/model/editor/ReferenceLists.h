#pragma once

#include <QList>
#include <QString>

namespace store {
class Connection;
}

namespace model {

// What the class editor offers, read from the reference store at each opening.
namespace classes {

// An entry of a weapon or grenade picker.
struct PickerEntry
{
    QString name;
    qint32 id = 0;
};

// A reference row behind an item or ability box.
struct BoxRow
{
    QString name;
    qint32 id = 0;
    bool enabled = true; // zn_enabled is null or 1
};

// What a slot shows when no entry carries its identifier: "(none: 0)", "(not in the list:
// 99)", "(empty)" for a slot without a value. The class editor's pickers and the overview
// show it alike.
QString missingSlotText(const QString& idText);

// The enabled weapons (grenades) in identifier order.
bool enabledWeapons(store::Connection& ref, QList<PickerEntry>* entries, QString* error);
bool enabledGrenades(store::Connection& ref, QList<PickerEntry>* entries, QString* error);

// The first `limit` item (ability) rows in identifier order, enabled or not.
bool itemRows(store::Connection& ref, int limit, QList<BoxRow>* rows, QString* error);
bool specialRows(store::Connection& ref, int limit, QList<BoxRow>* rows, QString* error);

// The four lists as the functions above give them, read in one statement: on a server each
// statement waits a round trip, and a window that needs all four opens a round trip sooner.
struct ReferenceRows
{
    QList<PickerEntry> weapons;
    QList<PickerEntry> grenades;
    QList<BoxRow> items;    // the first itemLimit
    QList<BoxRow> specials; // the first specialLimit
};
bool referenceRows(store::Connection& ref, int itemLimit, int specialLimit, ReferenceRows* out,
                   QString* error);

} // namespace classes

} // namespace model
