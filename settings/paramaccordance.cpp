/*
 * Holds a named set of four name-pair tables, stores it as one file and translates names through
 * it. Load, Save and Delete build the path from the installed folder and the current name, and
 * each goes on only if kv::IsPlainNameInside accepts it. Serialize defines the file layout for
 * both directions. The translations end in TranslateInTable, which searches one table and moves
 * its current row on a hit.
 */
#include "settings/paramaccordance.h"

#include "geometry/exception.h"
#include "geometry/pathfunctions.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "tabulon/field.h"
#include "tabulon/fieldvarchar.h"
#include "tabulon/variant.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <utility>

KV_IMPLEMENT_SERIAL(CICParamAccordance, CObject, 1)

namespace {

CICParamAccordance::FolderSource& FolderSourceSlot()
{
    // One slot shared by all sets. As a local static it is constructed on first use, so a source
    // may be installed during static initialisation as well.
    static CICParamAccordance::FolderSource source;
    return source;
}

const QString kExtension = QStringLiteral(".accord");

// Reads a table set from the bytes of its file; false (after the message of
// an archive fault; a data-set fault has shown its own) when they are bad.
bool ReadFromBytes(CICParamAccordance& target, const QByteArray& bytes, const QString& path)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        CArchive ar(&buffer, CArchive::load, path);
        target.Serialize(ar);
    } catch (const CException& e) {
        const QString text = e.GetErrorMessage();
        if (!text.isEmpty())
            kv::MessageBox(text, kv::MsgOk | kv::MsgIconError);
        return false;
    }
    return true;
}

} // namespace

CICDataSetAccordance::CICDataSetAccordance()
{
    const unsigned captions[] = {CICParamAccordance::IDS_NAME1, CICParamAccordance::IDS_NAME2};
    const char* const names[] = {"Name1", "Name2"};
    for (int column = 0; column < 2; ++column) {
        // Lookups address the columns by index, so the order of adding must match colName1 (0) and
        // colName2 (1).
        CICField* field = AddField(new CICFieldVarChar(QString::fromLatin1(names[column])));
        field->SetDisplayLabel(captions[column]);
        field->SetDisplayWidth(65);
    }
    CreateData(m_nEmptyRows);
    SetStateBrowse();
    DisableRollback();
}

CICDataSetAccordance::~CICDataSetAccordance() = default;

CICParamAccordance::CICParamAccordance()
{
    for (auto& table : m_pTables)
        table = std::make_unique<CICDataSetAccordance>();
}

CICParamAccordance::~CICParamAccordance() = default;

void CICParamAccordance::SetFolderSource(FolderSource source)
{
    FolderSourceSlot() = std::move(source);
}

QString CICParamAccordance::GetFolder()
{
    const FolderSource& source = FolderSourceSlot();
    // The source is asked on each call, so a changed settings path takes effect at the next file
    // operation.
    return source ? kv::LocalPath(source()) : QString();
}

CICDataSetAccordance* CICParamAccordance::GetTable(int table) const
{
    // Valid indices are 0 to 3; numTables itself, 4, is refused.
    if (table < 0 || table >= numTables)
        throw CInvalidArgException();
    return m_pTables[table].get();
}

bool CICParamAccordance::GetFilePath(QString& path) const
{
    return kv::IsPlainNameInside(GetFolder(), m_strName + kExtension, &path);
}

void CICParamAccordance::RecreateTables()
{
    // Puts back the 23 rows of a new table and drops the pairs held before. FullUpdateControls is
    // not called here; Delete does that itself afterwards.
    for (auto& table : m_pTables)
        table->RecreateData(CICDataSetAccordance::m_nEmptyRows);
}

void CICParamAccordance::ClearTables()
{
    m_strName.clear();
    RecreateTables();
}

