#pragma once
// The embedded engine of the database tests: a folder of its own for its
// lock and temporary files, set before the client library starts (the
// default lock folder may be missing or belong to another user), and
// throw-away databases made in it.

#include "settings/databaseib.h"
#include "settings/fbclient.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace kvtest {

class EngineFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("lock"));
        setenv("FIREBIRD_LOCK", QDir(m_dir.path()).filePath(QStringLiteral("lock")).toLocal8Bit().constData(), 1);
        setenv("FIREBIRD_TMP", m_dir.path().toLocal8Bit().constData(), 1);
    }
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// One for the whole test program, whichever files include this.
inline EngineFolder* const g_engineFolder =
    static_cast<EngineFolder*>(::testing::AddGlobalTestEnvironment(new EngineFolder));

// A file of the engine's folder.
inline QString EngineFile(const QString& name)
{
    return QDir(g_engineFolder->Path()).filePath(name);
}

// Makes an empty WIN1251 database with the engine; the reason when it
// cannot, else empty.
inline QString CreateDatabase(const QString& path, const QString& user)
{
    const kv::fb::Api* api = kv::fb::Client();
    if (!api)
        return QStringLiteral("the client library %1 cannot be loaded").arg(kv::fb::ClientLibraryNames().join(", "));
    kv::fb::Status status[kv::fb::kStatusLength] {};
    kv::fb::Handle database = 0, transaction = 0;
    QString quoted = path;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QByteArray sql =
        QStringLiteral("CREATE DATABASE '%1' USER '%2' DEFAULT CHARACTER SET WIN1251").arg(quoted, user).toUtf8();
    if (api->dsql_execute_immediate(status, &database, &transaction, 0, sql.constData(), 1, nullptr))
        return QStringLiteral("the embedded engine cannot create a database: ") + kv::fb::StatusText(status);
    api->detach_database(status, &database);
    return QString();
}

// Logs a database object in to a database of the engine as the user.
inline void LoginEngineDatabase(CICDatabaseIB& db, const QString& path, const QString& user)
{
    db.SetDatabasePath(path);
    db.SetUser(user);
    db.SetPassword(QStringLiteral("masterkey"));
}

// The clients' tables the measurement readers look in: CLIENT with the names
// and OBMER with each client's measurements.
inline void CreateClientTables(CICDatabaseIB& db)
{
    db.ExecuteSql(QStringLiteral("CREATE TABLE CLIENT (CLIENTID INTEGER NOT NULL, FIO VARCHAR(140))"));
    db.ExecuteSql(QStringLiteral("CREATE TABLE OBMER (OBMERID INTEGER NOT NULL, CLIENTID INTEGER, "
                                 "OBMERNAME VARCHAR(140), DESIGNATION VARCHAR(20), MEANING FLOAT)"));
}

} // namespace kvtest
