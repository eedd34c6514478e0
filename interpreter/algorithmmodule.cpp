/*
 * Loads algorithm module files into a table, with a cache in front of the disk. LoadModuleFile
 * first looks for a cached entry of matching age, otherwise it parses the file in a fixed order:
 * signature, header up to the password, the password check, the rest of the header, the model
 * section, the table. The parse fills a separate table, which is then copied into the target and
 * from there into a cache entry. Accepted passwords are shared between threads under one mutex,
 * while the model reader is a plain pointer that must be installed before a file can be parsed.
 */
#include "interpreter/algorithmmodule.h"

#include "geometry/black.h"
#include "geometry/exception.h"
#include "platform/archive.h"
#include "platform/filestatus.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/storedcounts.h"
#include "settings/passwordhash.h"
#include "tabulon/field.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cstdlib>
#include <mutex>

KV_IMPLEMENT_SERIAL(CICAlgorithmModule, CICAlgorithm, 1)

namespace {

constexpr unsigned IDS_WRONG_PASSWORD = 10014;
// Two cached copies within this many seconds of the file are the same.
constexpr long long kFreshSeconds = 6;

// Not owned and not covered by the mutex below, so it has to be set before modules are loaded on
// several threads.
CICModuleModelReader* g_modelReader = nullptr;
// The session's passwords: model builds load modules on several threads.
std::mutex g_sessionMutex;
// The typed text itself, not its hash: it is tried against the stored value of the next module
// before the user is asked.
QString g_lastAccepted;
QSet<QString> g_verified;

// The null character keeps the two parts apart, so "a" with "bc" and "ab" with "c" give different
// keys. Because the stored value is part of the key, a module whose password was changed counts as
// unchecked again.
QString VerifiedKey(const QString& path, const QString& stored)
{
    return path + QChar(0) + stored;
}

[[noreturn]] void RefuseVersion()
{
    kv::MessageBox(QStringLiteral("Invalid module file version!"), kv::MsgOk);
    throw CUserException();
}

// The length counts too: the bytes match only as a whole, with letter case ignored.
bool SignatureIs(const QByteArray& bytes, const char* signature)
{
    return bytes.compare(QByteArray(signature), Qt::CaseInsensitive) == 0;
}

// Reading is what moves the archive on; the caller's array must have room for count values.
void Skip32(CArchive& ar, int32_t* values, int count)
{
    for (int i = 0; i < count; ++i)
        ar >> values[i];
}

// Name with extension and folder (with its separator) of a path in either
// separator form.
void SplitPath(const QString& path, QString* name, QString* folder)
{
    // Without a separator both searches give -1, so cut + 1 is 0: the whole path becomes the name
    // and the folder stays empty. For "C:\m\a.x" cut is 4, which gives "a.x" and "C:\m\".
    const qsizetype cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    *name = path.mid(cut + 1);
    *folder = path.left(cut + 1);
}

} // namespace

// ---------------------------------------------------------------- header

void CICModuleFileHeader::ReadSignature(CArchive& ar)
{
    char bytes[5] = {};
    ar.ReadExact(bytes, 5);
    signature = QByteArray(bytes, 5);
    if (SignatureIs(signature, "cnstr")) {
        char text[5] = {};
        // Five bytes belong to the field although the parser looks at four at most; the fifth
        // still has to be consumed. The array has no terminator, so the parser's own limit is what
        // ends the reading.
        ar.ReadExact(text, 5);
        version = kv::CnstrVersionFromText(text);
    } else if (SignatureIs(signature, "kvalg") || SignatureIs(signature, "kvdem")) {
        int16_t stored = 0;
        ar >> stored;
        version = stored;
        // The cap comes before the range check: a "kvalg" file that states version 9 is read with
        // the layout of version 5, without a password field, while 0 or a negative number is still
        // refused below.
        if (SignatureIs(signature, "kvalg") && version > KVALG_MAX_VERSION)
            version = KVALG_MAX_VERSION;
    } else {
        // Read with some other layout it would only give nonsense.
        RefuseVersion();
    }
    if (version < MIN_VERSION || version > MAX_VERSION)
        RefuseVersion();
}

