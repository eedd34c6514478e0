#pragma once
// The draft view: one sheet of a draft at a time, plane sheets through the
// window target (objects outside the visible world rectangle are skipped
// before they draw), the zoom, fit and 1:1 commands, the object messages of
// the document and the picks of the running master. It reaches the document
// and its interpreter through CICDraftViewDocument.

#include "views/ui/scrollview.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class CICBlack;
class CICDraft;
class CICDraftTrio;
class CICDraftView;
class CICDraftObject;
class CICEnvironment;
class CICSheet;
class CICStatusPanes;
class QMenu;

// Command and message ids of the draft view.
enum : unsigned {
    ID_ZOOM_IN = 32785,
    ID_ZOOM_OUT = 32786,
    ID_ZOOM_FIT = 32787,
    ID_ZOOM_1TO1 = 32788,
    ID_ZOOM_FRAME = 32846,
    ID_VIEW_DYNAMIC = 32929,
    ID_EXPORT_BMP = 32915,
    ID_PLOTTER_OUTPUT = 32919,
    ID_EXPORT_HPGL = 32924,
    ID_PRINT_FRAGMENT = 32984,
    ID_TABLET_INPUT = 33021,
    ID_COMPARE_SIZES = 33000,
    ID_ALGORITHM_UNDO = 57643,
    ID_ALGORITHM_REDO = 57644,
    ID_BEZIER_POINT_COUNT = 32975,
    ID_BEZIER_RESET_HANDLE = 32976,
    ID_BEZIER_FIXED_HANDLE = 32977,
    IDS_NEW_POINT_COUNT = 16771,     // "Новое число точек"
    PICK_MODE_BEZIER = 17,
    WM_VIEW_DRAW_OBJECT = 1037,
    WM_VIEW_ERASE_OBJECT = 1038,
    WM_VIEW_HIGHLIGHT_OBJECT = 1041,
    WM_VIEW_SHOW_MASTER_OBJECTS = 1046,
    IDS_COINCIDENT_OBJECTS = 3092,   // "Совпадающие объекты"
    IDS_NAME_PROMPT = 4771,          // "Имя"
    HELP_DRAFT_VIEW = 10000,
};

// The saved view state of one sheet (memory only).
struct CSheetViewInfo
{
    double scale = 0.0;   // below 1e-7: never shown
    QPoint scroll;
    QSize totalLogical;
    QSize totalDevice;
    QSize page;
    QSize line;
    double rotX = 0, rotY = 0, rotZ = 0, transX = 0, transY = 0, camera = 0;
    double scaleX = 0, scaleY = 0, scaleZ = 0;
    // The sheet follows the window's size (fitted and not zoomed since).
    int pendingFit = 0;
};

// What the draft view needs of its document, its interpreter and the
// running master.
class CICDraftViewDocument
{
public:
    virtual ~CICDraftViewDocument() = default;
    virtual CICDraft* GetCurrentDraft() = 0;
    virtual CICDraft* GetGradingDraft() = 0;
    virtual CICEnvironment* GetEnvironment() = 0;
    // The interpreter's run flag: views paint nothing while it is set.
    virtual int IsRunning() const = 0;

    // The running master (the view asks nothing more of it).
    virtual int HasMaster() const = 0;
    virtual int GetPickMode() const = 0;
    virtual std::vector<CICDraftObject*> GetMasterObjects() = 0;
    // The interpreter's preview objects (the operand table's row as it
    // would be built).
    virtual std::vector<CICDraftObject*> GetPreviewObjects() = 0;
    // Whether the running master wants the nodes of smooth lines drawn on
    // its objects: 1 or 0, -1 when it leaves them to the draw parameters.
    virtual int GetMasterNodesShown() const = 0;
    virtual void SetMasterMousePoint(double x, double y) = 0;
    // The interpreter's delivery of a picked text to the master; false when
    // the master refused it (its message shown).
    virtual bool PassPickToMaster(const QString& text) = 0;
    // The choice among coincident objects: the chosen name, empty on Cancel.
    virtual QString ChooseName(const QStringList& names) = 0;
    // The application's modes without a master: identification (32801,
    // with the option to copy the name to the clipboard) and insertion
    // (32802), which appends a picked name to the operand of the current
    // algorithm row (false when there is no current row).
    virtual int IsIdentificationMode() const = 0;
    virtual int CopyIdentificationText() const = 0;
    virtual int IsInsertionMode() const = 0;
    virtual bool AppendToCurrentOperand(const QString& name) = 0;

