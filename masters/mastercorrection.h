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
    // The working copy is drawn with its nodes hidden until "*" shows them.
    bool AreNodesShown() const;

protected:
    void ShowNodes(bool shown);
    // The picked line: 5015, 5007, 5016 as a calculator error.
    CICDraftObject* TakeLine(const QString& text, bool mustBeLine);
    // The row written at the algorithm's current line (or in place of
    // the edited row) and run.
    void WriteAndRun(int operatorId, const QString& operand, int editedRow = -1);
    // An end of the stretch taken: true after the second, when the
    // corrections begin.
    bool TakeEndInput(int end, const QString& text);
    // The working copy (and whatever else the master drew) erased and gone.
    void DropWorkingCopy();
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
    // The ends as one point input found them.
    struct Ends
    {
        CICDraftObject* object[2];
        CICGeomPoint point[2];
        double param[2];
        int firstNode;
        int lastNode;
        bool exchanged;
    };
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

class CICMasterLineCorrection2 : public CICMasterLineCorrectionBase
{
public:
    enum : unsigned {
        IDS_NEW_POINT_COUNT = 16771,
        IDS_NEW_LENGTH = 16772,
        IDS_KEEP_LENGTH = 16773,
        IDS_CANNOT_DRAW = 16774,
        IDS_POINTS_TOO_CLOSE = 5211,
        IDS_TOO_SMALL = 5084,
        IDS_BASE_POINTS_CHANGED = 5225,
        OP_BEZIER_CORRECTION = 1121,
    };

    CICMasterLineCorrection2(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host);
    ~CICMasterLineCorrection2() override;

    QString GetClassName() const override { return QStringLiteral("CICMasterLineCorrection2"); }
    int IsComplete() const override { return m_nInputCount >= 5 ? 1 : 0; }
    void AcceptInput(const QString& text) override;
    void StepBack() override;
    void Complete() override;
    // The keep-length flag of the starter.
    void SetValue(int value) override { m_bKeepLength = value != 0 ? 1 : 0; }
    void SetDraft(CICDraft* draft) override { m_pSearchDraft = draft; }
    // An existing "Коррекция Безье" row reopened: its operands fed as
    // inputs, its handle values applied; the row is replaced on completion.
    void SetText(const QString& operand) override;
    // The end whose guide the free-end master asks for.
    QString GetAskedObject() const override { return m_strFreeEnd; }
    void OperandChildLeft() override;

    // The context menu of the draft view, at the world position of the
    // click: the handle nearest by its free end.
    int FindNearestHandle(double x, double y) const;
    int IsHandleFixed(double x, double y) const;
    void SetHandleFixedAt(int value, double x, double y);
    int GetIntervalPointCount(double x, double y) const;
    void SetIntervalPointCount(int count, double x, double y);
    void ResetHandle(double x, double y);
    // A drag of the mouse holds the handle it was started on: its "L"
    // inputs move that handle however far one move jumps, and Shift as it
    // was at the press says for the whole drag whether a main node moves.
    // Typed "L" inputs and those outside a drag take the nearest handle
    // and the keys as they are.
    void BeginDrag(double x, double y);
    void EndDrag();

    CICLineCorrection2& GetModel() { return m_model; }
    // The operand text the row gets now.
    QString OperandText() const;

private:
    // The ends and their guides as one end input found them.
    struct Ends
    {
        CICDraftObject* object[2];
        CICDraftObject* guide[2][3];
        const CICGeomLine* slide[2];
        CICGeomPoint from[2];
        CICGeomPoint to[2];
        double length[2];
    };
    // The end point and its guide part: NAME or NAME(LINE;START;END).
    void TakeEnd(int end, const QString& text);
    void BuildHandles();
    // The handles' draw objects follow the model.
    void SyncHandles();
    // Message 1037 for every temporary object: the XOR pen draws them or
    // takes them away.
    void RedrawTempObjects();
    void Drag(int k, double x, double y, bool shift);
    // The handle an "L" input at (x, y) moves: the held one while a drag
    // runs, else the nearest by its free end (by its main node with Shift).
    int HandleFor(double x, double y, bool byStart);
    // The handle nearest by its free end, or by its main node; the first
    // of equal ones.
    int NearestHandle(double x, double y, bool byStart) const;
    // Arm groups of a row (operands from index 5) applied to the model.
    void ApplyArmGroups(const QStringList& operands);

    CICLineCorrection2 m_model;
    int m_bKeepLength = 0;
    CICDraftObject* m_pPointObject[2] = {nullptr, nullptr};
    QString m_strLengthText;
    // Per end: the guide line, its start and end point.
    CICDraftObject* m_pGuide[2][3] = {{nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}};
    int m_nEditedRow = -1;
    QString m_strFreeEnd;
    size_t m_nFirstHandleObject = 1;
    // The drag in progress: where it started and, once its first input
    // came, the handle it holds.
    bool m_bDragging = false;
    bool m_bDragShift = false;
    double m_dragX = 0.0, m_dragY = 0.0;
    int m_nDragHandle = -1;
};

// The guide of a free end of the stretch (Shift on an end point while the
// length is kept): a line through the end point and two points on it
// between which the end slides. Answers NAME(LINE;START;END) to the Bezier
// correction master.
class CICMasterFreeEndOfSplain : public CICMasterBase
{
public:
    enum : unsigned {
        IDS_LINE = 3008,
        IDS_START = 3016,
        IDS_END = 3017,
        IDS_NOT_A_POINT = 5005,
        IDS_NOT_A_LINE = 5007,
        IDS_NOT_THROUGH = 5044,
    };

    CICMasterFreeEndOfSplain(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host);

    QString GetClassName() const override { return QStringLiteral("CICMasterFreeEndOfSplain"); }
    // The end point the guide is asked for.
    void SetLineObject(CICDraftObject* point) override { m_pEndPoint = point; }
    void SetDraft(CICDraft* draft) override { m_pSearchDraft = draft; }
    int Reset() override;
    void AcceptInput(const QString& text) override;
    int CanStepForward() const override { return 1; }
    int IsBusy() const override { return 0; }
    int IsComplete() const override { return 0; }

private:
    CICDraft* SearchDraft() const;
    // A point of the guide: 5005, or 5044 when the guide line misses it.
    CICDraftObject* TakeGuidePoint(const QString& text) const;

    CICDraftObject* m_pGuideLine = nullptr;
    CICDraftObject* m_pGuideStart = nullptr;
    CICDraftObject* m_pGuideEnd = nullptr;
    CICDraftObject* m_pEndPoint = nullptr;
};
