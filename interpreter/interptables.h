#pragma once
// Small tables that the algorithm, the interpreter and their dialogs hand to
// each other: the parameter table of a module (names, explanations, lists of
// default values and the values of one call), the nine standard step
// variables of a draft, and the columns of a document's history log.

#include "tabulon/dataset.h"

#include <QString>
#include <QStringList>
#include <functional>

// One row per module parameter. Rows are added and removed only while the
// structure-edit flag is set; a row with a list of default values carries
// the selection mark.
class CICDSModuleParamTable : public CICDataSet
{
    KV_DECLARE_DYNCREATE(CICDSModuleParamTable)
public:
    enum Column { colExplanation = 0, colName = 1, colValue = 2, colDefaultValues = 3 };
    enum : unsigned {
        IDS_EXPLANATION = 3056,
        IDS_NAME = 4771,
        IDS_VALUE = 3044,
        // Sent to the dialog that shows the table after a row was posted.
        MSG_REFRESH = 1025,
    };

    CICDSModuleParamTable() = default;

    // The four columns; no rows, browse state, no undo.
    void CreateFields();

    // Rows from the parameter descriptors and names, then the values of a
    // call bound by name ("5[b]") or by position; the first row left without
    // a value gets the replacement text for missing parameters.
    void Fill(const QStringList& descriptors, const QStringList& names, const QStringList* values);
    // As above with the replacement text given (empty: none).
    void Fill(const QStringList& descriptors, const QStringList& names, const QStringList* values,
              const QString& missingText);

    void GetNames(QStringList& list);
    // "\"explanation[v1][v2]\"" per row.
    void GetDescriptors(QStringList& list);
    // "value[name]" per row, both trimmed.
    void GetCallValues(QStringList& list);
    // One row of the list table per bracketed default value of the row (one
    // empty row when there is none).
    void GetDefaultValues(CICDataSet& listTable, int row);
    // The non-empty texts of the list's first column, bracketed, become the
    // row's default values.
    void SetDefaultValues(CICDataSet& listTable, int row);
    // The bracketed items of a default-value text, from the left, up to the
    // first text without a "[" ... "]" pair.
    static QStringList SplitDefaultValues(const QString& text);

    void SetStructureEdit(int on) { m_bStructureEdit = on; }
    int GetStructureEdit() const { return m_bStructureEdit; }

    int CanAppendRecord() override;
    int CanInsertRecord(int row) override;
    int CanDeleteRecord(int row) override;
    int IsCellEditable(int row, int column) override;
    void AfterPost(eDSState posted) override;

    // The window that shows the table gets MSG_REFRESH through this.
    std::function<void(unsigned)> m_notifyParent;

private:
    void SetText(int column, const QString& text);
    int m_bStructureEdit = 0;
};

// The standard step variables of a draft with their start values, in the
// order of the draft's standard variables.
class CICInitVars : public CICDataSet
{
    KV_DECLARE_DYNCREATE(CICInitVars)
public:
    enum Column { colVarDef = 0, colVarName = 1, colFormulaValue = 2 };
    static constexpr int VAR_COUNT = 9;
    enum : unsigned { IDS_NAME = 4771, IDS_DESIGNATION = 3041, IDS_VALUE = 3044 };

    struct InitVar
    {
        const char* name;
        const char* definition;
        double value;
    };
    static const InitVar kVars[VAR_COUNT];

    CICInitVars() = default;

    // The columns and the nine rows.
    void CreateFields();
    void SetValueAt(int row, double value);
    double GetValueAt(int row) const;
};

// The columns of a document's history log.
class CICDSBlackInfo : public CICDataSet
{
    KV_DECLARE_SERIAL(CICDSBlackInfo)
public:
    enum Column { colN = 0, colDate, colAuthor, colSubsystem, colDocument, colEvent, colDetails };

    // Builds the columns (dropping any earlier columns and data); no rows.
    CICDSBlackInfo();
};
