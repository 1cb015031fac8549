#pragma once

#include "GuiFixture.h"
#include "StoreDump.h"
#include "StoreSql.h"
#include "gui/editor/frmClasses.h"
#include "model/config/ConfigCommands.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <memory>

// The window tests' fixture with both stores open, and helpers to shape their rows and to
// drive the class editor the way a user does.
struct EditorFixture
{
    GuiFixture fixture;
    TempDataDir& dir = *fixture.dir;
    ScriptedDialogs& d = *fixture.d;
    std::unique_ptr<gui::Module1>& m = fixture.m;
    std::unique_ptr<gui::frmClasses> editor; // goes before the fixture's Module1

    bool open() { return fixture.openStores(); }

    bool dat(const QString& sql, const QVariantList& params = {})
    {
        return exec(*m->DatDB, sql, params);
    }
    bool ref(const QString& sql, const QVariantList& params = {})
    {
        return exec(*m->RefDB, sql, params);
    }

    QVariant datValue(const QString& sql, const QVariantList& params = {}) const
    {
        QSqlQuery q(m->DatDB->db());
        q.prepare(sql);
        for (const QVariant& p : params)
            q.addBindValue(p);
        if (!q.exec() || !q.next())
            return {};
        return q.value(0);
    }

    // A configuration with classes of these numbers, each named "C<num>".
    bool addConfig(const QString& name, const QList<int>& numbers)
    {
        QString error;
        if (!model::config::newConfig(*m->DatDB, name, &error))
            return false;
        for (int n : numbers)
            if (!dat(QStringLiteral("insert into classdef (package_name, class_num, class_name) "
                                    "values (?, ?, ?)"),
                     {name, n, QStringLiteral("C%1").arg(n)}))
                return false;
        return true;
    }

    // Replaces the rows of item or special with `count` rows named "<prefix>1".., ids 1, 2, 4..
    bool setBoxRows(const QString& table, int count)
    {
        const QString p = table.left(1);
        if (!ref(QStringLiteral("delete from %1").arg(table)))
            return false;
        for (int k = 0; k < count; ++k)
            if (!ref(QStringLiteral("insert into %1 (%2_id, %2_name, zn_enabled) values (?, ?, 1)")
                         .arg(table, p),
                     {1 << k, QStringLiteral("%1%2").arg(table).arg(k + 1)}))
                return false;
        return true;
    }

    // Opens the editor on a configuration as btEdit does, and shows it.
    bool openEditor(const QString& config)
    {
        m->CurrentConfig = config;
        editor = std::make_unique<gui::frmClasses>(*m);
        if (!editor->Form_Load())
            return false;
        editor->show();
        return true;
    }

    template <class T> T* child(const QString& name) const
    {
        T* w = editor->findChild<T*>(name);
        if (!w)
            qWarning("no control %s", qPrintable(name));
        return w;
    }
    QLineEdit* field(const QString& name) const { return child<QLineEdit>(name); }
    QComboBox* picker(const QString& name) const { return child<QComboBox>(name); }
    QString text(const QString& name) const { return field(name)->text(); }
    void click(const char* nav) const
    {
        QTest::mouseClick(child<QToolButton>(QLatin1String(nav)), Qt::LeftButton);
    }

    // Chooses an entry of a picker as a user does: opens its list and clicks the entry.
    bool choose(QComboBox* picker, int index) const
    {
        picker->showPopup();
        QAbstractItemView* list = picker->view();
        const QModelIndex entry = list->model()->index(index, picker->modelColumn());
        list->scrollTo(entry);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
        return picker->currentIndex() == index && !list->isVisible();
    }

    // Every column of every class, quoted, in key order: equal dumps are equal classes.
    QStringList classRows() const
    {
        QSqlQuery q(m->DatDB->db());
        if (!q.exec(QStringLiteral("select %1 from classdef order by id")
                        .arg(storedump::joined(*m->DatDB, QStringLiteral("classdef"),
                                               store::schema::classColumns()))))
            return {q.lastError().text()};
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString();
        return rows;
    }
};
