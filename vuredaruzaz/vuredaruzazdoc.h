#pragma once
// The construction program's document: one open algorithm with its model,
// formula table, main draft's standard variables, called algorithms,
// embedded modules, history log and header fields. It is stored as the
// ".cnstr" archive; autosave copies (".asalg") use the same stream.

#include "draft/draft.h"
#include "draft/environment.h"
#include "geometry/bag.h"
#include "geometry/black.h"
#include "interpreter/algorithmmodule.h"
#include "interpreter/interpreter.h"
#include "model/formulas.h"
#include "model/model.h"
#include "model/modelsizesigns.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

class CArchive;
class CICDocOutputHost;
class CICOperatorDefinitions;
class CVuredaruzazDoc;

// The settings the document reads; the program fills them from its
// settings at start, tests set them directly.
struct CICDocSettings
{
    QString algorithmPath;          // AlgorithmPath; empty: every path
    QString tmpPath;                // TmpPath, the autosave folder
    QString picturePath;            // PicturePath, the dialogs' pictures
    int readWriteAnyPath = 1;       // ReadWriteAlgFromAnotherPath
    QString userName;               // the logged-in user
    CICOperatorDefinitions* catalogue = nullptr;   // the program's operators; null: an empty one
    QString openFileListKey = QStringLiteral("Software\\Kroveta\\325\\Devirevorav\\Open File List");
    // SaveInfoToPelmaro and ReportInfoToPelmaro; the dispatcher database's
    // statement runner (its values bound, never put into the text).
    int saveInfoToDispatcher = 0;
    int reportInfoToDispatcher = 0;
    std::function<void(const QString& sql, const QVariantList& values)> executeDispatcherSql;
    // A new document's defaults: unit index (-1: keep 0) and flag word.
    int newUnitIndex = -1;
    int32_t newFlags = 0;
    // CheckChangeModuleList: whether a save also compares the called
    // algorithms.
    int compareCalledAlgorithms = 0;
    // A command for the main window on behalf of a document; the program
    // passes it on only while that document is the active one.
    std::function<void(CVuredaruzazDoc* doc, unsigned id)> sendMainWindowCommand;
    // The translation file chosen in an open-file dialog; empty: cancelled.
    std::function<QString()> askTranslationFile;
    // Файл's list of recent algorithms takes a path.
    std::function<void(const QString& path)> addToRecentFiles;
};

// The document's state at one moment, for telling later whether anything a
// save or a model build depends on has changed. Rows are kept as their
// stored form, which compares like the rows themselves.
struct CICDocSnapshot
{
    bool taken = false;
    int32_t keptValue = 0;
    int32_t flags = 0;
    int32_t locked = 0;
    int32_t ready = 0;
    int32_t headerValue1 = 0;
    QString password;
    QString description;
    QByteArray algorithm;
    QByteArray formulas;
    // The main draft's standard variables, which the file keeps ("$Denomination"
    // holds the units).
    std::vector<double> standardValues;
    std::vector<QByteArray> documents;
    std::vector<QByteArray> called;
    void Clear() { *this = CICDocSnapshot(); }
};

// What a document tells its windows. The program's window layer implements
// it for every open document; the document itself is no window, so without
// one (tests, batch work) nothing is shown. View classes are named by their
// run-time class names ("CVuredaruzazView", "CICTabView", "CICDraftView",
// "CICModelView", "CICModelViewByNorms", "CICTabViewGradate").
class CICDocumentWindows
{
public:
    virtual ~CICDocumentWindows() = default;
    // The result of the last view's answer; 0 without views of the class.
    virtual int SendMessageToViews(unsigned message, int lParam, const QString& viewClass, int wParam) = 0;
    // Closes the frames of every view of the class; the number closed.
    virtual int CloseViewFrames(const QString& viewClass) = 0;
    virtual void InvalidateDraftViews() = 0;
    virtual bool PixelsToDraft(double px, double py, double* dx, double* dy) = 0;
    virtual void AppendToInputLine(const QString& text) = 0;
    virtual void RefreshMaskCombos() = 0;
    virtual void ShowPromptOnDraftViews(const QString& text) = 0;
    // The model's measurement documents: their list, and the sheet of one
    // of them (0 closed, 1 OK, 2 back to the list); a command posted to the
    // main window.
    virtual void OpenMeasureReports() = 0;
    virtual int EditMeasureReport(int index, int offerAddNew) = 0;
    virtual void PostMainCommand(unsigned id) = 0;
    // "Вставка текста в алгоритм" (mode: the blank offered before the
    // text): true after OK with the text and the blank chosen.
    virtual bool AskInsertString(int mode, QString* text, bool* separate) = 0;
    // The modeless draft object list of a kind over the current draft (one
    // at a time: nothing while it is open), its closing, whether it is open.
    virtual void OpenDraftShow(int kind) = 0;
    virtual void CloseDraftShow() = 0;
    virtual bool IsDraftShowOpen() const = 0;
    // The document was marked or unmarked modified: every window title
    // shows it.
    virtual void ModifiedChanged() = 0;
};

