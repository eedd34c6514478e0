/*
 * Lets a model build drive the interpreter, and makes independent copies of the interpreter's
 * world so that trios can also be built on helper threads. CreateTrioRunnerSource checks that the
 * state can be copied and takes one copy on the window thread; each runner then copies that copy
 * into its own model, formulas, algorithm, draft and interpreter. A runner's document and size
 * signs answer from copied state and mark the runner as tainted when a run wants something that
 * belongs to the window thread. The source keeps references to the host and the stop flag, so both
 * must outlive it.
 */
#include "model/interpreterbuildhost.h"

#include "draft/detalcontour.h"
#include "draft/detalcontourmodel.h"
#include "draft/detaldraft.h"
#include "draft/detalmodel.h"
#include "draft/draft.h"
#include "interpreter/algorithm.h"
#include "interpreter/interpreter.h"
#include "interpreter/runcontrol.h"
#include "model/formulas.h"
#include "model/modelsizesigns.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "settings/paramsvuredaruzaz.h"

#include <typeinfo>

void CICInterpreterBuildHost::RunToLine(int line)
{
    CICRunControl run(m_in);
    // A stop request ends the run before its next row.
    run.SetCancelCheck([this] { return IsStopRequested() || (m_pCancel != nullptr && *m_pCancel); });
    // The check above reads both stop sources anew whenever it is asked, so a flag raised by
    // another thread during the run is noticed. It captures this, which is fine because the run
    // control ends with this call.
    if (line == 0) {
        run.ResetRun();
    } else if (line < 0) {
        // The whole algorithm, as F5 runs it.
        run.ResetRun();
        run.RunAll();
    } else {
        run.RunToLine(line);
    }
}

CICDraft* CICInterpreterBuildHost::GetDraft()
{
    return m_in.GetDraft();
}

// Gives null for a missing draft, a row outside the table or a row whose object is not a piece.
// Otherwise the caller owns the new model.
std::unique_ptr<CObject> CICInterpreterBuildHost::CreatePieceModel(int row)
{
    CICDraft* draft = GetDraft();
    if (draft == nullptr || row < 0 || row >= draft->GetNumRecords())
        return nullptr;
    const auto* piece = dynamic_cast<const CICDetalDraft*>(draft->GetObjectAt(row));
    if (piece == nullptr)
        return nullptr;
    return piece->CreateModel(1);
}

// A null model, an object of another class and a piece without a border all count as 0 lines;
// dynamic_cast passes null through.
int CICInterpreterBuildHost::GetBorderLineCount(const CObject* pieceModel) const
{
    const auto* piece = dynamic_cast<const CICDetalModel*>(pieceModel);
    const CICDetalContour* border = piece != nullptr ? piece->GetBorder() : nullptr;
    return border != nullptr ? border->GetLineCount() : 0;
}

QString CICInterpreterBuildHost::GetPieceName(int row) const
{
    CICDraft* draft = m_in.GetDraft();
    return draft != nullptr && row >= 0 && row < draft->GetNumRecords() ? draft->GetNameAt(row) : QString();
}

// The outline is checked just for a border that is a CICDetalContourModel; with another kind of
// border, or none, the call does nothing.
void CICInterpreterBuildHost::CheckContour(CObject* pieceModel, const QString& name)
{
    const auto* piece = dynamic_cast<const CICDetalModel*>(pieceModel);
    if (const auto* border = piece != nullptr ? dynamic_cast<const CICDetalContourModel*>(piece->GetBorder()) : nullptr)
        border->CheckOutline(name);
}

void CICInterpreterBuildHost::RecalculateDocument(CICMeasureReport& document)
{
    m_in.RecalculateFormulas(&document, 0);
}

// ---------------------------------------------------------------- runners

std::unique_ptr<CICInterpreterBuildHost> CICInterpreterBuildHost::CreateRunnerHost(CICInterpretator& interpreter) const
{
    // An exact type test, not dynamic_cast: a derived host would also pass a cast, and the plain
    // host made below would lack its overrides. Null tells the caller that no runner can be had.
    if (typeid(*this) != typeid(CICInterpreterBuildHost))
        return nullptr;
    return std::make_unique<CICInterpreterBuildHost>(interpreter);
}

