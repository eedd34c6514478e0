/*
 * Keeps a grading set: lists of sizes, heights and fullnesses, a presence cell for each
 * combination, grading tables with ranges of those lists, and the size signs whose numbers come
 * from one table at a time. A trio of list indexes goes through FindTableForTrio to a table,
 * SelectTable puts that table's entries into the size sign records, and CalcValuesForTrio adds the
 * deltas. Entry i of a table belongs to record i, so the methods that add, remove or move signs do
 * the same in the tables. StoreCurrentTable is the way back from records to table and runs before
 * saving. Loading fills a separate structure first and takes it over once it has been read whole.
 */
#include "model/ladderon.h"

#include "geometry/exception.h"
#include "geometry/pathfunctions.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "platform/textfiles.h"
#include "tabulon/field.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <climits>
#include <cstring>

KV_IMPLEMENT_SERIAL(CICLadderon, CObject, 1)

const char CICLadderon::kSignatureProgram[8] = {'g', 'r', 'd', '0', '0', '0', '1', '\0'};
// Seven characters and the closing zero make exactly the 8 bytes that are written and compared.
const char CICLadderon::kSignatureEditor[8] = {'g', 'r', 'd', '0', '0', '0', '2', '\0'};

namespace {

enum : unsigned {
    IDS_CANNOT_OPEN_FOR_WRITING = 2004,
    IDS_CANNOT_CREATE_FOLDER = 2143,
    IDS_CANNOT_WRITE_FILE = 2293,
};

CICLadderon::RuleTableReader& RuleReader()
{
    // A local static is constructed on first use, so a reader can be installed even while other
    // static objects are still being set up.
    static CICLadderon::RuleTableReader reader;
    return reader;
}

[[noreturn]] void ThrowBadArchive(const CArchive& ar)
{
    throw CArchiveException(CArchiveException::genericException, ar.GetFileName());
}

// A stored count: not negative, and at least minBytes per element must be
// left in the archive.
int ReadCount(CArchive& ar, unsigned minBytes)
{
    int count = 0;
    ar >> count;
    // Tested before the cast below, which would turn a negative count into a huge unsigned one.
    // After that the 64-bit product cannot overflow, as count is below 2^31 and minBytes below
    // 2^32.
    if (count < 0)
        ThrowBadArchive(ar);
    ar.CheckBytesLeft(uint64_t(count) * minBytes);
    return count;
}

// The leading integer of a text: blanks, an optional sign, digits; 0
// without digits.
long long LeadingInteger(const QString& text)
{
    int i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Digits past the int range are skipped rather than added, so a long run of digits cannot
        // overflow value; the min below then brings it down to INT_MAX.
        if (value < INT_MAX)
            value = value * 10 + (text[i].unicode() - u'0');
    }
    value = std::min<long long>(value, INT_MAX);
    return negative ? -value : value;
}

// Resizes a sequence of cells, rows or arrays. Shrinking with a list of
// removed indexes moves the later items up over each removed one; growing
// with a list of insertion positions opens each position by moving the
// later items down, so the opened item repeats its neighbour.
template <class T>
void ResizeShifting(std::vector<T>& items, int n, const std::vector<int>* changes, const T& fill)
{
    const int old = int(items.size());
    if (n == old)
        return;
    if (n < old) {
        // Removing from the highest index down keeps the lower indexes valid. With a, b, c, d, n =
        // 2 and removed 1 and 2: dropping 2 gives a, b, d, d, dropping 1 gives a, d, d, d, and the
        // resize leaves a, d. Without a list the tail is simply cut.
        if (changes != nullptr) {
            std::vector<int> removed(*changes);
            std::sort(removed.begin(), removed.end());
            // An index listed twice would move the items up twice and lose one that was to stay.
            removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
            for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
                if (*it < 0 || *it >= old)
                    continue;
                for (int r = *it; r < old - 1; ++r)
                    items[size_t(r)] = items[size_t(r) + 1];
            }
        }
        items.resize(size_t(n));
        return;
    }
    items.resize(size_t(n), fill);
    if (changes == nullptr)
        return;
    // Taken from the back, so that in an ascending list each position still names an item of the
    // old sequence. With a, b, c, n = 4 and position 1, the items from 1 on move down and give a,
    // b, b, c. A position at or past the old end is clamped to the last item, so it repeats that
    // one: a, b, c, c.
    for (auto it = changes->rbegin(); it != changes->rend(); ++it) {
        int c = *it;
        if (c >= old)
            c = old - 1;
        if (c < 0)
            c = 0;
        // Runs from the end down, since going upwards would copy the same item over all that
        // follow.
        for (int r = n - 2; r >= c; --r)
            items[size_t(r) + 1] = items[size_t(r)];
    }
}

} // namespace

CICLadderon::CICLadderon()
{
    // A set starts with one table, made with the entry count the size signs will have; the records
    // themselves are not made yet.
    m_arTables.push_back(NewTable());
}


CICLadderon::~CICLadderon()
{
    delete m_pSizeSigns.load(std::memory_order_acquire);
}