// What the comparison of trios asks of the program: the model built so
// that every trio keeps its own draft, the trio choice and the views.
class CICTrioComparisonHost
{
public:
    virtual ~CICTrioComparisonHost() = default;
    virtual void BuildModel() = 0;
    // The trio choice over the marks (their enabled flags and colours
    // change on OK), opened on the given trio's page; the fullness of the
    // page shown at OK. False on Cancel.
    virtual bool ChooseTrios(const std::vector<CICTrio*>& marks, const CICModelTrioDef& given, QString* fullness) = 0;
    virtual void RefreshViews() = 0;
};

// The document base of the construction documents: the history log, the
// header fields of the file and the walks over the document's views.
class CICDoc : public CObject
{
public:
    static constexpr int KEPT_SAVE_ENTRIES = 10;

    virtual int GetStepLimit() const { return 50; }
    // "Error dStep = %ld".
    virtual void ReportStepError(long value);
    virtual void LoadTranslation() {}
    virtual void ApplyUnits() {}
    virtual void FillHistoryRecord(CICBlack* entry);

    int SendMessageToViews(unsigned message, int lParam, const QString& viewClass, int wParam = 0);
    int CloseViewFrames(const QString& viewClass);
    void ClearHistory() { m_arHistory.clear(); }
    // Keeps the ten newest "Save" entries; entries of other actions stay.
    // The entries taken out come back, each with its place in the history
    // before the trim, so that a save that fails can put them back.
    using TrimmedHistory = std::vector<std::pair<size_t, std::unique_ptr<CICBlack>>>;
    TrimmedHistory TrimSaveHistory();

    void SetWindows(CICDocumentWindows* windows) { m_pWindows = windows; }
    CICDocumentWindows* GetWindows() const { return m_pWindows; }

    // Header fields (stored).
    std::vector<std::unique_ptr<CICBlack>> m_arHistory;
    int32_t m_nUnitIndex = 0;
    int32_t m_bReadyAtLoad = 0;
    int32_t m_bReady = 0;
    QString m_strAuthor;
    int32_t m_nAutosave = 0;
    int32_t m_bCopyWriting = 0;
    int32_t m_bLocked = 0;
    QString m_strDescription;
    QString m_strPassword;
    QString m_strHeaderText;
    int32_t m_nHeaderValue2 = 0;
    int32_t m_nHeaderValue1 = 0;

protected:
    CICDocumentWindows* m_pWindows = nullptr;
};

class CVuredaruzazDoc : public CICDoc, public CICInterpreterDocument, public CICDraftDocument
{
public:
    enum : unsigned {
        IDS_RESTORE_SET = 17013,
        IDS_SET_RESTORED = 17010,
        IDS_RECORD_NOT_SAVED = 2271,
        IDS_CANNOT_OPEN = 2022,
        IDS_CANNOT_WRITE_FILE = 2293,
        IDS_READ_ONLY = 2021,
        IDS_FOLDER_LOCKED = 16790,
        IDS_NOT_AUTHOR = 3118,
        IDS_LOCKED = 3119,
        IDS_NOT_CHANGED = 3084,
        IDS_WRONG_PASSWORD = 10014,
        IDS_SET_RECALC_FAILED = 3174,
    };
    static constexpr int CURRENT_VERSION = 23;
    static constexpr int MIN_WRITE_VERSION = 11;
    // Larger files are refused unread: no algorithm comes near this size.
    static constexpr qint64 MAX_FILE_BYTES = qint64(256) << 20;

