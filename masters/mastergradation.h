#pragma once
// The fixed point of the graded nest: one point is asked for, and every
// trio's copies in the document's gradation draft are moved so that the
// trio's point of that name falls on it. No algorithm row is written.

#include "masters/masterblock.h"

class CICMasterDraftGradation : public CICMasterOperatorMultiple
{
public:
    enum : unsigned {
        IDS_NOT_ON_DRAFT = 5015,  // "Объект \"%s\" не найден на чертеже."
        IDS_FIXED_POINT = 16765,  // "Укажите базовую точку размножения чертежа"
        OPERAND_POINT = 6,
    };
    enum : int { MODE_FIXED_POINT = 1 };

    CICMasterDraftGradation(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host);

    QString GetClassName() const override { return QStringLiteral("CICMasterDraftGradation"); }
    bool IsKindOf(const QString& className) const override
    {
        return className == QStringLiteral("CICMasterDraftGradation") || CICMasterOperatorMultiple::IsKindOf(className);
    }

    void SetValue(int value) override { m_nMode = value; }
    void InitOperands() override;
    void AcceptInput(const QString& text) override;
    void WriteOperator() override;

    int GetMode() const { return m_nMode; }
    CICDraftObject* GetFixedPoint() const { return m_pFixedPoint; }

private:
    int m_nMode = 0;
    CICDraftObject* m_pFixedPoint = nullptr;
};
