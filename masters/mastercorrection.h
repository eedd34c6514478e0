#pragma once
// Graphic correction of a smooth line: the stretch between two points is
// reshaped on a working copy, by its nodes or by Bezier handles, and the
// correction is written as one "Коррекция" or "Коррекция Безье" row that
// repeats it on whatever line the algorithm builds.

#include "masters/masterbase.h"
#include "operators/opcorrections.h"

#include "geometry/geompoint.h"

class CICDraftGeomObject;
class CICGeomSplain;

// Shared by both correction masters.
class CICMasterLineCorrectionBase : public CICMasterBase
{
public:
    enum : unsigned {
        IDS_TITLE = 3015,
        IDS_FIRST_POINT = 3016,
        IDS_SECOND_POINT = 3017,
        IDS_LINE = 3018,
        IDS_CORRECTION = 3019,
        IDS_NOT_A_POINT = 5005,
        IDS_NOT_A_LINE = 5007,
        IDS_NOT_ON_DRAFT = 5015,
        IDS_NOT_SMOOTH = 5016,
        IDS_DEGENERATE = 17951,
        WM_DRAW_OBJECT = 1037,
        WM_ERASE_OBJECT = 1038,
        WM_ROW_WRITTEN = 1043,
        ID_ALGORITHM_STEP = 32771,
    };

    CICMasterLineCorrectionBase(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host);

    int IsBusy() const override { return 0; }
    int Reset() override;

    CICDraftObject* GetLine() const { return m_pLine; }
    CICGeomSplain* GetWorkingCopy() const;

protected:
    // The working copy's stretch of nodes the master reshapes: drawn
    // with its nodes hidden until "*" shows them.
    void ShowNodes(bool shown);
    bool AreNodesShown() const;
    // The picked line: 5015, 5007, 5016 as a calculator error.
    CICDraftObject* TakeLine(const QString& text, bool mustBeLine);
    // The row written at the algorithm's current line and run.
    void WriteAndRun(int operatorId, const QString& operand);
    // Message 1038 or 1037 with lParam -1 to the draft views.
    void Redraw(unsigned message);
    QChar Separator() const;
    // x and y of a mouse text "L(x;y)".
    bool ReadMouse(const QString& text, double* x, double* y) const;

    CICDraftObject* m_pLine = nullptr;
    CICDraftGeomObject* m_pCopy = nullptr;
};

class CICMasterLineCorrection : public CICMasterLineCorrectionBase
{
public:
    enum : unsigned { IDS_POINT_ON_OTHER_LINE = 5054, OP_CORRECTION = 1045 };

    CICMasterLineCorrection(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host);

    QString GetClassName() const override { return QStringLiteral("CICMasterLineCorrection"); }
    int IsComplete() const override { return m_nInputCount > 2 ? 1 : 0; }
    void AcceptInput(const QString& text) override;
    void Complete() override;

    int GetFirstNode() const { return m_nFirstNode; }
    int GetLastNode() const { return m_nLastNode; }
    // The operand text the row gets now.
    QString OperandText() const;

private:
    void TakePoint(int step, const QString& text);
    void Correct(const QString& text);

    int m_nFirstNode = 0;
    int m_nLastNode = 0;
    CICDraftObject* m_pPointObject[2] = {nullptr, nullptr};
    CICGeomPoint m_point[2];
    double m_dParam[2] = {0.0, 0.0};
    // The ends were put in node order against the order given.
    bool m_bExchanged = false;
};
