// The document's side of the DOS-set import: the set rebuilt from the
// records of one name, then saved under that name when the user agrees.

#include "ladderon/dossizesign.h"
#include "ladderon/ladderondoc.h"

#include "geometry/exception.h"
#include "geometry/pathfunctions.h"
#include "geometry/textfunctions.h"
#include "platform/strings.h"

#include <algorithm>
#include <climits>


namespace {

// A range of more values than any garment set has marks a damaged file:
// adding them one by one would hang the program.
constexpr long long kMaxRangeValues = 1000;

// Lower and upper bound of "88-100"; without "-" both are the lower one.
void RangeBounds(const QString& text, long long* lower, long long* upper)
{
    auto number = [](const QString& part) { return std::clamp<long long>(kv::ParseLong(part), INT_MIN, INT_MAX); };
    *lower = number(text);
    const int dash = int(text.indexOf(QLatin1Char('-'), 1));
    *upper = dash > 0 ? number(text.mid(dash + 1)) : *lower;
}

long long RangeValueCount(const QString& text, int step)
{
    if (step <= 0)
        return 0;
    long long lower = 0, upper = 0;
    RangeBounds(text, &lower, &upper);
    return upper < lower ? 0 : (upper - lower) / step + 1;
}

QString NumberText(long long value)
{
    return kv::Sprintf(QStringLiteral("%ld"), value);
}

// Adds a value to a list kept in ascending numeric order without
// duplicates; the presence cells follow the list.
void AddValue(CICLadderon& set, int param, long long value)
{
    const QString text = NumberText(value);
    const QStringList& list = param == 0 ? set.GetSizes() : param == 1 ? set.GetHeights() : set.GetFullnesses();
    if (list.contains(text))
        return;
    QStringList values = list;
    int at = 0;
    for (int i = 0; i < values.size(); ++i)
        if (kv::ParseLong(values[i]) < value)
            at = i + 1;
    values.insert(at, text);
    const int n = int(values.size());
    if (param == 0) {
        set.SetSizeCount(n);
        for (int i = 0; i < n; ++i)
            set.SetParam1Value(i, values[i]);
    } else if (param == 1) {
        set.SetHeightCount(n);
        for (int i = 0; i < n; ++i)
            set.SetParam2Value(i, values[i]);
    } else {
        set.SetFullnessCount(n);
        for (int i = 0; i < n; ++i)
            set.SetParam3Value(i, values[i]);
    }
}

// AddSizeRange / AddHeightRange: lower, lower + step, ... up to the upper
// bound; nothing for a step of 0 or below.
void AddRange(CICLadderon& set, int param, const QString& text, int step)
{
    if (step <= 0)
        return;
    long long lower = 0, upper = 0;
    RangeBounds(text, &lower, &upper);
    for (long long v = lower; v <= upper; v += step)
        AddValue(set, param, v);
}

// FindSizeIndex and its kin: the position of the number's text, 0 when
// the list lacks it.
int FindIndex(const QStringList& list, long long value)
{
    const int i = int(list.indexOf(NumberText(value)));
    return i < 0 ? 0 : i;
}

} // namespace

