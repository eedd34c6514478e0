#pragma once
// The interpreter: executes algorithm rows against a draft. It ties the
// document, the draft, the formula table and the operator catalogue
// together, parses a row's operand text into typed operands, runs the
// operator's members and rolls the draft back when a row fails.
//
// Operator bodies (the operators' library) are registered in the catalogue
// as CICOperatorDefinitionEx with up to four members:
//   execute(interp)          run the row (default: ExecuteByDefinition,
//                            which calls build with a null preview list);
//   stepBack(interp)         take the row back (empty: undo to the fix
//                            point);
//   startMaster(interp, id)  start the operator's master;
//   build(interp, preview)   the body: reads GetOperand(k) for k below
//                            GetOperandCount(), adds results to GetDraft();
//                            with a non-null preview list it only appends
//                            would-be results and marks there.
// A body reports an error by throwing (ThrowParseErrorId, ThrowParseError,
// RaiseInterpreterError); StepForward then undoes the draft to the row's
// fix point. A problem that must not stop the run goes to SetOperatorError.

#include "draft/draftlink.h"
#include "draft/draftobject.h"
#include "geometry/exception.h"
#include "interpreter/algorithm.h"
#include "interpreter/algorithmhost.h"
#include "interpreter/calculator.h"
#include "interpreter/master.h"
#include "settings/operatordefinition.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CICAlgorithm;
class CICDataSet;
class CICDraft;
class CICGeomSplain;
class CICGeomSegment;
class CICOperatorDefinitions;
class CICInterpretator;

// The preview list of a build member: the caller owns it and its objects.
using CICPreviewList = CICDraftObjectArray;

// An operator definition with the interpreter's members.
class CICOperatorDefinitionEx : public CICOperatorDefinition
{
    KV_DECLARE_SERIAL(CICOperatorDefinitionEx)
public:
    using Member = std::function<int(CICInterpretator&)>;
    using MasterMember = std::function<int(CICInterpretator&, int operatorId)>;
    using BuildMember = std::function<int(CICInterpretator&, CICPreviewList* preview)>;

    CICOperatorDefinitionEx() = default;
    explicit CICOperatorDefinitionEx(uint32_t flags) : CICOperatorDefinition(flags) {}

    // Flags, grammar and members.
    void CopyData(CICDataObject* source) override;

    Member m_execute;          // empty: ExecuteByDefinition
    Member m_stepBack;         // empty: undo to the fix point
    MasterMember m_startMaster;
    BuildMember m_build;
};

// The parse error of a row: the operator's name, the operand text, the
// message, the algorithm's file name and the operand number (index + 1).
class CICParseException : public CICException
{
public:
    CICParseException(const QString& operatorName, const QString& operandText, const QString& message,
                      const QString& algorithmName, int number);

    const QString& GetOperatorName() const { return m_strOperator; }
    const QString& GetOperandText() const { return m_strOperand; }
    const QString& GetAlgorithmName() const { return m_strAlgorithm; }
    int GetNumber() const { return m_nNumber; }
    // The algorithm row (0-based) whose step failed, -1 while the error is
    // not one of a step (an operand a master checks).
    int GetRow() const { return m_nRow; }
    // The same error as the failure of the step at that row.
    CICParseException AtRow(int row) const;
    // The error of a step: the operand text in quotes (when there is one),
    // the message and "Строка %d, оператор ..." for its row, each on a line
    // of its own; any other: the message alone (GetText()).
    QString GetErrorMessage() const override;
    // The message and, on the next line, "Строка %d, оператор ..." for the
    // row (0-based).
    QString GetReport(int row) const;

private:
    QString m_strOperator;
    QString m_strOperand;
    QString m_strAlgorithm;
    int m_nNumber = 0;
    int m_nRow = -1;
};

// One parsed operand of the row being executed.
class CICOperand
{
public:
    CICOperand() = default;
    ~CICOperand();
    CICOperand(const CICOperand& other);
    CICOperand& operator=(const CICOperand& other);

    void SetTemporaryObject(std::unique_ptr<CICDraftGeomObject> object);
    CICDraftGeomObject* GetTemporaryObject() const { return m_pTemporary.get(); }

