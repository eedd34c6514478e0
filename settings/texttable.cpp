/*
 * Holds a text table as flat string lists and copies, compares and archives it. SetDimensions
 * keeps the two counts and the sizes of the three lists in step, and the other methods build on
 * that: CopyData and the loading half of Serialize call it before they fill anything, and
 * CompareTo walks both cell lists with one index. Bad indexes and counts end in
 * CInvalidArgException.
 */
#include "settings/texttable.h"

#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/strings.h"
#include "platform/storedcounts.h"

#include <cmath>

KV_IMPLEMENT_SERIAL(CICTextTable, CICDataObject, 1)

namespace {

constexpr double kCellTolerance = 0.0001;

// Equal texts match at once; otherwise both must read as numbers, so "1" matches "1.00005" but
// never "one". The relation does not chain: 1, 1.00008 and 1.00016 match pairwise in a row, yet
// the first and last differ.
bool CellsEqual(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    bool okA = false;
    bool okB = false;
    const double x = kv::ParseDouble(a, &okA);
    const double y = kv::ParseDouble(b, &okB);
    return okA && okB && std::fabs(x - y) <= kCellTolerance;
}

} // namespace

qsizetype CICTextTable::Checked(qsizetype i, qsizetype size)
{
    if (i < 0 || i >= size)
        throw CInvalidArgException();
    return i;
}

int CICTextTable::CellIndex(int row, int column) const
{
    // Computed in 64 bits so that a large row cannot wrap into the valid range. With 3 columns,
    // (1, 2) gives 1 * 3 + 2 = 5.
    const long long k = (long long)row * m_nColumns + column;
    if (k < 0 || k >= m_arCells.size())
        throw CInvalidArgException();
    return int(k);
}

void CICTextTable::SetDimensions(int rows, int columns)
{
    // 50000 x 50000 is 2.5 billion, which an int cannot hold. The limit also keeps the int result
    // of CellIndex exact, and the test comes before the first change, so refused counts leave the
    // table as it was.
    const long long cells = (long long)rows * columns;
    if (rows < 0 || columns < 0 || cells > INT32_MAX)
        throw CInvalidArgException();
    m_nRows = rows;
    m_nColumns = columns;
    m_arColumnHeaders.resize(columns);
    m_arRowHeaders.resize(rows);
    m_arCells.resize(qsizetype(cells));
}

void CICTextTable::CopyData(CICDataObject* source)
{
    const auto* other = dynamic_cast<const CICTextTable*>(source);
    if (other == nullptr || other == this)
        return;
    SetDimensions(other->m_nRows, other->m_nColumns);
    m_strParam1 = other->m_strParam1;
    m_strParam2 = other->m_strParam2;
    m_arRowHeaders = other->m_arRowHeaders;
    m_arColumnHeaders = other->m_arColumnHeaders;
    m_arCells = other->m_arCells;
}

int CICTextTable::CompareTo(CICDataObject* other)
{
    const auto* table = dynamic_cast<const CICTextTable*>(other);
    if (table == nullptr)
        return -1;
    if (table->m_nRows != m_nRows || table->m_nColumns != m_nColumns || table->m_strParam1 != m_strParam1
        || table->m_strParam2 != m_strParam2 || table->m_arRowHeaders != m_arRowHeaders
        || table->m_arColumnHeaders != m_arColumnHeaders)
        return -1;
    for (qsizetype k = 0; k < m_arCells.size(); ++k)
        if (!CellsEqual(m_arCells[k], table->m_arCells[k]))
            return -1;
    return 0;
}

void CICTextTable::Serialize(CArchive& ar)
{
    CICDataObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(m_nRows) << int32_t(m_nColumns) << m_strParam1 << m_strParam2;
        for (const QStringList* list : {&m_arRowHeaders, &m_arColumnHeaders, &m_arCells})
            for (const QString& text : *list)
                ar << text;
        return;
    }
    int32_t rows = 0;
    int32_t columns = 0;
    ar >> rows >> columns;
    // Every text takes at least its length byte: counts the rest of the
    // file cannot hold are a damaged file, found before anything is sized.
    kv::CheckStoredCount(ar, rows, 1);
    kv::CheckStoredCount(ar, columns, 1);
    // Two names, the headers and the cells: 3 rows and 4 columns need 2 + 3 + 4 + 12 = 21 texts.
    kv::CheckStoredCount(ar, 2 + (long long)rows + columns + (long long)rows * columns, 1);
    // Reads into a local table because any read below may throw; the swaps come after the last of
    // them.
    CICTextTable read;
    read.SetDimensions(rows, columns);
    ar >> read.m_strParam1 >> read.m_strParam2;
    for (QStringList* list : {&read.m_arRowHeaders, &read.m_arColumnHeaders, &read.m_arCells})
        for (QString& text : *list)
            ar >> text;
    m_nRows = read.m_nRows;
    m_nColumns = read.m_nColumns;
    m_strParam1.swap(read.m_strParam1);
    m_strParam2.swap(read.m_strParam2);
    m_arRowHeaders.swap(read.m_arRowHeaders);
    m_arColumnHeaders.swap(read.m_arColumnHeaders);
    m_arCells.swap(read.m_arCells);
}