// Makes the size sign records on first use, even on a const set. Until then their number is held
// in m_nUnmadeSizeSigns and the labels in m_strParamName, so code that needs just the count should
// call GetSizeSignCount, which makes nothing.
CICSizeSign& CICLadderon::SizeSigns() const
{
    CICSizeSign* signs = m_pSizeSigns.load(std::memory_order_acquire);
    if (signs != nullptr)
        return *signs;
    // A set read by several threads at once keeps the first one made: no
    // lock, which the helpers of a model build, each copying the set at
    // the same moment, would wait for in turn.
    auto made = std::make_unique<CICSizeSign>(m_nUnmadeSizeSigns);
    // Names given before the records existed are applied now; bit p of m_nNamedParams tells that
    // SetParamName was called for p, and the other fields keep the label they were made with.
    for (int p = 0; p < 3; ++p)
        if (m_nNamedParams & (1u << p))
            made->GetField(CICSizeSign::fldDelta1 + p)->SetDisplayLabel(m_strParamName[p]);
    // The release half of the exchange publishes the finished object, labels included, to threads
    // that load the pointer with acquire. If another thread was first, the exchange puts that
    // thread's pointer into signs, and made deletes the surplus object on return.
    if (m_pSizeSigns.compare_exchange_strong(signs, made.get(), std::memory_order_acq_rel, std::memory_order_acquire))
        return *made.release();
    return *signs;
}

int CICLadderon::GetSizeSignCount() const
{
    const CICSizeSign* signs = m_pSizeSigns.load(std::memory_order_acquire);
    return signs ? signs->GetNumRecords() : m_nUnmadeSizeSigns;
}

std::unique_ptr<CICGradTableInfo> CICLadderon::NewTable() const
{
    auto table = std::make_unique<CICGradTableInfo>();
    // The entry count has to match the records, because SelectTable refuses a table that lacks an
    // entry for a defined sign.
    table->SetEntryCount(GetSizeSignCount());
    return table;
}

// ---------------------------------------------------------------- life

void CICLadderon::Clear()
{
    // Leaves the set without any table and does not touch m_nCurTable, the names, the base values
    // or the size signs; Reset adds the table and the index again.
    m_arPresence.clear();
    m_arTables.clear();
    for (QStringList& values : m_arValues)
        values.clear();
}

void CICLadderon::Reset()
{
    Clear();
    // The sign count is set before NewTable is called below, which takes its number of entries
    // from it.
    if (SizeSignsMade())
        SizeSigns().Recreate(kInitialSizeSigns);
    else
        m_nUnmadeSizeSigns = kInitialSizeSigns;
    m_arTables.push_back(NewTable());
    m_nCurTable = 0;
    m_nUnits = kDefaultUnits;
}

// ---------------------------------------------------------------- lists

QString CICLadderon::Value(int param, int i) const
{
    const QStringList& values = m_arValues[param];
    if (i < 0 || i >= values.size())
        throw CInvalidArgException();
    return values[i];
}

void CICLadderon::SetValue(int param, int i, const QString& text)
{
    QStringList& values = m_arValues[param];
    if (i < 0 || i >= values.size())
        throw CInvalidArgException();
    values[i] = text;
}

void CICLadderon::SetParamName(int param, const QString& name)
{
    m_strParamName[param] = name;
    // Remembered for records made later; records that exist get the label at once.
    m_nNamedParams |= 1u << param;
    if (SizeSignsMade())
        SizeSigns().GetField(CICSizeSign::fldDelta1 + param)->SetDisplayLabel(name);
}

QString CICLadderon::GetParam4Value(int sizeIndex, int fullnessIndex) const
{
    // Reads the two texts as numbers: size "96" and fullness "2" give 96 + 4 * 2 = "104". Text
    // after the digits is ignored and text without leading digits counts as 0.
    const long long size = LeadingInteger(Value(0, sizeIndex));
    const long long fullness = LeadingInteger(Value(2, fullnessIndex));
    return kv::Sprintf(QStringLiteral("%lld"), size + 4 * fullness);
}

void CICLadderon::SetSizeCount(int n, const std::vector<int>* changes)
{
    if (n < 0)
        throw CInvalidArgException();
    const int old = GetSizeCount();
    if (n == old)
        return;
    const size_t heights = size_t(GetHeightCount());
    // Cells lie size by size, cell (s, h) at s * heights + h, so a size is one run of cells. The
    // runs are cut out as rows, shifted as wholes and joined again: with 2 heights, removing size
    // 1 from 1, 2, 3, 4, 5, 6 leaves 1, 2, 5, 6.
    for (std::vector<int>& cells : m_arPresence) {
        std::vector<std::vector<int>> rows(static_cast<size_t>(old));
        for (size_t s = 0; s < rows.size(); ++s) {
            // Both ends are clamped to the array, so one that is shorter than the lists gives
            // short or empty rows, which the resize below pads with zeros.
            const size_t first = std::min(cells.size(), s * heights);
            const size_t last = std::min(cells.size(), first + heights);
            rows[s].assign(cells.begin() + std::ptrdiff_t(first), cells.begin() + std::ptrdiff_t(last));
            rows[s].resize(heights, 0);
        }
        ResizeShifting(rows, n, changes, std::vector<int>(heights, 0));
        cells.clear();
        for (const std::vector<int>& row : rows)
            cells.insert(cells.end(), row.begin(), row.end());
    }
    // The changes list moves presence cells only; the texts are cut or extended at the end of
    // their list and keep their index.
    m_arValues[0].resize(n);   // new entries empty
}