    // The algorithm row that built a draft object becomes the current row
    // and is shown in the operator list.
    virtual void GoToAlgorithmRow(int row) = 0;
    // A text typed for the running master (the interpreter's delivery).
    virtual void PassInputToMaster(const QString& text) = 0;

    // The sheet tabs follow the object's sheet.
    virtual void ShowSheetTab(int sheet) = 0;

    // Grading: the trio choice dialog (false on Cancel) giving each chosen
    // trio's draft with the suffix of its objects' names ("_SIZE_HEIGHT_
    // FULLNESS"); the fixed-point master; repainting every draft view.
    // With its trio (and the trio's size, height and fullness values) the
    // draft is merged by the draft itself: sheets shared by name, objects
    // in the trio's colour.
    struct TrioDraft
    {
        CICDraft* draft = nullptr;
        QString suffix;
        CICDraftTrio* trio = nullptr;
        int size = 0, height = 0, fullness = 0;
    };
    virtual bool ChooseGradingTrios(std::vector<TrioDraft>& chosen) = 0;
    virtual void StartDraftGradation() = 0;
    virtual void InvalidateDraftViews() = 0;

    // The running master as the Bezier line correction master, reached at
    // a world point (the handle nearest to it, its interval).
    virtual int IsBezierCorrection() const = 0;
    virtual int IsBezierHandleFixed(double x, double y) const = 0;
    virtual void SetBezierHandleFixed(int fixed, double x, double y) = 0;
    virtual void ResetBezierHandle(double x, double y) = 0;
    virtual int GetBezierIntervalPointCount(double x, double y) const = 0;
    virtual void SetBezierIntervalPointCount(int count, double x, double y) = 0;
    // A left-button drag over the handles, from its press to its release.
    virtual void BeginBezierDrag(double x, double y) = 0;
    virtual void EndBezierDrag() = 0;
    // Tablet input: the frame window maximised and the main window's
    // control bars hidden, shown again; the interpreter's tablet master.
    virtual void HideControlBars() = 0;
    virtual void RestoreControlBars() = 0;
    virtual void StartTabletInput() = 0;
    // Esc stops the running master; the C key in insertion mode opens the
    // insert-text dialog for the current row (1 without Shift).
    virtual void StopMaster() = 0;
    virtual void InsertTextIntoRow(int withoutShift) = 0;
    // Undo and redo in the algorithm table.
    virtual int CanUndoAlgorithm() const = 0;
    virtual int CanRedoAlgorithm() const = 0;
    virtual void UndoAlgorithm() = 0;
    virtual void RedoAlgorithm() = 0;
    // "Сравнить построение в разных размерах": the trio choice and the
    // draft-array dialog, which renders this view (RenderToDib).
    virtual void CompareSizes(CICDraftView* view) = 0;
    // The value dialog with the caption and prompt; false on Cancel.
    virtual bool AskValue(const QString& prompt, QString& text) = 0;