void CICModuleFileHeader::ReadFieldsUpToPassword(CArchive& ar)
{
    // Kept rather than dropped, so that Write can put the same six values back.
    if (version >= 11)
        Skip32(ar, reserved, 6);
    if (version >= 6) {
        ar >> headerValue1;
        headerText = ar.ReadString();
        password = ar.ReadString();
    }
}

void CICModuleFileHeader::ReadFieldsAfterPassword(CArchive& ar)
{
    // Stands directly behind the password in the file; ReadFields splits the header here so that
    // the check can run between the two.
    if (version >= 6)
        ar >> readyFlag;
    if (version >= 14)
        ar >> headerValue2;
    designation = ar.ReadString();
    if (version >= 5) {
        author = ar.ReadString();
        ar >> lockFlag >> keptValue;
        reservedText = ar.ReadString();
    }
    if (version >= 11)
        Skip32(ar, reserved2, 2);
    if (version >= 13) {
        ar >> historyCount;
        // A tagged entry takes at least its two-byte tag.
        kv::CheckStoredCount(ar, historyCount, 2);
        for (int32_t i = 0; i < historyCount; ++i) {
            bool backReference = false;
            CObject* entry = ar.ReadObject(KV_RUNTIME_CLASS(CICBlack), &backReference);
            // A back reference is an object the archive has already handed out. It was deleted at
            // its first appearance, so deleting it here again would free it twice.
            if (!backReference)
                delete entry;
        }
    }
    if (version >= 17)
        ar >> time1 >> time2 >> value17;
}

void CICModuleFileHeader::Write(CArchive& ar) const
{
    // The signature written does not depend on the one that was read: a header from a "cnstr" file
    // goes out in the "kvdem" form. The version conditions and the field order below mirror the
    // two read methods, and a change to one side needs the same change on the other.
    ar.Write("kvdem", 5);
    ar << int16_t(version);
    if (version >= 11)
        for (int32_t value : reserved)
            ar << value;
    if (version >= 6) {
        ar << headerValue1 << headerText << kv::StoredModulePassword(password) << readyFlag;
    }
    if (version >= 14)
        ar << headerValue2;
    ar << designation;
    if (version >= 5)
        ar << author << lockFlag << keptValue << reservedText;
    if (version >= 11)
        for (int32_t value : reserved2)
            ar << value;
    // The entries were dropped while reading, so the count must be 0: the reader then runs its
    // loop zero times and finds the next field.
    if (version >= 13)
        ar << int32_t(0);
    if (version >= 17)
        ar << time1 << time2 << value17;
}

// ---------------------------------------------------------------- session