int CICParamAccordance::Load()
{
    QString path;
    if (!GetFilePath(path))
        return 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The whole file is read and closed before parsing, so it is not held open while a message box
    // about bad data waits for the user.
    const QByteArray bytes = file.readAll();
    file.close();

    // A file that breaks off is reported, and the tables read before the
    // break stay read (a version-1 file keeps this set's others table).
    const bool read = ReadFromBytes(*this, bytes, path);
    // Runs after a failed read too, since some tables may already have new content by then.
    for (auto& table : m_pTables)
        table->FullUpdateControls();
    return read ? 1 : 0;
}

void CICParamAccordance::Save()
{
    const QString folder = GetFolder();
    const QString fileName = m_strName + kExtension;
    // mkdir makes one level only, so a missing parent folder ends in this exception. An empty
    // folder name skips the creation and is left to the path check below.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        throw CICException(IDS_CANNOT_CREATE_FOLDER, folder);
    QString path;
    if (!kv::IsPlainNameInside(folder, fileName, &path))
        throw CICException(IDS_CANNOT_OPEN_FOR_WRITING, kv::JoinPath(folder, fileName));
    SaveObjectToFile(*this, path);
}

void CICParamAccordance::Delete()
{
    QString path;
    if (!GetFilePath(path))
        throw CFileException(CFileException::badPath, kv::JoinPath(GetFolder(), m_strName + kExtension));
    QFile file(path);
    // The set is cleared only after the file is gone; when removal fails, the name and the tables
    // survive the exception. Whether the file still exists then selects the cause that is
    // reported.
    if (!file.remove())
        throw CFileException(file.exists() ? CFileException::accessDenied : CFileException::fileNotFound, path,
                             file.errorString());
    m_strName.clear();
    RecreateTables();
    for (auto& table : m_pTables)
        table->FullUpdateControls();
}

int CICParamAccordance::TranslateInTable(int table, int from, int to, QString& text)
{
    CICDataSetAccordance* names = GetTable(table);
    CICVariant key;
    key.SetTextRef(text);
    // The text is replaced only after a hit. TranslateName depends on that, since it tries the
    // next table with the same text after a miss.
    if (!names->LocateByFieldValue(from, &key, 0))
        return 0;
    text = names->GetField(to)->GetAsString(nullptr);
    return 1;
}

int CICParamAccordance::TranslateName(QString& text, int from, int to)
{
    // The table order settles ambiguous names: a text found in both sizes and heights gets its
    // pair from sizes. The others table is left out and is reached through TranslateOther.
    for (int i = tabSizes; i <= tabFullnesses; ++i) {
        if (m_pTables[i]->GetNumRecords() != 0 && TranslateInTable(i, from, to, text))
            return 1;
    }
    return 0;
}

int CICParamAccordance::TranslateToName1(QString& text)
{
    return TranslateName(text, CICDataSetAccordance::colName2, CICDataSetAccordance::colName1);
}

int CICParamAccordance::TranslateToName2(QString& text)
{
    return TranslateName(text, CICDataSetAccordance::colName1, CICDataSetAccordance::colName2);
}

QString CICParamAccordance::TranslateOther(const QString& text)
{
    if (m_strName.isEmpty())
        return text;
    QString translated = text;
    // Without a set name the text comes back unchanged, but with one a miss gives a null string,
    // so callers can tell "no set chosen" from "no pair found".
    if (!TranslateInTable(tabOthers, CICDataSetAccordance::colName1, CICDataSetAccordance::colName2, translated))
        return QString();
    return translated;
}

void CICParamAccordance::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The order of version, name and tables is the file format, and the tables go out in the
        // order of the Table enum, so renumbering that enum would change the format.
        ar << m_nCurVersion;
        ar << m_strName;
        for (auto& table : m_pTables)
            table->Serialize(ar);
        return;
    }
    uint16_t version = 0;
    ar >> version;
    m_strName = ar.ReadString();
    // tabOthers serves as a count here: version 1 gives 3, which reads tables 0 to 2, and version
    // 2 gives 4, which includes the others table.
    const int tables = version >= 2 ? numTables : tabOthers;
    for (int i = 0; i < tables; ++i)
        m_pTables[i]->Serialize(ar);
}
