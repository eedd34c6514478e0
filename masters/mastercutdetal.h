#pragma once
// Block masters that make new pieces from the outline of a picked piece:
// "Разрезание детали" cuts it in two along a contour of points and lines;
// "Построение обтачки" makes a facing along a stretch of its outline.

#include "masters/masterblock.h"

class CICDetalContourDraft;

class CICMasterOperatorMultipleCutDetal : public CICMasterOperatorMultiple
{
public:
    enum : unsigned {
        IDS_TITLE = 3162,
        IDS_PIECE = 16683,
        IDS_FIRST_NAME = 16684,
        IDS_SECOND_NAME = 16685,
        IDS_FIRST_INNER = 16686,
        IDS_SECOND_INNER = 16690,
        IDS_FIRST_CUT = 16687,
        IDS_NEXT_LINE = 16688,
        IDS_NEXT_POINT = 16689,
        IDS_EQUAL_NAMES = 16691,
        IDS_PIECE_EXISTS = 5023,
        IDS_NOT_ON_CONTOUR = 5212,
        IDS_NOT_ON_BORDER = 5205,
        IDS_LINE_NOT_THROUGH = 5044,
        IDS_NOT_A_PIECE = 5014,
        OP_PIECE = 1026,
        OP_NOTCHES = 1038,
        OP_SLANT_NOTCHES = 1039,
    };
    // Inputs before the first cut point.
    static constexpr int FIRST_CUT = 5;

    CICMasterOperatorMultipleCutDetal(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                      CICMasterHost* host);

    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorMultipleCutDetal"); }
    bool IsKindOf(const QString& className) const override
    {
        return className == QStringLiteral("CICMasterOperatorMultipleCutDetal")
            || CICMasterOperatorMultiple::IsKindOf(className);
    }

    // A cut contour needs a line and its end point.
    int IsComplete() const override;
    void AcceptInput(const QString& text) override;
    void WriteOperator() override;
    void InitOperands() override;

private:
    CICDetalContourDraft* Border() const;
    // The piece's border walked from an inner point, with the cut
    // contour spliced in where the walk meets it; the names of the new
    // piece's contour and the scratch contour they make.
    QStringList WalkPiece(int start, int iF, int iL, int a0, int a1, CICDetalContourDraft& scratch) const;

    QString m_strPiece;
    int m_nFirstInner = -1;
    int m_nSecondInner = -1;
};

class CICMasterOperatorMultipleObtach : public CICMasterOperatorMultiple
{
public:
    enum : unsigned {
        IDS_TITLE = 3171,
        IDS_PIECE = 16692,
        IDS_NEW_NAME = 16693,
        IDS_START = 16694,
        IDS_END = 16695,
        IDS_WIDTH = 16696,
        IDS_PROPOSED_NAME = 5224,
        IDS_PIECE_EXISTS = 5023,
        IDS_NOT_ON_CONTOUR = 5212,
        OP_PARALLEL = 1108,
        OP_EXTEND = 1050,
        OP_DELETE = 1021,
        OP_CROSSING = 1008,
        OP_BOUND = 1010,
        OP_PIECE = 1026,
    };

    CICMasterOperatorMultipleObtach(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                    CICMasterHost* host);

    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorMultipleObtach"); }
    bool IsKindOf(const QString& className) const override
    {
        return className == QStringLiteral("CICMasterOperatorMultipleObtach")
            || CICMasterOperatorMultiple::IsKindOf(className);
    }

    void AcceptInput(const QString& text) override;
    void WriteOperator() override;
    void InitOperands() override;

private:
    // The points and lines the parallel row makes, in the order it makes
    // them: the row is run on the draft and taken back.
    void PreviewParallel(const QString& operand, QStringList* points, QStringList* lines);

    QString m_strPiece;
    int m_nStartIndex = -1;
    int m_nEndIndex = -1;
    double m_dStartWidth = 0.0;
    double m_dEndWidth = 0.0;
};