void CICLadderon::SetHeightCount(int n, const std::vector<int>* changes)
{
    if (n < 0)
        throw CInvalidArgException();
    const int old = GetHeightCount();
    if (n == old)
        return;
    const size_t sizes = size_t(GetSizeCount());
    for (std::vector<int>& cells : m_arPresence) {
        std::vector<int> relaid;
        relaid.reserve(sizes * size_t(n));
        // The height is the inner index, so a new count alters the distance between sizes and each
        // row has to be relaid by itself. Two sizes going from 2 to 3 heights turn 1, 2, 3, 4 into
        // 1, 2, 0, 3, 4, 0 when no changes list is given.
        for (size_t s = 0; s < sizes; ++s) {
            const size_t first = std::min(cells.size(), s * size_t(old));
            const size_t last = std::min(cells.size(), first + size_t(old));
            std::vector<int> row(cells.begin() + std::ptrdiff_t(first), cells.begin() + std::ptrdiff_t(last));
            row.resize(size_t(old), 0);
            ResizeShifting(row, n, changes, 0);
            relaid.insert(relaid.end(), row.begin(), row.end());
        }
        cells = std::move(relaid);
    }
    m_arValues[1].resize(n);   // new entries empty
}

void CICLadderon::SetFullnessCount(int n, const std::vector<int>* changes)
{
    if (n < 0)
        throw CInvalidArgException();
    const int old = GetFullnessCount();
    if (n == old)
        return;
    const size_t cells = size_t(GetSizeCount()) * size_t(GetHeightCount());
    // The arrays follow the list even where they were out of step with it.
    m_arPresence.resize(size_t(old), std::vector<int>(cells, 0));
    // Each fullness has an array of its own, so whole arrays are shifted here and the cells inside
    // them stay in place.
    ResizeShifting(m_arPresence, n, changes, std::vector<int>(cells, 0));
    m_arValues[2].resize(n);   // new entries empty
}

void CICLadderon::CheckCell(int s, int h, int f) const
{
    // The index f is tested first because the last condition reads the array at f. That condition
    // is needed besides the list counts, as an array may be shorter than sizes x heights.
    if (f < 0 || f >= int(m_arPresence.size()) || s < 0 || s >= GetSizeCount()
        || h < 0 || h >= GetHeightCount()
        || size_t(s) * size_t(GetHeightCount()) + size_t(h) >= m_arPresence[size_t(f)].size())
        throw CInvalidArgException();
}

int CICLadderon::GetPresenceCell(int s, int h, int f) const
{
    CheckCell(s, h, f);
    return m_arPresence[size_t(f)][size_t(s) * size_t(GetHeightCount()) + size_t(h)];
}

void CICLadderon::SetPresenceCell(int s, int h, int f, int code)
{
    CheckCell(s, h, f);
    m_arPresence[size_t(f)][size_t(s) * size_t(GetHeightCount()) + size_t(h)] = code;
}

const std::vector<int>& CICLadderon::GetPresenceArray(int f) const
{
    if (f < 0 || f >= int(m_arPresence.size()))
        throw CInvalidArgException();
    return m_arPresence[size_t(f)];
}

// ---------------------------------------------------------------- tables

CICGradTableInfo* CICLadderon::GetTable(int i) const
{
    if (i < 0 || i >= GetTableCount())
        throw CInvalidArgException();
    return m_arTables[size_t(i)].get();
}

int CICLadderon::RangeEnd(int param, bool max) const
{
    if (m_arTables.empty())
        return 0;
    // Spans all tables: ranges 0 to 3 and 2 to 7 give 0 as the lower end and 7 as the upper one.
    // Without tables either end is 0.
    int result = max ? m_arTables.front()->GetMax(param) : m_arTables.front()->GetMin(param);
    for (const auto& table : m_arTables)
        result = max ? std::max(result, table->GetMax(param)) : std::min(result, table->GetMin(param));
    return result;
}