namespace {

// The document as a runner's interpreter sees it: the real one's options,
// taken on the window thread; no views. Whatever would ask the user or
// change the real document marks the runner: its trios are built on the
// window thread instead.
class RunnerDocument : public CICInterpreterDocument
{
public:
    // The real document's options, read on the window thread.
    struct Options
    {
        // These defaults are what a runner sees when the interpreter has no document.
        int quiet = 0;
        QString designation;
        QString extension;
        QString pictures;
        int faceDown = 0;
        int grain = 0;
        int reports = 0;
        bool showDialog = false;
        int shift = 0;
        int ctrl = 0;
        bool strict = false;
        int version = 23;
    };
    // Copies plain values, so a runner's queries need not reach the window thread's document.
    // Changes made there later, such as a released Shift key, do not show in the copy. An option
    // added to Options must be read here and returned by an override below.
    static Options ReadOptions(const CICInterpreterDocument* source)
    {
        Options o;
        if (source == nullptr)
            return o;
        o.quiet = source->IsQuiet();
        o.designation = source->GetDesignation();
        o.extension = source->GetFilterExtension();
        o.pictures = source->GetPictureFolder();
        o.faceDown = source->GetPiecesFaceDown();
        o.grain = source->GetDefaultGrainDirection();
        o.reports = source->GetMeasureReportCount();
        o.showDialog = source->IsDraftShowDialogOpen();
        o.shift = source->IsShiftDown();
        o.ctrl = source->IsCtrlDown();
        o.strict = source->GetStrictInequalities();
        o.version = source->GetDocumentVersion();
        return o;
    }

    RunnerDocument(CICInterpreterDocument* source, const Options& o)
        : m_pSource(source), m_o(o)
    {
    }

    int IsQuiet() const override { return m_o.quiet; }
    // The argument is ignored: even a call that clears the flag marks the runner.
    void SetModifiedFlag(int) override { Taint(); }
    void SendMessageToOperatorViews(unsigned message, int, unsigned) override
    {
        // Other messages are dropped, since a runner has no operator views to refresh.
        if (message == CICInterpretator::MSG_ALGORITHM_CHANGED)
            Taint();
    }
    QString GetDesignation() const override { return m_o.designation; }
    void SetDesignation(const QString&) override { Taint(); }
    QString GetFilterExtension() const override { return m_o.extension; }
    // Asks the real document at the time of the call instead of using the copied options, so it
    // runs on the runner's thread. Without a document the name comes back unchanged.
    QString ResolveModulePath(const QString& name, int flag) override
    {
        return m_pSource != nullptr ? m_pSource->ResolveModulePath(name, flag) : name;
    }
    // No views to tell; a line for the output window is the window
    // thread's to write.
    void SendMessageToDraftViews(unsigned, int) override {}
    void SendMessageToTabViews(unsigned, int) override {}
    void ReportToOutput(const QString&) override { Taint(); }
    int GetDocumentVersion() const override { return m_o.version; }
    // The document's cache is the window thread's: a runner reads the
    // module files itself.
    CICModuleCache* GetModuleCache() override { return nullptr; }
    // The outputs are left unwritten, so a caller has to look at the result before using them.
    bool PixelsToDraft(double, double, double*, double*) override
    {
        Taint();
        return false;
    }
    QString GetPictureFolder() const override { return m_o.pictures; }
    void AppendToInputLine(const QString&) override { Taint(); }
    void SetLastStartedOperator(int) override { Taint(); }
    void RefreshMaskCombos() override { Taint(); }
    bool InsertStringDialog(int, QString*, bool*) override
    {
        Taint();
        return false;
    }
    void OpenDraftShowDialog(int) override { Taint(); }
    void CloseDraftShowDialog() override { Taint(); }
    bool IsDraftShowDialogOpen() const override { return m_o.showDialog; }
    void OpenMeasureReports(CICInterpretator&) override { Taint(); }
    int GetMeasureReportCount() const override { return m_o.reports; }
    int EditMeasureReport(int, int) override
    {
        Taint();
        return 0;
    }
    void PostMainCommand(unsigned) override { Taint(); }
    void StepForward() override { Taint(); }
    // No operand table runs over a build: it has no preview to clear.
    void ClearDraftObjects() override {}
    int GetPiecesFaceDown() const override { return m_o.faceDown; }
    int GetDefaultGrainDirection() const override { return m_o.grain; }
    int IsShiftDown() const override { return m_o.shift; }
    int IsCtrlDown() const override { return m_o.ctrl; }
    bool GetStrictInequalities() const override { return m_o.strict; }
    // Passes on the source's own original, so code that asks which document this is gets the real
    // one and not the runner's object.
    const CICInterpreterDocument* GetOriginal() const override
    {
        return m_pSource != nullptr ? m_pSource->GetOriginal() : this;
    }