    QString m_strQualifier;
    QStringList m_arParts;
    int m_nParts = 0;
    int m_nType = 0;
    const CICOperandDefinition* m_pDefinition = nullptr;
    QString m_strText;
    int m_nValue = 0;
    double m_dNumber1 = 0.0;
    double m_dNumber2 = 0.0;
    CICDraftObject* m_pObject = nullptr;

private:
    std::unique_ptr<CICDraftGeomObject> m_pTemporary;
};

// The module stack at one point of a run.
class CICIntrprCheckPoint : public CObject
{
public:
    QStringList m_arNames;
    std::vector<uint32_t> m_arLines;
};

// One active block call.
class CICCallBlockInfo : public CObject
{
public:
    QString m_strName;
    int32_t m_nNumber = 0;
    QStringList m_arValues;
    QStringList m_arNames;
    int32_t m_nReturnLine = -1;
};

// What the interpreter needs of its document beyond the algorithm's view.
class CICInterpreterDocument : public CICAlgorithmDocument
{
public:
    // Pixels of the draft view to draft units (scale included); false
    // without a draft view.
    virtual bool PixelsToDraft(double px, double py, double* dx, double* dy) = 0;
    // What the draft tells the document: messages to its draft views
    // (1037, 1038) and tab views (1039, 1044, 1045), a line in the output
    // window, and the file version of the stream being read or written.
    virtual void SendMessageToDraftViews(unsigned message, int lParam) = 0;
    virtual void SendMessageToTabViews(unsigned message, int lParam) = 0;
    virtual void ReportToOutput(const QString& text) = 0;
    virtual int GetDocumentVersion() const = 0;
    // The modules read while the document is open, by path and file time:
    // a module called again is copied from here; null for none.
    virtual CICModuleCache* GetModuleCache() = 0;
    // The picture folder, the operator the user started last, the input
    // line and the mask boxes of the main window.
    virtual QString GetPictureFolder() const = 0;
    virtual void SetLastStartedOperator(int id) = 0;
    virtual void AppendToInputLine(const QString& text) = 0;
    virtual void RefreshMaskCombos() = 0;
    // The insert-string dialog: true after OK with the text and the
    // separate-with-blank choice.
    virtual bool InsertStringDialog(int mode, QString* text, bool* separate) = 0;
    // The modeless draft object list of a kind, its closing, and whether it
    // is open (the document's windows hold it).
    virtual void OpenDraftShowDialog(int mode) = 0;
    virtual void CloseDraftShowDialog() = 0;
    virtual bool IsDraftShowDialogOpen() const = 0;
    // Measurement reports of the model: the list dialog, and the dialog of
    // one report: 0 cancelled, 1 OK, 2 back to the list (when the document
    // allows it). The count bounds the index.
    virtual void OpenMeasureReports(CICInterpretator& interpreter) = 0;
    virtual int GetMeasureReportCount() const = 0;
    virtual int EditMeasureReport(int index, int value) = 0;
    // A command to the main window (32851 opens the report list).
    virtual void PostMainCommand(unsigned id) = 0;
    // Document options the imports read: pieces made face down (0 or 1) and
    // the default grain direction (0 up, 1 right, 2 down, 3 left).
    virtual int GetPiecesFaceDown() const = 0;
    virtual int GetDefaultGrainDirection() const = 0;
    // The document option "Строгие неравенства" that ">" and "<" follow.
    virtual bool GetStrictInequalities() const = 0;
    // Keyboard state at the moment of asking.
    virtual int IsShiftDown() const;
    virtual int IsCtrlDown() const;
    // The document whose options this one answers with: itself, or the
    // document a model build's helper copy stands for.
    virtual const CICInterpreterDocument* GetOriginal() const { return this; }
};