int CICLadderon::FindTableForTrio(int s, int h, int f, int* out, int flags) const
{
    // A cell below 1 means the combination does not exist. The test is skipped when all
    // combinations exist or the caller asks for that; otherwise a trio outside the lists makes
    // GetPresenceCell throw instead of giving 0.
    if (!(flags & findNoPresenceCheck) && !m_bAllCombinations) {
        if (GetPresenceCell(s, h, f) < 1)
            return 0;
    }
    int found = -1;
    // Where the ranges of tables overlap, the first table in order wins.
    for (int t = 0; t < GetTableCount() && found < 0; ++t) {
        const CICGradTableInfo& table = *m_arTables[size_t(t)];
        if (table.Holds(CICGradTableInfo::paramSize, s) && table.Holds(CICGradTableInfo::paramHeight, h)
            && table.Holds(CICGradTableInfo::paramFullness, f))
            found = t;
    }
    if (found < 0 && (flags & findNearest)) {
        long long best = 0;
        for (int t = 0; t < GetTableCount(); ++t) {
            const CICGradTableInfo& table = *m_arTables[size_t(t)];
            // A step in fullness weighs as much as 100 steps in size or height. A table 3 sizes
            // and 2 heights away totals 5 and beats one that is a single fullness away with 100;
            // on equal totals the earlier table stays.
            const long long total = (long long)table.Distance(CICGradTableInfo::paramSize, s)
                + table.Distance(CICGradTableInfo::paramHeight, h)
                + 100LL * table.Distance(CICGradTableInfo::paramFullness, f);
            if (found < 0 || total < best) {
                found = t;
                best = total;
            }
        }
    }
    // On failure *out is left as the caller set it.
    if (found < 0)
        return 0;
    if (out != nullptr)
        *out = found;
    return 1;
}

void CICLadderon::SelectTable(int i)
{
    const CICGradTableInfo& table = *GetTable(i);
    const int count = SizeSigns().GetNumRecords();
    // Every entry is checked before anything changes.
    for (int r = 0; r < count; ++r) {
        // Undefined records may lie beyond the table's entries, since the loop that copies skips
        // them as well.
        if (SizeSigns().IsDefined(r) && r >= table.GetEntryCount())
            throw CInvalidArgException();
    }
    // Numbers go from the table to the records here, replacing those of the defined signs. The
    // tables themselves are not written to.
    m_nCurTable = i;
    // Undo stays off: grading tables are switched for every trio of a build.
    SizeSigns().DisableRollback();
    for (int r = 0; r < count; ++r) {
        if (!SizeSigns().IsDefined(r))
            continue;
        const CICValAndDelta3& entry = table.GetEntry(r);
        SizeSigns().PutNumbers(r, entry.m_dValue, entry.m_dDelta1, entry.m_dDelta2, entry.m_dDelta3);
    }
}

void CICLadderon::StoreCurrentTable()
{
    CICGradTableInfo& table = *GetTable(m_nCurTable);
    const int count = SizeSigns().GetNumRecords();
    // Checked before the first SetEntry, so a table that is too short is refused without being
    // partly overwritten. Entries beyond the record count are kept.
    if (count > table.GetEntryCount())
        throw CInvalidArgException();
    for (int r = 0; r < count; ++r) {
        // An undefined record stores the entry just as it is constructed, which replaces whatever
        // the table held in that place.
        CICValAndDelta3 entry;
        if (SizeSigns().IsDefined(r)) {
            entry.m_dDelta1 = SizeSigns().GetDouble(r, CICSizeSign::fldDelta1);
            entry.m_dDelta2 = SizeSigns().GetDouble(r, CICSizeSign::fldDelta2);
            entry.m_dDelta3 = SizeSigns().GetDouble(r, CICSizeSign::fldDelta3);
            entry.m_dValue = SizeSigns().GetDouble(r, CICSizeSign::fldValue);
        }
        table.SetEntry(r, entry);
    }
}

int CICLadderon::CalcValuesForTrio(int s, int h, int f, int flags)
{
    int t = 0;
    // Returns before SelectTable, so a trio without a table leaves the current table and the
    // calculated values as they were. With findNearest the trio may lie outside the ranges of the
    // table found, and the formula below then extends the grading past them.
    if (!FindTableForTrio(s, h, f, &t, flags))
        return 0;
    SelectTable(t);
    const CICGradTableInfo& table = *m_arTables[size_t(t)];
    const int s0 = table.GetBase(CICGradTableInfo::paramSize);
    const int h0 = table.GetBase(CICGradTableInfo::paramHeight);
    const int f0 = table.GetBase(CICGradTableInfo::paramFullness);
    for (int r = 0; r < SizeSigns().GetNumRecords(); ++r) {
        if (!SizeSigns().IsDesignated(r))
            continue;
        // The record's value and deltas: SelectTable has just put the entry
        // there.
        const CICValAndDelta3& entry = table.GetEntry(r);
        const double value = entry.m_dValue;
        const double d1 = entry.m_dDelta1;
        const double d2 = entry.m_dDelta2;
        const double d3 = entry.m_dDelta3;
        // In doubles: a stored base may lie anywhere in the int range.
        const double calc = ((double(s) - s0) * d1 + value) + (double(h) - h0) * d2 + (double(f) - f0) * d3;
        SizeSigns().PutCalcValue(r, calc);
    }
    return 1;
}

