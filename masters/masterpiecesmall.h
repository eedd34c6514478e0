#pragma once
// Operator masters of single piece rows: the bend or unfold of a piece
// entered from its bend line or point, the mark placed on several pieces
// by clicks, and the model import whose correspondence table is chosen in
// a file dialog.

#include "masters/masteroperator.h"

class CICMasterOperatorDetalBendPoint : public CICMasterOperator
{
public:
    enum : unsigned {
        IDS_NO_OBJECT = 5004,
        IDS_NOT_A_POINT = 5005,
        IDS_NOT_A_PIECE = 5014,
        IDS_NOT_ON_BORDER = 16968,
        IDS_LINE_UNFOLDS_NONE = 16972,
        OP_BEND = 1073,
        OP_UNFOLD = 1085,
    };

    using CICMasterOperator::CICMasterOperator;

    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorDetalBendPoint"); }
    bool IsKindOf(const QString& className) const override
    {
        return className == QStringLiteral("CICMasterOperatorDetalBendPoint") || CICMasterOperator::IsKindOf(className);
    }

    void AcceptInput(const QString& text) override;
    // The piece that came with the bend line or point goes back with it.
    void StepBack() override;
    QString GetOperandPrompt() const override;

private:
    // The piece was taken from the first bend line or point.
    bool m_bPieceFromObject = false;
    // The piece the bend line or point belongs to; empty when none was
    // chosen.
    QString PieceOf(const QString& text);
    // The bend tried on the row so far with the last point: false when the
    // piece cannot be bent so.
    bool TryBend(const QString& text);
};

class CICMasterOperatorGroupAnnotation : public CICMasterOperator
{
public:
    enum : unsigned { IDS_NOT_A_PIECE = 5014 };

    using CICMasterOperator::CICMasterOperator;

    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorGroupAnnotation"); }
    bool IsKindOf(const QString& className) const override
    {
        return className == QStringLiteral("CICMasterOperatorGroupAnnotation")
            || CICMasterOperator::IsKindOf(className);
    }

    void AcceptInput(const QString& text) override;
    // The text, the angle and whole pairs of a piece and its position.
    int IsComplete() const override { return m_nInputCount >= 4 && m_nInputCount % 2 == 0 ? 1 : 0; }
};

class CICMasterOperatorImportAlgModel : public CICMasterOperator
{
public:
    enum : unsigned {
        IDS_TABLE_NAME = 3179,
        IDS_OUTSIDE_FOLDER = 17950,
    };

    using CICMasterOperator::CICMasterOperator;

    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorImportAlgModel"); }
    bool IsKindOf(const QString& className) const override
    {
        return className == QStringLiteral("CICMasterOperatorImportAlgModel")
            || CICMasterOperator::IsKindOf(className);
    }

    void AcceptInput(const QString& text) override;
};
