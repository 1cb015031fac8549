#pragma once

#include "ScriptText.h"

#include <QAtomicInt>
#include <QDebug>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

// A plain SQLite connection to a file, without any of the program's checks or upgrades: to
// build the files the program is then given, and to read what it left.
class RawStore
{
public:
    explicit RawStore(const QString& path)
        : m_name(QStringLiteral("raw-%1").arg(counter().fetchAndAddRelaxed(1)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (!db.open())
            qWarning() << path << db.lastError().text();
    }
    ~RawStore()
    {
        {
            QSqlDatabase db = this->db();
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    RawStore(const RawStore&) = delete;
    RawStore& operator=(const RawStore&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    bool exec(const QString& sql, const QVariantList& params = {})
    {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant& p : params)
            q.addBindValue(p);
        if (q.exec())
            return true;
        qWarning() << sql << q.lastError().text();
        return false;
    }

    // Statements separated by ";" at a line's end; lines starting with "--" are comments.
    bool script(const QString& text)
    {
        for (const QString& statement : scriptStatements(text))
            if (!exec(statement))
                return false;
        return true;
    }

    QVariant scalar(const QString& sql)
    {
        QSqlQuery q(db());
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0);
    }

    // The first column of every row.
    QStringList column(const QString& sql)
    {
        QSqlQuery q(db());
        QStringList out;
        if (!q.exec(sql)) {
            qWarning() << sql << q.lastError().text();
            return {QStringLiteral("<failed>")};
        }
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

private:
    static QAtomicInt& counter()
    {
        static QAtomicInt c;
        return c;
    }
    QString m_name;
};

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
