/*
 * Keeps, for a data set, the list of records to show, as pointers to records that the data set
 * owns. UpdateData rebuilds the list by passing each record through FilterFunction; the sorting
 * filters then order it with a quicksort driven by SortFunction. Sorting by a text field first
 * makes one collation key per record, to spare work in the comparisons. The value filter keeps the
 * records that match the current record of a master data set. The pointers go stale when the data
 * set replaces its records, so the list must then be rebuilt.
 */
#include "tabulon/datasetfilter.h"

#include "platform/exceptions.h"
#include "platform/profile.h"
#include "tabulon/dataset.h"
#include "tabulon/field.h"

#include <QCollator>

#include <algorithm>
#include <typeinfo>

KV_IMPLEMENT_DYNAMIC(CICDataSetFilter, CObject)
KV_IMPLEMENT_DYNAMIC(CICDataSetSortFilter, CICDataSetFilter)
KV_IMPLEMENT_DYNAMIC(CICDataSetFieldSortFilter, CICDataSetSortFilter)
KV_IMPLEMENT_DYNAMIC(CICDataSetFieldValueFilter, CICDataSetFilter)

int CICDataSetFilter::FilterFunction(BYTE*)
{
    // Without a derived test each record is shown.
    return 1;
}

void CICDataSetFilter::UpdateData()
{
    // Cleared before the test for a data set, so a filter without one shows nothing rather than
    // old pointers.
    m_arShowRecords.clear();
    if (m_pDataSet == nullptr)
        return;
    const int count = m_pDataSet->GetNumRecords();
    for (int row = 0; row < count; ++row) {
        BYTE* record = m_pDataSet->GetRecordPtr(row);
        if (FilterFunction(record))
            m_arShowRecords.push_back(record);
    }
}

// Throws for a position outside the list, whereas GetRecordRow answers -1.
BYTE* CICDataSetFilter::GetRecord(int position) const
{
    if (position < 0 || position >= int(m_arShowRecords.size()))
        throw CInvalidArgException();
    return m_arShowRecords[size_t(position)];
}

int CICDataSetFilter::GetRecordRow(int position) const
{
    if (position < 0 || position >= int(m_arShowRecords.size()))
        return -1;
    // The record carries its own row number, so no search through the data set is needed.
    return tabulon::RecordRow(m_arShowRecords[size_t(position)]);
}

int CICDataSetFilter::FindRecord(const BYTE* record) const
{
    const auto it = std::find(m_arShowRecords.begin(), m_arShowRecords.end(), record);
    return it == m_arShowRecords.end() ? -1 : int(it - m_arShowRecords.begin());
}

// Puts the record in without asking FilterFunction or the sort order; the caller chooses the
// place. A position outside the list, such as -1, means the end.
void CICDataSetFilter::InsertRecord(BYTE* record, int position)
{
    if (position < 0 || position > int(m_arShowRecords.size()))
        m_arShowRecords.push_back(record);
    else
        m_arShowRecords.insert(m_arShowRecords.begin() + position, record);
}

// Takes the pointer out of the list and leaves the record itself alone; a record that is not
// listed is ignored.
void CICDataSetFilter::DeleteRecord(BYTE* record)
{
    const int position = FindRecord(record);
    if (position >= 0)
        m_arShowRecords.erase(m_arShowRecords.begin() + position);
}

BYTE* CICDataSetFilter::GetFirstRecord() const
{
    return m_arShowRecords.empty() ? nullptr : m_arShowRecords.front();
}

BYTE* CICDataSetFilter::GetLastRecord() const
{
    return m_arShowRecords.empty() ? nullptr : m_arShowRecords.back();
}

int CICDataSetFilter::GetNearestRecordToRow(int row) const
{
    if (m_pDataSet == nullptr)
        return -1;
    const int found = FindRecord(m_pDataSet->GetRecordPtr(row));
    int p = found >= 0 ? found + 1 : 0;
    // In an empty list p goes from 0 to -1, and GetRecordRow turns that into -1.
    if (p >= GetNumRecords() - 1)
        --p;
    return GetRecordRow(p);
}

// ---------------------------------------------------------------- sort filter

int CICDataSetSortFilter::SortFunction(BYTE*, BYTE*)
{
    // All records count as equal here, but the sort may still move them: a, b, c comes out as b,
    // c, a.
    return 0;
}

void CICDataSetSortFilter::UpdateData()
{
    CICDataSetFilter::UpdateData();
    SortData();
}

void CICDataSetSortFilter::SortData()
{
    Qsort();
}