    // Picks for the running master: the operator of an operator master (0
    // for any other master), the calculator master, the multiple-execution
    // and piece bend-point masters (which take plain left clicks in pick
    // mode 12 as points); the operator master's Ctrl flag; the master's last
    // picked object; an input handed to the master itself, not through the
    // command line.
    virtual int GetMasterOperatorId() const = 0;
    // The inputs the running master and the masters it runs under hold.
    virtual int GetMasterInputCount() const = 0;
    virtual int IsCalculatorMaster() const = 0;
    virtual int IsMultiExecutionMaster() const = 0;
    virtual void SetMasterCtrlFlag() = 0;
    virtual CICDraftObject* GetMasterLastPicked() const = 0;
    virtual void SetMasterLastPicked(CICDraftObject* object) = 0;
    virtual void AcceptMasterInput(const QString& text) = 0;
    // The measuring masters started on a picked object (the direction
    // master with a point near the line, or null).
    virtual void StartMasterDistance(CICDraftObject* point) = 0;
    virtual void StartMasterDistanceCurve(CICDraftObject* line) = 0;
    virtual void StartMasterAngle3P(CICDraftObject* point) = 0;
    virtual void StartMasterDirection(CICDraftObject* line, CICDraftObject* nearPoint) = 0;
    virtual void StartMasterTwoPointsOnLine(CICDraftObject* line) = 0;
    // Identification with Shift: a sign's text editing (the bound-variable
    // editing master with the sign's name); the operator list running the
    // algorithm to a row.
    virtual void StartMasterEditBindVar(const QString& name) = 0;
    virtual void RunToAlgorithmRow(int row) = 0;
    // The help page of a context (the draft view's is 10000).
    virtual void ShowHelp(unsigned context) = 0;
    // A sheet printed from the sheet tabs: the document's history entry
    // (filled by the document with what it knows, then with the print's
    // title and subtitle) is recorded once the sheet is printed.
    virtual void FillHistoryRecord(CICBlack* entry) = 0;
    virtual void RecordPrint(const CICBlack& entry) = 0;
    // A character typed over the sheets while a master runs: the focus
    // goes to the application's input line, which gets the character.
    virtual void PassCharToInputLine(const QString& text) = 0;
    // A master key (Enter, Esc, Ctrl+Backspace) pressed over the sheets
    // while a master runs: the input line gets it, as if pressed there.
    virtual void PassKeyToInputLine(int key, Qt::KeyboardModifiers modifiers) = 0;
    // The grading draft when the document has a grading sheet view, which
    // becomes the active view; null without one.
    virtual CICDraft* ActivateGradingView() = 0;
};

class CICDraftView : public CICScrollView
{
    Q_OBJECT
public:
    explicit CICDraftView(CICDraftViewDocument* document, QWidget* parent = nullptr);
    ~CICDraftView() override;

    CICDraft* GetShownDraft() const;
    // The algorithm row that built the object in that row of the shown
    // draft; -1 when none did.
    int BuildingRow(CICDraft* draft, int row) const;
    void SetExplicitDraft(CICDraft* draft) { m_pExplicitDraft = draft; }
    CICDraft* GetExplicitDraft() const { return m_pExplicitDraft; }
    void SetGrading(int grading) { m_bGrading = grading; }
    int IsGrading() const { return m_bGrading; }
    int GetShownSheet() const { return m_nShownSheet; }
    CICSheet* GetShownSheetObject() const;
    void SelectSheet(int index);
    // The records of the saved sheet states (the tab view's; the view's own
    // until one is given).
    void SetSheetInfos(std::vector<CSheetViewInfo>* infos) { m_pSheetInfos = infos; }
    std::vector<CSheetViewInfo>& GetSheetInfos() { return *m_pSheetInfos; }

    // Commands and their enabling.
    bool IsCommandEnabled(unsigned id) const;
    bool OnCommand(unsigned id);
    void Fit();

    // Document messages; the result is read by the sender.
    int OnMessage(unsigned message, int wParam, int lParam);

    // Status-bar text for the pointer at a client pixel.
    QString GetStatusText(QPoint pixel) const;
    // The scale and world point after a zoom or scroll that moved no mouse.
    QString GetStatusText(double x, double y) const;