int CICLadderon::FindFirstCoveredTrio(int* s, int* h, int* f) const
{
    int bs = FindSize(m_strBase[0]);
    int bh = FindHeight(m_strBase[1]);
    int bf = FindFullness(m_strBase[2]);
    auto give = [&](int a, int b, int c) {
        if (s != nullptr)
            *s = a;
        if (h != nullptr)
            *h = b;
        if (f != nullptr)
            *f = c;
    };
    // The base trio is preferred; the search below runs only when no table holds it. Presence is
    // ignored in both, so the trio returned may be one whose cell says it does not exist.
    if (FindTableForTrio(bs, bh, bf, nullptr, findNoPresenceCheck)) {
        give(bs, bh, bf);
        return 1;
    }
    // Size varies fastest and fullness slowest, so the result is the first covered trio in that
    // order.
    for (int k = 0; k < GetFullnessCount(); ++k) {
        for (int j = 0; j < GetHeightCount(); ++j) {
            for (int i = 0; i < GetSizeCount(); ++i) {
                if (FindTableForTrio(i, j, k, nullptr, findNoPresenceCheck)) {
                    give(i, j, k);
                    return 1;
                }
            }
        }
    }
    // With nothing covered the outputs are the list counts, one past the last valid index, and
    // must not be used as a trio when 0 is returned.
    give(GetSizeCount(), GetHeightCount(), GetFullnessCount());
    return 0;
}

// ---------------------------------------------------------------- editing

void CICLadderon::SetSizeSignCount(int n)
{
    // Records not made yet are not made for this; the number is noted for SizeSigns to use.
    if (SizeSignsMade()) {
        SizeSigns().Recreate(n);
    } else {
        if (n < 0)
            throw CInvalidArgException();
        m_nUnmadeSizeSigns = n;
    }
    // The tables follow in either case, so that entries and records stay paired.
    for (auto& table : m_arTables)
        table->SetEntryCount(n);
}

void CICLadderon::AppendSizeSign()
{
    SizeSigns().Append();
    SizeSigns().Post();
    SizeSigns().ShowActiveRecord();
    for (auto& table : m_arTables)
        table->AppendEntry();
}

void CICLadderon::InsertSizeSign(int i)
{
    const int count = SizeSigns().GetNumRecords();
    i = std::clamp(i, 0, count);
    // The tables are tested before the record is inserted: a throw halfway would leave records and
    // entries shifted against each other.
    for (const auto& table : m_arTables) {
        if (i > table->GetEntryCount())
            throw CInvalidArgException();
    }
    // There is no record at count to insert before, so this position is an append.
    if (i == count) {
        SizeSigns().Append();
    } else {
        SizeSigns().GotoRecord(i);
        SizeSigns().Insert();
    }
    SizeSigns().Post();
    for (auto& table : m_arTables)
        table->InsertEntry(i);
}

void CICLadderon::DeleteSizeSign(int i)
{
    // A negative index is quietly ignored, while one past the last record throws.
    if (i < 0)
        return;
    if (i >= SizeSigns().GetNumRecords())
        throw CInvalidArgException();
    for (const auto& table : m_arTables) {
        if (i >= table->GetEntryCount())
            throw CInvalidArgException();
    }
    SizeSigns().GotoRecord(i);
    SizeSigns().Delete();
    for (auto& table : m_arTables)
        table->RemoveEntry(i);
}

void CICLadderon::MoveSizeSignDown(int i)
{
    // The last record has nothing below it to change places with, hence count - 2. An index out of
    // range or a record that cannot be edited is ignored, and the tables then stay unmoved too.
    if (i < 0 || i > SizeSigns().GetNumRecords() - 2 || !SizeSigns().CanEditRecord(i))
        return;
    SizeSigns().GotoRecord(i);
    SizeSigns().MoveRecordDown();
    for (auto& table : m_arTables)
        table->MoveEntryDown(i);
}

void CICLadderon::MoveSizeSignUp(int i)
{
    if (i < 1 || i > SizeSigns().GetNumRecords() - 1 || !SizeSigns().CanEditRecord(i))
        return;
    SizeSigns().GotoRecord(i);
    SizeSigns().MoveRecordUp();
    for (auto& table : m_arTables)
        table->MoveEntryUp(i);
}

void CICLadderon::AppendTable()
{
    m_arTables.push_back(NewTable());
    SelectTable(GetTableCount() - 1);
}

void CICLadderon::InsertTable()
{
    // The new table goes in front of the current one, takes over its index and becomes the current
    // table.
    const int at = std::clamp(m_nCurTable, 0, GetTableCount());
    m_arTables.insert(m_arTables.begin() + at, NewTable());
    SelectTable(at);
}

void CICLadderon::DeleteTable()
{
    // The last remaining table is kept, so there is still one to select afterwards.
    if (GetTableCount() < 2)
        return;
    int at = std::clamp(m_nCurTable, 0, GetTableCount() - 1);
    m_arTables.erase(m_arTables.begin() + at);
    // The same index now means the table that followed the deleted one. If the deleted table was
    // the last, the one before it is selected: of 3 tables with 2 current, deleting leaves 1
    // current.
    if (at >= GetTableCount())
        at = GetTableCount() - 1;
    SelectTable(at);
}

// ---------------------------------------------------------------- archive

