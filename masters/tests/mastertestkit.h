/*
 * Runs masters without a window: a test types text through the fixture, the interpreter passes it
 * to the active master, and the master's calls to its shell end in plain fields the test can read.
 * What a dialog or a key would supply is read from other fields, which must be set before the
 * input that asks for them. Errors take two routes: those raised by typed text are thrown to the
 * caller, where Refused turns them into a message, while those raised inside command 32771 are
 * collected in the host's errors. The fixture builds catalogue, algorithm, draft and interpreter
 * afresh for each test and removes the active master before they go.
 */
#pragma once
// A recording shell for the masters: the output window, the indicator, the
// view messages and the commands, with 32771 doing what the main window
// does (complete a running master, else step over the next row). Also the
// construction fixture: an interpreter over the full operator catalogue
// with a sheet, points A, B and the segment s from A to B.

#include "draft/draft.h"
#include "interpreter/algorithm.h"
#include "interpreter/interpreter.h"
#include "interpreter/operatorregistry.h"
#include "interpreter/runcontrol.h"
#include "interpreter/tests/algorithmrows.h"
#include "masters/masterbase.h"
#include "masters/masterfactory.h"
#include "masters/masterhost.h"
#include "operators/bodyprotocol.h"
#include "operators/tests/rowtestkit.h"
#include "settings/operatorcatalogue.h"
#include "settings/paramsvuredaruzaz.h"
#include "views/drawtargetview.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvtest {

// Its fields either record calls or script answers. The scripted ones start out as a cancelled or
// empty dialog, so a test that sets nothing sees a user who chooses nothing.
class RecordingHost : public CICMasterHost
{
public:
    // As the output window: a line written empties the input line, its
    // prompt and typed text.
    void AddOutputLine(const QString& text) override
    {
        output << text;
        prompt.clear();
        typed.clear();
    }
    // On an empty list the index is -1, for which value returns an empty string instead of
    // failing.
    QString GetLastOutputLine() const override { return output.value(output.size() - 1); }
    void ShowPrompt(const QString& text) override
    {
        // A new prompt also drops the typed text, so after a question typed holds just what was
        // appended since, usually the suggestion for that question.
        prompt = text;
        typed.clear();
    }
    QString GetPrompt() const override { return prompt; }
    // Appends and does not replace, so tests clear typed when they want to see one suggestion by
    // itself.
    void AppendToInputLine(const QString& text) override { typed += text; }
    QString GetTypedText() const override { return typed; }
    void SetInputLineReadOnly(int on) override { readOnly = on; }
    void ShowMasterIndicator(int on, int cyclic) override
    {
        indicator = on;
        indicatorCyclic = cyclic;
    }
    int IsInsertMode() const override { return insertMode; }
    void SendMessageToDraftViews(unsigned message, int wParam, int lParam) override
    {
        draftMessages.push_back({int(message), wParam, lParam});
    }
    void SendMessageToOperatorViews(unsigned message) override { operatorMessages.push_back(message); }
    void CentrePointerOnDraftView() override { ++pointerCentred; }
    void DropPickHighlights() override { ++picksDropped; }
    void ReleaseDraftViewButtons() override { ++buttonsReleased; }
    void FocusInputLine() override {}
    void InvalidateDraftViews() override {}
    void UpdateAllViews() override {}
    void AlignGradationTrios(CICDraftObject*) override {}
    void EndTabletInput() override {}
    bool ChooseSeveral(const QString&, const QStringList&, std::vector<int>*) override { return false; }
    bool EditPieceTable(CICDataSet&, const QStringList&) override { return false; }
    // Run at once, as the program's posted command runs before the next
    // input.
    void PostCommand(unsigned id) override { SendCommand(id); }
    void SendCommand(unsigned id) override
    {
        // Recorded before anything is decided, so an empty commands list proves that nothing was
        // sent at all, whether or not the id has an effect here.
        commands.push_back(id);
        if (id != 32771 || interp == nullptr)
            return;
        try {
            // As the program's step: a module call runs through.
            if (interp->GetActiveMaster() != nullptr)
                interp->GetActiveMaster()->Complete();
            else
                CICRunControl(*interp).StepOver();
        } catch (const CICException& e) {
            // Kept here because the code that posts a command does not expect its errors back. A
            // test that relies on 32771 must look into errors, since nothing is thrown to it.
            errors << e.GetErrorMessage();
        }
    }

    QString ChooseFile(const QString& caption, const QString& filter, const QString&) override
    {
        fileDialogs << caption + QLatin1Char('|') + filter;
        // The same file answers each dialog until the test changes it; an empty string stands for
        // no choice.
        return chosenFile;
    }
    QString ChooseColour() override { return chosenColour; }
    int ChooseFromList(const QString& caption, const QStringList& items, int width) override
    {
        lists << caption + QLatin1Char('|') + items.join(QLatin1Char(','));
        listWidths << width;
        return listChoice;
    }