    bool IsTainted() const { return m_bTainted; }
    // One way: nothing in this class clears the mark, so a single refused request taints the
    // runner for the rest of its life.
    void Taint() { m_bTainted = true; }

private:
    CICInterpreterDocument* m_pSource;
    Options m_o;
    bool m_bTainted = false;
};

// What the runner's measurement documents tell their algorithm document:
// only that they changed, which the window thread passes on.
class ModifiedNote : public CICAlgorithmDocument
{
public:
    int IsQuiet() const override { return 1; }
    // The change is kept until Take: SetModifiedFlag(1) followed by SetModifiedFlag(0) still
    // counts as modified.
    void SetModifiedFlag(int modified) override { m_bModified = m_bModified || modified != 0; }
    void SendMessageToOperatorViews(unsigned, int, unsigned) override {}
    QString GetDesignation() const override { return QString(); }
    void SetDesignation(const QString&) override {}
    QString ResolveModulePath(const QString& name, int) override { return name; }
    void StepForward() override {}
    void ClearDraftObjects() override {}
    // Reads and clears in one step, so a change is reported once. After a change the first call
    // gives true and the next one false, until a document reports again.
    bool Take()
    {
        const bool modified = m_bModified;
        m_bModified = false;
        return modified;
    }

private:
    bool m_bModified = false;
};

// The set in use as a runner's interpreter sees it: a change of the
// model's sets or trio list marks the runner.
class RunnerSizeSigns : public CICModelSizeSigns
{
public:
    RunnerSizeSigns(CICModel& model, CICFormulas& formulas, RunnerDocument& document)
        : CICModelSizeSigns(model, formulas), m_document(document)
    {
    }
    // The call still goes through to the base class, which works on the runner's own model, so the
    // rest of the run sees the new list while the mark is already set.
    void SetTrioList(const std::vector<Trio>& trios) override
    {
        m_document.Taint();
        CICModelSizeSigns::SetTrioList(trios);
    }
    // Refused without calling the base class: the mark is set and the calling code gets false.
    bool PrepareForModelTrios() override
    {
        m_document.Taint();
        return false;
    }
    // Unlike the two refusals around it, this one is carried out, on the runner's own formulas.
    // The mark is set whether or not the set has values for the trio.
    bool InsertSizeSignsForTrio(int sizeIndex, int heightIndex, int fullnessIndex) override
    {
        m_document.Taint();
        return CICModelSizeSigns::InsertSizeSignsForTrio(sizeIndex, heightIndex, fullnessIndex);
    }
    bool LoadModelTrios(const QString&, const QString&, int, std::vector<Trio>*) override
    {
        m_document.Taint();
        return false;
    }

private:
    RunnerDocument& m_document;
};

// Everything the runners copy, copied once on the window thread: the live
// tables go on changing there (the closing base-trio run) while the helper
// threads copy these. The copy routines read their source only.
class InterpreterRunnerSource : public CICModelTrioRunnerSource
{
public:
    // Expects an interpreter with an algorithm and a draft, as both are dereferenced below;
    // CreateTrioRunnerSource has turned away null ones. The formulas, model and size signs may be
    // missing from the interpreter, since the first two come as arguments and the third is noted
    // as a flag.
    InterpreterRunnerSource(const CICInterpreterBuildHost& host, CICInterpretator& in, CICModel& model,
                            CICFormulas& formulas, const std::atomic<bool>& stop)
        : m_host(host), m_pCatalogue(in.GetCatalogue()), m_pDocument(in.GetDocument()),
          m_options(RunnerDocument::ReadOptions(in.GetDocument())), m_stop(stop)
    {
        m_ladderon.CopyFrom(*model.GetCurrentLadderon());
        m_baseTrio = model.GetBaseTrio();
        m_strModelName = model.GetName();
        // Copied once here, the runners copy the copies; stored for them
        // when a document is of a kind of its own.
        m_bound.clear();
        // One flag per document, in document order: whether it was tied to an algorithm document.
        // The runners pass these flags with their own note when they rebuild the documents, so the
        // order must match the model's.
        for (int i = 0; i < model.GetDocumentCount(); ++i)
            m_bound.push_back(model.GetDocument(i)->m_pDocument != nullptr);
        bool copied = false;
        try {
            copied = m_documentCopies.CopyDocumentCopies(model, m_bound, nullptr, false);
        } catch (const CInvalidArgException&) {
            // A document of other fields than a fresh one's.
        }
        // Reached both when the copy reports false and when it throws. Documents copied before the
        // failure are deleted first, then the whole set is stored as bytes. An empty m_documents
        // later tells the runner to use the object copies instead.
        if (!copied) {
            m_documentCopies.DeleteDocuments();
            m_documents = model.StoreDocumentCopies(&m_bound);
        }

        CICAlgorithm& algorithm = *in.GetAlgorithm();
        // The fields have to exist before rows are taken over. The designation, layout flag, times
        // and current line are members beside the rows and are set one by one here, and again in
        // the runner.
        m_algorithm.CreateFields(m_pCatalogue);
        m_algorithm.TakeCopyOf(algorithm);
        m_algorithm.m_strDesignation = algorithm.m_strDesignation;
        m_algorithm.m_bNewLayout = algorithm.m_bNewLayout;
        m_algorithm.m_tModified = algorithm.m_tModified;
        m_algorithm.m_tCreated = algorithm.m_tCreated;
        m_nCurrentLine = algorithm.GetCurrentLine();

        const CICDraft& draft = *in.GetDraft();
        // Stored by row number; the runner writes value n back to row n after it has appended its
        // own standard variables.
        for (int row = 0; row < CICDraft::STANDARD_VARIABLE_COUNT; ++row)
            m_standardValues.push_back(draft.GetStandardValue(row));
        m_strPointPrefix = draft.GetPointNamePrefix();
        m_strLinePrefix = draft.GetLineNamePrefix();
        // Whether a base draft exists is all that is noted. The runner answers with an empty base
        // draft of its own, not with a copy of the rows.
        m_bBaseDraft = draft.GetBaseDraft() != nullptr;

        m_formulas.CopyRecordsOf(formulas);
        m_bAllFields = formulas.m_bAllFields;
        m_bLoadUnicode = formulas.m_bLoadUnicode;
        m_bStoreUnicode = formulas.m_bStoreUnicode;

        // Remembers which parts the interpreter had attached. The runner always builds its own
        // formulas and model but attaches them under the same conditions, so rows that test for a
        // missing part take the same branch as in the real run.
        m_bFormulas = in.GetFormulas() != nullptr;
        m_bModel = in.GetModel() != nullptr;
        m_bSizeSigns = in.GetSizeSigns() != nullptr;
        m_dUnitFactor = in.Calculator().GetUnitFactor();
    }

