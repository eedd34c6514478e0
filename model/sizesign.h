#pragma once
// The size-sign table of a size-sign set: one record per size sign with its
// name and designation, and the value and deltas of the grading table
// currently selected. The record is the editing copy; the tables keep the
// numbers.

#include "tabulon/dataset.h"

#include <QString>

class CICSizeSign : public CICDataSet
{
    KV_DECLARE_DYNCREATE(CICSizeSign)
public:
    enum Fields {
        fldN = 0,
        fldName = 1,         // "SizeSignName"
        fldDef = 2,          // "SizeSignDef"
        fldValue = 3,        // "SizeSignValue"
        fldDelta1 = 4,       // "SizeSignDelta1" .. "SizeSignDelta3"
        fldDelta2 = 5,
        fldDelta3 = 6,
        fldCalcValue = 7,    // "SizeSignCalcValue", not stored
    };
    static constexpr int kInitialCount = 20;

    // The fields, kInitialCount empty records, browse state, undo off.
    CICSizeSign();
    // The same with count empty records (none for a set about to be read).
    explicit CICSizeSign(int count);

    QString GetName(int row) const;
    QString GetDef(int row) const;
    // Name or designation non-empty: takes part in table selection and in
    // storing the table.
    bool IsDefined(int row) const;
    // Designation non-empty: gets a calculated value.
    bool IsDesignated(int row) const;
    double GetDouble(int row, int field) const;
    double GetCalcValue(int row) const { return GetDouble(row, fldCalcValue); }

    // Recreates count empty records (no undo history).
    void Recreate(int count);
    // Edits row, sets the texts (an empty text makes the field null), posts.
    void SetTexts(int row, const QString& name, const QString& def);
    // Edits row, sets the value and the three deltas, posts.
    void SetNumbers(int row, double value, double delta1, double delta2, double delta3);
    // count records made anew (undo turned off) with their texts as
    // SetTexts leaves them but with no edit and post: row r's name is
    // texts[2 * r], its designation texts[2 * r + 1]. Bound windows are
    // told once, when the texts stand.
    void RecreateWithTexts(int count, const QStringView* texts);
    // The same values written in place: no edit and post, no undo step, and
    // nothing written where the value already stands. A changed row marks
    // the table modified and is reported to the bound windows.
    void PutNumbers(int row, double value, double delta1, double delta2, double delta3);
    void PutCalcValue(int row, double value);

private:
    bool HasText(int row, int field) const;
    void PutDoubles(int row, const int* fields, const double* values, int count);
};