// A set as read, before it replaces the set's own parts.
struct CICLadderon::Loaded
{
    int units = kDefaultUnits;
    int allCombinations = 1;
    QString description;
    QString base[3];
    QString names[3];
    QStringList values[3];
    std::vector<std::vector<int>> presence;
    std::vector<std::unique_ptr<CICGradTableInfo>> tables;
    // The size signs' names and designations back to back, and where each
    // ends: a set's texts make no text each on the way to their records.
    std::u16string signTexts;
    // Two ends per sign, the name at 2r and the designation at 2r + 1. Name "ab" with designation
    // "C" is kept as "abC" with the ends 2 and 3.
    std::vector<qsizetype> signEnds;
};

void CICLadderon::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        Store(ar);
        return;
    }
    Loaded loaded;
    // An exception while reading leaves this set as it was, since nothing of it is touched before
    // TakeOver.
    Load(ar, loaded);
    TakeOver(loaded);
}

void CICLadderon::Store(CArchive& ar)
{
    // Numbers edited in the records reach the archive through the current table, so they are
    // stored there before the tables are written.
    if (!m_arTables.empty())
        StoreCurrentTable();
    if (m_bUnicode)
        m_nVersion = 4;
    const bool unicode = m_bUnicode != 0;
    auto put = [&](const QString& text) {
        if (unicode)
            ar.WriteStringW(text);
        else
            ar.WriteStringA(text);
    };
    // The order of writing from here on is the order Load reads in, and a change to one needs the
    // same change to the other. Readers recognise this layout by a leading number of 3 or more.
    ar << int(unicode ? 4 : 3) << m_nUnits;
    put(m_strDescription);
    for (const QString& base : m_strBase)
        put(base);
    for (const QString& name : m_strParamName)
        put(name);
    for (int p = 0; p < 3; ++p) {
        ar << int(m_arValues[p].size());
        for (const QString& value : m_arValues[p]) {
            if (p == 1)
                ar.WriteStringW(value);   // heights always as UTF-16
            else
                put(value);
        }
    }
    // Cells for every fullness; an array out of step with the lists is
    // written padded or cut so that the file reads back.
    const size_t cells = size_t(GetSizeCount()) * size_t(GetHeightCount());
    for (int f = 0; f < GetFullnessCount(); ++f) {
        for (size_t c = 0; c < cells; ++c) {
            // The cell count read back comes from the lengths of the three lists, not from a
            // stored number, so exactly that many cells have to be written.
            const bool have = size_t(f) < m_arPresence.size() && c < m_arPresence[size_t(f)].size();
            ar << (have ? m_arPresence[size_t(f)][c] : 0);
        }
    }
    ar << int(m_arTables.size());
    for (const auto& table : m_arTables)
        ar.WriteObject(table.get());
    const int count = SizeSigns().GetNumRecords();
    ar << count;
    for (int r = 0; r < count; ++r) {
        put(SizeSigns().GetName(r));
        put(SizeSigns().GetDef(r));
    }
}