    std::unique_ptr<CICModelTrioRunner> CreateRunner() const override;

    // A reference, like m_stop below: the host and the flag belong to the caller and must live as
    // long as this source and the runners made from it.
    const CICInterpreterBuildHost& m_host;
    CICOperatorDefinitions* m_pCatalogue;
    CICInterpreterDocument* m_pDocument;
    RunnerDocument::Options m_options;
    const std::atomic<bool>& m_stop;
    CICModelLadderon m_ladderon;
    CICModelTrioDef m_baseTrio;
    QString m_strModelName;
    QByteArray m_documents;
    std::vector<bool> m_bound;
    // Holds nothing but the copied measurement documents; the set, base trio and name of the real
    // model are kept in the members above.
    CICModel m_documentCopies;
    CICAlgorithm m_algorithm;
    int m_nCurrentLine = 0;
    std::vector<double> m_standardValues;
    QString m_strPointPrefix, m_strLinePrefix;
    bool m_bBaseDraft = false;
    CICFormulas m_formulas;
    int m_bAllFields = 0;
    int m_bLoadUnicode = 0;
    int m_bStoreUnicode = 0;
    bool m_bFormulas = false, m_bModel = false, m_bSizeSigns = false;
    double m_dUnitFactor = 1.0;
};

// One complete world for one runner. The members refer to each other by address, so their order
// matters: the interpreter and the host are declared after the tables they use and are destroyed
// before them.
class InterpreterTrioRunner : public CICModelTrioRunner
{
public:
    // Builds in dependency order: model and documents, algorithm, draft, formulas, then the
    // interpreter that ties them together, and the host last. The source is const here and shared
    // between runners, so nothing in this constructor may write to it.
    explicit InterpreterTrioRunner(const InterpreterRunnerSource& source)
        : m_document(source.m_pDocument, source.m_options), m_in(source.m_pCatalogue)
    {
        // The set in use and the measurement documents.
        m_model.GetMainLadderon().CopyFrom(source.m_ladderon, true);
        m_model.SetBaseTrio(source.m_baseTrio);
        m_model.SetName(source.m_strModelName);
        if (source.m_documents.isEmpty()) {
            // A failed copy ends the constructor with an exception, so no runner with half its
            // documents comes into being.
            if (!m_model.CopyDocumentCopies(source.m_documentCopies, source.m_bound, &m_reportsNote, true))
                throw CInvalidArgException();
        } else
            m_model.LoadDocumentCopies(source.m_documents, source.m_bound, &m_reportsNote);
        // No one undoes a runner's recalculations: its documents keep no
        // steps, which the build's end would free.
        for (int i = 0; i < m_model.GetDocumentCount(); ++i)
            m_model.GetDocument(i)->DisableRollback();

        const CICAlgorithm& algorithm = source.m_algorithm;
        m_algorithm.CreateFields(source.m_pCatalogue);
        // Read only: the copy moves none of the source's rows.
        m_algorithm.TakeCopyOf(const_cast<CICAlgorithm&>(algorithm), true);
        m_algorithm.m_strDesignation = algorithm.m_strDesignation;
        m_algorithm.m_bNewLayout = algorithm.m_bNewLayout;
        m_algorithm.m_tModified = algorithm.m_tModified;
        m_algorithm.m_tCreated = algorithm.m_tCreated;
        // Points at the runner's document, so changes the algorithm reports end in a taint and not
        // in the real document. It stays null when the real interpreter had no document.
        m_algorithm.m_pDocument = source.m_pDocument != nullptr ? &m_document : nullptr;
        m_algorithm.SetCurrentLine(source.m_nCurrentLine);
        // Must follow the setup above: IsTainted also reads the algorithm's modified flag, so a
        // flag left over from copying would make a fresh runner count as tainted.
        m_algorithm.ClearModified();

        // Fields, then the standard variable rows, then their values: SetStandardValue needs the
        // rows it writes to.
        m_draft.CreateFields();
        m_draft.AppendStandardVariables();
        for (size_t row = 0; row < source.m_standardValues.size(); ++row)
            m_draft.SetStandardValue(int(row), source.m_standardValues[row]);
        m_draft.SetPointNamePrefix(source.m_strPointPrefix);
        m_draft.SetLineNamePrefix(source.m_strLinePrefix);
        if (source.m_bBaseDraft) {
            m_baseDraft.CreateFields();
            m_draft.SetBaseDraft(&m_baseDraft);
        }

        m_formulas.CopyRecordsOf(source.m_formulas, true);
        m_formulas.m_bLoadUnicode = source.m_bLoadUnicode;
        m_formulas.m_bStoreUnicode = source.m_bStoreUnicode;
        m_formulas.m_bAllFields = source.m_bAllFields;
        // Ties the copied table to the runner's own draft, model, set and calculator. Without
        // these calls the copy would not evaluate against this runner's data, and trios built side
        // by side must not share any of it.
        m_formulas.SetDraft(&m_draft);
        m_formulas.SetModel(&m_model);
        m_formulas.SetOwnLadderon(&m_model.GetMainLadderon());
        m_formulas.SetCalculator(&m_in.Calculator());
        m_formulas.ClearModified();

        // Set under the same condition as m_algorithm.m_pDocument, so the interpreter and the
        // algorithm agree on whether there is a document.
        if (source.m_pDocument != nullptr)
            m_in.SetDocument(&m_document);
        m_in.PushAlgorithm(&m_algorithm);
        m_in.SetDraft(&m_draft);
        // The table and its trio variables go in together or not at all. The variables are a
        // pointer into m_formulas, which has to outlive m_in.
        m_in.SetFormulas(source.m_bFormulas ? &m_formulas : nullptr,
                         source.m_bFormulas ? m_formulas.GetCalcTrioVariables() : nullptr);
        if (source.m_bModel)
            m_in.SetModel(&m_model);
        if (source.m_bSizeSigns)
            m_in.SetSizeSigns(&m_sizeSigns);
        // The calculator belongs to the new interpreter and knows nothing of the real one's units,
        // so the factor is carried over.
        m_in.Calculator().SetUnitFactor(source.m_dUnitFactor);
        // Every trio runs the same texts.
        m_in.Calculator().KeepParsedTexts(true);

        // Asks the source's host for a host of its kind. CreateTrioRunnerSource has already tried
        // this once, so null is not expected here and is treated as an error.
        m_host = source.m_host.CreateRunnerHost(m_in);
        if (!m_host)
            throw CInvalidArgException();
        // Passes the address of the shared flag, not its value: setting it once reaches the cancel
        // check in RunToLine of every runner.
        m_host->SetCancelFlag(&source.m_stop);
    }
    // The host goes first because it works on m_in. The base draft is then detached, so m_draft
    // holds no pointer to that other member while the members are being destroyed.
    ~InterpreterTrioRunner() override
    {
        m_host.reset();
        m_draft.SetBaseDraft(nullptr);
    }