    CVuredaruzazDoc();
    ~CVuredaruzazDoc() override;
    // A document read from the file, or null when the open is refused (the
    // message shown). Its draft starts empty: the file's rows replace the
    // standard variables a new document is made with.
    static std::unique_ptr<CVuredaruzazDoc> Open(const QString& path);
    CVuredaruzazDoc(const CVuredaruzazDoc&) = delete;
    CVuredaruzazDoc& operator=(const CVuredaruzazDoc&) = delete;

    static CICDocSettings& Settings();

    // The stream of the file; the caller sets the section offsets after a
    // store (WriteStream does both).
    void Serialize(CArchive& ar) override;
    // The whole stream of the current version in memory, offsets in place.
    QByteArray WriteStream();
    // Reads a whole file image into a fresh document state; false (this
    // document unchanged) with the message shown when it is refused.
    bool ReadStream(const QByteArray& bytes);
    // The first start's sample as the bytes of its algorithm file, written
    // by the given author; empty when it cannot be made.
    static QByteArray SampleFileBytes(const QString& author);

    // Framework operations.
    bool OnNewDocument();
    bool OnOpenDocument(const QString& path);
    bool OnSaveDocument(const QString& path);
    // path empty: the document's own path.
    bool DoSave(const QString& path);
    // The plain Save command: "Save" entry, prune, DoSave, delete the copy.
    bool Save();
    bool SaveAs(const QString& path);
    void OnCloseDocument();

    // Autosave and recovery.
    void RegisterOpenFile(const QString& path);
    void UnregisterOpenFile();
    void AutoSave();
    void DeleteAutosaveFile();
    void RestoreFromAutosave(int number, const QString& path);
    QString AutosavePath() const;
    // Set by the shell while the interpreter runs or a formula row is edited.
    bool m_bBusy = false;

    // History.
    // An entry as FillHistoryRecord fills it, with the action and detail;
    // a note takes the place of its first further text.
    void AppendHistory(const QString& action, const QString& detail);
    void AppendHistory(const QString& action, const QString& detail, const QString& note);
    void FillHistoryRecord(CICBlack* entry) override;

    // State snapshots. The save snapshot and the model copy are taken
    // after every complete read and write; the model snapshot then when the
    // model is up to date, and when the model has been built.
    void TakeSaveSnapshot();
    void SaveStateSnapshot(CICDocSnapshot& snapshot);
    // False at the first difference; ignoreNames passes over the
    // marker-ready flag and the description. A snapshot never taken
    // differs from everything.
    bool IsStateUnchanged(const CICDocSnapshot& snapshot, bool ignoreNames) const;
    // Unchanged since the last read or write: the save snapshot with names
    // and the model against its copy.
    bool IsStateUnchanged() const;
    // The rule of the save question and of Save: changes since the last
    // save (or, for a document never saved, any change at all), whether or
    // not anything marked the document modified.
    bool HasUnsavedChanges() const;
    // The model's outdated mark: whether the document differs from the
    // model snapshot.
    void CheckModelUpToDate();
    // After the interpreter has built the model.
    void SaveModelSnapshot() { SaveStateSnapshot(m_modelSnapshot); }

    // CICAlgorithmDocument.
    int IsQuiet() const override { return m_bCopyWriting; }
    void SetModifiedFlag(int modified = 1) override;
    void SendMessageToOperatorViews(unsigned message, int lParam, unsigned wParam) override;
    void InvalidateDraftViews() override;
    void ClearDraftObjects() override { m_interpreter.ClearDraftObjects(); }
    // A module name completed to its file by the interpreter's rules.
    QString ResolveModulePath(const QString& name, int flag) override
    {
        return m_interpreter.ResolveModulePath(name, flag);
    }
    // The row at the cursor executed (the operand editor's "Выполнить").
    void StepForward() override;

