#pragma once
// The grading information of a size-sign set: three grading parameters with
// their admissible values, the combinations (trios) that exist, the
// size-sign table and the grading tables that give every size sign's value
// for any trio. Stored on its own in ".grd" files and inside documents.
//
// Grading works on positions in the value lists; the value texts play no
// part in the computation.

#include "model/gradtableinfo.h"
#include "model/sizesign.h"
#include "platform/cobject.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CArchive;

class CICLadderon : public CObject
{
    KV_DECLARE_SERIAL(CICLadderon)
public:
    // Flags of FindTableForTrio and CalcValuesForTrio.
    enum : int { findNoPresenceCheck = 1, findNearest = 2 };
    static constexpr int kInitialSizeSigns = 20;
    static constexpr int kDefaultUnits = 2;   // centimetres

    // The 8 bytes in front of the archive of a ".grd" file: the construction
    // program writes the first, the set editor the second.
    static const char kSignatureProgram[8];
    static const char kSignatureEditor[8];

    CICLadderon();
    ~CICLadderon() override;
    CICLadderon(const CICLadderon&) = delete;
    CICLadderon& operator=(const CICLadderon&) = delete;

    // Life and storage.
    // Deletes the presence arrays and the tables and empties the value lists.
    void Clear();
    // Everything of the other set, its size-sign rows as they stand (values
    // of the last trio included). otherIsCopy: the other set is itself such
    // a copy, read only (several threads may copy it at once) and its rows
    // taken as they stand.
    void CopyFrom(const CICLadderon& other, bool otherIsCopy = false);
    // Clear, then 20 empty size signs, one table of 20 zero entries, current
    // table 0, units centimetres.
    void Reset();
    // Storing first copies the size-sign records into the current table.
    // Loading reads into a fresh set and takes it over only when the whole
    // archive was read, so a failed load leaves the set as it was.
    void Serialize(CArchive& ar) override;
    // Writes a ".grd" file with the construction program's signature, or
    // the set editor's (CICException 2143, 2004 or 2293 on failure). The
    // file is written beside the target and renamed over it: a failure
    // keeps the old file.
    void SaveToFile(const QString& path, bool editor = false);
    // Writes / checks the 8-byte signature. A wrong one shows "Invalid
    // SizeSign file version!" and throws the silent user exception.
    static void WriteFileSignature(CArchive& ar, bool editor);
    static void ReadFileSignature(CArchive& ar);
    static bool IsValidSignature(const char bytes[8]);

    // A one-parameter set from an AAMA rule table: 1, or 0 (the set as it
    // was) when the table cannot be read or no reader is installed.
    int ImportRuleTable(const QString& path);
    // The set part of the import: sizes in their order and the sample size.
    void ImportRuleSizes(const QStringList& sizes, const QString& sampleSize);
    // Reads a rule table (path, scale factor) into its size list and sample
    // size; false when it cannot be read. Installed by the exchange-format
    // code, which lies above this folder.
    using RuleTableReader = std::function<bool(const QString&, double, QStringList&, QString&)>;
    static void SetRuleTableReader(RuleTableReader reader);

    // Flags and plain members.
    int GetUnicode() const { return m_bUnicode; }
    void SetUnicode(int unicode) { m_bUnicode = unicode; }
    int GetVersion() const { return m_nVersion; }
    int GetUnits() const { return m_nUnits; }
    void SetUnits(int units) { m_nUnits = units; }
    int GetAllCombinations() const { return m_bAllCombinations; }
    void SetAllCombinations(int all) { m_bAllCombinations = all; }
    const QString& GetDescription() const { return m_strDescription; }
    void SetDescription(const QString& text) { m_strDescription = text; }
    // The set editor keeps the name of the set's author in the description.
    const QString& GetAuthor() const { return m_strDescription; }
    void SetAuthor(const QString& name) { m_strDescription = name; }

    // Value lists (0 sizes, 1 heights, 2 fullnesses).
    int FindSize(const QString& value) const { return m_arValues[0].indexOf(value); }
    int FindHeight(const QString& value) const { return m_arValues[1].indexOf(value); }
    int FindFullness(const QString& value) const { return m_arValues[2].indexOf(value); }
    int GetSizeCount() const { return int(m_arValues[0].size()); }
    int GetHeightCount() const { return int(m_arValues[1].size()); }
    int GetFullnessCount() const { return int(m_arValues[2].size()); }
    // An index outside the list is an invalid argument.
    QString GetParam1Value(int i) const { return Value(0, i); }
    QString GetParam2Value(int i) const { return Value(1, i); }
    QString GetParam3Value(int i) const { return Value(2, i); }
    void SetParam1Value(int i, const QString& text) { SetValue(0, i, text); }
    void SetParam2Value(int i, const QString& text) { SetValue(1, i, text); }
    void SetParam3Value(int i, const QString& text) { SetValue(2, i, text); }
    const QStringList& GetSizes() const { return m_arValues[0]; }
    const QStringList& GetHeights() const { return m_arValues[1]; }
    const QStringList& GetFullnesses() const { return m_arValues[2]; }

    QString GetParam1Name() const { return m_strParamName[0]; }
    QString GetParam2Name() const { return m_strParamName[1]; }
    QString GetParam3Name() const { return m_strParamName[2]; }
    // Also the display labels of the three delta columns.
    void SetSizeName(const QString& name) { SetParamName(0, name); }
    void SetHeightName(const QString& name) { SetParamName(1, name); }
    void SetFullnessName(const QString& name) { SetParamName(2, name); }