namespace {

// The sort of the filters: a quicksort with a fixed stack of pending
// ranges, not stable. Written once for any element and comparison so that
// sorting other elements in step with the records gives the same order.
template <class T, class Compare>
void ShortSortRange(T* lo, T* hi, const Compare& compare)
{
    // A selection sort with hi included: the largest element goes to the end, then the range
    // shrinks by one. From 3, 1, 2 it makes 2, 1, 3 and then 1, 2, 3.
    while (hi > lo) {
        T* max = lo;
        for (T* p = lo + 1; p <= hi; ++p)
            if (compare(*p, *max) > 0)
                max = p;
        if (max != hi)
            std::swap(*max, *hi);
        --hi;
    }
}

template <class T, class Compare>
void QuickSort(T* base, size_t num, const Compare& compare)
{
    // An empty list must leave here, since num - 1 would wrap around below.
    if (num < 2)
        return;
    const auto swap = [](T* a, T* b) {
        if (a != b)
            std::swap(*a, *b);
    };
    // With k ranges waiting, the one in hand holds at most num / 2^k elements, because the smaller
    // part goes on first. Thirty slots therefore last beyond 2^30 elements.
    constexpr int kStackSize = 30;
    T* lostk[kStackSize];
    T* histk[kStackSize];
    int stkptr = 0;
    T* lo = base;
    T* hi = base + (num - 1);

    for (;;) {
        const ptrdiff_t size = (hi - lo) + 1;
        if (size <= 8) {
            ShortSortRange(lo, hi, compare);
        } else {
            // The middle element becomes the pivot and waits at lo, so a list already in order is
            // split in halves instead of one element at a time.
            T* mid = lo + size / 2;
            swap(mid, lo);
            T* loguy = lo;
            T* higuy = hi + 1;
            for (;;) {
                // Stops at an element greater than the pivot or just past hi. The bound is tested
                // before the comparison, so no element outside the range is read.
                do {
                    ++loguy;
                } while (loguy <= hi && compare(*loguy, *lo) <= 0);
                do {
                    --higuy;
                } while (higuy > lo && compare(*higuy, *lo) >= 0);
                if (higuy < loguy)
                    break;
                swap(loguy, higuy);
            }
            // The pivot goes to its final place. Elements left between higuy and loguy equal it
            // and need no more sorting.
            swap(lo, higuy);
            // The larger part waits on the stack; the smaller goes on.
            if ((higuy - lo) - 1 >= hi - loguy) {
                // A part with fewer than two elements is in order already and is neither stacked
                // nor continued.
                if (lo + 1 < higuy) {
                    lostk[stkptr] = lo;
                    histk[stkptr] = higuy - 1;
                    ++stkptr;
                }
                if (loguy < hi) {
                    lo = loguy;
                    continue;
                }
            } else {
                if (loguy < hi) {
                    lostk[stkptr] = loguy;
                    histk[stkptr] = hi;
                    ++stkptr;
                }
                if (lo + 1 < higuy) {
                    hi = higuy - 1;
                    continue;
                }
            }
        }
        // Nothing is left to go on with in this range, so the next waiting one is taken; an empty
        // stack ends the sort.
        --stkptr;
        if (stkptr < 0)
            return;
        lo = lostk[stkptr];
        hi = histk[stkptr];
    }
}

} // namespace

void CICDataSetSortFilter::Swap(BYTE** a, BYTE** b)
{
    if (a != b)
        std::swap(*a, *b);
}

void CICDataSetSortFilter::ShortSort(BYTE** lo, BYTE** hi)
{
    ShortSortRange(lo, hi, [this](BYTE* a, BYTE* b) { return SortFunction(a, b); });
}

void CICDataSetSortFilter::Qsort()
{
    QuickSort(m_arShowRecords.data(), m_arShowRecords.size(),
              [this](BYTE* a, BYTE* b) { return SortFunction(a, b); });
}

// ---------------------------------------------------------------- field sort filter

namespace {

// Reduces a comparison to -1, 0 or 1, which can be negated for a falling order without overflow.
int Sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Gives null when the record has no key, which is also the case outside UpdateData, where
// m_sortKeys is empty; SortFunction then compares the texts.
const QCollatorSortKey* SortKey(const std::vector<const QCollatorSortKey*>& keys, const BYTE* record)
{
    const size_t row = size_t(tabulon::RecordRow(record));
    return row < keys.size() ? keys[row] : nullptr;
}

} // namespace

int CICDataSetFieldSortFilter::SortFunction(BYTE* a, BYTE* b)
{
    // Without a sort field the data set's own row order applies, whatever m_bIncrease says.
    if (m_pSortField == nullptr)
        return tabulon::RecordRow(a) - tabulon::RecordRow(b);
    if (m_pSortField->GetFieldKind() == fkData) {
        const bool nullA = m_pSortField->GetIsNull(a) != 0;
        const bool nullB = m_pSortField->GetIsNull(b) != 0;
        // Null values come last whatever the direction.
        if (nullA && !nullB)
            return 1;
        if (nullB && !nullA)
            return -1;
        if (nullA && nullB)
            return 0;
    }
    int result;
    if (m_pSortField->GetFieldType() == ftVarChar) {
        const QCollatorSortKey* ka = SortKey(m_sortKeys, a);
        const QCollatorSortKey* kb = SortKey(m_sortKeys, b);
        if (ka != nullptr && kb != nullptr)
            result = Sign(ka->compare(*kb));
        else
            result = m_pSortField->GetAsString(a).toUpper().localeAwareCompare(m_pSortField->GetAsString(b).toUpper());
    } else {
        result = m_pSortField->Compare(a, b, nullptr);
    }
    return m_bIncrease ? result : -result;
}

