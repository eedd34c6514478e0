#pragma once
// The drawing block masters: free-hand points, segments, smooth lines and
// contours from mouse positions ("Визуальное построение"), and whole
// pattern pieces drawn the same way ("Визуальное построение детали"), with
// its digitizer variant. Each position becomes a "Точка" row; the lines and
// the piece rows follow, framed by comment rows.

#include "masters/masterblock.h"
#include "geometry/geompoint.h"
#include "settings/auxtables.h"

#include <vector>

class CICMasterOperatorMultipleMousePaint : public CICMasterOperatorMultiple
{
public:
    enum eIMousePaintType : int {
        eMousePaintPoint = 0,
        eMousePaintSegmentStart = 1,
        eMousePaintSegmentEnd = 2,
        eMousePaintSmoothStart = 3,
        eMousePaintSmoothNext = 4,
        eMousePaintContourStart = 5,
        eMousePaintContourCorner = 6,
        eMousePaintContourSmooth = 7,
    };
    enum : unsigned {
        IDS_TITLE = 16865,
        IDS_FIRST_ANCHOR = 16866,
        IDS_SECOND_ANCHOR = 16867,
        IDS_POSITION = 16868,
        IDS_KIND_POINT = 3030,
        IDS_KIND_SEGMENT = 3033,
        IDS_KIND_SMOOTH = 3034,
        IDS_KIND_CONTOUR = 16871,
        WM_HIGHLIGHT_OBJECT = 1041,
        OP_SEGMENT = 1002,
        OP_SMOOTH_LINE = 1004,
        OP_POINT = 1111,
    };

    CICMasterOperatorMultipleMousePaint(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                        CICMasterHost* host);

    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorMultipleMousePaint"); }
    bool IsKindOf(const QString& className) const override
    {
        return className == QStringLiteral("CICMasterOperatorMultipleMousePaint")
            || CICMasterOperatorMultiple::IsKindOf(className);
    }

    // The prompt of the drawing kind from the start.
    int Reset() override;
    int IsComplete() const override;
    void AcceptInput(const QString& text) override;
    void StepBack() override;
    QString GetOperandPrompt() const override;
    // A position said in the document's unit, as it is typed.
    QString SaidInput(int index, const QString& text) const override;
    void WriteOperator() override;
    void ChooseDrawKind() override;
    void InitOperands() override;
    void RebuildTempObjects();

    int GetCurrentKind() const { return m_nKind; }
    const std::vector<int>& GetKinds() const { return m_arKinds; }

    // A position as the draft view hands it over: a button letter, "(", x,
    // ";", y, ")"; false for another text.
    static bool ReadMousePosition(const QString& text, double* x, double* y);
    // The held form of a position: "%lf:%lf".
    static QString PositionText(double x, double y);
    static bool ReadPositionText(const QString& text, double* x, double* y);

protected:
    CICMasterOperatorMultipleMousePaint(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                        CICMasterHost* host, const QString& title);
    // Typed or clicked: the held form of the position and whether it was a
    // left click; the text unchanged when it is neither.
    QString TakePosition(const QString& text, bool* left) const;
    // A held position as a person types it: x and y in the document's
    // unit; another text as it is.
    QString TypedPosition(const QString& held) const;
    // Every temporary object drawn at once on the draft views.
    void ShowTempObjects();
    void AddTempGeometry(const CICGeomObject& geom);
    // A smooth line through the nodes.
    void AddTempSplain(const std::vector<CICGeomPoint>& nodes);
    // The position of input index as held.
    bool PositionOf(int index, double* x, double* y) const;
    // Shows the prompt of the present kind and puts text after it.
    void ShowKindPrompt(const QString& text = QString());

    QString m_strFirstAnchor;
    QString m_strSecondAnchor;
    std::vector<int> m_arKinds;
    int m_nKind = eMousePaintPoint;
    // The kind the step after each anchor had when that anchor was stepped
    // back over: the anchor given again returns to it; -1 for none.
    int m_arAnchorKinds[2] = {-1, -1};
};