namespace kv {

int CnstrVersionFromText(const char* text)
{
    // " 12x" skips the blank, collects 1 and then 12, and stops at the x. Text without digits
    // gives 0, and "-5" gives -5; ReadSignature refuses both as below the lowest version. Four
    // characters cannot overflow an int.
    int i = 0;
    while (i < 4 && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < 4 && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int value = 0;
    for (; i < 4 && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}


CICModuleModelReader* ModuleModelReader()
{
    return g_modelReader;
}

void SetModuleModelReader(CICModuleModelReader* reader)
{
    // The pointer is stored as it is, so the reader must outlive its use here. Null takes it away
    // again, after which LoadModuleFile throws once it has read a header.
    g_modelReader = reader;
}

QString StoredModulePassword(const QString& password)
{
    // A value read from a file is normally written back through here; hashing a hash again would
    // leave a password that no longer fits.
    if (password.isEmpty() || IsPasswordHashed(password))
        return password;
    return HashPassword(password);
}

QString LastAcceptedPassword()
{
    std::lock_guard<std::mutex> lock(g_sessionMutex);
    return g_lastAccepted;
}

void SetLastAcceptedPassword(const QString& password)
{
    std::lock_guard<std::mutex> lock(g_sessionMutex);
    if (!password.isEmpty())
        g_lastAccepted = password;
}

bool IsModuleVerified(const QString& path, const QString& stored)
{
    std::lock_guard<std::mutex> lock(g_sessionMutex);
    return g_verified.contains(VerifiedKey(path, stored));
}

void NoteModuleVerified(const QString& path, const QString& stored)
{
    std::lock_guard<std::mutex> lock(g_sessionMutex);
    g_verified.insert(VerifiedKey(path, stored));
}

void ResetModulePasswordSession()
{
    std::lock_guard<std::mutex> lock(g_sessionMutex);
    // After this even a quiet document has to ask again, since neither a last password nor a
    // checked module is left.
    g_lastAccepted.clear();
    g_verified.clear();
}

} // namespace kv

// ---------------------------------------------------------------- loading

void CICAlgorithm::CheckModulePassword(const QString& stored, const QString& path, bool remember)
{
    if (stored.isEmpty())
        return;
    // A quiet document asks nothing, but only for a module it has already
    // opened with its password in this session.
    const bool quiet = m_pDocument != nullptr && m_pDocument->IsQuiet();
    if (!(quiet && kv::IsModuleVerified(path, stored))) {
        const QString last = kv::LastAcceptedPassword();
        // The last accepted password is tried first, so a run of modules with the same password
        // asks only once.
        if (last.isEmpty() || !kv::VerifyPassword(stored, last)) {
            QString typed;
            CICAlgorithmUi* ui = kv::AlgorithmUi();
            // No user interface, a cancelled question and a wrong answer all end in the same
            // exception; there is one try per call.
            if (ui == nullptr || !ui->AskAlgorithmPassword(&typed) || !kv::VerifyPassword(stored, typed))
                throw CICException(IDS_WRONG_PASSWORD);
            if (remember)
                kv::SetLastAcceptedPassword(typed);
        }
        // Noted also when the last password fitted without a question, so that a quiet document
        // can pass this module later.
        kv::NoteModuleVerified(path, stored);
    }
    m_strPassword = stored;
}

void CICAlgorithm::TakeCopyOf(CICAlgorithm& source, bool sourceIsCopy)
{
    // A lock the caller already holds is left in place at the end; only a lock taken here is
    // released here.
    const int locked = IsLockUpdate();
    if (!locked)
        LockControls();
    if (sourceIsCopy)
        MakeCopyOfCopy(source);
    else
        MakeCopyOf(&source, 0, source.GetNumRecords() - 1);
    RelinkColumns();
    EnableRollback(0);
    if (!locked)
        UnLockControls(0);
    m_strName = source.m_strName;
    m_strFolder = source.m_strFolder;
    m_strPassword = source.m_strPassword;
}

bool CICAlgorithm::LoadModuleFile(const QString& path, CICModuleCache* cache)
{
    const kv::AlgorithmSettings settings = kv::ReadAlgorithmSettings();
    const QString local = kv::LocalPath(path);
    const QFileInfo status(local);
    const bool exists = status.exists() && status.isFile();
    if (exists) {
        m_tModified = status.lastModified().toSecsSinceEpoch();
        // The creation time the file keeps across its saves.
        const int64_t born = kv::CreatedSecs(local);
        m_tCreated = born > 0 ? born : m_tModified;
    }

    // An entry holds the table only: a caller that wants what follows it in
    // the file (the module's formulas) has the file read again, and the
    // entry is made anew from that read.
    auto reread = cache != nullptr ? cache->end() : CICModuleCache::iterator();
    if (cache != nullptr) {
        bool used = false;
        for (auto it = cache->begin(); it != cache->end(); ++it) {
            CICAlgorithm* entry = it->get();
            if (entry->m_strName != path)
                continue;
            if (!exists) {
                // With no file to compare, the entry's own times make the difference below 0, so
                // the cached copy stands in for the missing file.
                m_tModified = entry->m_tModified;
                m_tCreated = entry->m_tCreated;
            }
            // An entry of second 1000 still serves a file of second 1005, but not one of second
            // 1006.
            if (std::llabs(entry->m_tModified - m_tModified) >= kFreshSeconds) {
                cache->erase(it);
                if (settings.keepModulesWithDocument && m_pDocument != nullptr)
                    m_pDocument->SetModifiedFlag();
                used = false;
                break;
            }
            if (m_pAttached != nullptr && exists) {
                reread = it;
                used = false;
                break;
            }
            // The entry carries the stored password of its file, so a cached module is no way
            // round the check. A password typed here is not remembered for other modules.
            CheckModulePassword(entry->m_strPassword, path, false);
            TakeCopyOf(*entry);
            GetField(colN)->SetVisible(settings.showLineNumbers ? 1 : 0);
            GetField(colFolderRef)->SetVisible(0);
            used = true;
        }
        if (used)
            return true;
    }
    if (!exists)
        return false;

    // The file is read whole and parsed from memory: it is not kept open, and
    // no copy of it lies in a shared folder.
    QByteArray bytes;
    {
        QFile file(local);
        if (!file.open(QIODevice::ReadOnly)) {
            RecreateData(0);
            return false;
        }
        bytes = file.readAll();
    }
    // The buffer works on the bytes without copying them, so they must live as long as the archive
    // does.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load, path);

    // Read into a fresh table: a refused or damaged file changes nothing.
    CICAlgorithm fresh;
    fresh.CreateFields(m_pCatalogue);
    // Needed before the header is read: the password check asks the document whether it is quiet.
    fresh.m_pDocument = m_pDocument;
    fresh.m_bLoadUnicode = m_bLoadUnicode;
    CICModuleFileHeader header;
    header.ReadSignature(ar);
    header.ReadFields(ar, [&](const QString& stored) { fresh.CheckModulePassword(stored, path, true); });
    fresh.m_strDesignation = header.designation;
    fresh.m_tHeaderTime1 = header.time1;
    fresh.m_tHeaderTime2 = header.time2;
    fresh.m_nHeaderValue = header.value17;
    SplitPath(path, &fresh.m_strName, &fresh.m_strFolder);
    fresh.m_bNewLayout = header.version > 17 ? 1 : 0;

    CICModuleModelReader* modelReader = kv::ModuleModelReader();
    // The length of the model section is known to its reader only; without one the start of the
    // table cannot be found.
    if (modelReader == nullptr)
        throw CArchiveException(CArchiveException::badClass, path);
    modelReader->SkipModelSection(ar, header.version);
    if (header.version >= 11) {
        int32_t values[2] = {};
        Skip32(ar, values, 2);
    }
    fresh.Serialize(ar);
    // Reads on from where the table ended, so nothing may be read in between.
    if (m_pAttached != nullptr)
        m_pAttached->SerializeAfterAlgorithm(ar, header.version);
    // Version 4 and older goes through both conversions, 5 to 20 through the second only. They run
    // before the copy, so the cache receives the converted table and a later hit need not convert
    // again.
    if (header.version <= 4)
        fresh.ConvertOperatorsOfVersion4();
    if (header.version <= 20)
        fresh.ReplaceOperandCommas();

    TakeCopyOf(fresh);
    // TakeCopyOf brings the name, folder and password along with the table, but not these header
    // values.
    m_strDesignation = fresh.m_strDesignation;
    m_tHeaderTime1 = fresh.m_tHeaderTime1;
    m_tHeaderTime2 = fresh.m_tHeaderTime2;
    m_nHeaderValue = fresh.m_nHeaderValue;
    m_bNewLayout = fresh.m_bNewLayout;
    GetField(colN)->SetVisible(settings.showLineNumbers ? 1 : 0);
    GetField(colFolderRef)->SetVisible(0);

    if (cache != nullptr) {
        auto entry = std::make_unique<CICAlgorithm>();
        entry->m_pDocument = m_pDocument;
        entry->m_pCatalogue = m_pCatalogue;
        entry->TakeCopyOf(*this);
        // Entries are found by the full path, unlike a freshly parsed table, whose name has no
        // folder.
        entry->m_strName = path;
        entry->m_strFolder = m_strFolder;
        entry->m_strPassword = m_strPassword;
        entry->m_tModified = m_tModified;
        entry->m_tCreated = m_tCreated;
        if (reread != cache->end()) {
            // The same module read again: the document keeps what it had.
            *reread = std::move(entry);
        } else {
            cache->push_back(std::move(entry));
            if (settings.keepModulesWithDocument && m_pDocument != nullptr)
                m_pDocument->SetModifiedFlag();
        }
    }
    GetField(colFolderRef)->SetFieldName(QStringLiteral("FolderRef"));
    return true;
}

// ---------------------------------------------------------------- module kind

void CICAlgorithmModule::Serialize(CArchive& ar)
{
    // The table comes before the bag in both directions, since loading and storing share this
    // method.
    CICAlgorithm::Serialize(ar);
    m_bag.Serialize(ar);
}
