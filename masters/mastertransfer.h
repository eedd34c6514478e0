#pragma once
// The block masters that move pattern pieces about: piece transfer by
// mouse or typed offset (also with a seam allowance and renamed copies),
// the automatic transfer that packs a sheet's pieces onto a new sheet, the
// reverse of an earlier "Приложить" row.

#include "masters/masterblock.h"

#include <vector>

class CICDetalDraft;
class CICSheet;

class CICMasterOperatorMultipleCopyDetals : public CICMasterOperatorMultiple
{
public:
    enum : unsigned {
        IDS_TITLE = 3172,
        IDS_PICK_PIECE = 16712,
        IDS_NEW_POSITION = 16713,
        IDS_NOT_A_PIECE = 5014,
        IDS_PIECE_DONE = 5072,
        IDS_SHEET_DONE = 5073,
        OP_COPY_PIECE = 1051,
        WM_DRAW_OBJECT = 1037,
        WM_ERASE_OBJECT = 1038,
    };

    CICMasterOperatorMultipleCopyDetals(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                        CICMasterHost* host);

    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorMultipleCopyDetals"); }
    bool IsKindOf(const QString& className) const override
    {
        return className == QStringLiteral("CICMasterOperatorMultipleCopyDetals")
            || CICMasterOperatorMultiple::IsKindOf(className);
    }

    int IsComplete() const override;
    void AcceptInput(const QString& text) override;
    void StepBack() override;
    void WriteOperator() override;
    void InitOperands() override;

    // The pieces taken so far and their offsets, in order.
    const QStringList& GetPieces() const { return m_arPieces; }
    const QStringList& GetOffsetsX() const { return m_arX; }
    const QStringList& GetOffsetsY() const { return m_arY; }

protected:
    CICMasterOperatorMultipleCopyDetals(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                        CICMasterHost* host, const QString& title, int leading);
    // A piece or a sheet, then its position: the transfer's own input.
    void AcceptTransfer(const QString& text);

    int m_nLeading = 0;

private:
    void TakePick(const QString& text);
    // The name the piece's row gives it: its own when moved, the replaced
    // one for a copy with allowance.
    QString CopyName(const QString& piece) const;
    // The last pick's outlines, pieces and offsets leave.
    void DropLastPick();
    // The offset that puts the centre of the pick's extent at (x, y).
    void OffsetAt(double x, double y, double* dx, double* dy) const;
    void MoveOutline(double dx, double dy);
    void SetPickOffsets(const QString& x, const QString& y);

    QStringList m_arPieces;
    QStringList m_arX;
    QStringList m_arY;
    std::vector<int> m_arPickStarts;
    std::vector<int> m_arMovingStarts;
    std::vector<int> m_arPickCounts;
    double m_dMinX = 0.0, m_dMaxX = 0.0, m_dMinY = 0.0, m_dMaxY = 0.0;
    double m_dShownX = 0.0, m_dShownY = 0.0;
    int m_nPiecesInPick = 0;
};

class CICMasterOperatorMultipleCDA : public CICMasterOperatorMultipleCopyDetals
{
public:
    enum : unsigned {
        IDS_TITLE = 3187,
        IDS_ALLOWANCE = 16749,
        IDS_REPLACED = 16750,
        IDS_REPLACING = 16792,
        OP_SEAM = 1063,
    };

    CICMasterOperatorMultipleCDA(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host);

    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorMultipleCDA"); }
    bool IsKindOf(const QString& className) const override
    {
        return className == QStringLiteral("CICMasterOperatorMultipleCDA")
            || CICMasterOperatorMultipleCopyDetals::IsKindOf(className);
    }

    void AcceptInput(const QString& text) override;
    void WriteOperator() override;
    void InitOperands() override;
};

class CICMasterOperatorMultipleAutoCopyDetal : public CICMasterOperatorMultiple
{
public:
    enum : unsigned {
        IDS_TITLE = 16901,
        IDS_SHEET_NAME = 16902,
        IDS_SOURCE_SHEET = 16903,
        IDS_HEIGHT = 16904,
        IDS_GAP = 16905,
        IDS_HEIGHT_TOO_SMALL = 16906,
        IDS_COPY_OR_MOVE = 16907,
        IDS_TEMPLATE = 16908,
        IDS_CHOOSE_PIECE = 2027,
        OP_SHEET = 1000,
        OP_COPY_PIECE = 1051,
    };

    CICMasterOperatorMultipleAutoCopyDetal(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                           CICMasterHost* host);

    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorMultipleAutoCopyDetal"); }
    bool IsKindOf(const QString& className) const override
    {
        return className == QStringLiteral("CICMasterOperatorMultipleAutoCopyDetal")
            || CICMasterOperatorMultiple::IsKindOf(className);
    }

    int Reset() override;
    void AcceptInput(const QString& text) override;
    void WriteOperator() override;
    void ChooseDrawKind() override;
    void InitOperands() override;

    const std::vector<int>& GetSelection() const { return m_arSelected; }
    // The pieces ChooseDrawKind offers (none before the source sheet).
    int GetChoiceCount() const { return int(m_arRows.size()); }
    double GetTallestHeight() const { return m_dTallest; }

private:
    void FindTallest();
    // The refusal of a height below the tallest selected piece.
    QString HeightTooSmall(double height);

    std::vector<int> m_arRows;
    std::vector<int> m_arSelected;
    QString m_strSheetName;
    double m_dHeight = 0.0;
    double m_dGap = 0.0;
    int m_bCopy = 0;
    double m_dTallest = 0.0;
    QString m_strTallest;
};

class CICMasterOperatorMultipleAttachAgo : public CICMasterOperatorMultiple
{
public:
    enum : unsigned {
        IDS_TITLE = 19001,
        IDS_MISSING = 19002,
        IDS_UNKNOWN = 19003,
        IDS_NOT_ATTACH = 19004,
        IDS_FIRST_OBJECT = 19005,
        IDS_FIRST_BACK = 19006,
        IDS_NEXT_BACK = 19007,
        IDS_SAME_ROW = 19008,
        IDS_OTHER_ATTACH = 19009,
        IDS_BEFORE_ROW = 19010,
        OP_ATTACH = 1162,
        OP_DELETE = 1021,
        OP_COLOUR = 1087,
    };

    CICMasterOperatorMultipleAttachAgo(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                       CICMasterHost* host);

    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorMultipleAttachAgo"); }
    bool IsKindOf(const QString& className) const override
    {
        return className == QStringLiteral("CICMasterOperatorMultipleAttachAgo")
            || CICMasterOperatorMultiple::IsKindOf(className);
    }

    void AcceptInput(const QString& text) override;
    void WriteOperator() override;
    void InitOperands() override;

    int GetAttachRow() const { return m_nAttachRow; }

private:
    // Row A's operands parsed against the draft; the interpreter's error
    // when they do not resolve.
    void ParseAttachRow();

    int m_nAttachRow = -1;
};