// What the interpreter needs of the size-sign set in use and of models
// (built above it; the model library installs an implementation).
class CICInterpreterSizeSigns
{
public:
    virtual ~CICInterpreterSizeSigns() = default;
    virtual bool HasGradingTables() const = 0;
    // Base size, height and fullness value texts.
    virtual void GetBaseTrio(QString* size, QString* height, QString* fullness) const = 0;
    // Index ranges and the value texts of indexes.
    virtual void GetIndexRanges(int* minSize, int* maxSize, int* minHeight, int* maxHeight, int* minFullness,
                                int* maxFullness) const = 0;
    virtual QString GetParamValue(int param, int index) const = 0;   // param 1..3
    // The parameter's name (param 1..3).
    virtual QString GetParamName(int param) const
    {
        static const char16_t* const names[] = {u"Размер", u"Рост", u"Полнота"};
        return param >= 1 && param <= 3 ? QString::fromUtf16(names[param - 1]) : QString();
    }
    virtual int GetBaseSizeIndex() const = 0;
    virtual int GetBaseFullnessIndex() const = 0;
    virtual bool HasTableForTrio(int sizeIndex, int heightIndex, int fullnessIndex) const = 0;
    // The trio list of the set: height texts, and its replacement.
    virtual QStringList GetTrioHeights() const = 0;
    struct Trio
    {
        QString size, height, fullness;
        uint32_t colour = 0;
    };
    virtual void SetTrioList(const std::vector<Trio>& trios) = 0;
    // SelectModelTrios: the preparation of the set (reload, switches) and
    // the trios the model file holds (translated by the table when named);
    // false with a message when the file cannot be read.
    virtual bool PrepareForModelTrios() = 0;
    virtual bool InsertSizeSignsForTrio(int sizeIndex, int heightIndex, int fullnessIndex) = 0;
    // The value of the size sign of that designation for the trio in use;
    // 0 when the set has none.
    virtual double GetSizeSignValue(const QString& designation) const = 0;
    virtual bool LoadModelTrios(const QString& modelFile, const QString& accordance, int value,
                                std::vector<Trio>* trios) = 0;
};

class CICInterpretator : public CObject, public CICDraftInterpreterLink, public CICCalculatorHost
{
public:
    // Message ids.
    enum : unsigned {
        IDS_SURPLUS_OPERANDS = 5000,
        IDS_NO_OPERAND = 5001,
        IDS_NO_SHEET = 5003,
        IDS_NO_SUCH_OBJECT = 5004,
        IDS_NOT_A_POINT = 5005,
        IDS_NOT_A_LINE = 5007,
        IDS_OBJECT_EXISTS = 5008,
        IDS_NOT_A_SEGMENT = 5009,
        IDS_NO_MODULE = 5010,
        IDS_NO_CLOSING_BRACKET = 5013,
        IDS_NOT_A_PIECE = 5014,
        IDS_NOT_ON_DRAFT = 5015,
        IDS_NOT_A_SPLAIN = 5016,
        IDS_NOT_A_SHEET = 5017,
        IDS_NOT_POINT_OR_LINE = 5018,
        IDS_NOT_ON_LINE = 5031,
        IDS_NOT_LINE_NOR_PIECE = 5032,
        IDS_NOT_POINT_LINE_PIECE = 5042,
        IDS_LINE_NOT_THROUGH = 5044,
        IDS_ONLY_LETTER_D = 5053,
        IDS_BAD_COLOUR = 5056,
        IDS_NOT_A_SURFACE = 5062,
        IDS_NOT_A_LINE3D = 5067,
        IDS_NOT_A_PICTURE = 5080,
        IDS_NO_OBJECT_GIVEN = 5081,
        IDS_OPERATOR_ERROR = 5209,
        IDS_BAD_DIRECTION = 5229,
        IDS_NO_GRADING_RULES = 3102,
        IDS_EXPLANATORY_MESSAGE = 16852,
        IDS_ROW_AND_OPERATOR = 16973,
        IDS_NEEDS_PIECE = 16981,
        IDS_UNKNOWN_OPERATOR = 19036,
    };
    // Operator ids the interpreter itself knows.
    enum : int {
        OP_PIECE = 1026,
        OP_RETURN = 1030,
        OP_BRACKET_OPEN = 1033,
        OP_BRACKET_CLOSE = 1034,
        OP_RECTANGLE_SET = 1109,
        OP_RECTANGLE = 1179,
        OP_ELLIPSE = 1180,
    };
    // Messages to the operator-list and tab views.
    enum : unsigned { MSG_CURRENT_LINE = 1034, MSG_SHEET_COUNT = 1036, MSG_ALGORITHM_CHANGED = 1040 };
    enum : unsigned { ID_MEASURE_REPORTS = 32851 };
    // Operand macros may not grow a text beyond this, nor take more rounds.
    static constexpr int kMaxMacroText = 65536;
    static constexpr int kMaxMacroRounds = 1000;