void CLadderonDoc::RebuildFromDosRecords(const std::vector<CICDosSizeSign>& records, const QString& name,
                                         double factor)
{
    std::vector<const CICDosSizeSign*> chosen;
    for (const CICDosSizeSign& record : records) {
        if (record.GetName() != name)
            continue;
        if (RangeValueCount(record.GetSizeRange(), record.m_nSizeStep) > kMaxRangeValues
            || RangeValueCount(record.GetHeightRange(), record.m_nHeightStep) > kMaxRangeValues)
            throw CICException(QStringLiteral("corrupted file"));
        chosen.push_back(&record);
    }

    CICSizeSign& signs = m_set.GetSizeSigns();
    signs.LockControls();
    struct Unlock
    {
        CICSizeSign* signs;
        void Release()
        {
            if (signs != nullptr)
                signs->UnLockControls(1);
            signs = nullptr;
        }
        ~Unlock() { Release(); }
    } unlock{&signs};

    m_set.Reset();
    m_set.SetSizeCount(0);
    m_set.SetHeightCount(0);
    m_set.SetFullnessCount(0);
    m_set.SetSizeName(kv::LoadStr(IDS_SIZE));
    m_set.SetHeightName(kv::LoadStr(IDS_HEIGHT));
    m_set.SetFullnessName(kv::LoadStr(IDS_FULLNESS));

    for (const CICDosSizeSign* record : chosen) {
        AddRange(m_set, 0, record->GetSizeRange(), record->m_nSizeStep);
        AddRange(m_set, 1, record->GetHeightRange(), record->m_nHeightStep);
        AddValue(m_set, 2, record->m_nFullness);
    }

    // The rows: the used entries of the first record, in order.
    const CICDosSizeSign* source = chosen.empty() ? nullptr : chosen.front();
    int used = 0;
    for (int k = 0; source != nullptr && k < CICDosSizeSign::kEntries; ++k)
        used += source->IsEntryUsed(k) ? 1 : 0;
    m_set.SetSizeSignCount(used);
    for (int k = 0, row = 0; source != nullptr && k < CICDosSizeSign::kEntries; ++k) {
        if (source->IsEntryUsed(k))
            signs.SetTexts(row++, source->GetEntryName(k), source->GetEntryDef(k));
    }

    using P = CICGradTableInfo;
    int t = 0;
    for (const CICDosSizeSign* record : chosen) {
        if (t >= m_set.GetTableCount())
            m_set.AppendTable();
        CICGradTableInfo& table = *m_set.GetTable(t);
        long long lower = 0, upper = 0;
        RangeBounds(record->GetSizeRange(), &lower, &upper);
        table.SetRange(P::paramSize, FindIndex(m_set.GetSizes(), lower), FindIndex(m_set.GetSizes(), upper),
                       FindIndex(m_set.GetSizes(), record->m_nBaseSize));
        RangeBounds(record->GetHeightRange(), &lower, &upper);
        table.SetRange(P::paramHeight, FindIndex(m_set.GetHeights(), lower), FindIndex(m_set.GetHeights(), upper),
                       FindIndex(m_set.GetHeights(), record->m_nBaseHeight));
        const int fullness = FindIndex(m_set.GetFullnesses(), record->m_nFullness);
        table.SetRange(P::paramFullness, fullness, fullness, fullness);
        table.SetName(kv::Sprintf(QStringLiteral("%s %d %s %s %d %d %d %d"), record->GetName(),
                                  int(record->m_nFullness), record->GetSizeRange(), record->GetHeightRange(),
                                  int(record->m_nBaseSize), int(record->m_nBaseHeight), int(record->m_nSizeStep),
                                  int(record->m_nHeightStep)));
        for (int k = 0; k < CICDosSizeSign::kEntries; ++k) {
            if (!record->IsEntryUsed(k))
                continue;
            const QString def = record->GetEntryDef(k);
            for (int r = 0; r < signs.GetNumRecords(); ++r) {
                if (signs.GetDef(r) != def)
                    continue;
                CICValAndDelta3 entry;
                entry.m_dDelta1 = factor * record->m_arSizeInc[size_t(k)];
                entry.m_dDelta2 = factor * record->m_arHeightInc[size_t(k)];
                entry.m_dDelta3 = 0.0;
                entry.m_dValue = factor * record->m_arEntries[size_t(k)].value;
                table.SetEntry(r, entry);
                break;
            }
        }
        ++t;
    }
    m_set.SelectTable(0);
    // The views are refilled after the unlock's full refresh, which would
    // put the grid's columns back to their fields' widths.
    unlock.Release();
    // A new set: it starts on its first row, as an opened one does.
    ShowFirstRow();
}

void CLadderonDoc::ImportDosSet(const std::vector<CICDosSizeSign>& records, const QString& name, double factor)
{
    RebuildFromDosRecords(records, name, factor);
    // The imported set is a new one: saving it never goes over the file
    // that was open before.
    SetPathName(QString());
    QString file = GetPathFileName(name);
    AppendUnderscoreAfterUpperCase(file);
    m_strTitle = file;
    file += QStringLiteral(".grd");
    SetModifiedFlag(true);
    if (m_pHost != nullptr && m_pHost->PromptSaveFileName(file, IDS_SAVE_AS))
        DoSave(file, true);
}