    // CICInterpreterDocument: the windows take these.
    bool PixelsToDraft(double px, double py, double* dx, double* dy) override;
    void SendMessageToDraftViews(unsigned message, int lParam) override;
    void SendMessageToTabViews(unsigned message, int lParam) override;
    // The output window, as the operators' lines reach it.
    void ReportToOutput(const QString& text) override;
    // The version of the stream being read or written, else the current.
    int GetDocumentVersion() const override { return m_nStreamVersion; }
    CICModuleCache* GetModuleCache() override { return &m_moduleCache; }
    // The picture folder with its closing "/", as the masters' dialogs
    // put the file name right after it; empty without one.
    QString GetPictureFolder() const override;
    void AppendToInputLine(const QString& text) override;
    void RefreshMaskCombos() override;
    // The windows' insert-text dialog; false without windows.
    bool InsertStringDialog(int mode, QString* text, bool* separate) override;
    void OpenDraftShowDialog(int mode) override;
    void CloseDraftShowDialog() override;
    bool IsDraftShowDialogOpen() const override;
    void SetLastStartedOperator(int id) override { m_nLastOperator = id; }
    void OpenMeasureReports(CICInterpretator& interpreter) override;
    int GetMeasureReportCount() const override { return m_model.GetDocumentCount(); }
    int EditMeasureReport(int index, int offerAddNew) override;
    void PostMainCommand(unsigned id) override;
    // Set by "Документы", cleared by "Табель мер": a sheet opened by
    // "Изменить" in the list goes back to the list.
    bool m_bMeasureListReturn = false;
    // The measurement document whose sheet was opened last.
    int m_nCurrentMeasureReport = 0;

    // The draft operators, masters and views build into and read: the
    // selected trio's own draft, else the main draft.
    CICDraft* GetCurrentDraft() override;
    // The construction environment: the current draft's standard variables
    // and the program's copy of table rows, for the model and the views.
    CICEnvironment* GetEnvironment() { return &m_environment; }
    CICDataSet* GetClipDataSet() override;
    CICDataSet* StoreDataSetCopy(CICDataSet* set, int first, int last) override;
    // An index outside the draft trios selects the main draft (-1). The
    // interpreter and its calculator's draft names follow the choice.
    void SelectTrio(int index);
    int GetSelectedTrio() const { return m_nSelectedTrio; }
    // CInvalidArgException for an index outside the draft trios.
    CICDraftTrio* GetDraftTrio(int index);
    const CICModelTrioDef& GetDraftTrioDef(int index) const;
    int GetDraftTrioCount() const { return int(m_arDraftTrios.size()); }
    // A new trio with its own draft, holding a copy of the definition.
    CICDraftTrio* AddDraftTrio(const CICModelTrioDef& def);
    // The main draft becomes current again when a trio was selected.
    void DeleteDraftTrios();
    // A draft trio's size, height and fullness as the numbers its copies in
    // the gradation draft are named with (NAME_SIZE_HEIGHT_FULLNESS).
    void GetDraftTrioNumbers(int index, int* size, int* height, int* fullness) const;
    // The trio drafts overlaid for the grading view, made on first use: an
    // open needs none.
    CICDraft* GetGradationDraft();
    // Every trio's copies in the gradation draft moved so that the trio's
    // point named like the given point falls on it.
    void AlignGradationTrios(CICDraftObject* point);
    // The draft trios the comparisons draw: without them, or when the model
    // is outdated, the model is built again keeping them (comparison flag
    // on). False for an individual model and when there are still none.
    bool PrepareDraftTrios(CICTrioComparisonHost& host);
    // The trio choice over the draft trios, whose enabled flags and colours
    // it changes on OK; false on Cancel.
    bool ChooseDraftTrios(CICTrioComparisonHost& host, const CICModelTrioDef& given, QString* fullness);
    // The comparison draft made afresh from every enabled draft trio; the
    // trio of the definition copied again over the others; with objects
    // (draft rows, the step numbers of their copies), only their copies are
    // shown. False when nothing was compared (no trios, Cancel).
    bool CompareTrios(const CICModelTrioDef* def, const std::vector<int>& objects, CICTrioComparisonHost& host);
    // The comparison draft made afresh from every enabled draft trio, the
    // base trio first, so that its sheets frame the others; the rest as
    // CompareTrios.
    void FillComparisonDraft(const CICModelTrioDef* def, const std::vector<int>& objects);
    // Another base trio: it is shown, in the base's red, in place of the
    // base before.
    void MoveBaseMark(const CICModelTrioDef& previous, const CICModelTrioDef& base);
    // The operator id a master started last (-1: none).
    int m_nLastOperator = -1;