    CICInterpretator();
    // An interpreter over the catalogue given that leaves the application's
    // catalogue as it is (the one above takes the application's and gives it
    // fresh definitions): a model build's helper threads run with these.
    explicit CICInterpretator(CICOperatorDefinitions* catalogue);
    ~CICInterpretator() override;
    CICInterpretator(const CICInterpretator&) = delete;
    CICInterpretator& operator=(const CICInterpretator&) = delete;

    // ---- attachment (interpreter.cpp)
    void SetDocument(CICInterpreterDocument* document) { m_pDocument = document; }
    CICInterpreterDocument* GetDocument() const { return m_pDocument; }
    void SetCatalogue(CICOperatorDefinitions* catalogue) { m_pCatalogue = catalogue; }
    CICOperatorDefinitions* GetCatalogue() const { return m_pCatalogue; }
    void PushAlgorithm(CICAlgorithm* algorithm);
    // A loaded module: the stack owns it.
    void PushModule(std::unique_ptr<CICAlgorithm> module);
    void SetDraft(CICDraft* draft);
    CICDraft* GetDraft() const { return m_pDraft; }
    // The formula table (name column "FormulaDef", value "FormulaValue").
    void SetFormulas(CICDataSet* formulas, const std::vector<CICTrioVariable>* trioVariables = nullptr);
    CICDataSet* GetFormulas() const { return m_pFormulas; }
    void SetModel(void* model) { m_pModel = model; }
    void* GetModel() const { return m_pModel; }
    void SetSizeSigns(CICInterpreterSizeSigns* signs) { m_pSizeSigns = signs; }
    CICInterpreterSizeSigns* GetSizeSigns() const { return m_pSizeSigns; }
    void UpdateCalculatorUnits();
    CICCalculator& Calculator() { return m_calculator; }

    // ---- queries
    CICAlgorithm* GetAlgorithm() const { return m_pAlgorithm; }
    int GetModuleDepth() const { return int(m_arModules.size()) - 1; }
    CICAlgorithm* GetModule(int i) const;
    // Looks the definition up; the found entry becomes the catalogue's
    // current row (not for an interpreter made over a shared catalogue,
    // which a model build's helper threads read at once). Null for an
    // unknown id.
    CICOperatorDefinition* FindOperatorDefinition(int id);
    // The operator of the row being executed (or started by a master):
    // error texts name it, whatever was looked up since.
    QString GetCurrentOperatorName() const;
    void SetCurrentOperator(int id);
    QString GetCurrentOperatorDescription();
    bool IsPieceOperator(int id);
    // 1 with the start item and the pairs flag of the current row's list of
    // object names; 0 when the command does not apply.
    int GetObjectListPosition(int* line, int* pairs, int* start);

    // ---- execution and cursor
    int ExecuteByDefinition();
    void SetExecutionLine(int line);
    int FindClosingBracket(int line);

    // ---- module stack
    int ReturnFromModule();
    int StepBackOutOfModule();
    void ReturnToMainAlgorithm();
    void SaveCheckPoint(CICIntrprCheckPoint& checkPoint) const;
    bool MatchesCheckPoint(const CICIntrprCheckPoint& checkPoint, int skipFirst) const;

    // ---- errors (never return)
    [[noreturn]] void ThrowParseErrorId(unsigned id, const CICOperandDefinition* node, const QString& operandText,
                                        int operandIndex);
    [[noreturn]] void ThrowParseError(const QString& message, const CICOperandDefinition* node,
                                      const QString& operandText, int operandIndex);
    template <class... A>
    [[noreturn]] void RaiseInterpreterError(int operandIndex, unsigned id, const A&... args)
    {
        ThrowParseError(kv::FormatStr(id, args...), nullptr, QString(), operandIndex);
    }
    // Keeps a problem that must not stop the run: string 5209 with the
    // current operator, a line break and the message. Only one is kept: a
    // later call replaces the text.
    template <class... A>
    void SetOperatorError(unsigned id, const A&... args)
    {
        SetOperatorMessage(kv::FormatStr(id, args...));
    }
    void SetOperatorMessage(const QString& message);
    const QString& GetOperatorMessage() const { return m_strMessage; }
    // The operator master empties it before each preview: what a preview
    // keeps there stops the master from writing its row.
    void ClearOperatorMessage() { m_strMessage.clear(); }
    // What the rows kept, shown once and emptied (not for a quiet
    // document): at the end of a run and after a row stepped on its own.
    void ShowOperatorMessage();