    CICModelBuildHost& GetHost() override { return *m_host; }
    CICFormulas& GetFormulas() override { return m_formulas; }
    CICModel& GetModel() override { return m_model; }
    // Two signs count: a request caught by the runner's document or size signs, and a direct
    // change of the algorithm copy that reached no document.
    bool IsTainted() const override { return m_document.IsTainted() || m_algorithm.GetModified(); }
    bool TakeDocumentsModified() override { return m_reportsNote.Take(); }

private:
    RunnerDocument m_document;
    ModifiedNote m_reportsNote;
    CICModel m_model;
    CICFormulas m_formulas;
    CICAlgorithm m_algorithm;
    CICDraft m_baseDraft;
    CICDraft m_draft;
    // Keeps references to the three members named here, so it has to be declared after them.
    RunnerSizeSigns m_sizeSigns {m_model, m_formulas, m_document};
    CICInterpretator m_in;
    std::unique_ptr<CICInterpreterBuildHost> m_host;
};

// Defined down here because InterpreterTrioRunner must be a complete type, and that class in turn
// needs the full source class.
std::unique_ptr<CICModelTrioRunner> InterpreterRunnerSource::CreateRunner() const
{
    return std::make_unique<InterpreterTrioRunner>(*this);
}

} // namespace

// Returns null when the state cannot be copied, and the caller then builds without runners.
// Formulas or a model missing from the interpreter are accepted; different ones are not, because
// the copies are taken from the arguments and would not match what the interpreter uses.
std::unique_ptr<CICModelTrioRunnerSource> CICInterpreterBuildHost::CreateTrioRunnerSource(CICModel& model,
                                                                                          CICFormulas& formulas,
                                                                                          const std::atomic<bool>& stop)
{
    // Only the interpreter's own tables are copied; a module open or a
    // size-sign view of another kind leaves the build on this thread.
    if (m_in.GetAlgorithm() == nullptr || m_in.GetDraft() == nullptr || m_in.GetModuleDepth() > 0
        || (m_in.GetFormulas() != nullptr && m_in.GetFormulas() != &formulas)
        || (m_in.GetModel() != nullptr && m_in.GetModel() != &model)
        || (m_in.GetSizeSigns() != nullptr && dynamic_cast<CICModelSizeSigns*>(m_in.GetSizeSigns()) == nullptr))
        return nullptr;
    // Made just to learn whether this host can be duplicated and dropped on return. Finding out
    // here costs less than copying all the tables and having the first runner throw.
    auto probe = CreateRunnerHost(m_in);
    if (!probe)
        return nullptr;
    return std::make_unique<InterpreterRunnerSource>(*this, m_in, model, formulas, stop);
}

