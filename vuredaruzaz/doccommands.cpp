/*
 * Carries out the algorithm document's commands: running and stepping the draft, starting masters,
 * inserting operators from a palette, building and deleting the model, and making a module. The
 * functions keep no state of their own: they work on the document's interpreter, algorithm,
 * formula table and model, and ask CICDocCommandHost or a callback for windows and builds. Whether
 * a master is active is tested first in many of them, because it changes what a command means or
 * forbids it. Where formula rows change, the size-sign rows are replaced before the model is built
 * or the draft is run again, so that both see the new values.
 */
#include "vuredaruzaz/doccommands.h"

#include "draft/draft.h"
#include "interpreter/calculator.h"
#include "interpreter/modulefromblock.h"
#include "interpreter/runcontrol.h"
#include "interpreter/master.h"
#include "interpreter/oprtrtypefilter.h"
#include "platform/messages.h"
#include "settings/nametemplet.h"
#include "settings/operatorcatalogue.h"
#include "settings/paramscommon.h"
#include "settings/paramsvuredaruzaz.h"
#include "tabulon/field.h"
#include "vuredaruzaz/palettetable.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <algorithm>

bool CICDocCommandHost::IsModelUpToDate(CVuredaruzazDoc& doc)
{
    // Compared with the algorithm as it stands, not as it was at the last
    // look.
    doc.CheckModelUpToDate();
    // Only the outdated flag counts here. A model without trios is not told apart, which is why
    // RecreateModel tests the trio count before it asks this.
    return doc.m_model.m_bOutdated == 0;
}