    // The main draft's units from the unit index, the calculator's scale
    // from them, then the formulas and the draft to the cursor again
    // (commands 32793 and 32815).
    void ApplyUnits() override;
    // Other units for the document: the size-sign rows are written in them
    // as an open writes them, then ApplyUnits.
    void ChangeUnits(int unitIndex);
    // The formula names translated by a table read from a chosen file.
    void LoadTranslation() override;

    // Document flags: bits 0 and 1 the default grain direction of new
    // pieces, bit 2 pieces made face down, bits 3 and 4 two piece options.
    int GetDefaultGrainDirection() const;
    void SetDefaultGrainDirection(int direction);
    static int32_t MakeFlags(int grainDirection, int faceDown, int option3, int option4);
    int GetPiecesFaceDown() const { return (m_nFlags >> 2) & 1; }
    void SetPiecesFaceDown(int on) { SetFlagBit(2, on); }
    int GetPieceOption3() const { return (m_nFlags >> 3) & 1; }
    // Bit 3 is also the option "Строгие неравенства" of the calculator.
    bool GetStrictInequalities() const override { return GetPieceOption3() != 0; }
    void SetPieceOption3(int on) { SetFlagBit(3, on); }
    int GetPieceOption4() const { return (m_nFlags >> 4) & 1; }
    void SetPieceOption4(int on) { SetFlagBit(4, on); }
    QString GetDesignation() const override { return m_strDescription; }
    void SetDesignation(const QString& designation) override { m_strDescription = designation; }

    bool IsModified() const { return m_bModified != 0; }
    // The rule of Save: a document not marked modified becomes so when it
    // has unsaved changes (not while it runs, builds or edits a formula);
    // whether it is marked.
    bool UpdateModifiedFlag();
    const QString& GetPathName() const { return m_strPathName; }
    void SetPathName(const QString& path) { m_strPathName = path; }
    // The path the document was saved, made or recovered under: the recent
    // list takes it, however that came about.
    void SetPathAndList(const QString& path);

    // Header fields (stored; the rest are the base's).
    int16_t m_nCurrentVersion = CURRENT_VERSION;
    int16_t m_nVersionRead = 0;
    int16_t m_nStreamVersion = CURRENT_VERSION;
    CICModuleCache m_moduleCache;
    QString m_strStoredPassword;
    int32_t m_nKeptValue = 0;
    long long m_tCreated = 0;
    long long m_tChanged = 0;
    int32_t m_nKeptValue2 = 0;
    int32_t m_nFlags = 0;
    int32_t m_bSaveCommand = 0;
    int32_t m_bExportMode = 0;
    int32_t m_nBlockPos[4] = {};

    // The construction environment of the document, bound to it and handed
    // to its model: the step settings of the current draft and the block
    // copy of the grids.
    CICEnvironmentVuredaruzaz m_environment;
    CICModel m_model;
    CICAlgorithm m_algorithm;
    CICFormulas m_formulas;
    CICDraft m_draft;
    // Searched second by the main draft's name lookup.
    CICDraft m_baseDraft;
    int32_t m_bComparison = 0;
    int32_t m_bModelBuilding = 0;
    // The stop question after each message box while the trios are built;
    // its "Больше не выводить" clears this one only, so the build still
    // counts as running (no autosave meanwhile).
    int32_t m_bAskToStop = 0;
    int32_t m_bStopRequested = 0;
    // Set when the model was last built as an individual model, cleared by
    // a build for the trios of the set.
    int32_t m_bIndividualModel = 0;
    CICDocSnapshot m_saveSnapshot;
    CICDocSnapshot m_modelSnapshot;
    // The model as it was last read or written.
    CICModel m_modelCopy;
    std::vector<std::unique_ptr<CICAlgorithm>> m_arCalled;
    std::vector<std::unique_ptr<CICAlgorithmModule>> m_arModules;
    CICBag m_bag;
    // The interpreter's view of the model's size-sign set in use.
    CICModelSizeSigns m_sizeSigns {m_model, m_formulas};
    // Runs the algorithm over the main draft; bound at construction.
    CICInterpretator m_interpreter;
    // Runs the whole algorithm again from its first row (F5 after a reset).
    void RunAll();