    // ---- module paths: the local path of a stored module name; 5010 when
    // must-exist and nothing is found, or when the name leaves its folder.
    QString ResolveModulePath(const QString& name, int mustExist);

    // ---- preview objects: the display objects a row's build member draws
    // for the operator grid editor (owned here; the draft views show them)
    CICPreviewList& GetPreviewObjects() { return m_arPreviewObjects; }
    void ClearDraftObjects() { m_arPreviewObjects.clear(); }

    // ---- draft-show dialog
    void OpenDraftShowDialog(int mode);
    void CloseDraftShowDialog();
    bool IsDraftShowDialogOpen() const;

    // ---- auxiliary geometry
    // One rounded corner of a rectangle: where its rounding starts and ends.
    struct RoundedCorner
    {
        CICGeomPoint a;
        CICGeomPoint b;
    };
    void AddAuxRoundedRectangle(const RoundedCorner corners[4], CICGeomSegment sides[4], CICGeomSplain* splines[4],
                                CICPreviewList* list, BYTE* record);
    void AddAuxGeometry(const CICGeomObject* geom, CICPreviewList* list, BYTE* record);
    void AddAuxDistanceArrow(double x1, double y1, double x2, double y2, CICPreviewList* list, BYTE* record);

    // ---- undo steps (recorded with SaveRollbackFunction on the draft)
    // Each Record... saves the present state as a call-back step; undoing
    // the draft past it restores that state.
    void RecordCurrentLineStep();
    // The jump of a block call: undone, the line goes back as above and the
    // call's record (the last one) goes with it.
    void RecordCallBlockStep();
    void RecordCurrentSheetStep();
    void RecordCurrentObjectStep();
    void RecordRefreshMaskCombosStep();
    void RestoreCurrentLineStep(int hint, BYTE* data);
    void RestoreCallBlockStep(int hint, BYTE* data);
    void RestoreCurrentSheetStep(int hint, BYTE* data);
    void RestoreCurrentObjectStep(int hint, BYTE* data);
    void RefreshMaskCombosStep(int hint, BYTE* data);
    void UndoAddedSheets(int hint, BYTE* data);
    void RecordAddedSheets(int count);

    // ---- masters
    CICMaster* GetActiveMaster() const { return m_pMaster.get(); }
    bool IsPaintMasterAbsent() const;
    void FinishChildMasters();
    void PassTextToActiveMaster(const QString& text);
    void StepBackActiveMaster();
    void StopActiveMaster();
    void FinishMaster();
    void ReplaceActiveMaster(CICMaster* master);
    void DeleteActiveMaster();
    // Makes the master active (the previous active one becomes its parent
    // when attach is set and one is active).
    CICMaster* InstallMaster(std::unique_ptr<CICMaster> master, bool attach);


    // ---- operand names
    static void SplitOperandName(int type, const QString& item, QString* name, QString* qualifier);

    // ---- row execution (rowexecution.cpp)
    int StepForward();
    int StepBack();
    void ExecuteOperatorLine(const CICOperatorDefinition* definition, QString text, int forward);
    void ResolveOperand(CICOperand& record, QString text, const CICOperandDefinition* node, int index,
                        QString qualifier, int forward);
    int GetOperandCount() const { return m_nOperands; }
    // Bounds-checked: an index outside the array is an invalid argument.
    const CICOperand& GetOperand(int index) const;
    CICOperand& GetOperand(int index);

    // ---- operand macros (operandmacros.cpp)
    void ExpandOperandMacros(QString& text);
    void ExpandTextMacros(QString& text);