    // Base values of the base trio (texts, not indexes).
    QString GetParam1Base() const { return m_strBase[0]; }
    QString GetParam2Base() const { return m_strBase[1]; }
    QString GetParam3Base() const { return m_strBase[2]; }
    void SetParam1Base(const QString& value) { m_strBase[0] = value; }
    void SetParam2Base(const QString& value) { m_strBase[1] = value; }
    void SetParam3Base(const QString& value) { m_strBase[2] = value; }

    // "%d" of the integer reading of the size plus four times that of the
    // fullness; indexes outside their lists are invalid arguments.
    QString GetParam4Value(int sizeIndex, int fullnessIndex) const;

    // Resize a value list; the presence cells follow. A list of removed
    // indexes (shrinking) or insertion positions (growing) keeps each cell
    // with its value; without one, cells are cut or added at the end. New
    // list entries are empty for the caller to fill.
    void SetSizeCount(int n, const std::vector<int>* changes = nullptr);
    void SetHeightCount(int n, const std::vector<int>* changes = nullptr);
    void SetFullnessCount(int n, const std::vector<int>* changes = nullptr);

    // Presence: one array per fullness, cell (s, h) at s * heights + h; a
    // cell above 0 means the trio exists. Outside the arrays: invalid
    // argument.
    int GetPresenceCell(int s, int h, int f) const;
    void SetPresenceCell(int s, int h, int f, int code);
    const std::vector<int>& GetPresenceArray(int f) const;

    // Grading tables.
    int GetTableCount() const { return int(m_arTables.size()); }
    CICGradTableInfo* GetTable(int i) const;
    QString GetTableName(int i) const { return GetTable(i)->GetName(); }
    int GetCurrentTableIndex() const { return m_nCurTable; }
    // 1 and the table (when out is given) or 0; see findNoPresenceCheck and
    // findNearest.
    int FindTableForTrio(int s, int h, int f, int* out, int flags) const;
    // Makes table i current and copies its entries into the defined records.
    void SelectTable(int i);
    // Copies the records back into the current table (zeros for records
    // that are not defined).
    void StoreCurrentTable();
    // Selects the trio's table and computes every designated size sign's
    // calculated value; 0 (nothing changed) when no table was found.
    int CalcValuesForTrio(int s, int h, int f, int flags);
    // The base trio when a table covers it, else the first covered trio
    // (fullness outermost, size innermost); 0 when none, the outputs then
    // at the list counts.
    int FindFirstCoveredTrio(int* s, int* h, int* f) const;
    int GetMinSizeIndex() const { return RangeEnd(0, false); }
    int GetMaxSizeIndex() const { return RangeEnd(0, true); }
    int GetMinHeightIndex() const { return RangeEnd(1, false); }
    int GetMaxHeightIndex() const { return RangeEnd(1, true); }
    int GetMinFullnessIndex() const { return RangeEnd(2, false); }
    int GetMaxFullnessIndex() const { return RangeEnd(2, true); }

    // Size signs; every table keeps one entry per record.
    CICSizeSign& GetSizeSigns() { return SizeSigns(); }
    const CICSizeSign& GetSizeSigns() const { return SizeSigns(); }
    int GetSizeSignCount() const;
    void SetSizeSignCount(int n);
    void AppendSizeSign();
    void InsertSizeSign(int i);
    void DeleteSizeSign(int i);
    void MoveSizeSignDown(int i);
    void MoveSizeSignUp(int i);
    void AppendTable();
    void InsertTable();
    void DeleteTable();

private:
    struct Loaded;

    QString Value(int param, int i) const;
    void SetValue(int param, int i, const QString& text);
    void SetParamName(int param, const QString& name);
    int RangeEnd(int param, bool max) const;
    void CheckCell(int s, int h, int f) const;
    std::unique_ptr<CICGradTableInfo> NewTable() const;
    // The size-sign table, made on first use: most sets (the copies a
    // document keeps, a set about to be replaced by one read) never show
    // theirs, and the table is the costly part of a set.
    CICSizeSign& SizeSigns() const;
    bool SizeSignsMade() const { return m_pSizeSigns.load(std::memory_order_acquire) != nullptr; }
    void Store(CArchive& ar);
    static void Load(CArchive& ar, Loaded& loaded);
    void TakeOver(Loaded& loaded);

    int m_bUnicode = 0;
    int m_nUnits = kDefaultUnits;
    int m_nVersion = 3;
    int m_bAllCombinations = 1;
    QString m_strDescription;
    QString m_strBase[3];
    QString m_strParamName[3];
    QStringList m_arValues[3];
    std::vector<std::vector<int>> m_arPresence;
    // Owned; null until made, with m_nUnmadeSizeSigns empty records then.
    mutable std::atomic<CICSizeSign*> m_pSizeSigns {nullptr};
    int m_nUnmadeSizeSigns = kInitialSizeSigns;
    // The parameters whose names label the delta columns (bit per parameter).
    unsigned m_nNamedParams = 0;
    std::vector<std::unique_ptr<CICGradTableInfo>> m_arTables;
    int m_nCurTable = 0;
};
