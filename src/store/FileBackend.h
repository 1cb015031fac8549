#pragma once

#include "store/Backend.h"

namespace store {

// A store in a SQLite file: statements and bulk inserts on SQLite's own handle under Qt's
// SQLite driver, the write lock taken by BEGIN IMMEDIATE, no notices. The file is opened,
// checked and upgraded by Connection::open before this takes it over.
class FileBackend final : public Backend
{
public:
    FileBackend(const QString& connectionName, const QString& path, schema::Store store);

    std::unique_ptr<Statement> statement(const QString& sql, Statement::Read read) const override;
    std::unique_ptr<RowWriter> rowWriter(const QString& table,
                                         const QStringList& columns) const override;

    bool beginWrite(QString* error) override;
    bool commit(QString* error) override;
    void rollback() override;
    bool beginRead() override;
    void endRead() override;

    QString exactCollation() const override { return QStringLiteral("binary"); }
    bool takesNul() const override { return true; }

    QString shown() const override;
    QString file() const override { return m_location; }

    QString user() const override;
    QString keepingIds() const override { return {}; }

    QString lostConnection() const override { return {}; }
    bool lostBy(const QSqlError&) const override { return false; }
    bool followChanges(QObject*, std::function<void()>, QString*) override { return true; }
    bool followClasses(QObject* context, std::function<void()> changed, QString* error) override;
};

} // namespace store