    bool AskGridValue(const QString& grid, const QString& caption, QString* value) override
    {
        // Shares one queue of answers with AskValue. The grid's name goes in front of the caption,
        // so a test can tell the two kinds apart in asked.
        return AskValue(grid + QLatin1Char('|') + caption, value);
    }
    // The next of the scripted answers; Cancel when none is left.
    bool AskValue(const QString& caption, QString* value) override
    {
        // Noted before the answer is looked up, so a cancelled question counts too: with two
        // answers and three questions, asked has three entries.
        asked << caption;
        // An empty queue means Cancel, while an empty string in the queue means OK with nothing
        // typed. The two must not be confused when scripting answers.
        if (answers.isEmpty())
            return false;
        *value = answers.takeFirst();
        return true;
    }

    CICDraft* GetGradationDraft() override { return gradation; }
    int IsAltDown() const override { return alt; }
    bool ChooseFromGrid(const QString& caption, const QStringList& rows, QString* chosen) override
    {
        grids << caption + QLatin1Char('|') + rows.join(QLatin1Char(','));
        if (gridChoice < 0)
            return false;
        *chosen = gridTyped.isEmpty() ? rows.value(gridChoice) : gridTyped;
        return true;
    }
    bool ChooseDesignation(const QString& initial, QString* designation, bool* macro) override
    {
        designationInitial = initial;
        if (designationAnswer.isEmpty())
            return false;
        *designation = designationAnswer;
        *macro = designationMacro;
        return true;
    }
    int ChooseSeamCorner(const QString& folder) override
    {
        seamFolder = folder;
        return seamButton;
    }
    int EditSignValues(const QString&, const QStringList& labels, QStringList& values,
                       const std::function<void(const QStringList&)>&, bool) override
    {
        signLabels = labels;
        signValuesShown = values;
        // The scripted values are copied whatever signAnswer is, so a test can also hand back
        // changed values together with a cancel.
        if (!signValues.isEmpty())
            values = signValues;
        return signAnswer;
    }
    bool EditSignValue(const QString&, const QString& prompt, QString* value,
                       const std::function<void(const QString&)>& apply) override
    {
        signLabels = QStringList{prompt};
        signValuesShown = QStringList{*value};
        // The change is applied before the answer is known, so a test can follow what a caller
        // does with a value that was tried and then cancelled.
        if (!signValues.isEmpty() && apply)
            apply(signValues.front());
        if (signAnswer != kValuesOk)
            return false;
        *value = signValues.value(0);
        return true;
    }
    bool EditModuleCall(CICDSModuleParamTable& table, const QString& caption, const QString&, const QString&,
                        const QString&, int* pickedRow) override
    {
        moduleCaptions << caption;
        // An empty std::function must not be called, so without a script the dialog counts as
        // cancelled. A script can edit the table in place and set the picked row.
        return moduleCall ? moduleCall(table, pickedRow) : false;
    }
    bool HasOperatorList() const override { return operatorList; }
    void RunOperatorListToCursor() override { ++listRuns; }
    // No views to refresh: the master runs the rows itself.
    bool RunToLine(int) override { return false; }
    CICDataSet* GetMeasureReport(int index) override { return index == 0 ? report : nullptr; }
    void SetReportToReopen(CICInterpreterDocument*, int index) override { reopen = index; }

    CICDraft* gradation = nullptr;
    int alt = 0;
    QStringList grids;
    int gridChoice = -1;
    QString gridTyped;
    QString designationInitial;
    QString designationAnswer;
    bool designationMacro = false;
    QString seamFolder;
    int seamButton = 0;
    QStringList signLabels;
    QStringList signValuesShown;
    QStringList signValues;
    int signAnswer = kValuesCancel;
    QStringList moduleCaptions;
    std::function<bool(CICDSModuleParamTable&, int*)> moduleCall;
    bool operatorList = false;
    int listRuns = 0;
    CICDataSet* report = nullptr;
    int reopen = -1;
    QList<int> listWidths;

    // Not owned. While it is null, 32771 is only recorded; the fixture sets it in SetUp.
    CICInterpretator* interp = nullptr;
    QStringList asked;
    QStringList answers;
    QString chosenFile;
    QString chosenColour;
    QStringList fileDialogs;
    QStringList lists;
    int listChoice = -1;
    QStringList output;
    QString prompt;
    QString typed;
    int readOnly = 1;
    int indicator = 0;
    int indicatorCyclic = 0;
    int insertMode = 0;
    std::vector<std::vector<int>> draftMessages;
    std::vector<unsigned> operatorMessages;
    int pointerCentred = 0;
    int picksDropped = 0;
    int buttonsReleased = 0;
    std::vector<unsigned> commands;
    QStringList errors;
};