class CICMasterOperatorMultipleMousePaintDetal : public CICMasterOperatorMultipleMousePaint
{
public:
    enum eIMousePaintTypeDetal : int {
        eDetalBorderStart = 0,
        eDetalBorderCorner = 1,
        eDetalBorderSmooth = 2,
        eDetalBorderNotch = 3,
        eDetalGrainStart = 4,
        eDetalGrainEnd = 5,
        eDetalPin = 6,
        eDetalBastingStart = 7,
        eDetalBastingCorner = 8,
        eDetalBastingSmooth = 9,
    };
    enum : unsigned {
        IDS_TITLE_DETAL = 16881,
        IDS_GROUP_BORDER = 16882,
        IDS_PROPERTIES_CAPTION = 3163,
        IDS_SELF_CROSSING = 7504,
        OP_PIECE = 1026,
        OP_NOTCHES = 1038,
        OP_PINS = 1065,
        OP_GRAIN = 1037,
        OP_BASTING = 1064,
        OP_COUNT = 1042,
        OP_CLASS = 1043,
        OP_RAPPORT = 1041,
    };

    CICMasterOperatorMultipleMousePaintDetal(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                             CICMasterHost* host);

    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorMultipleMousePaintDetal"); }
    bool IsKindOf(const QString& className) const override
    {
        return className == QStringLiteral("CICMasterOperatorMultipleMousePaintDetal")
            || CICMasterOperatorMultipleMousePaint::IsKindOf(className);
    }

    int IsComplete() const override;
    void AcceptInput(const QString& text) override;
    void StepBack() override;
    // Its block is framed as the drawing master's: "Визуальное построение".
    QString FrameTitle() const override;
    int GetActionGroupCount() const override { return 5; }
    void SelectActionGroup(int group) override;
    // The document's action-group commands arrive as a value.
    void SetValue(int group) override { SelectActionGroup(group); }
    QString GetOperandPrompt() const override;
    void WriteOperator() override;
    void ChooseDrawKind() override;
    void InitOperands() override;
    void RebuildTempObjects();

    void AddPieceRow();
    void EditPieceProperties();

    int GetMode() const { return m_nMode; }
    int GetPieceNumber() const { return m_nPiece; }
    CICDataSetMasterSetDetalInfo& GetPieceTable() { return m_pieces; }

protected:
    // The effect of group 0-5 and 9 of the table of action groups.
    void ApplyGroup(int group);
    // The rows of one finished piece; the piece's border outline is
    // checked for crossing edges first.
    struct PieceState;
    void FinishPiece(PieceState& s, std::vector<Row>& rows, const QString& name) const;
    QString PieceName(int number) const;

    std::vector<int> m_arDetalKinds;
    std::vector<int> m_arPieceNumbers;
    CICDataSetMasterSetDetalInfo m_pieces;
    int m_nMode = eDetalBorderStart;
    int m_nPiece = 0;
    double m_dMinX = 0.0, m_dMaxX = 0.0, m_dMinY = 0.0, m_dMaxY = 0.0;
};

// The piece drawing master fed from a digitizer tablet; when it goes, the
// bars the digitizer mode hid come back.
class CICMasterOperatorMultipleTabletPaint : public CICMasterOperatorMultipleMousePaintDetal
{
public:
    using CICMasterOperatorMultipleMousePaintDetal::CICMasterOperatorMultipleMousePaintDetal;
    ~CICMasterOperatorMultipleTabletPaint() override;
    QString GetClassName() const override { return QStringLiteral("CICMasterOperatorMultipleTabletPaint"); }
    bool IsKindOf(const QString& className) const override
    {
        return className == QStringLiteral("CICMasterOperatorMultipleTabletPaint")
            || CICMasterOperatorMultipleMousePaintDetal::IsKindOf(className);
    }
};