    // A standard size-sign set the algorithm was made with and that is gone
    // from the size-sign folder is offered back from the copy in the file.
    void RestoreMissingSizeSignSet();
    // A changed description marks the document modified; the model takes
    // it in any case.
    void SetDescription(const QString& text);
    // 0 when the text holds only "-.1234567890" or no "|", else 1.
    static int HasBarReference(const QString& text);
    // False for an index outside the called algorithms.
    bool DeleteCalledAlgorithm(int index);
    // Writes a called algorithm as an algorithm file below the folder (its
    // stored path without the drive); false for an index outside the list.
    // A failed write is not reported.
    bool ExportCalledAlgorithm(int index, const QString& folder);
    // The called algorithm written in place of the document's own while
    // copy-writing mode is on; null otherwise.
    CICAlgorithm* m_pCopiedAlgorithm = nullptr;
    // The cutting list of a trio of the model (the host's trio choice)
    // from the templates of the type; the norms of chosen pieces for the
    // marked trios.
    void CreateCuttingList(const QString& folder, const QString& type, CICDocOutputHost& host);
    void ExportNorms(CICDocOutputHost& host);
    void DeleteCalledAlgorithms() { m_arCalled.clear(); }
    void DeleteModules() { m_arModules.clear(); }

    // A new algorithm as the new-algorithm wizard chose it: the size-sign
    // set (its file loaded and its base trio computed; CICException 3174
    // when that fails), the formula table's size-sign rows, the sheet and
    // first-point rows, one run of the algorithm, and the path.
    void InitFromWizard(const CICModelLadderon* set, const QString& sheetOperand, const QString& pointOperand,
                        const QString& path);
    // The size signs of the main set's base trio and the formulas over
    // them; a calculation error is shown and the values stay null.
    void RecalculateAtBaseTrio();
    // The main set takes the chosen set's name and base trio, loads its
    // file and is graded for that trio; the formula table's size-sign rows
    // are written from it. CICException 3174 when the set gives no values.
    void UseSizeSignSet(const CICModelLadderon& set);

private:
    // standardVariables false: the draft starts empty for an open.
    explicit CVuredaruzazDoc(bool standardVariables);
    // The production record of the model as it stands, written after the
    // file: the statement, or the reason it cannot be made.
    struct PendingRecord
    {
        bool wanted = false;
        QString name;
        QString sql;
        QVariantList values;
        QString error;
    };
    PendingRecord PrepareProductionRecord(const QString& path);
    void WriteProductionRecord(const PendingRecord& record);
    void SetFlagBit(int bit, int on) { m_nFlags = on ? (m_nFlags | (1 << bit)) : (m_nFlags & ~(1 << bit)); }
    void Load(CArchive& ar);
    void Store(CArchive& ar);
    void CopyMainSetOptionsToModel();
    void CopyModelOptionsToMainSet();
    void WriteAlgorithm(CArchive& ar, int version);
    // The formula table in the field layout of the file's version.
    void SerializeFormulas(CArchive& ar, int version);
    bool InAlgorithmFolder(const QString& path) const;
    QString FileTitle() const;

    QString m_strPathName;
    int32_t m_bModified = 0;
    int m_nSelectedTrio = -1;
    struct DraftTrioEntry
    {
        CICModelTrioDef def;
        std::unique_ptr<CICDraftTrio> trio;
    };
    std::vector<DraftTrioEntry> m_arDraftTrios;
    // The objects compared across trios (GetGradationDraft).
    CICDraft m_comparisonDraft;
    bool m_bComparisonDraftMade = false;
};

// Module files are algorithm files: the module reader passes over their
// model section by the document's rules (the model, the main set before
// layout 16, the grading information from layout 11). The program
// installs it (kv::SetModuleModelReader).
CICModuleModelReader* DocumentModuleModelReader();
