/*
 * Holds the ranges and per-sign entries of one grading table, edits them and moves them through an
 * archive. Parameter and entry numbers pass a check that throws before the arrays are touched,
 * while the two move methods ignore an index they cannot use. Loading goes through local copies
 * that replace the members at the end.
 */
#include "model/gradtableinfo.h"

#include "platform/archive.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

KV_IMPLEMENT_SERIAL(CICGradTableInfo, CObject, 1)

size_t CICGradTableInfo::Param(int param)
{
    // Tested while still signed: a negative number turned into size_t would become a huge index.
    if (param < paramSize || param > paramFullness)
        throw CInvalidArgException();
    return size_t(param);
}

size_t CICGradTableInfo::Entry(int i) const
{
    if (i < 0 || i >= GetEntryCount())
        throw CInvalidArgException();
    return size_t(i);
}

void CICGradTableInfo::SetRange(int param, int min, int max, int base)
{
    Range& range = m_arRange[Param(param)];
    range.min = min;
    range.max = max;
    range.base = base;
}

bool CICGradTableInfo::Holds(int param, int index) const
{
    const Range& range = m_arRange[Param(param)];
    return range.min <= index && index <= range.max;
}

int CICGradTableInfo::Distance(int param, int index) const
{
    if (Holds(param, index))
        return 0;
    // For the range 2..5 and index 9 the ends are 7 and 4 away, so the result is 4.
    const Range& range = m_arRange[Param(param)];
    // A stored end may lie anywhere in the int range: measured wide, bounded.
    const long long near = std::min(std::llabs((long long)range.min - index), std::llabs((long long)range.max - index));
    return int(std::min<long long>(near, INT_MAX));
}

void CICGradTableInfo::SetEntryCount(int count)
{
    if (count < 0)
        throw CInvalidArgException();
    // Growing keeps the present entries and adds zero ones at the end; shrinking drops entries
    // from the end.
    m_arEntries.resize(size_t(count));
}

void CICGradTableInfo::InsertEntry(int i)
{
    // Here i may equal the count, which appends; Entry() would refuse that value.
    if (i < 0 || i > GetEntryCount())
        throw CInvalidArgException();
    m_arEntries.insert(m_arEntries.begin() + i, CICValAndDelta3());
}

void CICGradTableInfo::RemoveEntry(int i)
{
    m_arEntries.erase(m_arEntries.begin() + std::ptrdiff_t(Entry(i)));
}

void CICGradTableInfo::MoveEntryDown(int i)
{
    // With three entries 0 and 1 are accepted; with none or one the bound is negative and no index
    // passes.
    if (i < 0 || i > GetEntryCount() - 2)
        return;
    std::swap(m_arEntries[size_t(i)], m_arEntries[size_t(i) + 1]);
}

void CICGradTableInfo::MoveEntryUp(int i)
{
    if (i < 1 || i > GetEntryCount() - 1)
        return;
    std::swap(m_arEntries[size_t(i) - 1], m_arEntries[size_t(i)]);
}

void CICGradTableInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        for (const Range& range : m_arRange)
            ar << range.min << range.max << range.base;
        // Name first, then description: loading reads the two texts back in this order.
        for (const QString* text : {&m_strName, &m_strDescription}) {
            if (m_bUnicode)
                ar.WriteStringW(*text);
            else
                ar.WriteStringA(*text);
        }
        ar << int(m_arEntries.size());
        for (const CICValAndDelta3& entry : m_arEntries)
            ar << entry.m_dDelta1 << entry.m_dDelta2 << entry.m_dDelta3 << entry.m_dValue;
        return;
    }

    // Read everything first: a table that fails to load stays as it was.
    Range ranges[3];
    for (Range& range : ranges)
        ar >> range.min >> range.max >> range.base;
    const QString name = ar.ReadString();
    const QString description = ar.ReadString();
    int count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException, ar.GetFileName());
    // An entry takes four doubles, 32 bytes, so a count of 1000 asks for 32000. Checking before
    // the vector is made keeps a damaged count from causing a huge allocation; the 64-bit product
    // cannot overflow.
    ar.CheckBytesLeft(uint64_t(count) * 4 * sizeof(double));
    std::vector<CICValAndDelta3> entries(static_cast<size_t>(count));
    for (CICValAndDelta3& entry : entries)
        ar >> entry.m_dDelta1 >> entry.m_dDelta2 >> entry.m_dDelta3 >> entry.m_dValue;

    // Up to here no member has changed, so an exception from any read above leaves the old table
    // whole.
    std::copy(std::begin(ranges), std::end(ranges), std::begin(m_arRange));
    m_strName = name;
    m_strDescription = description;
    m_arEntries = std::move(entries);
}