    // Picking: the nearest object of the mask kinds to a world point on the
    // shown sheet within the distance, and what lies as near as it.
    struct Hit
    {
        CICDraftObject* object = nullptr;
        double distance = 0.0;
        double x = 0.0, y = 0.0;   // nearest point
        double t = 0.0;            // line parameter there
    };
    // The draft's nearest object of the mask kinds on the shown sheet
    // (CICDraft::FindNearestObject) for the master's pick mode, with its
    // straight distance.
    Hit HitTest(double x, double y, int mask, int pickMode = 0) const;
    // On a three-dimensional sheet: the nearest object of the mask kinds
    // (0x40 points, 0x80 lines, 0x100 surfaces; plane ones where they lie
    // on a surface) to a window point (pixels, y up) with the projection of
    // the last OpenGL frame (CICDraft::FindNearestSpatialObject); the
    // distance and the nearest point in pixels.
    Hit HitTest3d(double wx, double wy, int mask) const;
    void DrawContents() override;
    // The shown scene's objects through an OpenGL target, as painting
    // draws them with the view's own.
    void DrawScene(CICDrawVector* gl);
    void OnTabletFragment(QPoint a, QPoint c) override;
    void RestoreControlBars() override;
    // Handles a click with the keys held; returns the text handed to the
    // master or the name identified or inserted (empty: none).
    QString OnPick(QPoint pixel, int mask, const QString& letter, int button,
                   Qt::KeyboardModifiers keys = Qt::NoModifier);
    // Starts the sign's text editing when it has a text; 0 otherwise.
    int EditSignAtPick(CICDraftObject* sign);

    // The name the identification mode shows beside the last pick.
    const QString& GetIdentifiedName() const { return m_strIdentified; }
    // The direction of an identified line at the pick: its world point and
    // tangent angle; false when the last identification was no line.
    bool GetIdentifiedDirection(double& x, double& y, double& angle) const
    {
        x = m_arrowX;
        y = m_arrowY;
        angle = m_arrowAngle;
        return m_bArrow;
    }
    // Shows the objects one algorithm row named and built that lie on the
    // shown sheet, highlighted and labelled with their names; the names.
    QStringList IdentifyRow(int row);
    // The names an identified row labels the draft with.
    QStringList GetRowLabels() const
    {
        QStringList texts;
        for (const RowLabel& label : m_rowLabels)
            texts << label.text;
        return texts;
    }
    // Whether the object of the draft row is shown highlighted; without
    // listMarks, the marks of the object lists do not count.
    bool IsRowHighlighted(int row, bool listMarks = true) const;
    // The highlights of the picks handed to masters go (their master has
    // ended).
    void DropPickHighlights();
    // The draft ran, stepped or was reset: what identification and the
    // object messages marked on it goes (a master's picks stay with it).
    void DropDraftMarks();
    // A pick the master refused is no pick: the highlight it got goes; an
    // earlier pick of the same object keeps its own.
    void ForgetRefusedPick(const CICDraftObject* object);
    // After a step back: only the picks that the master's inputs still name
    // stay highlighted, and of those given as an input only the ones whose
    // input is still held (a typed name of the same object makes no pick).
    // The asked objects keep the picks they name. A pick still waiting on
    // the input line goes with the line's text.
    void KeepPicksNamedIn(const QStringList& inputs, const QStringList& asked);
    // The master took the input line's text: a pick that went onto the line
    // (a value's operand) stays highlighted only when the text names it.
    void SettleLinePicks(const QString& taken);
    // Forgets the pressed buttons: the release of a press that already gave
    // a master its input picks nothing more.
    void ReleaseButtons()
    {
        m_bLButton = 0;
        m_bRButton = 0;
    }
    // A master's prompt in the window's upper left corner, over any longer
    // text shown before.
    void ShowHint(const QString& text);
    const QString& GetHint() const { return m_strHint; }

    // How many objects the last paint asked to draw (after culling).
    int GetDrawnCount() const { return m_nDrawn; }
    // How many of them were pattern pieces.
    int GetDrawnPieceCount() const { return m_nDrawnPieces; }

