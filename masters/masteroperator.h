#pragma once
// The operator master: builds one algorithm row by walking the operand
// grammar of an operator, one typed text or pick per operand, each checked
// by the interpreter's resolver; the row is written at the algorithm's
// current line and then run by the step command.

#include "masters/masterbase.h"

class CICOperatorDefinition;

class CICMasterOperator : public CICMasterBase
{
public:
    enum : unsigned {
        IDS_MODEL_OR_ALGORITHM = 3184,
        IDS_BAD_NAME_CHARACTER = 16815,
        IDS_NAME_DIGITS_ONLY = 16988,
        IDS_NAME_NUMBER_LIKE = 17009,
        WM_BEFORE_ROW_WRITE = 1042,
        WM_AFTER_ROW_WRITE = 1043,
        ID_ALGORITHM_STEP = 32771,
        ID_BASIC_OPERATORS = 33014,
    };
    enum : uint32_t { KIND_PALETTE = 0x2000 };

    using CICMasterBase::CICMasterBase;

    QString GetClassName() const override { return QStringLiteral("CICMasterOperator"); }
    bool IsOperatorMaster() const override { return true; }
    bool IsKindOf(const QString& className) const override
    {
        return className == QStringLiteral("CICMasterOperator") || CICMasterBase::IsKindOf(className);
    }

    int Reset() override;
    void AcceptInput(const QString& text) override;
    void StepBack() override;
    void Complete() override;
    int IsComplete() const override;
    int CanStepForward() const override { return 1; }
    void SetOperator(int operatorId) override;
    int GetOperatorId() const override { return m_nOperatorId; }
    const CICOperandDefinition* GetCurrentOperand() const override { return m_pCurrent; }

    const CICOperandDefinition* GetFirstOperand() const;
    QString GetOperandPrompt() const;
    virtual void WriteOperator();
    QString JoinOperands(const QString& separator) const;

    void SetEditMode(int on) { m_bEditMode = on; }
    void SetAlternativePick(int on) { m_bAlternativePick = on; }
    const QString& GetOperatorName() const { return m_strOperatorName; }

    void SetPickModeForType(int type);
    static int PickModeForType(int type);
    // Blanks, and for new names the characters that would make a formula,
    // are quoted, replaced or dropped by type; unclosed "(" are closed.
    static bool NormalizeOperandText(int type, QString& text, int operatorId, int index);

protected:
    void CheckOperand(QString& text, int single);
    void WriteRow();
    // The operator body's would-be result as the temporary objects.
    void ShowPreview();
    void CheckNewName(const QString& name) const;
    // Step 9 of the walk: the suggested or literal text of the new operand;
    // true when it was accepted at once.
    bool SuggestOperand(bool advancedByNext);
    bool OfferLiteral();
    bool IsOptionalTail(const CICOperandDefinition* node) const;
    // The operator and the inputs so far, when the settings ask for it.
    void ShowCurrentRow();

    int m_bAlternativePick = 0;
    int m_bEditMode = 0;
    QString m_strPending;
    int m_nOperatorId = 0;
    int m_nNewNameKind = 0;
    QString m_strOperatorName;
    CICOperatorDefinition* m_pDefinition = nullptr;
    const CICOperandDefinition* m_pCurrent = nullptr;
};
