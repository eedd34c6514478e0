#pragma once
// One grading table of a size-sign set: the index ranges and base indexes of
// the three grading parameters it covers, and per size sign its value at the
// base trio with the change per index step of each parameter.

#include "platform/cobject.h"

#include <QString>
#include <vector>

// One size sign's entry of a grading table, in its stored order.
struct CICValAndDelta3
{
    double m_dDelta1 = 0.0;   // per size step
    double m_dDelta2 = 0.0;   // per height step
    double m_dDelta3 = 0.0;   // per fullness step
    double m_dValue = 0.0;    // at the table's base trio

    bool operator==(const CICValAndDelta3&) const = default;
};

class CICGradTableInfo : public CObject
{
    KV_DECLARE_SERIAL(CICGradTableInfo)
public:
    // The three grading parameters, in the order of the nine indexes.
    enum { paramSize = 0, paramHeight = 1, paramFullness = 2 };

    CICGradTableInfo() = default;

    // Nine int32 indexes, the name and the description (as UTF-16 when the
    // Unicode flag is set, else 8-bit), the entry count and the entries.
    void Serialize(CArchive& ar) override;

    // Minimum, maximum and base index of a parameter; a parameter outside
    // 0..2 is an invalid argument.
    int GetMin(int param) const { return m_arRange[Param(param)].min; }
    int GetMax(int param) const { return m_arRange[Param(param)].max; }
    int GetBase(int param) const { return m_arRange[Param(param)].base; }
    void SetMin(int param, int index) { m_arRange[Param(param)].min = index; }
    void SetMax(int param, int index) { m_arRange[Param(param)].max = index; }
    void SetBase(int param, int index) { m_arRange[Param(param)].base = index; }
    void SetRange(int param, int min, int max, int base);
    // Whether min <= index <= max for the parameter.
    bool Holds(int param, int index) const;
    // 0 inside the range, else the distance to the nearer end (at most INT_MAX).
    int Distance(int param, int index) const;

    // The first stored text (shown by the set editor as the table's name)
    // and the second (its description).
    const QString& GetName() const { return m_strName; }
    void SetName(const QString& name) { m_strName = name; }
    const QString& GetDescription() const { return m_strDescription; }
    void SetDescription(const QString& text) { m_strDescription = text; }

    // Entries: one per size sign. An index outside the entries is an
    // invalid argument.
    int GetEntryCount() const { return int(m_arEntries.size()); }
    const CICValAndDelta3& GetEntry(int i) const { return m_arEntries[Entry(i)]; }
    CICValAndDelta3& GetEntry(int i) { return m_arEntries[Entry(i)]; }
    void SetEntry(int i, const CICValAndDelta3& entry) { m_arEntries[Entry(i)] = entry; }
    // New entries are zero.
    void SetEntryCount(int count);
    // Inserts a zero entry before i (0 <= i <= count).
    void InsertEntry(int i);
    void RemoveEntry(int i);
    void AppendEntry() { m_arEntries.emplace_back(); }
    // Swap entries i and i + 1 / i - 1 and i; nothing when the pair is not
    // inside the entries.
    void MoveEntryDown(int i);
    void MoveEntryUp(int i);

    // Set by the owner before writing; nothing in the suite sets it, so the
    // two texts are normally 8-bit.
    int m_bUnicode = 0;

private:
    struct Range { int min = 0; int max = 0; int base = 0; };
    static size_t Param(int param);
    size_t Entry(int i) const;

    Range m_arRange[3];
    std::vector<CICValAndDelta3> m_arEntries;
    QString m_strName;
    QString m_strDescription;
};
