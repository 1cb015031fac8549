#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemModel;

namespace gui {

// What the balance charts show, read from a table of classes: one row per class, each
// column named by its store name in headerData(section, Qt::Horizontal, Qt::UserRole),
// Qt::EditRole the stored value (numbers as numbers, slot identifiers) and Qt::DisplayRole
// the shown text (class names, weapon names).
namespace charts {

enum class Kind
{
    Limits, // health, armour and speed per class
    Ammo,   // the six ammunition limits per class
    Weapons // which class carries which weapon and grenade
};

// "limits", "ammo", "weapons"; false for any other name.
bool kindFromName(const QString& name, Kind* kind);
QString kindName(Kind kind);

// One bar of every class: a limit.
struct Measure
{
    QString column;       // "max_health"
    QString caption;      // the class editor's caption ("Max Health")
    QList<double> values; // one per class, in row order; no value is 0
};

// A weapon or grenade some class carries.
struct Arm
{
    qint64 id = 0;
    bool grenade = false;
    QString name; // the shown text of a slot that holds it
    // Per class in row order: the captions of its slots that hold it ("Weapon 3"); empty
    // when the class does not carry it.
    QList<QStringList> inSlots;
};

struct ChartData
{
    QStringList classNames; // full names, one per row read, in row order
    QList<Measure> limits;
    QList<Measure> ammo;
    QList<Arm> arms; // the weapons by identifier, then the grenades by identifier

    int classCount() const { return int(classNames.size()); }
    const QList<Measure>& measures(Kind kind) const { return kind == Kind::Ammo ? ammo : limits; }
};

// Reads count rows of the model from first (every row from first when count is -1).
// Columns it does not have are left out.
ChartData readModel(const QAbstractItemModel& model, int first = 0, int count = -1);

// Category labels for the classes: long names cut with an ellipsis, and every label unique
// (two classes of one name would otherwise share one place on the axis).
QStringList axisLabels(const QStringList& names, int maxChars);

} // namespace charts

} // namespace gui
