/*
 * Runs SQL on a Firebird database through the function table of its C client library. The
 * connection is opened on first use. ExecuteImmediate works in the object's own transaction,
 * m_hTransaction, which StartTransaction opens and CommitTransaction or RollbackTransaction ends;
 * ExecuteSql joins these steps. Select uses a separate transaction for each call. Statements with
 * parameters and queries go through Prepare, BindParameters and a Descriptor, whose buffers the
 * library reads or fills, and Decode turns fetched columns into variants. Errors from the library
 * go to m_strLastError and the log, and the methods answer 0, while ExecuteSql throws.
 */
#include "settings/databaseib.h"

#include "geometry/exception.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/strings.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace kv::fb;

namespace {

// Statements are prepared in SQL dialect 1, the dialect of the suite's
// databases (double quotes are string quotes there).
constexpr unsigned short kDialect = 1;
// The connection character set: the suite's 8-bit code page, so texts
// stored by the older programs read back as they were written.
constexpr char kCharset[] = "WIN1251";
// Page buffers asked for at attach.
constexpr char kPageBuffers = 90;
// Room for any number, date or time read as text.
constexpr short kTextOfValue = 64;
// Julian day of the client library's day 0 (17 November 1858).
constexpr qint64 kJulianDayZero = 2400001;

// Gives the function table only once the library is loaded, so the methods below do no work until
// then. LoadClientLibrary asks for Client() without this test.
const Api* LoadedClient()
{
    return IsClientLoaded() ? Client() : nullptr;
}

bool IsText(short type)
{
    return type == SqlText || type == SqlVarying;
}

// Bytes that a value of a non-text type takes in its buffer. The default of 8 covers 64-bit
// integers, doubles and timestamps.
int FixedSize(short type)
{
    switch (type) {
    case SqlBoolean: return 1;
    case SqlShort: return 2;
    case SqlLong: case SqlFloat: case SqlTypeDate: case SqlTypeTime: return 4;
    case SqlNull: return 0;
    default: return 8;
    }
}

// Copies the bytes instead of casting the pointer, because reading a char buffer through another
// type breaks the aliasing and alignment rules of C++.
template <class T>
T ReadAs(const char* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

template <class T>
void WriteAs(char* data, T value)
{
    std::memcpy(data, &value, sizeof value);
}

// A descriptor area with a value buffer and a NULL indicator for each
// entry. Buffers are sized from each entry's type and length as they stand
// when Allocate is called, so a long value always fits.
class Descriptor
{
public:
    explicit Descriptor(int n) { Resize(n); }

    // Starts over with zeroed memory for n entries, at least one. Earlier descriptions and buffers
    // are lost, so the statement has to be described again afterwards.
    void Resize(int n)
    {
        n = std::max(n, 1);
        m_area.reset(static_cast<XSQLDA*>(std::calloc(1, XsqldaLength(n))));
        if (!m_area)
            throw std::bad_alloc();
        m_area->version = kSqldaVersion1;
        m_area->sqln = short(n);
        m_buffers.clear();
        m_indicators.clear();
    }

    XSQLDA* get() const { return m_area.get(); }
    int Count() const { return m_area->sqld; }
    // sqln is the room given and sqld the number the library found. When sqld is larger, the
    // entries are not all described and the area must grow.
    bool Complete() const { return m_area->sqld <= m_area->sqln; }
    XSQLVAR& operator[](int i) { return m_area->sqlvar[i]; }

    // Gives each described entry its memory. It has to run after the last change to a type or
    // length and before the library reads or fills the area, because sizes are not looked at
    // again.
    void Allocate()
    {
        const int n = Count();
        m_buffers.assign(size_t(n), {});
        m_indicators.assign(size_t(n), 0);
        for (int i = 0; i < n; ++i) {
            XSQLVAR& v = m_area->sqlvar[i];
            // The lowest bit of sqltype tells whether the entry may be NULL; the rest is the type.
            const short type = short(v.sqltype & ~1);
            // A varying text begins with a 2-byte length. For sqllen 30 that makes 32 bytes, and
            // 32 / 8 + 1 gives 5 words, or 40 bytes. The added word also gives an entry of size 0
            // a real address.
            int bytes = type == SqlVarying ? int(v.sqllen) + 2 : std::max(int(v.sqllen), FixedSize(type));
            m_buffers[size_t(i)].assign(size_t(bytes / 8 + 1), 0); // 8-byte aligned
            v.sqldata = reinterpret_cast<char*>(m_buffers[size_t(i)].data());
            v.sqlind = &m_indicators[size_t(i)];
            // With the bit set the library uses the indicator, so NULL can be passed and
            // recognised in each entry.
            v.sqltype = short(type | 1);
        }
    }

    // Replaces the buffer of entry i by bytes (a text parameter).
    void SetBytes(int i, const QByteArray& bytes)
    {
        // The caller sets sqllen itself, as BindParameters does; only the buffer and its address
        // change here. Empty bytes still get one word, so the address stays valid.
        std::vector<int64_t>& buffer = m_buffers[size_t(i)];
        buffer.assign(size_t(bytes.size() / 8 + 1), 0);
        std::memcpy(buffer.data(), bytes.constData(), size_t(bytes.size()));
        m_area->sqlvar[i].sqldata = reinterpret_cast<char*>(buffer.data());
    }

private:
    struct Free
    {
        // The area comes from calloc, so it has to go back through free, not delete.
        void operator()(XSQLDA* p) const { std::free(p); }
    };
    std::unique_ptr<XSQLDA, Free> m_area;
    std::vector<std::vector<int64_t>> m_buffers;
    std::vector<short> m_indicators;
};

// A statement handle that is dropped when it goes out of scope.
class Statement
{
public:
    explicit Statement(const Api& api) : m_api(api) {}
    ~Statement()
    {
        if (m_handle) {
            // A status of its own keeps a failure here from overwriting the error the caller is
            // about to report.
            Status status[kStatusLength] {};
            m_api.dsql_free_statement(status, &m_handle, DsqlDrop);
        }
    }
    Handle* handle() { return &m_handle; }
    // Drops the statement early so that a failure can be reported. On success the library clears
    // the handle, and the destructor then has nothing to do.
    Status Drop(Status* status) { return m_api.dsql_free_statement(status, &m_handle, DsqlDrop); }

private:
    const Api& m_api;
    Handle m_handle = 0;
};

// Allocates and prepares sql and describes its columns and parameters
// into out and in.
bool Prepare(const Api& api, Status* status, Handle* database, Handle* transaction, Statement& statement,
             const QByteArray& sql, Descriptor& out, Descriptor& in)
{
    if (api.dsql_allocate_statement(status, database, statement.handle()))
        return false;
    if (api.dsql_prepare(status, transaction, statement.handle(), 0, sql.constData(), kDialect, out.get()))
        return false;
    // With room for 1 entry and a statement of 5 columns, sqld is 5 and sqln 1. Resize(5) makes
    // the room but empties the area, so the columns are described once more.
    if (!out.Complete()) {
        out.Resize(out.Count());
        if (api.dsql_describe(status, statement.handle(), kDialect, out.get()))
            return false;
    }
    if (api.dsql_describe_bind(status, statement.handle(), kDialect, in.get()))
        return false;
    if (!in.Complete()) {
        in.Resize(in.Count());
        if (api.dsql_describe_bind(status, statement.handle(), kDialect, in.get()))
            return false;
    }
    return true;
}

// Hands the values to the statement's parameters. Texts go as texts in the
// connection's character set and the server converts them to the
// parameter's type; numbers go as numbers.
bool BindParameters(Descriptor& in, const QVariantList& params, QString* error)
{
    // Checked first, since the loops below index params by the entries of the area.
    if (in.Count() != params.size()) {
        *error = QStringLiteral("the statement takes %1 values, %2 given").arg(in.Count()).arg(params.size());
        return false;
    }
    // The work takes two passes: the first settles types and lengths, Allocate sizes the buffers
    // by them, and the second writes the values. The converted texts wait here in between, as
    // their lengths are needed first.
    std::vector<QByteArray> texts(size_t(in.Count()));
    for (int i = 0; i < in.Count(); ++i) {
        XSQLVAR& v = in[i];
        const QVariant& value = params[i];
        const short described = short(v.sqltype & ~1);
        // For a text parameter sqlsubtype holds the character set. It is kept aside and put back
        // below when the value goes as text; for other parameters it would mean something else.
        const short charset = IsText(described) ? v.sqlsubtype : 0;
        // Values are sent unscaled. If a parameter described with scale -2 kept it, the integer 5
        // would be taken as 0.05.
        v.sqlscale = 0;
        if (value.isNull()) {
            v.sqltype = described; // Allocate adds the indicator bit
            continue;
        }
        v.sqlsubtype = 0;
        switch (value.typeId()) {
        case QMetaType::Bool:
            // A parameter that is not a boolean column gets the truth value as a small integer, 1
            // or 0.
            v.sqltype = described == SqlBoolean ? SqlBoolean : SqlShort;
            v.sqllen = short(FixedSize(v.sqltype));
            continue;
        case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
        case QMetaType::Long: case QMetaType::ULong: case QMetaType::LongLong: case QMetaType::Char:
        case QMetaType::SChar: case QMetaType::UChar: {
            const qlonglong n = value.toLongLong();
            // 3000000000 is above the 32-bit limit of 2147483647 and goes as a 64-bit integer.
            // QMetaType::ULongLong is not among these cases and takes the text route in the
            // default branch.
            const bool small = n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max();
            v.sqltype = small ? SqlLong : SqlInt64;
            v.sqllen = short(FixedSize(v.sqltype));
            continue;
        }
        case QMetaType::Double: case QMetaType::Float:
            v.sqltype = SqlDouble;
            v.sqllen = 8;
            continue;
        case QMetaType::QByteArray:
            // Bytes go as they are, so the caller has to supply them in the connection's character
            // set.
            texts[size_t(i)] = value.toByteArray();
            break;
        case QMetaType::QDate:
            texts[size_t(i)] = value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
            break;
        case QMetaType::QTime:
            texts[size_t(i)] = value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
            break;
        case QMetaType::QDateTime:
            texts[size_t(i)] = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
            break;
        default:
            // QString, QChar, and anything else that has a text form.
            if (!value.canConvert<QString>()) {
                *error = QStringLiteral("value %1 has no form the database takes").arg(i + 1);
                return false;
            }
            texts[size_t(i)] = kv::ToCp1251(value.toString());
            break;
        }
        // sqllen is a short, so a longer text could not state its length.
        if (texts[size_t(i)].size() > std::numeric_limits<short>::max()) {
            *error = QStringLiteral("value %1 is longer than 32767 bytes").arg(i + 1);
            return false;
        }
        v.sqltype = SqlText;
        v.sqllen = short(texts[size_t(i)].size());
        v.sqlsubtype = charset;
    }
    in.Allocate();
    for (int i = 0; i < in.Count(); ++i) {
        XSQLVAR& v = in[i];
        const QVariant& value = params[i];
        // The indicator alone carries the NULL; the buffer keeps its zeros and is not read.
        if (value.isNull()) {
            *v.sqlind = -1;
            continue;
        }
        switch (v.sqltype & ~1) {
        case SqlText: in.SetBytes(i, texts[size_t(i)]); break;
        case SqlBoolean: WriteAs<char>(v.sqldata, value.toBool() ? 1 : 0); break;
        case SqlShort: WriteAs<int16_t>(v.sqldata, value.toBool() ? 1 : 0); break;
        case SqlLong: WriteAs<int32_t>(v.sqldata, int32_t(value.toLongLong())); break;
        case SqlInt64: WriteAs<int64_t>(v.sqldata, value.toLongLong()); break;
        case SqlDouble: WriteAs<double>(v.sqldata, value.toDouble()); break;
        default: break;
        }
    }
    return true;
}

double Scaled(qint64 n, short scale)
{
    // The library gives decimal places as a negative scale: 12345 with scale -2 is divided by 100
    // and gives 123.45. As a double, the result holds about 15 significant digits.
    return double(n) / std::pow(10.0, -scale);
}

QDate DateOf(int32_t days)
{
    // Day 51544 gives Julian day 2451545, which is 1 January 2000.
    return QDate::fromJulianDay(days + kJulianDayZero);
}

QTime TimeOf(uint32_t tenThousandths)
{
    // Noon arrives as 432000000 units and becomes 43200000 milliseconds. The remainder keeps the
    // result within one day, the range QTime takes.
    return QTime::fromMSecsSinceStartOfDay(int(tenThousandths / 10 % 86400000u));
}

// The value of a fetched column by its type; NULL as a null variant.
QVariant Decode(const XSQLVAR& v)
{
    // Relies on Allocate having run, since it sets both the indicator and the data address.
    if (*v.sqlind < 0)
        return QVariant();
    const char* data = v.sqldata;
    switch (v.sqltype & ~1) {
    case SqlText:
        // The whole declared length is converted, including the blanks that pad a fixed-length
        // column.
        return kv::FromCp1251(data, v.sqllen);
    case SqlVarying: {
        // The stored length is held to the described one, so the conversion stays inside the
        // buffer.
        const int length = std::clamp(int(ReadAs<uint16_t>(data)), 0, int(v.sqllen));
        return kv::FromCp1251(data + 2, length);
    }
    case SqlShort:
        // Whole-number columns stay integers, while columns with decimal places become doubles, so
        // the variant's type depends on the column.
        return v.sqlscale ? QVariant(Scaled(ReadAs<int16_t>(data), v.sqlscale)) : QVariant(int(ReadAs<int16_t>(data)));
    case SqlLong:
        return v.sqlscale ? QVariant(Scaled(ReadAs<int32_t>(data), v.sqlscale)) : QVariant(ReadAs<int32_t>(data));
    case SqlInt64:
        return v.sqlscale ? QVariant(Scaled(ReadAs<int64_t>(data), v.sqlscale))
                          : QVariant(qlonglong(ReadAs<int64_t>(data)));
    case SqlFloat:
        return double(ReadAs<float>(data));
    case SqlDouble: case SqlDFloat:
        return ReadAs<double>(data);
    case SqlTimestamp:
        // A timestamp is two 4-byte halves, the day first and then the time of day.
        return QDateTime(DateOf(ReadAs<int32_t>(data)), TimeOf(ReadAs<uint32_t>(data + 4)));
    case SqlTypeDate:
        return DateOf(ReadAs<int32_t>(data));
    case SqlTypeTime:
        return TimeOf(ReadAs<uint32_t>(data));
    case SqlBoolean:
        return bool(*data);
    default:
        return QVariant();
    }
}

// Types for which the fetched buffer holds only a reference or a structure, not the value itself;
// Decode has no case for them.
bool Readable(short type)
{
    return type != SqlBlob && type != SqlArray && type != SqlQuad;
}

// A stored Windows form ("C:\Bases\clients.gdb", "\\server\share\...")
// names a file here; anything else is the library's own form (a path,
// "host:path", an alias).
QString AttachPath(const QString& path)
{
    // "C:/Bases/a.gdb" has its colon at index 1 and counts as a drive. In "host:/data/a.gdb" the
    // colon is at index 4, so the text goes to the library unchanged.
    const bool drive = path.size() >= 3 && path[0].isLetter() && path[1] == QLatin1Char(':')
                       && (path[2] == QLatin1Char('\\') || path[2] == QLatin1Char('/'));
    if (drive || path.startsWith(QLatin1String("\\\\")))
        return kv::LocalPath(path);
    return path;
}

} // namespace

CICDatabaseIB::CICDatabaseIB() = default;

CICDatabaseIB::~CICDatabaseIB() = default;

int CICDatabaseIB::LoadClientLibrary()
{
    return Client() ? 1 : 0;
}

void CICDatabaseIB::NoteFailure(const char* where, const Status* status)
{
    m_strLastError = StatusText(status);
    qWarning().noquote() << "database" << m_strDatabasePath << where << ":" << m_strLastError;
}

bool CICDatabaseIB::EnsureConnected()
{
    if (!m_bConnected)
        Connect();
    // Connect returns nothing, so the flag tells whether it worked.
    return m_bConnected != 0;
}

void CICDatabaseIB::Connect()
{
    if (m_bConnected)
        return;
    const Api* api = LoadedClient();
    if (!api)
        return;

    QByteArray dpb;
    // The block is a version byte followed by items, each a tag, a length byte and the value. One
    // length byte is the reason for the limit of 255.
    dpb.append(char(DpbVersion1));
    dpb.append(char(DpbNumBuffers)).append(char(1)).append(kPageBuffers);
    bool fits = true;
    auto add = [&](unsigned char item, const QByteArray& value) {
        fits &= value.size() <= 255;
        dpb.append(char(item)).append(char(value.size())).append(value);
    };
    // Every text of the block, the path too, is UTF-8.
    add(DpbUtf8Filename, QByteArray());
    // An empty user name or password is left out of the block rather than sent as an empty item.
    if (!m_strUser.isEmpty())
        add(DpbUserName, m_strUser.toUtf8());
    if (!m_strPassword.isEmpty())
        add(DpbPassword, m_strPassword.toUtf8());
    add(DpbLcCtype, QByteArray(kCharset));
    // Tested after the last item, so one check covers them all. A block with a cut-off length byte
    // would be misread from there on, so it is not sent.
    if (!fits) {
        // The password may already be in the block, so this way out clears it too.
        dpb.fill(0);
        m_strLastError = QStringLiteral("user name or password longer than 255 bytes");
        qWarning().noquote() << "database" << m_strDatabasePath << "attach :" << m_strLastError;
        return;
    }

    Status status[kStatusLength] {};
    const QByteArray path = AttachPath(m_strDatabasePath).toUtf8();
    const Status result = api->attach_database(status, 0, path.constData(), &m_hDatabase, short(dpb.size()),
                                               dpb.constData());
    dpb.fill(0); // the password
    if (result) {
        m_bConnected = 0;
        m_hDatabase = 0;
        NoteFailure("attach", status);
        return;
    }
    m_bConnected = 1;
    m_strLastError.clear();
}

void CICDatabaseIB::Disconnect()
{
    const Api* api = LoadedClient();
    if (!api || !m_hDatabase)
        return;
    Status status[kStatusLength] {};
    // If detaching fails, the handle and the flag stay as they are, and the call can be repeated.
    if (api->detach_database(status, &m_hDatabase)) {
        NoteFailure("detach", status);
        return;
    }
    // A detached handle is gone: the next use attaches anew.
    m_bConnected = 0;
}

int CICDatabaseIB::StartTransaction()
{
    const Api* api = LoadedClient();
    if (!api || !EnsureConnected())
        return 0;
    // One database takes part; the zero length and null block ask for the library's default kind
    // of transaction. The handle is shared by later ExecuteImmediate calls until a commit or
    // rollback ends it.
    if (api->start_transaction(m_status, &m_hTransaction, short(1), &m_hDatabase, 0,
                               static_cast<const char*>(nullptr))) {
        NoteFailure("start transaction", m_status);
        return 0;
    }
    return 1;
}

int CICDatabaseIB::EndTransaction(Status (*Api::*end)(Status*, Handle*), const char* where)
{
    const Api* api = LoadedClient();
    if (!api)
        return 0;
    // The caller picks the library function by member pointer. On success the library clears the
    // handle; after a failed commit it stays, so a rollback can follow.
    if ((api->*end)(m_status, &m_hTransaction)) {
        NoteFailure(where, m_status);
        return 0;
    }
    return 1;
}

int CICDatabaseIB::CommitTransaction()
{
    return EndTransaction(&Api::commit_transaction, "commit");
}

int CICDatabaseIB::RollbackTransaction()
{
    return EndTransaction(&Api::rollback_transaction, "rollback");
}

int CICDatabaseIB::ExecuteImmediate(const QString& sql, const QVariantList& params)
{
    const Api* api = LoadedClient();
    if (!api || !EnsureConnected())
        return 0;
    const QByteArray text = kv::ToCp1251(sql);
    // Without parameters one call does it all, with no statement handle to prepare or drop.
    // Neither way commits; that is left to the caller, who must have started the transaction.
    if (params.isEmpty()) {
        if (api->dsql_execute_immediate(m_status, &m_hDatabase, &m_hTransaction, 0, text.constData(), kDialect,
                                        nullptr)) {
            NoteFailure("execute", m_status);
            return 0;
        }
        return 1;
    }

    Statement statement(*api);
    Descriptor out(1), in(int(params.size()));
    QString error;
    if (!Prepare(*api, m_status, &m_hDatabase, &m_hTransaction, statement, text, out, in)) {
        NoteFailure("prepare", m_status);
        return 0;
    }
    // A mismatch found here has no library status, so the message is stored directly instead of
    // through NoteFailure.
    if (!BindParameters(in, params, &error)) {
        m_strLastError = error;
        qWarning().noquote() << "database" << m_strDatabasePath << "execute :" << error;
        return 0;
    }
    if (api->dsql_execute(m_status, &m_hTransaction, statement.handle(), kDialect, in.get())) {
        NoteFailure("execute", m_status);
        return 0;
    }
    if (statement.Drop(m_status)) {
        NoteFailure("free statement", m_status);
        return 0;
    }
    return 1;
}

void CICDatabaseIB::ExecuteSql(const QString& sql, const QVariantList& params)
{
    if (!EnsureConnected())
        throw CICException(QStringLiteral("Fail to attach to database %s!"), m_strDatabasePath);
    // The messages carry the statement as it stands: "%s" keeps any "%"
    // in it from being read as a format.
    if (!StartTransaction())
        throw CICException(QStringLiteral("%s"), kv::Sprintf(QStringLiteral("Fail to start_transaction\n%S!"), sql));
    QString message;
    if (ExecuteImmediate(sql, params)) {
        // A failed commit falls through to the rollback below, just like a failed statement, so
        // the transaction is not left open if the rollback succeeds.
        if (CommitTransaction())
            return;
        message = kv::Sprintf(QStringLiteral("Fail to commit_transaction\n%S"), sql);
    } else {
        message = kv::Sprintf(QStringLiteral("Fail to execute_immediate_transaction\n%S"), sql);
    }
    // If the rollback fails as well, m_strLastError holds its error, while the exception names
    // both steps.
    if (!RollbackTransaction())
        message += QStringLiteral("\nFail to rollback_transaction");
    throw CICException(QStringLiteral("%s"), message);
}

int CICDatabaseIB::Select(Read mode, const QString& sql, const QVariantList& params, QList<QVariantList>& rows,
                          bool& ran)
{
    const Api* api = LoadedClient();
    if (!api || !EnsureConnected())
        return 0;

    // Status and transaction are local, so a query neither sees uncommitted changes made under
    // m_hTransaction nor ends that transaction.
    Status status[kStatusLength] {};
    Handle transaction = 0;
    if (api->start_transaction(status, &transaction, short(1), &m_hDatabase, 0, static_cast<const char*>(nullptr))) {
        NoteFailure("start transaction", status);
        return 0;
    }

    int result = 0;
    {
        // The inner block makes the statement's destructor run before the rollback at the end.
        Statement statement(*api);
        Descriptor out(1), in(int(params.size()));
        QString error;
        // Names the step in progress for the error message, so it has to move on together with the
        // calls.
        const char* where = "prepare";
        bool ok = Prepare(*api, status, &m_hDatabase, &transaction, statement, kv::ToCp1251(sql), out, in);
        // A statement such as an UPDATE has no columns and is refused here, before it is executed.
        if (ok && out.Count() == 0) {
            ok = false;
            error = QStringLiteral("the statement returns no columns");
        }
        for (int i = 0; ok && i < out.Count(); ++i) {
            XSQLVAR& v = out[i];
            const short type = short(v.sqltype & ~1);
            if (i == 0 && mode == Read::Strings) {
                // Changing the described type makes the library convert on fetch. A text column
                // keeps its own length; a number or date gets room for 64 bytes of text. Only
                // column 0 is changed, as the single-column modes read no other.
                v.sqltype = SqlVarying;
                if (!IsText(type))
                    v.sqllen = kTextOfValue;
            } else if (i == 0 && mode == Read::Integers) {
                v.sqltype = SqlLong;
                v.sqllen = 4;
                // With scale 0 the library delivers a whole number, so Decode takes its integer
                // branch.
                v.sqlscale = 0;
            } else if (mode == Read::Rows && !Readable(type)) {
                ok = false;
                error = QStringLiteral("column %1 has a type that is not read").arg(i + 1);
            }
        }
        if (ok) {
            // Has to follow the type changes above, because the buffers are sized by them.
            out.Allocate();
            where = "bind";
            ok = BindParameters(in, params, &error);
        }
        if (ok) {
            where = "execute";
            ok = !api->dsql_execute(status, &transaction, statement.handle(), kDialect, in.Count() ? in.get() : nullptr);
        }
        if (ok) {
            // From here on the statement counts as run, and the callers replace their result lists
            // even if a fetch fails later.
            ran = true;
            where = "fetch";
            Status fetched;
            // 0 means a row has arrived, kFetchEnd the end of the rows, and anything else an
            // error. Each fetch reuses the same buffers, so a row has to be decoded before the
            // next one.
            while ((fetched = api->dsql_fetch(status, statement.handle(), kDialect, out.get())) == 0) {
                if (mode == Read::Rows) {
                    QVariantList row;
                    for (int i = 0; i < out.Count(); ++i)
                        row << Decode(out[i]);
                    rows << row;
                } else {
                    const QVariant value = Decode(out[0]);
                    // NULL becomes an empty text or 0 in the single-column modes and cannot be
                    // told from a stored one; Read::Rows keeps it as a null variant.
                    if (mode == Read::Strings)
                        rows << QVariantList {value.isNull() ? QString() : value.toString()};
                    else
                        rows << QVariantList {value.isNull() ? 0 : value.toInt()};
                }
            }
            if (fetched != kFetchEnd) {
                // Rows read before the error are dropped, so a partial list is not passed on.
                rows.clear();
                ok = false;
            }
        }
        if (ok) {
            where = "free statement";
            ok = !statement.Drop(status);
        }
        if (ok) {
            where = "commit";
            ok = !api->commit_transaction(status, &transaction);
        }
        if (ok) {
            result = 1;
        } else if (!error.isEmpty()) {
            m_strLastError = error;
            qWarning().noquote() << "database" << m_strDatabasePath << where << ":" << error;
        } else {
            NoteFailure(where, status);
        }
    }
    // A successful commit has cleared the handle, so this runs after a failure. Its own status is
    // ignored, because the first error has already been noted.
    if (transaction) {
        Status ignored[kStatusLength] {};
        api->rollback_transaction(ignored, &transaction);
    }
    return result;
}

template <class T>
int CICDatabaseIB::SelectFirstColumn(Read mode, QList<T>& result, const QString& sql, const QVariantList& params)
{
    QList<QVariantList> rows;
    bool ran = false;
    const int ok = Select(mode, sql, params, rows, ran);
    // If the statement did not run, the caller's list keeps its old content; if it ran but a fetch
    // failed, the list ends up empty. Select puts one value into each row in these modes, so
    // row[0] exists.
    if (ran) {
        result.clear();
        for (const QVariantList& row : rows)
            result << row[0].value<T>();
    }
    return ok;
}

int CICDatabaseIB::SelectStrings(QStringList& result, const QString& sql, const QVariantList& params)
{
    return SelectFirstColumn(Read::Strings, result, sql, params);
}

int CICDatabaseIB::SelectIntegers(QList<int>& result, const QString& sql, const QVariantList& params)
{
    return SelectFirstColumn(Read::Integers, result, sql, params);
}

int CICDatabaseIB::SelectRows(QList<QVariantList>& result, const QString& sql, const QVariantList& params)
{
    QList<QVariantList> rows;
    bool ran = false;
    const int ok = Select(Read::Rows, sql, params, rows, ran);
    // The same rule as in SelectFirstColumn: the list is replaced only once the statement has run,
    // so the returned value has to be checked as well.
    if (ran)
        result = rows;
    return ok;
}