// Takes the state of the keys and the draft view from plain fields. They keep their value until
// changed, so a test that presses Ctrl for one input must release it itself.
class Document : public kv::test::QuietDocument
{
public:
    int IsShiftDown() const override { return shift; }
    int IsCtrlDown() const override { return ctrl; }
    // A draft view of a 96-dpi screen at scale 1, when there is one, as
    // the program's draft view converts.
    bool PixelsToDraft(double px, double py, double* dx, double* dy) override
    {
        // Without a view the outputs are left untouched, so a caller must look at the result
        // before it reads them.
        if (!draftView)
            return false;
        *dx = CICDrawTargetView::PixelsToDraft(px, 96.0, 1.0);
        *dy = CICDrawTargetView::PixelsToDraft(py, 96.0, 1.0);
        return true;
    }
    int GetDefaultGrainDirection() const override { return grain; }
    int shift = 0;
    int ctrl = 0;
    int draftView = 0;
    int grain = 0;
};

// Takes every text, one step each, prompting "step N" at pick mode 5;
// "bad" is refused. Complete once "complete" is set.
class ProbeMaster : public CICMasterBase
{
public:
    using CICMasterBase::CICMasterBase;
    QString GetClassName() const override { return QStringLiteral("ProbeMaster"); }
    int IsComplete() const override { return complete; }
    void AcceptInput(const QString& text) override
    {
        // The step is saved before the text is looked at, so the state from before this input is
        // what a step back returns to.
        SaveStep();
        if (text == QStringLiteral("bad"))
            RaiseErrorText(QStringLiteral("refused"));
        AddInput(text);
        SetPickMode(5);
        SetPrompt(QStringLiteral("step %1").arg(m_nInputCount));
    }
    // Only counts the calls, in place of the base class's way of showing a prompt.
    void ShowPrompt() override { ++shown; }
    void SetPickModeForTest(int mode) { SetPickMode(mode); }
    int complete = 0;
    int shown = 0;
};

// Base of the master tests. A derived SetUp has to call this one first, because the interpreter,
// the factory and the host's link to the interpreter are set up here.
class MastersFixture : public ::testing::Test
{
protected:
    enum : int { SHEET = 1000, SEGMENT = 1002, CIRCLE = 1003, EXTEND = 1012, POINT = 1111, POINT_AT_ANGLE = 1112 };

    void SetUp() override
    {
        ASSERT_TRUE(kv::test::PrepareRun(catalogue, alg, draft, doc, interp));
        host.interp = &interp;
        kv::InstallMasters(factory);

        kv::test::FillAlgorithm(alg, {{SHEET, "Л 2000 2000"}, {POINT, "A - 0 0"}, {POINT, "B - 100 0"},
                                      {SEGMENT, "s A B"}, {0, QString()}});
        // Running the rows puts A, B and s into the draft, where masters look for their operands.
        run.RunToLine(-1);
    }
    void TearDown() override
    {
        // The master goes while the document, host and draft it refers to still exist. The
        // registered factory pointer is then cleared, because the factory is a member of this
        // fixture and dies with it.
        interp.DeleteActiveMaster();
        kv::SetMasterFactory(nullptr);
    }
    // Enter on the command line: the typed text goes to the master.
    void Enter(const QString& text) { interp.PassTextToActiveMaster(text); }
    // The message of the error the text raises; empty when none.
    QString Refused(const QString& text)
    {
        // Catches only the program's own exceptions; any other type still fails the test. An empty
        // result therefore means the text was accepted.
        try {
            Enter(text);
        } catch (const CICException& e) {
            return e.GetErrorMessage();
        }
        return QString();
    }
    // A master that takes every input, made the active one.
    ProbeMaster* StartProbe()
    {
        auto probe = std::make_unique<ProbeMaster>(interp, &doc, &host);
        // The raw pointer is taken before the move, after which the interpreter owns the probe. It
        // is valid only as long as that master exists.
        ProbeMaster* p = probe.get();
        interp.InstallMaster(std::move(probe), false);
        p->Reset();
        return p;
    }

    // Members are built in this order and destroyed in reverse. The run control needs the
    // interpreter and the factory needs the host, so both must stay below what they refer to.
    CICParamsVuredaruzaz params;
    CICOperatorDefinitions catalogue;
    CICAlgorithm alg;
    CICDraft draft;
    Document doc;
    CICInterpretator interp;
    CICRunControl run {interp};
    RecordingHost host;
    CICMastersFactory factory {&host};
};

} // namespace kvtest