void CICDataSetFieldSortFilter::UpdateData()
{
    CICDataSetFilter::UpdateData();
    // Just text is costly enough to need keys; other types go straight to SortFunction.
    if (m_pSortField == nullptr || m_pSortField->GetFieldType() != ftVarChar) {
        SortData();
        return;
    }
    // The key of the upper-cased text orders two records as comparing the
    // texts themselves does, without upper-casing and collating both on
    // every comparison: made once per record.
    const QCollator collator;
    const bool data = m_pSortField->GetFieldKind() == fkData;
    std::vector<QCollatorSortKey> keys;
    // Needed for correctness, not just speed: the items point into keys, and at most one key per
    // record means the vector does not move while it is filled.
    keys.reserve(m_arShowRecords.size());
    struct Keyed
    {
        const QCollatorSortKey* key;   // null: a null value
        BYTE* record;
    };
    std::vector<Keyed> items;
    items.reserve(m_arShowRecords.size());
    for (BYTE* record : m_arShowRecords) {
        const QCollatorSortKey* key = nullptr;
        if (!data || !m_pSortField->GetIsNull(record)) {
            keys.push_back(collator.sortKey(m_pSortField->GetAsString(record).toUpper()));
            key = &keys.back();
        }
        items.push_back({key, record});
    }

    // Tests for exactly this class, as a derived one may order records differently in its own
    // SortFunction.
    if (typeid(*this) == typeid(CICDataSetFieldSortFilter)) {
        // Sorted in step with the records with the keys at hand: the answers
        // of SortFunction, so the same order.
        const int increase = m_bIncrease;
        QuickSort(items.data(), items.size(), [increase](const Keyed& a, const Keyed& b) {
            if (a.key == nullptr || b.key == nullptr)
                return a.key == b.key ? 0 : (a.key == nullptr ? 1 : -1);
            const int result = Sign(a.key->compare(*b.key));
            return increase ? result : -result;
        });
        for (size_t i = 0; i < items.size(); ++i)
            m_arShowRecords[i] = items[i].record;
        return;
    }

    // A derived filter compares through its own SortFunction.
    for (const Keyed& item : items) {
        const size_t row = size_t(tabulon::RecordRow(item.record));
        // The keys are looked up by row, and the filter may have left rows out; the gaps are
        // filled with null.
        if (row >= m_sortKeys.size())
            m_sortKeys.resize(row + 1, nullptr);
        m_sortKeys[row] = item.key;
    }
    try {
        SortData();
    } catch (...) {
        // The pointers lead into the local keys, so they must be gone before this method ends, by
        // an exception or normally.
        m_sortKeys.clear();
        throw;
    }
    m_sortKeys.clear();
}

// Rebuilds the whole list, so the filter test runs again too. A null field brings back row order.
void CICDataSetFieldSortFilter::SetSortField(CICField* field)
{
    m_pSortField = field;
    UpdateData();
}

void CICDataSetFieldSortFilter::SetIncrease(int increase)
{
    m_bIncrease = increase;
    UpdateData();
}

// Reads the sort field and direction stored under the data set's class name. A name of "-" means
// no sort field; an empty or unknown name keeps defaultField. The direction is rising when nothing
// is stored, and falling for a stored number other than 1. Without a data set just the default
// field is set.
void CICDataSetFieldSortFilter::RestoreSortFieldFromRegistry(CICField* defaultField)
{
    m_pSortField = defaultField;
    if (m_pDataSet != nullptr) {
        const QString section = m_pDataSet->GetRuntimeClass()->ClassName();
        const QString name = kv::GetProfileString(section, QStringLiteral("SortField"));
        if (name == QLatin1String("-")) {
            m_pSortField = nullptr;
        } else if (!name.isEmpty()) {
            if (CICField* field = m_pDataSet->GetFieldByName(name))
                m_pSortField = field;
        }
        m_bIncrease = kv::GetProfileInt(section, QStringLiteral("SortType"), 1) == 1 ? 1 : 0;
    }
    UpdateData();
}

// ---------------------------------------------------------------- field value filter

int CICDataSetFieldValueFilter::FilterFunction(BYTE* record)
{
    if (m_pMasterDataSet == nullptr || m_pMasterField == nullptr || m_pFilterField == nullptr)
        return 0;
    // The master's current record is read during filtering. When the master moves to another
    // record, this list stays as it was until UpdateData runs again.
    BYTE* master = m_pMasterDataSet->GetCurRecordPtr();
    if (master == nullptr)
        return 0;
    // A null value matches a null master value and nothing else.
    if (m_pFilterField->GetIsNull(record))
        return m_pMasterField->GetIsNull(master) ? 1 : 0;
    // The two records have different layouts, so the master's field is passed along to read the
    // second one.
    return m_pFilterField->Compare(record, master, m_pMasterField) == 0 ? 1 : 0;
}
