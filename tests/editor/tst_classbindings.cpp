#include "EditorFixture.h"
#include "TestMain.h"
#include "store/Schema.h"

#include <QLabel>

namespace {

// The control of every column the class editor shows, as the window's layout documents them.
QList<QPair<QString, QString>> documentedBindings()
{
    QList<QPair<QString, QString>> b = {{"package_name", "Label31"}, {"class_name", "fldClassName"},
                                        {"model_name", "fldModel"},  {"skin_name1", "fldSkin1"},
                                        {"skin_name2", "fldSkin2"},  {"class_num", "Text1"},
                                        {"max_armor", "fldArmor"},   {"max_speed", "fldSpeed"},
                                        {"max_health", "fldHealth"}, {"decoyskin", "fldDecoySkin"}};
    for (int s = 1; s <= 10; ++s)
        b.append({QStringLiteral("w%1").arg(s), QStringLiteral("dw%1").arg(s)});
    for (int s = 1; s <= 3; ++s)
        b.append({QStringLiteral("g%1").arg(s), QStringLiteral("dg%1").arg(s)});
    for (int k = 0; k < 8; ++k)
        b.append({QStringLiteral("i%1").arg(k + 1), QStringLiteral("Check1_%1").arg(k)});
    for (int k = 0; k < 21; ++k)
        b.append({QStringLiteral("s%1").arg(k + 1), QStringLiteral("special_%1").arg(k)});
    for (const char* ammo :
         {"maxbullets", "maxshells", "maxrockets", "maxgrenades", "maxcells", "maxslugs"})
        b.append({QLatin1String(ammo), QLatin1String(ammo)});
    return b;
}

constexpr int kClasses = 5;
const QString kConfig = QStringLiteral("Bound");

// The value of a column in class c (1 to kClasses), different from every other column of the
// class. A flag's pattern over the classes (its position among the flags plus one, bit c - 1)
// differs from every other flag's. The second round of values (edited) differs from the
// first everywhere.
QVariant valueOf(const QString& column, int c, bool edited)
{
    const QStringList columns = store::schema::classColumns();
    const int k = int(columns.indexOf(column));
    const store::schema::Kind kind = store::schema::classdef().column(column)->kind;
    if (column == "package_name")
        return kConfig;
    if (kind == store::schema::Kind::Text)
        return QStringLiteral("%1%2_%3").arg(edited ? "e" : "c").arg(c).arg(k);
    if (kind == store::schema::Kind::Flag) {
        QStringList flags;
        for (const QString& name : columns)
            if (store::schema::classdef().column(name)->kind == store::schema::Kind::Flag)
                flags << name;
        const int pattern = ((int(flags.indexOf(column)) + 1) >> (c - 1)) & 1;
        return edited ? 1 - pattern : pattern;
    }
    // The slots hold identifiers the pickers list, so showing a class changes none of them.
    if (column.contains(QRegularExpression("^[wg]\\d+$")))
        return (edited ? 50 : 0) + k + c;
    return edited ? 20000 + 100 * c + k : 1000 * c + k;
}

} // namespace

class TestClassBindings : public QObject
{
    Q_OBJECT

private slots:
    void everyColumnShownAndStoredByItsControl();
};

// Every column has a value that no other column of the class holds, so a control bound to
// another column, or two columns swapped, shows; first as the classes are shown, then as
// every control is edited and stored.
void TestClassBindings::everyColumnShownAndStoredByItsControl()
{
    EditorFixture f;
    QVERIFY(f.open());
    const QList<QPair<QString, QString>> bindings = documentedBindings();
    QStringList bound;
    for (const auto& [column, control] : bindings)
        bound << column;
    for (const char* table : {"weapon", "grenade"}) {
        const QString p = QLatin1String(table).left(1);
        QVERIFY(f.ref(QStringLiteral("delete from %1").arg(QLatin1String(table))));
        for (int id = 1; id <= 100; ++id)
            QVERIFY(f.ref(QStringLiteral("insert into %1 (%2_id, %2_name, zn_enabled) "
                                         "values (?, ?, 1)")
                              .arg(QLatin1String(table), p),
                          {id, QStringLiteral("%1 %2").arg(p).arg(id)}));
    }
    QVERIFY(f.setBoxRows("item", 8));
    QVERIFY(f.setBoxRows("special", 21));
    QVERIFY(f.addConfig(kConfig, {}));
    const QStringList columns = store::schema::classColumns();
    for (int c = 1; c <= kClasses; ++c) {
        QStringList marks;
        QVariantList params;
        for (const QString& column : columns) {
            marks << "?";
            params << valueOf(column, c, false);
        }
        QVERIFY(f.dat(QStringLiteral("insert into classdef (%1) values (%2)")
                          .arg(columns.join(", "), marks.join(", ")),
                      params));
    }

    QVERIFY(f.openEditor(kConfig));
    for (int c = 1; c <= kClasses; ++c) {
        for (const auto& [column, control] : bindings) {
            const QVariant expected = valueOf(column, c, false);
            const QString where = QStringLiteral("class %1, %2 in %3").arg(c).arg(column, control);
            QWidget* w = f.child<QWidget>(control);
            QVERIFY2(w, qPrintable(where));
            if (auto* box = qobject_cast<QCheckBox*>(w))
                QVERIFY2(box->isChecked() == expected.toBool(), qPrintable(where));
            else if (auto* label = qobject_cast<QLabel*>(w))
                QVERIFY2(label->text() == expected.toString(), qPrintable(where));
            else
                QVERIFY2(qobject_cast<QLineEdit*>(w)->text() == expected.toString(),
                         qPrintable(where));
        }
        f.click("btnNext");
    }

    // Every control but the configuration's label takes a new value, stored on the move.
    f.click("btnFirst");
    for (int c = 1; c <= kClasses; ++c) {
        for (const auto& [column, control] : bindings) {
            QWidget* w = f.child<QWidget>(control);
            const QVariant value = valueOf(column, c, true);
            if (auto* box = qobject_cast<QCheckBox*>(w))
                box->setChecked(value.toBool());
            else if (auto* field = qobject_cast<QLineEdit*>(w))
                field->setText(value.toString());
        }
        if (c < kClasses)
            f.click("btnNext");
    }
    f.editor->close();
    QVERIFY(!f.editor->isVisible());

    QSqlQuery q(f.m->DatDB->db());
    QVERIFY(q.exec("select * from classdef order by id"));
    for (int c = 1; c <= kClasses; ++c) {
        QVERIFY(q.next());
        for (const QString& column : columns) {
            // The configuration's name is shown only; i9 is not shown at all.
            const bool shown = bound.contains(column) && column != "package_name";
            const QVariant expected = valueOf(column, c, shown);
            QVERIFY2(q.value(column).toString() == expected.toString(),
                     qPrintable(QStringLiteral("class %1, %2: %3, expected %4")
                                    .arg(c)
                                    .arg(column, q.value(column).toString(), expected.toString())));
        }
    }
    QVERIFY(!q.next());
}

KIVO_TEST_MAIN_GUI(TestClassBindings)
#include "tst_classbindings.moc"
