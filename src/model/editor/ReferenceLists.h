#pragma once

#include <QList>
#include <QString>

class Connection;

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
bool enabledWeapons(Connection& ref, QList<PickerEntry>* entries, QString* error);
bool enabledGrenades(Connection& ref, QList<PickerEntry>* entries, QString* error);

// The first `limit` item (ability) rows in identifier order, enabled or not.
bool itemRows(Connection& ref, int limit, QList<BoxRow>* rows, QString* error);
bool specialRows(Connection& ref, int limit, QList<BoxRow>* rows, QString* error);

} // namespace classes
