#pragma once
// The master of a module call ("Модуль"): the first input names the module
// file; the master reads its parameters and asks for each of them, one
// prompt at a time or all at once in the parameter table, writes the row
// and copies the module's formulas into the document's formula table
// between two marker rows.

#include "interpreter/interptables.h"
#include "masters/masteroperator.h"
#include "model/formulas.h"

class CICMasterOperatorModule : public CICMasterOperator
{
public:
    enum : unsigned {
        IDS_TABLE_CAPTION = 3185,
        IDS_ENTER_PARAMETER = 3186,
        IDS_BEGIN = 3160,
        IDS_END = 3161,
        IDS_INSERT_FORMULAS = 16777,
    };

    CICMasterOperatorModule(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host);
    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorModule"); }

    void AcceptInput(const QString& text) override;
    // A call ends with every parameter of its module given: one with fewer
    // is refused when it runs.
    int IsComplete() const override;
    QString GetOperandPrompt() const override;
    void WriteOperator() override;

    // Reads the module's parameter names and descriptors, its description
    // and formulas. A module that cannot be read cancels the master and the
    // error passes on.
    void LoadModuleInfo(const QString& module);
    // Appends a copy of every row of a parameter table to the master's.
    void SetParamTable(const CICDSModuleParamTable& table);
    // An existing row: the table takes the module's parameters with the
    // values of the call.
    void FillParamTable(const QString& module, const QStringList& values);
    // The row edited in edit mode (the cursor row unless given).
    void SetEditRow(int row) { m_nEditRow = row; }
    void SetTableEntry(int on) { m_bTableEntry = on; }

    CICDSModuleParamTable& GetParamTable() { return m_table; }
    const QStringList& GetParameterNames() const { return m_arNames; }
    const QStringList& GetDescriptors() const { return m_arDescriptors; }
    const QString& GetModuleText() const { return m_strModuleText; }
    const QString& GetDescription() const { return m_strDescription; }
    CICFormulas& GetModuleFormulas() { return m_formulas; }

private:
    // The module text of a row: no ".cnstr", relative to the algorithms
    // folder or the algorithm's own, in quotes when it holds a blank.
    QString ModuleText(const QString& module) const;
    void OpenTable();
    // The list of values of a parameter that has one.
    void OfferValues(int row);
    void InsertModuleFormulas();
    // An edited row that is not the cursor row is replaced where it is.
    bool WriteEditedRow();

    CICDSModuleParamTable m_table;
    QStringList m_arDescriptors;
    QStringList m_arNames;
    QString m_strModuleText;
    QString m_strDescription;
    CICFormulas m_formulas;
    QString m_strFolder;
    int m_nPickedRow = -1;
    int m_bTableEntry = 0;
    int m_nEditRow = -1;
};