    // ---- services (interpservices.cpp)
    // Runs nest: a call stepped over inside a run to the pause begins and
    // ends a run of its own, which belongs to the outer one. Only the
    // outermost end unlocks the windows and shows what the rows kept.
    void BeginRun();
    void EndRun();
    int IsRunning() const { return m_bRunning; }
    int GetRunDepth() const { return m_nRunDepth; }
    QString GetRunCaption() const;
    void CancelMaster();
    void CancelChildMasters();
    void PassTextToMaster(const QString& text);
    void StartOperatorMaster(int id);
    void StartMasterLineCorrection();
    void StartMasterLineCorrection2(int mode);
    // The current "Коррекция Безье" row reopened in its master, at its
    // place in the run.
    void EditLineCorrection2();
    void StartMousePaint();
    void StartMousePaintDetal();
    void StartAutoCopyDetal();
    void StartTabletPaint();
    void OpenMeasureReports();
    void EditMeasureReport(int index, int value);
    void RecalculateFormulas(CICDataSet* formulas, int showErrors);
    void ClearOperands();
    void DropLastOperand();
    CICCallBlockInfo* PushCallBlock();
    int PopCallBlock();
    CICCallBlockInfo* GetCurrentCallBlock() const;
    CICCallBlockInfo* EnterCallBlock();
    void ClearCallBlocks();
    int GetCallBlockCount() const { return int(m_arCallBlocks.size()); }
    int GetCurrentCallBlockIndex() const { return m_nCurrentCallBlock; }
    CICCallBlockInfo* GetCallBlock(int index) const
    {
        return index >= 0 && index < int(m_arCallBlocks.size()) ? m_arCallBlocks[size_t(index)].get() : nullptr;
    }
    // The block calls make their record current, and the caller's again.
    void SetCurrentCallBlockIndex(int index) { m_nCurrentCallBlock = index; }

    // ---- master starters (masterstarters.cpp)
    void StartMasterCalc();
    void StartMasterTwoPointsOnLine(CICDraftObject* line, int a, int b);
    void StartMasterFreeEndOfSplain(CICDraftObject* line);
    void StartMasterSeamAngle(const QString& text);
    void StartMasterDistance(CICDraftObject* object);
    int StartMasterGotoObject(int value);
    void StartMasterDistanceCurve(CICDraftObject* object);
    int StartMasterAngle();
    void StartMasterMouseClick(const QString& text);
    void StartMasterAngle3P(CICDraftObject* object);
    void StartMasterDirection(CICDraftObject* object, CICDraftObject* second);
    void StartMasterVector(double x, double y, const QString& text);
    int StartMasterStraightDirection(CICDraftObject* object, double px, double py, int value);
    int StartMasterAngleDirection(CICDraftObject* object, double px, double py);
    void StartMasterAddDesignation(const QString& text);
    void StartMasterEditBindVar(const QString& a, const QString& b, const QString& c, const QString& d);
    int StartMasterAddDetalName();
    void StartMasterAnyObjectFromDraft(const QString& text);
    void StartMasterDefaultValues(const QString& text, int value);
    void StartMasterDart();
    void StartMasterAttachAgo();
    void StartMasterCutDetal();
    void StartMasterSetDetalInfo();
    void StartMasterObtach();
    void StartMasterCopyDetals();
    void StartMasterCDA();
    void StartMasterRDD();
    void StartMasterDraftGradation(int value);

    // ---- construction marks and spline nodes (constructionmarks.cpp)
    void AddAuxDirectionArrow(double x, double y, double angle, CICPreviewList* list, BYTE* record, int hatch);
    void AddAuxAngleArc(double x, double y, double angle, CICPreviewList* list, BYTE* record, int hatch);
    void AddAuxPointMark(double x, double y, CICPreviewList* list, BYTE* record, double factor);
    void AddAuxSplainMarks(const std::vector<CICGeomPoint>& points, const CICGeomPoint* cut1,
                           const CICGeomPoint* cut2, CICPreviewList* list, BYTE* record);
    int DensifySplainNodes(const CICGeomSplain& source, CICGeomSplain& target);

    // ---- row editing and size signs (rowediting.cpp)
    void AppendTextToOperand(int mode);
    int RemoveMissingOperands();
    // Whether the current row's list of objects names one the draft lacks
    // (the rule of "Удалить несуществующие операнды").
    int CanDeleteMissingOperands();
    QString GetLastPieceOperand();
    int IsHeightUnused(int heightIndex);
    void SelectModelTrios(const QString& modelFile, const QString& accordance, int value);

