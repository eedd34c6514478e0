#pragma once
// The default operand tables of the construction program. An operator is
// known by its id, an operand by its 1-based number within the operator.
//
// - CICDataSetDefaultOperandValues: the values a user may pick for an
//   operand (known piece names, piece classes); the file "DefaultValues.dff".
// - CICDataSetDefaultOperandBehavior: per operand a default value and four
//   yes/no switches about its list; stored in "DefaultBehaviour.dff" and in
//   the settings archive.
// - CICDataSetYesNo: the two rows that show the switches as "Да" and "Нет".
//
// Loading replaces the whole content; rows whose operator id is not positive
// (the empty rows a fresh table offers) are not kept, and a table that ends
// up empty gets ten empty rows again.

#include "tabulon/dataset.h"
#include "tabulon/datasetfilter.h"

#include <QStringList>

// Keeps the rows of one operand that are not commented.
class CICDataSetFilterDefaultIOperandValues : public CICDataSetFilter
{
    KV_DECLARE_DYNAMIC(CICDataSetFilterDefaultIOperandValues)
public:
    int FilterFunction(BYTE* record) override;

    int m_nOperatorId = 0;
    int m_nOperandNumber = 0;
};

class CICDataSetDefaultOperandValues : public CICDataSet
{
public:
    enum Column { colOperatorId = 0, colOperandNumber = 1, colValue = 2 };
    enum : unsigned { IDS_OPERATOR = 3046, IDS_OPERAND = 3047, IDS_VALUE = 3044 };

    CICDataSetDefaultOperandValues() = default;
    ~CICDataSetDefaultOperandValues() override;

    // The three columns and ten empty rows.
    virtual void CreateFields();

    // Shows only the values of one operand, read-only, without the operator
    // and operand columns.
    void FilterForOperand(int operatorId, int operandNumber);
    // Shows every row again; the columns come back when there are rows.
    void ClearOperandFilter();
    // Appends (1026, 1, name) for every name that is not empty and not
    // among the values the filter of that operand shows (a commented value
    // is not one of them), in order; the number of rows added.
    int AddPieceNames(const QStringList& names);

    // "kvdvl", version word 0, the row count, then per row its state byte,
    // operator id, operand number and value. A wrong signature is no error:
    // the table is left without rows. A short archive throws; the rows read
    // so far stay.
    void Serialize(CArchive& ar) override;

private:
    CICDataSetFilterDefaultIOperandValues m_filter;
};

class CICDataSetDefaultOperandBehavior : public CICDataSet
{
public:
    enum Column {
        colOperatorId = 0,
        colOperandNumber = 1,
        colDefValue = 2,
        colAutoStepForward = 3,
        colAutoCallList = 4,
        colReplaceListValue = 5,
        colAutoStepList = 6,
        colFirstSwitch = colAutoStepForward,
        colLastSwitch = colAutoStepList,
    };
    enum : unsigned {
        IDS_REPLACE_LIST_VALUE = 16827,
        IDS_AUTO_CALL_LIST = 16828,
        IDS_AUTO_STEP_FORWARD = 16829,
        IDS_AUTO_STEP_LIST = 16830,
    };

    // The seven columns and ten empty rows.
    virtual void CreateFields();

    // Version word 0, the row count, then per row its state byte, operator
    // id, operand number, default value and the four switches. A short
    // archive throws; the rows read so far stay.
    void Serialize(CArchive& ar) override;

protected:
    // A row added without its switches has them off: 0, "Нет", not a blank.
    void BeforePost(eDSState pending) override;
};

class CICDataSetYesNo : public CICDataSet
{
public:
    enum Column { colValue = 0, colText = 1 };
    enum : unsigned { IDS_YES = 4360, IDS_NO = 4361 };

    // Rows (1, "Да") and (0, "Нет"), both columns read-only.
    void CreateFields();
};
