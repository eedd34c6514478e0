#pragma once
// Building a model: the algorithm runs once per trio of the model's
// size-sign set with that trio's size-sign values in the formula table, and
// the pattern pieces of each run become the trio's pieces in the model.
// The individual model takes the pieces of the current draft alone.
//
// The builder sits with the models; what it needs of the interpreter, the
// document and the pieces is the host below, which the document (or a
// test) provides.

#include "model/model.h"

#include <QString>
#include <atomic>
#include <memory>
#include <vector>

class CICDraft;
class CICDraftObject;
class CICFormulas;
class CICModelTrioRunner;
class CICModelTrioRunnerSource;

class CICModelBuildHost
{
public:
    virtual ~CICModelBuildHost() = default;

    // Closes the model windows and the formula windows; how many model
    // windows were closed.
    virtual int CloseModelWindows() { return 0; }
    virtual QString GetAlgorithmTitle() const { return QString(); }
    virtual int GetFaceDownSetting() const { return 0; }
    // Runs the algorithm into the current draft: line 0 rebuilds the draft
    // without running, -1 runs it all.
    virtual void RunToLine(int line) = 0;
    // The draft the last run built (the current one).
    virtual CICDraft* GetDraft() = 0;
    // The pieces of the current draft by row, in model order (order
    // numbers, unnumbered last); a model of a piece, its outline's line
    // count, and the outline check.
    virtual void GetPieceRows(std::vector<int>& rows);
    virtual std::unique_ptr<CObject> CreatePieceModel(int row) = 0;
    virtual int GetBorderLineCount(const CObject* pieceModel) const = 0;
    virtual QString GetPieceName(int row) const = 0;
    // Warns about a fault of the piece model's outline (stuck points, a
    // loop, the wrong direction); the piece stays in the model.
    virtual void CheckContour(CObject* pieceModel, const QString& name) = 0;
    // The recalculation of a measurement document for the current values.
    virtual void RecalculateDocument(CICMeasureReport& document) = 0;

    // Document state: keep drafts, the stop request, the snapshot.
    virtual bool GetKeepDrafts() const { return false; }
    // A draft of its own for a trio, made current, so that the run builds
    // into it.
    virtual void AddDraftTrio(const CICModelTrioDef& def) { (void)def; }
    // -1: the main draft becomes current again.
    virtual void SelectTrio(int index) { (void)index; }
    virtual void DeleteDraftTrios() {}
    virtual void FinishDraftTrios(const CICModelTrioDef& base) { (void)base; }
    virtual void SetAskToStop(bool on) { (void)on; }
    virtual bool IsStopRequested() const { return false; }
    // The document's mark that its model was built for one set of
    // measurements.
    virtual void SetIndividualMarker(int on) = 0;
    virtual void SaveStateSnapshot() {}
    virtual void SetDocumentModified() {}
    virtual void ShowModel() {}
    // The model written for the marker module after a completed build,
    // when the settings ask for it.
    virtual void AutosaveModel(CICModel& model) { (void)model; }
    // The logged-in user, named in files the build writes.
    virtual QString GetUserName() const { return QString(); }

    // Progress: the range, the text of a trio, a step, pending messages
    // processed while helper threads build; true when the user asked to
    // cancel (and confirmed).
    virtual void BeginProgress(int count) { (void)count; }
    virtual bool ShowProgress(const QString& text) { (void)text; return false; }
    virtual bool StepProgress() { return false; }
    virtual bool PumpProgress() { return false; }
    virtual void EndProgress() {}

    // What the helper threads copy everything a trio's run reads and writes
    // from, taken here, on the window thread; null when the trios are built
    // here one after another. The runners' runs stop early once stop is
    // set.
    virtual std::unique_ptr<CICModelTrioRunnerSource> CreateTrioRunnerSource(CICModel& model, CICFormulas& formulas,
                                                                             const std::atomic<bool>& stop)
    {
        (void)model;
        (void)formulas;
        (void)stop;
        return nullptr;
    }
};

// The copies one helper thread builds trios with: a host over its own
// interpreter, draft and algorithm, its own formula table and a model with
// the set in use and the measurement documents. Made, used and deleted on
// one helper thread.
class CICModelTrioRunner
{
public:
    virtual ~CICModelTrioRunner() = default;
    virtual CICModelBuildHost& GetHost() = 0;
    virtual CICFormulas& GetFormulas() = 0;
    virtual CICModel& GetModel() = 0;
    // A run changed something the window thread's copies keep for the next
    // trio (the algorithm, the formula table, the model's sets): the trios
    // of this runner no longer stand for the ones built there.
    virtual bool IsTainted() const = 0;
    // Whether the runs since the last call changed a measurement document
    // bound to the algorithm document (which then counts as changed).
    virtual bool TakeDocumentsModified() = 0;
};

// Copies of what the runners copy, taken on the window thread at the start
// of a build and only read after, so that every helper thread makes its
// runner at once.
class CICModelTrioRunnerSource
{
public:
    virtual ~CICModelTrioRunnerSource() = default;
    // A runner of its own for the calling helper thread; throws when it
    // cannot be made.
    virtual std::unique_ptr<CICModelTrioRunner> CreateRunner() const = 0;
};

class CICModelBuilder
{
public:
    enum : unsigned {
        IDS_BUILDING = 5230,
        IDS_NO_GRADING_RULES = 3102,
        IDS_EMPTY_OUTLINE = 16778,
        IDS_DOCUMENT_ERROR = 3085,
        IDS_NO_PIECES = 5221,
    };
    static constexpr double kNoValue = -1000001.0;

    CICModelBuilder(CICModel& model, CICFormulas& formulas, CICModelBuildHost& host)
        : m_model(model), m_formulas(formulas), m_host(host)
    {
    }

    // Builds the model for every trio; errors are shown, never thrown. With
    // a host that gives runners, the trios are built on one thread for each
    // core, this one among them (it also makes the closing base-trio run,
    // which is the base trio's own run too where that trio starts from the
    // state the build starts from), and taken over here in their order:
    // their messages are shown then, and a trio whose run asked something,
    // or found the state another order would leave, is built here again, as
    // are all after it. The model, its messages and the document's draft
    // come out as when every trio is built here.
    void CreateModel(bool openModelWindow);
    // Threads of a build, this one included: 0 one for each core, 1 this
    // one alone.
    static void SetThreadCount(int count);
    static int GetThreadCount();
    // The model of the current draft's pieces; 5221 when there are none.
    void CreateIndividualModel();

    // The factor from the draft's units to 0.1 mm ("$Denomination").
    static double UnitsFactor(const CICDraft* draft);
    // The pieces of the current draft into a trio (message for each piece
    // without an outline line).
    void CollectPieces(CICModelTrio& trio);
    // The values of every document into a trio; calculatorOnly: only
    // calculation errors are shown and passed over.
    void CollectValues(CICModelTrio& trio, bool calculatorOnly);

    // The same on the host, model and units given (a runner's).
    static void CollectPieces(CICModelBuildHost& host, CICModelTrio& trio);
    static void CollectValues(CICModelBuildHost& host, CICModel& model, double units, CICModelTrio& trio,
                              bool calculatorOnly);

private:
    QString TrioText(const CICModelTrioDef& def) const;

    CICModel& m_model;
    CICFormulas& m_formulas;
    CICModelBuildHost& m_host;
    double m_dUnits = 1.0;
};