// Does nothing unless the parameters are of the expected class, autosave is on, a file name is set
// and the model has at least one trio.
void CICInterpreterBuildHost::AutosaveModel(CICModel& model)
{
    const auto* params = dynamic_cast<const CICParamsVuredaruzaz*>(GetAppParams());
    if (params == nullptr || !params->m_bModelAutosave || model.m_strFileName.isEmpty() || model.GetTrioCount() == 0)
        return;
    // A rooted path (this system's or a stored one) is the file chosen at
    // the last export; a bare name lies in the model folder.
    QString path = model.m_strFileName;
    // The export takes a full path and a bare name. A stored C:\out\coat keeps its path and gives
    // the name coat; a stored coat keeps its name and gets the model folder in front.
    QString name = path;
    if (path.startsWith(QLatin1Char('\\')) || path.startsWith(QLatin1Char('/'))
        || (path.size() > 1 && path[1] == QLatin1Char(':')))
        name = path.mid(qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/'))) + 1);
    else
        path = kv::JoinPath(params->m_strDosModelPath, path);
    // Catches CException so that a failed export is shown to the user and does not undo a finished
    // build. Exceptions of other types pass to the caller.
    try {
        model.ExportDosModel(path, name, params->m_strKroveta2Path, *model.GetCurrentLadderon(), GetUserName());
    } catch (const CException& e) {
        // A trio short of a piece of the first: the export ends, the build stands.
        kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
    }
}
