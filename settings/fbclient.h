#pragma once
// The database client library, bound at run time. Nothing here links
// against it: the library is loaded by file name on first use and its C
// entry points are looked up by name, so the programs start and run without
// it (the database features are then off). The types and constants below
// are those of the library's public C interface, as far as we use it.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace kv::fb {

// 64-bit Linux forms of the interface's scalar types.
using Status = intptr_t;          // one element of a status vector
using Handle = unsigned int;      // database, transaction and statement handles
constexpr int kStatusLength = 20; // elements of a status vector

// One column or parameter of a statement.
struct XSQLVAR
{
    short sqltype;   // one of the Sql* codes, +1 when an indicator is used
    short sqlscale;  // negative power of ten of exact numerics
    short sqlsubtype;
    short sqllen;    // bytes of the value (of the text for SQL_VARYING)
    char* sqldata;
    short* sqlind;   // -1: NULL
    short sqlname_length;
    char sqlname[32];
    short relname_length;
    char relname[32];
    short ownname_length;
    char ownname[32];
    short aliasname_length;
    char aliasname[32];
};

// The descriptor area of a statement's columns or parameters.
struct XSQLDA
{
    short version;
    char sqldaid[8];
    int32_t sqldabc;
    short sqln;      // entries allocated
    short sqld;      // entries the statement has
    XSQLVAR sqlvar[1];
};

constexpr size_t XsqldaLength(int n)
{
    return sizeof(XSQLDA) + size_t(n > 0 ? n - 1 : 0) * sizeof(XSQLVAR);
}

constexpr short kSqldaVersion1 = 1;

// Column and parameter types (without the indicator bit).
enum : short {
    SqlVarying = 448,
    SqlText = 452,
    SqlDouble = 480,
    SqlFloat = 482,
    SqlLong = 496,
    SqlShort = 500,
    SqlTimestamp = 510,
    SqlBlob = 520,
    SqlDFloat = 530,
    SqlArray = 540,
    SqlQuad = 550,
    SqlTypeTime = 560,
    SqlTypeDate = 570,
    SqlInt64 = 580,
    SqlBoolean = 32764,
    SqlNull = 32766,
};

// Items of the database parameter block.
enum : unsigned char {
    DpbVersion1 = 1,
    DpbNumBuffers = 5,
    DpbUserName = 28,
    DpbPassword = 29,
    DpbLcCtype = 48,
    DpbUtf8Filename = 77,
};

// Options of isc_dsql_free_statement.
enum : unsigned short { DsqlClose = 1, DsqlDrop = 2 };

// The value isc_dsql_fetch returns at the end of the cursor.
constexpr Status kFetchEnd = 100;

// Entry points, looked up by their exported names.
struct Api
{
    Status (*attach_database)(Status*, short, const char*, Handle*, short, const char*);
    Status (*detach_database)(Status*, Handle*);
    Status (*start_transaction)(Status*, Handle*, short, ...);
    Status (*commit_transaction)(Status*, Handle*);
    Status (*rollback_transaction)(Status*, Handle*);
    Status (*dsql_allocate_statement)(Status*, Handle*, Handle*);
    Status (*dsql_prepare)(Status*, Handle*, Handle*, unsigned short, const char*, unsigned short, XSQLDA*);
    Status (*dsql_describe)(Status*, Handle*, unsigned short, XSQLDA*);
    Status (*dsql_describe_bind)(Status*, Handle*, unsigned short, XSQLDA*);
    Status (*dsql_execute)(Status*, Handle*, Handle*, unsigned short, const XSQLDA*);
    Status (*dsql_execute_immediate)(Status*, Handle*, Handle*, unsigned short, const char*, unsigned short,
                                     const XSQLDA*);
    Status (*dsql_fetch)(Status*, Handle*, unsigned short, const XSQLDA*);
    Status (*dsql_free_statement)(Status*, Handle*, unsigned short);
    // Optional: absent from very old libraries.
    int32_t (*interpret)(char*, unsigned int, const Status**);
    int32_t (*sqlcode)(const Status*);
};

// The bound library: loads it on the first call, trying the names of
// ClientLibraryNames() in order; while it is not loaded, every call tries
// again. Null when none loads or one of the required entry points is
// missing.
const Api* Client();
// Whether Client() has already bound a library (does not try to load).
bool IsClientLoaded();

// The file names tried: "libfbclient.so.2" first, then the other usual
// names. Setting them forgets the current binding, so the next Client()
// loads anew (tests use a missing name to switch the client off).
QStringList ClientLibraryNames();
void SetClientLibraryNames(const QStringList& names);

// The text of a status vector, one line per message; empty when the vector
// holds no error.
QString StatusText(const Status* status);
// True when the status vector holds an error.
inline bool Failed(const Status* status) { return status[0] == 1 && status[1] != 0; }

} // namespace kv::fb