namespace DocCommands {

void ReportCommandFailed()
{
    kv::MessageBoxId(IDS_COMMAND_FAILED, kv::MsgOk | kv::MsgIconError);
}

void StepForward(CVuredaruzazDoc& doc, bool shift)
{
    CICInterpretator& interp = doc.m_interpreter;
    // The master is tested before Shift, so while one is active the key ends it and the draft
    // makes no step, whatever Shift says.
    if (interp.GetActiveMaster() != nullptr)
        interp.FinishMaster();
    else if (shift)
        CICRunControl(interp).StepForward();
    else
        CICRunControl(interp).StepOver();
}

void StepBack(CVuredaruzazDoc& doc, bool shift)
{
    CICInterpretator& interp = doc.m_interpreter;
    if (interp.GetActiveMaster() != nullptr)
        interp.CancelMaster();
    else if (shift)
        CICRunControl(interp).StepBack();
    else
        CICRunControl(interp).StepBackOver();
}

bool IsRunCommand(unsigned id)
{
    // These are the same ids as the cases of RunCommand. A command added to one must be added to
    // the other, or the two disagree about what is a running command.
    static constexpr unsigned kRunCommands[] = {32771, 32772, 32819, 32987, 32805, 32816,
                                                32908, 32817, 32818, 32793, 32897};
    return std::find(std::begin(kRunCommands), std::end(kRunCommands), id) != std::end(kRunCommands);
}

bool RunCommand(CVuredaruzazDoc& doc, unsigned id, bool shift, bool alt)
{
    CICInterpretator& interp = doc.m_interpreter;
    CICRunControl run(interp);
    // Read once for all cases. After FinishMaster or CancelMaster no case touches this pointer
    // again, and it must stay so, since the master may be gone by then.
    CICMaster* master = interp.GetActiveMaster();
    // A comment row is passed over by the module steps.
    const auto onComment = [&doc] {
        CICAlgorithm& alg = doc.m_algorithm;
        const int line = alg.GetCurrentLine();
        // The range test comes first because a step can leave the current line before the first
        // row or past the last one. That counts as no comment, so the stepping loops end there.
        return line >= 0 && line < alg.GetNumRecords() && alg.GetIsComment(line);
    };
    switch (id) {
    case 32771:
        StepForward(doc, shift);
        return true;
    case 32772:
        StepBack(doc, shift);
        return true;
    case 32819:
        run.RunToPause();
        return true;
    case 32987:
        run.RunBackToPause();
        return true;
    case 32805:
        // With a master active F5 only finishes it and runs nothing; a second F5 then runs the
        // draft.
        if (master != nullptr)
            interp.FinishMaster();
        else if (alt)
            run.RunToPause();
        else
            run.RunAll();
        return true;
    case 32816:
        // Unlike F5, this goes on to run after the master has ended. A complete master keeps its
        // result, an incomplete one is cancelled.
        if (master != nullptr) {
            if (master->IsComplete())
                interp.FinishMaster();
            else
                interp.CancelMaster();
        }
        run.RunToLine(-1);
        return true;
    case 32908:
        // A master is cancelled here even when complete, because the draft is about to go back.
        if (master != nullptr)
            interp.CancelMaster();
        if (alt)
            run.RunBackToPause();
        else
            run.ResetRun();
        return true;
    case 32817:
        // The step is made before the row is looked at, so at least one step is tried. If the
        // steps land on rows 4 and 5, both comments, and then on row 6, an operator, the loop ends
        // at 6. A step that returns false ends it at once.
        while (run.StepForward() && onComment()) {
        }
        return true;
    case 32793:
        // F4: the formula table by its own rules (brackets closed, table
        // lookups, duplicate designations), then the draft up to the
        // current row. A stop (its message shown) or a calculation error
        // leaves the draft as it is: run on values not computed, every
        // row would report one.
        if (doc.m_formulas.RecalculateAll())
            run.RunToLine(doc.m_algorithm.GetCurrentLine());
        return true;
    case 32897: {
        // Ctrl+F9: the names made by the previous row are free again, and
        // the row goes.
        CICAlgorithm& alg = doc.m_algorithm;
        // The line is taken before the step back, because the names to free belong to the row
        // before it. With row 5 current the names of step 4 are freed, then the draft steps back
        // and the row it reaches is deleted.
        const int line = alg.GetCurrentLine();
        doc.m_draft.ReleaseNamesOfStep(line - 1);
        if (line <= 0)
            return true;
        run.StepBackOver();
        const int back = alg.GetCurrentLine();
        // The row is read again after the step instead of being taken as line - 1, so the row
        // deleted is the one the draft really stands on. The last remaining row is never deleted
        // here: with one record the draft only steps back.
        if (back >= 0 && back < alg.GetNumRecords() && alg.GetNumRecords() > 1) {
            alg.GotoRecord(back);
            alg.Delete();
            doc.SetModifiedFlag();
        }
        return true;
    }
    case 32818:
        // The same loop as for 32817, in the other direction.
        while (run.StepBack() && onComment()) {
        }
        return true;
    default:
        return false;
    }
}

// The choice is a position in the chooser, so the order of these cases must match the order of its
// entries. Any other number, such as -1, starts nothing and returns false.
bool StartMacro(CVuredaruzazDoc& doc, int choice)
{
    CICInterpretator& interp = doc.m_interpreter;
    switch (choice) {
    case 0: interp.StartMasterDart(); return true;
    case 1: interp.StartMasterAttachAgo(); return true;
    case 2: interp.StartMasterObtach(); return true;
    case 3: interp.StartMasterCutDetal(); return true;
    case 4: interp.StartMasterCopyDetals(); return true;
    case 5: interp.StartAutoCopyDetal(); return true;
    case 6: interp.StartMasterCDA(); return true;
    case 7: interp.StartMasterRDD(); return true;
    case 8: interp.StartMasterSetDetalInfo(); return true;
    case 9: interp.StartMousePaint(); return true;
    case 10: interp.StartMousePaintDetal(); return true;
    default: return false;
    }
}

// True means that the id belongs here, not that a master was started: a measuring command refused
// because of the active master still returns true, so the caller does not look further for a
// handler.
bool MasterCommand(CVuredaruzazDoc& doc, unsigned id, bool ctrl, bool shift)
{
    CICInterpretator& interp = doc.m_interpreter;
    const CICMaster* master = interp.GetActiveMaster();
    // The measuring masters run beside a master that allows another one.
    const bool measuring = master == nullptr || master->AllowsOtherMaster();
    switch (id) {
    // Stricter than the measuring masters: the calculator does not start even beside a master that
    // allows another.
    case 32792:
        if (master == nullptr)
            interp.StartMasterCalc();
        return true;
    case 32821:
        if (measuring)
            interp.StartMasterDistance(nullptr);
        return true;
    case 32822:
        if (measuring)
            interp.StartMasterDistanceCurve(nullptr);
        return true;
    case 32840:
        if (measuring)
            interp.StartMasterAngle();
        return true;
    case 32898:
        if (measuring)
            interp.StartMasterAngle3P(nullptr);
        return true;
    case 32878:
        if (measuring)
            interp.StartMasterDirection(nullptr, nullptr);
        return true;
    case 32978: interp.StartMasterLineCorrection(); return true;
    case 32979: interp.StartMasterLineCorrection2(0); return true;
    case 32980: interp.StartMasterLineCorrection2(1); return true;
    // One command reaching all three corrections of 32978-32980. Ctrl is tested first, so Ctrl and
    // Shift together give the same as Ctrl alone.
    case 32839:
        if (ctrl)
            interp.StartMasterLineCorrection2(0);
        else if (shift)
            interp.StartMasterLineCorrection2(1);
        else
            interp.StartMasterLineCorrection();
        return true;
    case 32944: interp.StartMasterDart(); return true;
    case 32990: interp.StartMasterAddDetalName(); return true;
    case 33051: interp.StartMasterSeamAngle(QString()); return true;
    case 33053: interp.StartMasterGotoObject(0); return true;
    case 32899: interp.StartMasterAddDesignation(QString()); return true;
    default: return false;
    }
}

bool PaletteCommand(CVuredaruzazDoc& doc, unsigned command, CICDocCommandHost& host)
{
    const int kind = PaletteRules::CommandKind(command);
    if (kind < 0)
        return false;
    CICInterpretator& interp = doc.m_interpreter;
    // The palette opens for 32837 in any case, and for the others when no master is active or the
    // interpreter reports the paint master absent. Past this line an active master is certain,
    // which the call below relies on.
    if (command == 32837 || interp.GetActiveMaster() == nullptr || interp.IsPaintMasterAbsent())
        return OpenOperatorPalette(doc, kind, host);
    // A free-hand master with action groups takes the command's group:
    // 32828 is group 0, 32829-32836 groups 1-8, 33014 group 9.
    const int group = command == 33014 ? 9 : int(command) - 32828;
    // For example, 32831 gives group 3. 33014 lies outside the row of ids and is mapped by hand
    // above, since the subtraction would give 186.
    interp.GetActiveMaster()->SetValue(group);
    return false;
}

bool OpenOperatorPalette(CVuredaruzazDoc& doc, int kind, CICDocCommandHost& host)
{
    // The cast gives null both when no parameters are set and when they are of another kind, so
    // both end here like a switched-off setting.
    const auto* params = dynamic_cast<const CICParamsVuredaruzaz*>(GetAppParams());
    // Without the masters' start the palettes do nothing, and say nothing.
    if (params == nullptr || !params->m_bAutoStartMaster)
        return false;
    CICOperatorDefinitions* catalogue = doc.m_interpreter.GetCatalogue();
    if (catalogue == nullptr)
        return false;
    // The filter shows only operators of this kind, sorted by name. It is added as the last one of
    // the catalogue, so its index on removal is GetNumFilters() - 1; the palette must therefore
    // leave the list of filters as it found it.
    auto* filter = new CICOprtrTypeFilter;
    filter->SetMask(uint32_t(kind));
    catalogue->AddFilter(filter);
    filter->SetSortField(catalogue->GetField(CICOperatorDefinitions::colName));
    catalogue->SetFilter(filter);
    bool emptyChoice = false;
    bool ok = false;
    try {
        ok = host.ShowOperatorPalette(*catalogue, kind, &emptyChoice);
    } catch (...) {
        // The catalogue belongs to the interpreter and outlives this call, so the filter is taken
        // off also when the palette throws. It is made inactive before it is removed from the
        // list.
        catalogue->SetFilter(nullptr);
        catalogue->DelFilter(catalogue->GetNumFilters() - 1);
        throw;
    }
    // The chosen row is read while the filter is still on, before changing the filter can move the
    // current record.
    const int row = catalogue->GetCurRecord();
    catalogue->SetFilter(nullptr);
    catalogue->DelFilter(catalogue->GetNumFilters() - 1);
    if (!ok || emptyChoice || row < 0)
        return false;
    const int id = int(catalogue->GetId(row));
    auto* definition = dynamic_cast<CICOperatorDefinitionEx*>(catalogue->GetDefinition(row));
    // An operator with a start function is handed to it, and no row is inserted here. Only the
    // others go on to the insertion below.
    if (definition != nullptr && definition->m_startMaster) {
        definition->m_startMaster(doc.m_interpreter, id);
        return true;
    }
    QString operand;
    CICDraft& draft = doc.m_draft;
    // The catalogue's column says which kind of name the new row gets. For other values the
    // operand stays empty.
    switch (catalogue->GetField(CICOperatorDefinitions::colNewName)->GetAsInteger(catalogue->GetRecordPtr(row))) {
    case CICOperatorDefinitions::NamePoint: operand = draft.NewPointName(1); break;
    case CICOperatorDefinitions::NameLine: operand = draft.NewLineName(1); break;
    case CICOperatorDefinitions::NameSheet: operand = draft.GetNameTemplet().NextSheetName(); break;
    case CICOperatorDefinitions::NameSurface: operand = draft.GetNameTemplet().NextSurfaceName(); break;
    default: break;
    }
    CICAlgorithm& algorithm = doc.m_algorithm;
    // Insert needs a current row to go before. Without one, or in an empty algorithm, the row is
    // appended instead.
    if (algorithm.GetCurRecord() < 0 || algorithm.GetNumRecords() == 0)
        algorithm.Append();
    else
        algorithm.Insert();
    algorithm.GetField(CICAlgorithm::colOperator)->SetAsInteger(id);
    algorithm.SetOperand(operand);
    algorithm.Post();
    return true;
}

bool RecreateModel(CVuredaruzazDoc& doc, CICDocCommandHost& host)
{
    CICModel& model = doc.m_model;
    // The question comes only for a model built for trios that has not changed since. The update
    // check stands last, so it is not made for an individual or empty model. The second button is
    // the default, so Enter alone answers No.
    if (!model.m_bIndividual && model.GetTrioCount() > 0 && host.IsModelUpToDate(doc)) {
        if (kv::MessageBoxId(IDS_MODEL_UNCHANGED, kv::MsgYesNo | kv::MsgIconQuestion | kv::MsgDefButton2) != kv::AnsYes)
            return false;
    }
    // The build closes the formula windows; they go before its grading
    // parameters are asked for, not behind the dialog.
    doc.CloseViewFrames(QStringLiteral("CICFormulaView"));
    if (!host.ChooseGradingParameters(doc))
        return false;
    // The size-sign rows must follow the parameters just chosen before the build reads them; the
    // other way round the model would be built on the old values.
    doc.m_formulas.InsertSizeSigns();
    host.BuildModel(doc, 1);
    return true;
}

bool CanDeleteModel(const CVuredaruzazDoc& doc)
{
    return doc.m_model.GetTrioCount() > 0;
}

void DeleteModel(CVuredaruzazDoc& doc, CICDocCommandHost& host)
{
    // The windows go before the trios they show are cleared.
    host.CloseModelViews(doc);
    doc.m_model.Clear();
    doc.SetModifiedFlag();
}

namespace {

// The interpreter as the calculator sees it while the formulas in use are
// collected: each formula record it resolves is marked used.
class UnusedMarkCalculatorHost : public CICCalculatorHost
{
public:
    explicit UnusedMarkCalculatorHost(const CICCalculatorHost& inner) : m_inner(inner) {}
    bool GetStrictInequalities() const override { return m_inner.GetStrictInequalities(); }
    bool GetSelectFoundRecords() const override { return m_inner.GetSelectFoundRecords(); }
    // The one answer that differs from the wrapped host. The rest is passed on, so formulas are
    // calculated as usual while being marked.
    bool GetMarkFoundRecordsUsed() const override { return true; }
    double GetSizeSignValue(const QString& designation) const override
    {
        return m_inner.GetSizeSignValue(designation);
    }

private:
    // Held by reference: the wrapped host must outlive this object. Here it is the document's
    // interpreter.
    const CICCalculatorHost& m_inner;
};

// The marking on for its lifetime, off again whatever passes.
class UnusedMarking
{
public:
    explicit UnusedMarking(CICInterpretator& interp) : m_interp(interp), m_host(interp)
    {
        m_interp.Calculator().SetHost(&m_host);
    }
    // The interpreter is put back as host without asking what was set before, so it must be the
    // calculator's host when the marking begins. This body runs before m_host is destroyed, so the
    // calculator is never left pointing at a dead host.
    ~UnusedMarking() { m_interp.Calculator().SetHost(&m_interp); }
    UnusedMarking(const UnusedMarking&) = delete;
    UnusedMarking& operator=(const UnusedMarking&) = delete;

private:
    CICInterpretator& m_interp;
    UnusedMarkCalculatorHost m_host;
};

} // namespace

void RefreshUnusedFormulas(CVuredaruzazDoc& doc, const std::function<void()>& buildModel)
{
    // Must stay a named variable: it lives to the end of the function and so covers the build.
    // What the build does not resolve keeps the unused mark set below.
    UnusedMarking marking(doc.m_interpreter);
    doc.m_formulas.MarkFormulasUnused();
    buildModel();
}

bool CanRepeatOperator(const CVuredaruzazDoc& doc)
{
    // Zero or less means that no operator has been started yet.
    return doc.m_nLastOperator > 0;
}

bool RepeatOperator(CVuredaruzazDoc& doc)
{
    if (!CanRepeatOperator(doc))
        return false;
    doc.m_interpreter.StartOperatorMaster(doc.m_nLastOperator);
    return true;
}

bool IndividualModel(CVuredaruzazDoc& doc, const std::function<void()>& buildIndividual)
{
    if (doc.m_model.m_bIndividual) {
        doc.CheckModelUpToDate();
        // Only an individual model that is still up to date raises the question. When the current
        // model is of the other kind, the build starts at once.
        if (!doc.m_model.m_bOutdated
            && kv::MessageBoxId(IDS_MODEL_UNCHANGED, kv::MsgYesNo | kv::MsgIconQuestion | kv::MsgDefButton2) != kv::AnsYes)
            return false;
    }
    buildIndividual();
    return true;
}

void GradingParameters(CVuredaruzazDoc& doc, CICDocCommandHost& host)
{
    host.CloseModelViews(doc);
    if (host.EditGradingParameters(doc)) {
        doc.m_formulas.InsertSizeSigns();
        doc.SetModifiedFlag();
        // The model was built with the former grading, so it is emptied rather than left looking
        // valid.
        doc.m_model.Clear();
    }
    // Reached also after Cancel: the draft is brought back to the row that was current.
    CICRunControl(doc.m_interpreter).RunToLine(doc.m_algorithm.GetCurrentLine());
}

void IndividualMeasurements(CVuredaruzazDoc& doc, CICDocCommandHost& host)
{
    // The size-sign rows are rewritten under the formula windows: they go
    // before the measurements are chosen.
    doc.CloseViewFrames(QStringLiteral("CICFormulaView"));
    std::vector<CICClientMeasurement> measurements;
    if (host.ChooseClientMeasurements(measurements)) {
        doc.m_formulas.LoadIndividualMeasurements(measurements);
        doc.SetModifiedFlag();
    }
    CICRunControl(doc.m_interpreter).RunToLine(doc.m_algorithm.GetCurrentLine());
}

namespace {

// The document's side of making a module: its formula table and its save.
class ModuleDocHost : public CICModuleFromBlockHost
{
public:
    // The callback is kept by reference, so this host may not outlive the CreateModule call that
    // owns it.
    ModuleDocHost(CVuredaruzazDoc& doc, const std::function<void(const QString&)>& saveAs)
        : m_formulas(doc.m_formulas), m_saveAs(saveAs)
    {
    }
    void DeleteFormulasNotInUse() override { m_formulas.DeleteCommentedFormulas(); }
    void SelectFormulaDependencies() override { m_formulas.SelectReferencedFormulas(); }
    std::vector<int> GetSelectedFormulaRows() const override
    {
        std::vector<int> rows;
        for (int row = 0; row < m_formulas.GetNumRecords(); ++row)
            if (m_formulas.GetIsSelected(row))
                rows.push_back(row);
        return rows;
    }
    void UnselectFormulas() override { m_formulas.UnselectFormulas(); }
    void DeleteFormulasExcept(const std::vector<int>& keep) override
    {
        // Rows go from the bottom up, so a deletion never shifts a row still to be looked at and
        // the numbers in keep stay right. With rows 0-4 and keep {1, 3}, rows 4, 2 and 0 are
        // deleted in that order.
        for (int row = m_formulas.GetNumRecords() - 1; row >= 0; --row)
            if (std::find(keep.begin(), keep.end(), row) == keep.end()) {
                m_formulas.GotoRecord(row);
                m_formulas.Delete();
            }
    }
    void SaveAsWithTitle(const QString& title) override
    {
        if (m_saveAs)
            m_saveAs(title);
    }

private:
    CICFormulas& m_formulas;
    const std::function<void(const QString&)>& m_saveAs;
};

} // namespace

bool CanCreateModule(const CVuredaruzazDoc& doc)
{
    return doc.m_interpreter.GetActiveMaster() == nullptr || doc.m_interpreter.GetModuleDepth() <= 0;
}

bool CreateModule(CVuredaruzazDoc& doc, const std::function<void(const QString& title)>& saveAs)
{
    // Offered while a master runs or a called module is entered, but made
    // only from the algorithm itself at rest.
    if (doc.m_interpreter.GetActiveMaster() != nullptr || doc.m_interpreter.GetModuleDepth() > 0) {
        ReportCommandFailed();
        return false;
    }
    // The block marked in the operator list (F6, F8).
    CICAlgorithm& alg = doc.m_algorithm;
    int first = alg.GetCopyRowStart(), last = alg.GetCopyRowEnd();
    // No mark, or an end before the start, becomes -1 for both, which stands for no block. Start
    // and end both 3 are a valid block of one row.
    if (first < 0 || last < first)
        first = last = -1;
    ModuleDocHost host(doc, saveAs);
    CICRunControl run(doc.m_interpreter);
    if (!kv::CreateModuleFromBlock(doc.m_interpreter, run, first, last, host))
        return false;
    // The rows it marked have moved: the block is done.
    alg.SetCopyRowStart(-1);
    alg.SetCopyRowEnd(-1);
    return true;
}

// For an id not listed here the result is true but means nothing, so the caller must look at
// handled first. Without a document the listed commands are disabled.
bool IsCommandEnabled(const CVuredaruzazDoc* doc, unsigned id, bool* handled)
{
    *handled = true;
    switch (id) {
    case ID_REPEAT_OPERATOR:
        return doc != nullptr && CanRepeatOperator(*doc);
    case ID_DELETE_MODEL:
        return doc != nullptr && CanDeleteModel(*doc);
    case ID_REFRESH_UNUSED:
        return doc != nullptr;
    case ID_CREATE_MODULE:
        return doc != nullptr && CanCreateModule(*doc);
    default:
        *handled = false;
        return true;
    }
}

} // namespace DocCommands