    // ---- CICDraftInterpreterLink
    // The document's answers; a draft without one keeps the link's.
    int GetDocumentVersion() const override;
    void SendToDraftViews(unsigned message, int lParam) override;
    void SendToTabViews(unsigned message, int lParam) override;
    void ReportToOutput(const QString& text) override;
    int GetCurrentLine() const override;
    int GetCurrentOperatorId() const override;
    int GetPickMode() const override;
    [[noreturn]] void RaiseInterpreterError(unsigned id, const QString& name) override;
    [[noreturn]] void ThrowParseErrorId(unsigned id, const QString& operand) override;
    CICCalculator* GetCalculator() override { return &m_calculator; }
    int GetOperandText(int row, QString& text) const override;
    int SetOperandText(int row, const QString& text) override;
    void* GetOwnerDocument() const override { return m_pDocument; }
    // A designation of the formula table (signs name formulas they show).
    int IsFormulaName(const QString& name) const override;

    // ---- CICCalculatorHost: the document's option and the set in use;
    // the switches for found records are on only while a module is made
    // from a block, by the host that stands in for this one then.
    bool GetStrictInequalities() const override;
    bool GetSelectFoundRecords() const override { return false; }
    bool GetMarkFoundRecordsUsed() const override { return false; }
    double GetSizeSignValue(const QString& designation) const override;

private:
    // The operand text of a row of objects without the names the draft
    // lacks (and their partners); whether any was left out.
    bool WithoutMissingOperands(int line, int pairs, int start, QString* rewritten) const;
    // The record the marks of an object go to: the given one, else the
    // draft's current object's; null when there is none.
    BYTE* MarkRecord(BYTE* record) const;
    bool PixelsToDraft(double px, double py, double* dx, double* dy) const;
    void AddAuxSegment(double x1, double y1, double x2, double y2, CICPreviewList* list, BYTE* record);
    void PopModule();
    // The definition of a row's operator, which becomes the current one;
    // null for an empty row and, after message 19036, an unknown operator.
    CICOperatorDefinition* RowOperator(CICAlgorithm* algorithm, int row);
    void SendAlgorithmChanged();
    void ResolveObjectOperand(CICOperand& record, const QString& text, const CICOperandDefinition* node,
                              int index);
    void CheckQualifier(CICOperand& record, const CICOperandDefinition* node, int index);
    double CalculateOperand(const QString& text, bool scaled, const CICOperandDefinition* node, int index);
    void StoreOperand(const CICOperand& record, int index);
    // The cyclic flag a starter gives: the Shift state, the master's own, or
    // cleared.
    enum MasterCyclic { kCyclicShift = -2, kCyclicKeep = -1, kCyclicClear = 0 };
    // Steps 2 and 3 of starting an operator master: false when a master
    // that is no operator master stays active.
    bool EndMastersForOperatorMaster();
    void StartPaintMaster(const QString& className, bool anyMasterBlocks);
    CICMaster* StartMaster(const QString& className, const CICMasterArgs& args, bool gated, int cyclic,
                           bool attach, bool childFlag);
    void ExpandConditionals(QString& text);
    void ExpandCycles(QString& text);
    void ExpandBlockParameters(QString& text);
    void ExpandIntegerValues(QString& text);
    // The catalogue row of an operator id (see FindOperatorDefinition).
    int CatalogueRow(int id) const;

    CICInterpreterDocument* m_pDocument = nullptr;
    CICOperatorDefinitions* m_pCatalogue = nullptr;
    CICDraft* m_pDraft = nullptr;
    CICDataSet* m_pFormulas = nullptr;
    void* m_pModel = nullptr;
    CICInterpreterSizeSigns* m_pSizeSigns = nullptr;
    CICCalculator m_calculator;
    CICAlgorithm* m_pAlgorithm = nullptr;
    // Entry 0 is the document's algorithm (not owned); later entries are
    // modules owned here.
    std::vector<CICAlgorithm*> m_arModules;
    std::vector<std::unique_ptr<CICAlgorithm>> m_arOwnedModules;
    std::vector<CICOperand> m_arOperands;
    int m_nOperands = 0;
    std::vector<std::unique_ptr<CICCallBlockInfo>> m_arCallBlocks;
    int m_nCurrentCallBlock = -1;
    std::unique_ptr<CICMaster> m_pMaster;
    QString m_strMessage;
    CICPreviewList m_arPreviewObjects;
    int m_nCurrentOperatorRow = -1;   // in the catalogue below
    const void* m_pCurrentOperatorCatalogue = nullptr;
    int m_bRunning = 0;
    int m_nRunDepth = 0;
    bool m_bSharedCatalogue = false;
};