void CICLadderon::Load(CArchive& ar, Loaded& loaded)
{
    int version = 0;
    ar >> version;
    if (version >= 3) {
        ar >> loaded.units;
        loaded.description = ar.ReadString();
        for (QString& base : loaded.base)
            base = ar.ReadString();
    } else {
        // A leading number below 3 is not a version but the units themselves, in a layout that has
        // no description and no base values; the bases are then taken from the lists further down.
        loaded.units = version;
    }
    for (QString& name : loaded.names)
        name = ar.ReadString();

    // The lists first, then the presence cells checked against the bytes
    // left: only then is the table of sizes x heights x fullnesses made.
    for (QStringList& values : loaded.values) {
        // A string takes at least one byte in the archive, which keeps a damaged count from
        // reserving a huge list.
        const int n = ReadCount(ar, 1);
        values.reserve(n);
        for (int i = 0; i < n; ++i)
            values.append(ar.ReadString());
    }
    const uint64_t cells = uint64_t(loaded.values[0].size()) * uint64_t(loaded.values[1].size());
    const uint64_t fullnesses = uint64_t(loaded.values[2].size());
    // The product of two int counts fits in 64 bits, but the fullnesses and 4 bytes per cell might
    // not, so this is tested by division, with zero cells kept out of the divisor. An overflow
    // asks for UINT64_MAX bytes, which no archive has left. As a normal case, 10 sizes, 4 heights
    // and 3 fullnesses need 480 bytes.
    const bool tooMany = cells != 0 && fullnesses > UINT64_MAX / 4 / cells;
    ar.CheckBytesLeft(tooMany ? UINT64_MAX : cells * fullnesses * 4);
    for (int p = 0; p < 3; ++p) {
        // An empty base value falls back to the first entry of its list.
        if (loaded.base[p].isEmpty() && !loaded.values[p].isEmpty())
            loaded.base[p] = loaded.values[p].front();
    }

    // One array of sizes x heights cells per fullness.
    loaded.presence.resize(size_t(fullnesses));
    bool allZero = true;
    for (std::vector<int>& array : loaded.presence) {
        array.resize(size_t(cells));
        for (int& cell : array) {
            ar >> cell;
            if (cell != 0)
                allZero = false;
        }
    }
    // The flag is not stored but derived: a grid of zeros, or one without cells, means that every
    // combination exists. One cell other than zero makes the presence cells count.
    loaded.allCombinations = allZero ? 1 : 0;

    const int tables = ReadCount(ar, 2);
    for (int t = 0; t < tables; ++t) {
        bool shared = false;
        CObject* object = ar.ReadObject(KV_RUNTIME_CLASS(CICGradTableInfo), &shared);
        auto* table = static_cast<CICGradTableInfo*>(object);
        // An archive may hold a null object, and the code using m_arTables dereferences its
        // pointers untested.
        if (table == nullptr)
            ThrowBadArchive(ar);
        // A table stored twice is read back as two tables of their own.
        loaded.tables.push_back(shared ? std::make_unique<CICGradTableInfo>(*table)
                                       : std::unique_ptr<CICGradTableInfo>(table));
    }

    const int signs = ReadCount(ar, 2);
    loaded.signEnds.reserve(size_t(signs) * 2);
    // Room for signs of usual length; the count was checked against the
    // bytes left.
    loaded.signTexts.reserve(size_t(signs) * 24);
    for (int r = 0; r < 2 * signs; ++r) {
        ar.ReadStringAppend(loaded.signTexts);
        loaded.signEnds.push_back(qsizetype(loaded.signTexts.size()));
    }
    // The first table is selected when the set is taken over: a sign that
    // is defined and has no entry there is refused before anything changes.
    if (!loaded.tables.empty()) {
        // A text counts as its record keeps it: up to the first zero unit.
        const auto present = [&loaded](size_t text) {
            const qsizetype start = text == 0 ? 0 : loaded.signEnds[text - 1];
            return loaded.signEnds[text] > start && loaded.signTexts[size_t(start)] != 0;
        };
        const int entries = loaded.tables.front()->GetEntryCount();
        // Tests ahead what SelectTable will require of the first table, so that TakeOver does not
        // throw after it has begun to change the set. Signs with neither name nor designation may
        // go without an entry.
        for (int r = std::max(entries, 0); r < signs; ++r) {
            if (present(size_t(2 * r)) || present(size_t(2 * r + 1)))
                throw CInvalidArgException();
        }
    }
}

void CICLadderon::CopyFrom(const CICLadderon& other, bool otherIsCopy)
{
    m_bUnicode = other.m_bUnicode;
    m_nUnits = other.m_nUnits;
    m_nVersion = other.m_nVersion;
    m_bAllCombinations = other.m_bAllCombinations;
    m_strDescription = other.m_strDescription;
    for (int p = 0; p < 3; ++p) {
        m_strBase[p] = other.m_strBase[p];
        m_arValues[p] = other.m_arValues[p];
    }
    m_arPresence = other.m_arPresence;
    // The tables are cleared before the other set's are read, so other must not be this same set.
    // Each table is copied, and the two sets share none.
    m_arTables.clear();
    for (const auto& table : other.m_arTables)
        m_arTables.push_back(std::make_unique<CICGradTableInfo>(*table));
    // The records are copied along with the index, so numbers edited in the other set and not yet
    // stored in its table come over as well.
    m_nCurTable = other.m_nCurTable;
    CICSizeSign& signs = other.SizeSigns();
    // A table still to be made needs no records: the copy replaces them.
    if (!SizeSignsMade())
        m_nUnmadeSizeSigns = 0;
    if (otherIsCopy)
        SizeSigns().MakeCopyOfCopy(signs);
    else
        SizeSigns().MakeCopyOf(&signs, 0, signs.GetNumRecords() - 1);
    SizeSigns().DisableRollback();
    // The calculated values are no stored field, which the row copy skips:
    // taken one by one, they are the measurements of the last trio.
    const CICField* calc = signs.GetField(CICSizeSign::fldCalcValue);
    const int rows = std::min(signs.GetNumRecords(), SizeSigns().GetNumRecords());
    for (int r = 0; r < rows; ++r)
        if (!calc->GetIsNull(signs.GetRecordPtr(r)))
            SizeSigns().PutCalcValue(r, calc->GetAsDouble(signs.GetRecordPtr(r)));
    for (int p = 0; p < 3; ++p)
        SetParamName(p, other.m_strParamName[p]);
}