    void GetWorldRect(int& left, int& top, int& right, int& bottom, int flag) const override;
    int IsOpenGlMode() const override;
    double GetSceneDiameter() const override;
    void OnDraw(QPainter* dc) override;
    void DrawTo(CICDrawVector* target) override;
    void ExportToFlow(CICFlow* flow, CICDrawParams* params, QString& name) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void OnMouseMove(QMouseEvent* event) override;
    void OnButtonDown(QMouseEvent* event) override;
    void OnButtonUp(QMouseEvent* event) override;
    void OnKeyDown(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Tab goes to the parent (the sheet tabs) instead of moving the focus.
    bool focusNextPrevChild(bool next) override;
    // Shows the context menu at a screen point and runs the chosen command.
    virtual void ShowContextMenu(QMenu& menu, QPoint global);
    void ShowBezierMenu(QPoint global);
    void StartFragmentPrint();
    void StartTabletFragment();
    void BezierCommand(unsigned id);

private:
    // Draws the objects of the shown sheet: plain ones, then (unless only
    // plain ones are asked for) the pieces; objects whose extent misses the
    // visible rectangle are skipped.
    void DrawSheetObjects(QPainter* dc, CICDrawVector* target, bool piecesToo, bool cull);
    bool IsOnShownSheet(CICDraft* draft, int row) const;
    bool IsVisible(CICDraftObject* object, CICDrawVector* target) const;
    void SaveSheetState();
    void HighlightRow(CICDraft* draft, CICDraftObject* object);
    // The identified object highlighted in place of the one before.
    void Identify(CICDraft* draft, CICDraftObject* object);
    // The identified row's or object's highlight, labels, name and arrow go.
    void DropIdentification();
    // The rows drawn highlighted: the picks', then the messages' and the
    // identification's.
    std::vector<int> HighlightedRows() const;
    static int RowOf(CICDraft* draft, const CICDraftObject* object);
    // What a pick hands to the running master; false when it started a
    // measuring master or handed the input over itself.
    bool PickForMaster(CICDraft* draft, const Hit& hit, int mode, QString& text);
    // Identification and insertion picks without a master.
    QString PickWithoutMaster(CICDraft* draft, const Hit& hit, QPoint pixel, Qt::KeyboardModifiers keys);
    // The OpenGL camera of the view and of a saved state, field by field.
    std::array<double*, 9> CameraFields();
    static std::array<double*, 9> InfoCameraFields(CSheetViewInfo& info);

    CICDraftViewDocument* m_pDocument;
    int m_nShownSheet = -1;
    int m_bRButton = 0;
    int m_bLButton = 0;
    QPoint m_buttonPoint;
    // What this view last wrote into status pane 0, for the world point and
    // the mapping it was written with.
    QString m_strStatusShown;
    QPointF m_statusWorld;
    double m_dStatusScale = 0;
    QPoint m_statusScroll;
    void ShowStatus(QPoint pixel);
    void RefreshStatusAfterZoom();
    int m_bGrading = 0;
    CICDraft* m_pExplicitDraft = nullptr;
    std::vector<CSheetViewInfo> m_ownInfos;
    std::vector<CSheetViewInfo>* m_pSheetInfos = &m_ownInfos;
    int m_nDrawn = 0;
    int m_nDrawnPieces = 0;
    QString m_strIdentified;
    QPoint m_identifiedAt;
    bool m_bArrow = false;
    double m_arrowX = 0.0, m_arrowY = 0.0, m_arrowAngle = 0.0;
    // Labels of an identified row: the name, its world position and whether
    // the text ends there (lines and pieces) or starts there (points).
    struct RowLabel
    {
        QString text;
        double x = 0.0, y = 0.0;
        bool endsAt = false;
    };
    std::vector<RowLabel> m_rowLabels;
    // Rows of the objects identification shows, until the next one.
    std::vector<int> m_identifiedRows;
    QString m_strHint;
    // Objects drawn on the overlay by the object messages since the last
    // full paint, with who marked them: an object list (its focused
    // object) or a master.
    enum : int { kListMark = 1, kMasterMark = 2 };
    std::vector<std::pair<int, int>> m_overlay;
    // The objects picked for a master, highlighted until the master ends,
    // each with how many inputs the master held before it: a step back
    // that takes that input takes the pick's highlight too.
    struct Pick
    {
        int row;
        int given;
        bool operator==(int other) const { return row == other; }
    };
    std::vector<Pick> m_pickRows;
    // Of those, the picks written onto the input line that no Enter has
    // taken yet.
    std::vector<int> m_linePickRows;
};
