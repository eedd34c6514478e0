#include "settings/dictionary.h"

#include "geometry/exception.h"
#include "geometry/pathfunctions.h"
#include "platform/archive.h"
#include "platform/paths.h"
#include "settings/paramscommon.h"
#include "settings/paramsconfig.h"

#include <QFileInfo>
#include <cctype>
#include <vector>

KV_IMPLEMENT_SERIAL(CICDictionary, CObject, 1)

const QString CICDictionary::FILE_NAME = QStringLiteral("KvDictionary.dat");

namespace {

constexpr unsigned IDS_CANNOT_OPEN_FOR_WRITING = 2004;
constexpr int kDefaultEntries = 10;
// A target text that holds its own source text (or entries that feed one
// another in a circle) would be replaced without end: the replacements of
// one text are bounded, far above what a label needs.
constexpr int kMaxReplacements = 1024;

bool SignatureMatches(const char* read)
{
    for (int i = 0; i < int(sizeof(CICDictionary::SIGNATURE)); ++i) {
        const char a = char(std::tolower(static_cast<unsigned char>(read[i])));
        const char b = char(std::tolower(static_cast<unsigned char>(CICDictionary::SIGNATURE[i])));
        if (a != b)
            return false;
        if (a == '\0')
            break;
    }
    return true;
}

QString SizeSignPath()
{
    const CICParamsCommon* params = GetAppParams();
    return params != nullptr ? params->m_strSizeSignPath : QString();
}

} // namespace

QString CICDictionary::FilePath(const QString& sizeSignPath)
{
    return sizeSignPath.isEmpty() ? QString() : kv::JoinPath(kv::LocalPath(sizeSignPath), FILE_NAME);
}

bool CICDictionary::Load()
{
    return Load(FilePath(SizeSignPath()));
}

bool CICDictionary::Load(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        SetDefault();
        return false;
    }
    if (kv::ReadArchiveFile(path, [&](CArchive& ar) { Serialize(ar); })) {
        // A file of another kind is passed over: without a language yet the
        // dictionary gets the default ones, as without a file.
        if (m_table.GetRowCount() == 0)
            SetDefault();
        return true;
    }
    // Reading replaces the table only when it was read whole: a damaged file
    // (reported) leaves the dictionary as it was, and one that had no
    // language yet gets the default ones, as without a file.
    if (m_table.GetRowCount() == 0)
        SetDefault();
    return false;
}

void CICDictionary::Save()
{
    Save(FilePath(SizeSignPath()));
}

void CICDictionary::Save(const QString& path)
{
    if (path.isEmpty())
        throw CICException(IDS_CANNOT_OPEN_FOR_WRITING, FILE_NAME);
    SaveObjectToFile(*this, path);
}

void CICDictionary::SetDefault()
{
    CICTextTable table;
    table.SetDimensions(2, kDefaultEntries);
    table.SetRowHeader(0, QStringLiteral("Russian"));
    table.SetRowHeader(1, QStringLiteral("English"));
    m_table.CopyData(&table);
}

void CICDictionary::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.Write(SIGNATURE, sizeof(SIGNATURE));
        ar << VERSION;
        m_table.Serialize(ar);
        return;
    }
    char signature[sizeof(SIGNATURE)] = {};
    uint16_t version = 0;
    ar.ReadExact(signature, sizeof(signature));
    ar >> version;   // not checked: every version reads alike
    if (SignatureMatches(signature))
        m_table.Serialize(ar);
}

bool CICDictionary::Translate(const QString& source, const QString& targets, const QString& text,
                              QString& result) const
{
    const int rows = m_table.GetRowCount();
    int sourceRow = -1;
    for (int r = 0; r < rows; ++r)
        if (m_table.GetRowHeader(r) == source)
            sourceRow = r;   // the last one of that name
    if (sourceRow < 0)
        return false;

    // Names at line feeds; a run of line feeds is one, names stay untrimmed.
    qsizetype start = 0;
    while (start < targets.size() && targets[start].isSpace())
        ++start;
    const QStringList names = targets.mid(start).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    std::vector<int> targetRows;
    for (int r = 0; r < rows; ++r)
        for (const QString& name : names)
            if (name == m_table.GetRowHeader(r))
                targetRows.push_back(r);
    if (targetRows.empty())
        return false;

    result.clear();
    for (size_t t = 0; t < targetRows.size(); ++t) {
        result += TranslateRow(sourceRow, targetRows[t], text);
        if (t + 1 < targetRows.size())
            result += QLatin1Char('\n');
    }
    return true;
}

QString CICDictionary::TranslateRow(int sourceRow, int targetRow, const QString& text) const
{
    QString u = text;
    if (targetRow == sourceRow)
        return u;
    const int columns = m_table.GetColumnCount();
    for (int pass = 0; pass < kMaxReplacements; ++pass) {
        // The entry found first in u; at one place the longest source, then
        // the lowest column.
        int best = -1;
        qsizetype bestPos = -1;
        qsizetype bestLength = 0;
        for (int j = 0; j < columns; ++j) {
            const QString& from = m_table.GetCell(sourceRow, j);
            if (from.isEmpty())
                continue;
            const qsizetype pos = u.indexOf(from);
            if (pos < 0)
                continue;
            if (best < 0 || pos < bestPos || (pos == bestPos && from.size() > bestLength)) {
                best = j;
                bestPos = pos;
                bestLength = from.size();
            }
        }
        if (best < 0)
            break;
        u.replace(bestPos, bestLength, m_table.GetCell(targetRow, best));
    }
    return u;
}