void CICLadderon::TakeOver(Loaded& loaded)
{
    // Loading keeps the version and the Unicode flag.
    m_nUnits = loaded.units;
    m_bAllCombinations = loaded.allCombinations;
    m_strDescription = std::move(loaded.description);
    for (int p = 0; p < 3; ++p) {
        m_strBase[p] = std::move(loaded.base[p]);
        SetParamName(p, loaded.names[p]);
        m_arValues[p] = std::move(loaded.values[p]);
    }
    m_arPresence = std::move(loaded.presence);
    m_arTables = std::move(loaded.tables);
    m_nCurTable = 0;

    // The set is left as setting the texts row by row would leave it:
    // changed, on its last row.
    const size_t texts = loaded.signEnds.size();
    std::vector<QStringView> views(texts);
    qsizetype start = 0;
    for (size_t i = 0; i < texts; ++i) {
        // The views point into loaded.signTexts and hold only while that string is unchanged, so
        // they are used up before this method returns.
        views[i] = QStringView(loaded.signTexts.data() + start, loaded.signEnds[i] - start);
        start = loaded.signEnds[i];
    }
    const int count = int(texts / 2);
    // A table not made yet is made for the records read, with none of its
    // own to throw away.
    if (!SizeSignsMade())
        m_nUnmadeSizeSigns = 0;
    CICSizeSign& signs = SizeSigns();
    signs.RecreateWithTexts(count, views.data());
    if (count > 0) {
        signs.SetModified();
        signs.GotoRecord(count - 1);
    }
    // Runs last because it needs the records with their texts in place: it fills only the defined
    // ones from the first table.
    if (!m_arTables.empty())
        SelectTable(m_nCurTable);
}

void CICLadderon::WriteFileSignature(CArchive& ar, bool editor)
{
    ar.Write(editor ? kSignatureEditor : kSignatureProgram, 8);
}

bool CICLadderon::IsValidSignature(const char bytes[8])
{
    return std::memcmp(bytes, kSignatureProgram, 8) == 0 || std::memcmp(bytes, kSignatureEditor, 8) == 0;
}

void CICLadderon::ReadFileSignature(CArchive& ar)
{
    char bytes[8] = {};
    // A file shorter than the signature is refused like one with a wrong signature. The message is
    // shown here, before the exception is thrown. Serialize does not read these 8 bytes, so for a
    // file this call has to come first.
    if (ar.Read(bytes, 8) != 8 || !IsValidSignature(bytes)) {
        kv::MessageBox(QStringLiteral("Invalid SizeSign file version!"), kv::MsgOk);
        throw CUserException();
    }
}

void CICLadderon::SaveToFile(const QString& path, bool editor)
{
    // A bare file name has no folder to create.
    const QString folder = GetPathFolderNoSlash(path);
    if (!folder.isEmpty() && !QFileInfo(folder).isDir() && !CreateDirectoryChain(folder))
        throw CICException(IDS_CANNOT_CREATE_FOLDER, folder);
    kv::CheckedSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw CICException(IDS_CANNOT_OPEN_FOR_WRITING, path);
    bool written = false;
    try {
        // The archive lives in its own block so that it is gone before the file is committed. The
        // explicit Flush inside the try makes a failure to write the last buffered bytes count as
        // a failed save.
        CArchive ar(&file, CArchive::store, path);
        WriteFileSignature(ar, editor);
        Serialize(ar);
        ar.Flush();
        written = true;
    } catch (...) {
    }
    // Errors from storing were swallowed above, so they end here together with a failed commit:
    // the writing is cancelled and the caller gets one kind of exception, with the path.
    if (!written || !file.CommitChecked()) {
        file.cancelWriting();
        throw CICException(IDS_CANNOT_WRITE_FILE, path);
    }
}

// ---------------------------------------------------------------- rule tables

void CICLadderon::SetRuleTableReader(RuleTableReader reader)
{
    RuleReader() = std::move(reader);
}

int CICLadderon::ImportRuleTable(const QString& path)
{
    const RuleTableReader& reader = RuleReader();
    QStringList sizes;
    QString sample;
    // Without a reader, or when it fails, the set is still untouched, because the reset comes only
    // in ImportRuleSizes.
    if (!reader || !reader(path, 1.0, sizes, sample))
        return 0;
    ImportRuleSizes(sizes, sample);
    return 1;
}

void CICLadderon::ImportRuleSizes(const QStringList& sizes, const QString& sampleSize)
{
    // Empties the lists first, so the counts below grow from zero. Setting the fullness count last
    // makes its one presence array at full size, filled with zeros.
    Reset();
    const QString none = QStringLiteral("-");
    SetSizeName(QStringLiteral("Size"));
    SetHeightName(none);
    SetFullnessName(none);
    SetSizeCount(int(sizes.size()));
    SetHeightCount(1);
    SetFullnessCount(1);
    for (int i = 0; i < sizes.size(); ++i)
        m_arValues[0][i] = sizes[i];
    m_arValues[1][0] = none;
    m_arValues[2][0] = none;
    m_strBase[0] = sampleSize;
    m_strBase[1] = none;
    m_strBase[2] = none;
    // The rules grade every listed size from the sample size, so the one
    // table spans the whole list and every combination exists: the set
    // grades without leaning on the model's option flags, which a saved
    // document does not keep.
    m_bAllCombinations = 1;
    const int sample = int(sizes.indexOf(sampleSize));
    // Sizes S, M, L with sample M give the range 0 to 2 with base 1. A sample that is not listed
    // gives -1 from indexOf and is raised to 0, the first size; an empty list gives the range 0 to
    // 0.
    GetTable(0)->SetRange(CICGradTableInfo::paramSize, 0, std::max(int(sizes.size()) - 1, 0), std::max(sample, 0));
}
