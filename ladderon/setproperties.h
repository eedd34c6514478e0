#pragma once
// The frame of a size-sign set as the properties dialog edits it: the three
// parameters' names, value lists and base values, the length unit and the
// description; and the set's presence codes as the allowed-combinations
// dialog edits them. Everything is checked before the set changes.

#include <QString>
#include <QStringList>
#include <vector>

class CICLadderon;
class CLadderonDoc;

struct CLadderonSetProperties
{
    enum : unsigned {
        IDS_ASK_UNITS = 2000,
        IDS_ASK_CONVERT = 3046,
        IDS_BASE_MISSING = 3054,
        IDS_SAME_VALUES = 3058,
        IDS_BASE_REMOVED = 3059,
        IDS_LIST_EMPTY = 3060,
        // Values kept of a line.
        kMaxValueLength = 100,
    };

    QString names[3];
    // One value per line.
    QString values[3];
    QString bases[3];
    int units = 2;
    QString description;

    // The dialog's opening state.
    void LoadFrom(const CICLadderon& set);
    // The OK button: the unit questions (No to 2000 gives false and changes
    // nothing), the checks (CICException 3060, 3058, 3054 or 3059, the set
    // unchanged), then the set rewritten: tables re-indexed where values
    // were inserted or removed, values converted to a new unit when asked,
    // and the document marked modified.
    bool Apply(CLadderonDoc& doc) const;

    // The lines of a value-list edit: cut to 100 characters, empty ones
    // left out, nothing trimmed.
    static QStringList SplitValues(const QString& text);
    // The old indexes where values were inserted (growing list) or removed
    // (shrinking list); empty when the count is the same.
    static std::vector<int> ChangeList(const QStringList& oldList, const QStringList& newList);
    // The number of 0.1 mm in a unit (codes 0 to 5).
    static double UnitFactor(int units);
};

// The allowed combinations: one code per size, height and fullness; a
// code below 1 marks a combination that does not exist.
class CLadderonPresenceCodes
{
public:
    // The set's counts and codes (a cell the set lacks reads 0).
    void Load(const CICLadderon& set);
    // Every code back into the set's presence cells. Only then does a set
    // whose codes are all 0 count every combination as allowed again.
    void Store(CICLadderon& set) const;

    int Sizes() const { return m_nSizes; }
    int Heights() const { return m_nHeights; }
    int Fullnesses() const { return m_nFullnesses; }
    int Code(int size, int height, int fullness) const;
    void SetCode(int size, int height, int fullness, int code);
    // Numbers the combinations of one fullness row by row (X) or column by
    // column (Y), from 1.
    void AutoX(int fullness);
    void AutoY(int fullness);
    // The integer at the start of a cell text: blanks, a sign, digits; 0
    // without digits.
    static int ParseCode(const QString& text);

private:
    size_t At(int size, int height, int fullness) const;

    int m_nSizes = 0;
    int m_nHeights = 0;
    int m_nFullnesses = 0;
    std::vector<int> m_arCodes;
};
