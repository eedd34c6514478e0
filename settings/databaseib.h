#pragma once
// One connection to a database of the suite (the dispatcher database, the
// clients database): attach and detach, the connection's own transaction,
// statements run at once, and queries read into lists.
//
// The client library is loaded at run time (settings/fbclient.h); without
// it every query quietly gives nothing and ExecuteSql throws the attach
// message. A path without a host opens the database file through the
// embedded engine; "host:path" reaches a server.
//
// Texts travel in the WIN1251 connection character set, the suite's 8-bit
// code page. Values that come from outside never go into the SQL text:
// the statement carries "?" markers and the values are handed over in
// params (QVariant: null, integers, bool, double, texts, dates and times).

#include "platform/cobject.h"
#include "settings/fbclient.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class CICDatabaseIB : public CObject
{
public:
    CICDatabaseIB();
    // Does not detach: the program detaches its connections at exit.
    ~CICDatabaseIB() override;
    CICDatabaseIB(const CICDatabaseIB&) = delete;
    CICDatabaseIB& operator=(const CICDatabaseIB&) = delete;

    // Loads the client library once per process; 1 when it is there.
    // Connect does not load it: the program calls this at start-up.
    static int LoadClientLibrary();

    void SetDatabasePath(const QString& path) { m_strDatabasePath = path; }
    void SetUser(const QString& user) { m_strUser = user; }
    void SetPassword(const QString& password) { m_strPassword = password; }
    QString GetDatabasePath() const { return m_strDatabasePath; }
    // 1 after a successful attach.
    int IsConnected() const { return m_bConnected; }

    // Attaches the database (nothing when already attached); a failure is
    // written to the log and leaves the connection unattached.
    void Connect();
    void Disconnect();

    // The connection's own transaction; 1 on success.
    int StartTransaction();
    int CommitTransaction();
    int RollbackTransaction();

    // Runs a statement in the connection's own transaction; 1 on success.
    // With params the statement is prepared and its "?" markers bound.
    int ExecuteImmediate(const QString& sql, const QVariantList& params = {});

    // Runs a statement in a transaction of its own and commits it; throws
    // a CICException with the reason on any failure.
    void ExecuteSql(const QString& sql, const QVariantList& params = {});

    // The first column of every row, in a transaction of their own; 1 on
    // success. A failure before the rows are read leaves the result as it
    // was; a failed fetch empties it. NULL gives an empty text or 0.
    int SelectStrings(QStringList& result, const QString& sql, const QVariantList& params = {});
    int SelectIntegers(QList<int>& result, const QString& sql, const QVariantList& params = {});
    // Every column of every row, each value by its column's type (texts,
    // integers, double, date, time, date-time, bool; NULL as a null
    // QVariant); the same outcomes as SelectStrings.
    int SelectRows(QList<QVariantList>& rows, const QString& sql, const QVariantList& params = {});

    // The text of the last failure of this connection (empty after none).
    QString LastError() const { return m_strLastError; }

private:
    enum class Read { Strings, Integers, Rows };
    // Runs a query in a transaction of its own; ran tells whether it got
    // as far as reading rows.
    int Select(Read mode, const QString& sql, const QVariantList& params, QList<QVariantList>& rows, bool& ran);
    template <class T>
    int SelectFirstColumn(Read mode, QList<T>& result, const QString& sql, const QVariantList& params);
    bool EnsureConnected();
    int EndTransaction(kv::fb::Status (*kv::fb::Api::*end)(kv::fb::Status*, kv::fb::Handle*), const char* where);
    void NoteFailure(const char* where, const kv::fb::Status* status);

    int m_bConnected = 0;
    QString m_strUser;
    QString m_strPassword;
    QString m_strDatabasePath;
    kv::fb::Handle m_hDatabase = 0;
    kv::fb::Handle m_hTransaction = 0;
    kv::fb::Status m_status[kv::fb::kStatusLength] {};
    QString m_strLastError;
};
