#pragma once
// "Перенос вытачки": a dart of a drafted contour moves to a new position;
// the contour part between them turns about the dart's centre by the whole
// dart angle, a share of it, or an arc length, with or without a copy.

#include "masters/masterblock.h"

class CICMasterOperatorMultipleDart : public CICMasterOperatorMultiple
{
public:
    enum : unsigned {
        IDS_TITLE = 3159,
        IDS_CENTRE = 16670,
        IDS_FIXED_EDGE = 16671,
        IDS_SECOND_EDGE = 16672,
        IDS_NEW_POSITION = 16673,
        IDS_WHOLE_DART = 16674,
        IDS_AMOUNT_UNIT = 16675,
        IDS_AMOUNT = 16676,
        IDS_CONTOUR = 16677,
        IDS_KEEP_CONTOUR = 16678,
        IDS_ANGLE_VARIABLE = 5223,
        OP_ASSIGN = 1011,
        OP_POINT = 1111,
        OP_ROTATE = 1024,
        OP_ROTATE_COPY = 1044,
        OP_SEGMENT = 1002,
        OP_DELETE = 1021,
    };
    // Inputs before the contour objects.
    static constexpr int LEADING_INPUTS = 8;

    CICMasterOperatorMultipleDart(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host);

    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorMultipleDart"); }
    bool IsKindOf(const QString& className) const override
    {
        return className == QStringLiteral("CICMasterOperatorMultipleDart")
            || CICMasterOperatorMultiple::IsKindOf(className);
    }

    void AcceptInput(const QString& text) override;
    void WriteOperator() override;
    void InitOperands() override;
};
