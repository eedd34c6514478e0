#include "model/interpreterbuildhost.h"

#include "draft/detalcontour.h"
#include "draft/detaldraft.h"
#include "draft/detalmodel.h"
#include "draft/draft.h"
#include "interpreter/algorithm.h"
#include "interpreter/interpreter.h"
#include "interpreter/runcontrol.h"
#include "model/formulas.h"
#include "model/modelsizesigns.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "settings/paramsvuredaruzaz.h"

#include <QBuffer>

#include <typeinfo>

void CICInterpreterBuildHost::RunToLine(int line)
{
    CICRunControl run(m_in);
    // A stop request ends the run before its next row.
    run.SetCancelCheck([this] { return m_bStop || (m_pCancel != nullptr && *m_pCancel); });
    if (line == 0) {
        run.ResetRun();
    } else if (line < 0) {
        // The whole algorithm, its last row included.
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

void CICInterpreterBuildHost::RecalculateDocument(CICMeasureReport& document)
{
    m_in.RecalculateFormulas(&document, 0);
}

// ---------------------------------------------------------------- runners

std::unique_ptr<CICInterpreterBuildHost> CICInterpreterBuildHost::CreateRunnerHost(CICInterpretator& interpreter) const
{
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
    explicit RunnerDocument(CICInterpreterDocument* source) : m_pSource(source)
    {
        if (source == nullptr)
            return;
        m_bQuiet = source->IsQuiet();
        m_strDesignation = source->GetDesignation();
        m_strExtension = source->GetFilterExtension();
        m_strPictures = source->GetPictureFolder();
        m_nFaceDown = source->GetPiecesFaceDown();
        m_nGrain = source->GetDefaultGrainDirection();
        m_nReports = source->GetMeasureReportCount();
        m_bShowDialog = source->IsDraftShowDialogOpen();
        m_nShift = source->IsShiftDown();
        m_nCtrl = source->IsCtrlDown();
    }

    int IsQuiet() const override { return m_bQuiet; }
    void SetModifiedFlag(int) override { Taint(); }
    void SendMessageToOperatorViews(unsigned message, int, unsigned) override
    {
        if (message == CICInterpretator::MSG_ALGORITHM_CHANGED)
            Taint();
    }
    QString GetDesignation() const override { return m_strDesignation; }
    void SetDesignation(const QString&) override { Taint(); }
    QString GetFilterExtension() const override { return m_strExtension; }
    QString ResolveModulePath(const QString& name, int flag) override
    {
        return m_pSource != nullptr ? m_pSource->ResolveModulePath(name, flag) : name;
    }
    bool PixelsToDraft(double, double, double*, double*) override
    {
        Taint();
        return false;
    }
    QString GetPictureFolder() const override { return m_strPictures; }
    void AppendToInputLine(const QString&) override { Taint(); }
    bool InsertStringDialog(int, QString*, bool*) override
    {
        Taint();
        return false;
    }
    void OpenDraftShowDialog(int) override { Taint(); }
    void CloseDraftShowDialog() override { Taint(); }
    bool IsDraftShowDialogOpen() const override { return m_bShowDialog; }
    void OpenMeasureReports(CICInterpretator&) override { Taint(); }
    int GetMeasureReportCount() const override { return m_nReports; }
    int EditMeasureReport(int, int) override
    {
        Taint();
        return 0;
    }
    void PostMainCommand(unsigned) override { Taint(); }
    int GetPiecesFaceDown() const override { return m_nFaceDown; }
    int GetDefaultGrainDirection() const override { return m_nGrain; }
    int IsShiftDown() const override { return m_nShift; }
    int IsCtrlDown() const override { return m_nCtrl; }
    const CICInterpreterDocument* GetOriginal() const override
    {
        return m_pSource != nullptr ? m_pSource->GetOriginal() : this;
    }

    bool IsTainted() const { return m_bTainted; }
    void Taint() { m_bTainted = true; }

private:
    CICInterpreterDocument* m_pSource;
    int m_bQuiet = 0;
    QString m_strDesignation;
    QString m_strExtension;
    QString m_strPictures;
    int m_nFaceDown = 0;
    int m_nGrain = 0;
    int m_nReports = 0;
    bool m_bShowDialog = false;
    int m_nShift = 0;
    int m_nCtrl = 0;
    bool m_bTainted = false;
};

// What the runner's measurement documents tell their algorithm document:
// only that they changed, which the window thread passes on.
class ModifiedNote : public CICAlgorithmDocument
{
public:
    int IsQuiet() const override { return 1; }
    void SetModifiedFlag(int modified) override { m_bModified = m_bModified || modified != 0; }
    void SendMessageToOperatorViews(unsigned, int, unsigned) override {}
    QString GetDesignation() const override { return QString(); }
    void SetDesignation(const QString&) override {}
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
    void SetTrioList(const std::vector<Trio>& trios) override
    {
        m_document.Taint();
        CICModelSizeSigns::SetTrioList(trios);
    }
    bool PrepareForModelTrios() override
    {
        m_document.Taint();
        return false;
    }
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

// A copy of a data set's rows through its archive, texts as UTF-16.
template <class Set>
void CopyByArchive(Set& from, Set& to)
{
    QByteArray bytes;
    {
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        CArchive ar(&out, CArchive::store);
        const int unicode = from.m_bStoreUnicode;
        from.m_bStoreUnicode = 1;
        from.Serialize(ar);
        from.m_bStoreUnicode = unicode;
    }
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    CArchive ar(&in, CArchive::load);
    to.m_bLoadUnicode = 1;
    to.Serialize(ar);
    to.m_bLoadUnicode = from.m_bLoadUnicode;
    to.m_bStoreUnicode = from.m_bStoreUnicode;
}

class InterpreterTrioRunner : public CICModelTrioRunner
{
public:
    InterpreterTrioRunner(const CICInterpreterBuildHost& source, CICInterpretator& in, CICModel& model,
                          CICFormulas& formulas, const std::atomic<bool>& stop)
        : m_document(in.GetDocument()), m_in(in.GetCatalogue())
    {
        // The set in use and the measurement documents.
        m_model.GetMainLadderon().CopyFrom(*model.GetCurrentLadderon());
        m_model.SetBaseTrio(model.GetBaseTrio());
        m_model.SetName(model.GetName());
        m_model.CopyDocumentsFrom(model, &m_reportsNote);

        CICAlgorithm& algorithm = *in.GetAlgorithm();
        m_algorithm.CreateFields(in.GetCatalogue());
        m_algorithm.TakeCopyOf(algorithm);
        m_algorithm.m_strDesignation = algorithm.m_strDesignation;
        m_algorithm.m_bNewLayout = algorithm.m_bNewLayout;
        m_algorithm.m_tModified = algorithm.m_tModified;
        m_algorithm.m_tCreated = algorithm.m_tCreated;
        m_algorithm.m_pDocument = in.GetDocument() != nullptr ? &m_document : nullptr;
        m_algorithm.SetCurrentLine(algorithm.GetCurrentLine());
        m_algorithm.ClearModified();

        CICDraft& draft = *in.GetDraft();
        m_draft.CreateFields();
        m_draft.AppendStandardVariables();
        for (int row = 0; row < CICDraft::STANDARD_VARIABLE_COUNT; ++row)
            m_draft.SetStandardValue(row, draft.GetStandardValue(row));
        m_draft.SetPointNamePrefix(draft.GetPointNamePrefix());
        m_draft.SetLineNamePrefix(draft.GetLineNamePrefix());
        if (draft.GetBaseDraft() != nullptr) {
            m_baseDraft.CreateFields();
            m_draft.SetBaseDraft(&m_baseDraft);
        }

        CopyByArchive(formulas, m_formulas);
        m_formulas.m_bAllFields = formulas.m_bAllFields;
        m_formulas.SetDraft(&m_draft);
        m_formulas.SetModel(&m_model);
        m_formulas.SetOwnLadderon(&m_model.GetMainLadderon());
        m_formulas.SetCalculator(&m_in.Calculator());
        m_formulas.ClearModified();

        if (in.GetDocument() != nullptr)
            m_in.SetDocument(&m_document);
        m_in.PushAlgorithm(&m_algorithm);
        m_in.SetDraft(&m_draft);
        m_in.SetFormulas(in.GetFormulas() != nullptr ? &m_formulas : nullptr,
                         in.GetFormulas() != nullptr ? m_formulas.GetCalcTrioVariables() : nullptr);
        if (in.GetModel() != nullptr)
            m_in.SetModel(&m_model);
        if (in.GetSizeSigns() != nullptr)
            m_in.SetSizeSigns(&m_sizeSigns);
        m_in.Calculator().SetUnitFactor(in.Calculator().GetUnitFactor());

        m_host = source.CreateRunnerHost(m_in);
        m_host->SetCancelFlag(&stop);
    }
    ~InterpreterTrioRunner() override
    {
        m_host.reset();
        m_draft.SetBaseDraft(nullptr);
    }

    CICModelBuildHost& GetHost() override { return *m_host; }
    CICFormulas& GetFormulas() override { return m_formulas; }
    CICModel& GetModel() override { return m_model; }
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
    RunnerSizeSigns m_sizeSigns {m_model, m_formulas, m_document};
    CICInterpretator m_in;
    std::unique_ptr<CICInterpreterBuildHost> m_host;
};

} // namespace

std::unique_ptr<CICModelTrioRunner> CICInterpreterBuildHost::CreateTrioRunner(CICModel& model, CICFormulas& formulas,
                                                                              const std::atomic<bool>& stop)
{
    // Only the interpreter's own tables are copied; a module open or a
    // size-sign view of another kind leaves the build on this thread.
    if (m_in.GetAlgorithm() == nullptr || m_in.GetDraft() == nullptr || m_in.GetModuleDepth() > 0
        || (m_in.GetFormulas() != nullptr && m_in.GetFormulas() != &formulas)
        || (m_in.GetModel() != nullptr && m_in.GetModel() != &model)
        || (m_in.GetSizeSigns() != nullptr && dynamic_cast<CICModelSizeSigns*>(m_in.GetSizeSigns()) == nullptr))
        return nullptr;
    auto probe = CreateRunnerHost(m_in);
    if (!probe)
        return nullptr;
    return std::make_unique<InterpreterTrioRunner>(*this, m_in, model, formulas, stop);
}

void CICInterpreterBuildHost::AutosaveModel(CICModel& model)
{
    const auto* params = dynamic_cast<const CICParamsVuredaruzaz*>(GetAppParams());
    if (params == nullptr || !params->m_bModelAutosave || model.m_strFileName.isEmpty() || model.GetTrioCount() == 0)
        return;
    QString path = model.m_strFileName;
    QString name = path;
    if (path.startsWith(QLatin1Char('\\')) || (path.size() > 1 && path[1] == QLatin1Char(':')))
        name = path.mid(qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/'))) + 1);
    else
        path = params->m_strDosModelPath + QLatin1Char('\\') + path;
    try {
        model.ExportDosModel(path, name, params->m_strKroveta2Path, *model.GetCurrentLadderon(), GetUserName());
    } catch (const CException& e) {
        // A trio short of a piece of the first: the export ends, the build stands.
        kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
    }
}
