/*
 * Joins one document to its windows and to the application. Towards the windows it keeps the list
 * of child frames and finds the operator lists, draft tabs and model views in it at each call, so
 * messages and refreshes reach whatever is open at that moment. Towards the document it passes
 * picks, typed text and row jumps to the interpreter and its active master, mostly through Report,
 * which turns exceptions into message boxes. After a master's step the application is told by
 * AfterMasterStep, and after a run RefreshAll brings the windows up to date. The last part serves
 * the model windows with pieces, extents and trios.
 */
#include "vuredaruzaz/ui/docviews.h"

#include "model/ui/formulaview.h"
#include "tabulon/grid/dbgrid.h"

#include "draft/detal.h"
#include "draft/draft.h"
#include "draft/detalmodel.h"
#include "draft/draftobject.h"
#include "geometry/geomobject.h"
#include "interpreter/interpreter.h"
#include "interpreter/runcontrol.h"
#include "geometry/black.h"
#include "masters/masterbase.h"
#include "masters/masteroperator.h"
#include "model/ui/dlgtrio.h"
#include "platform/paths.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/auxtables.h"
#include "settings/paramsvuredaruzaz.h"
#include "tabulon/field.h"
#include "settings/ui/dlgdictionary.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/icapp.h"
#include "vuredaruzaz/ui/algdialogs.h"
#include "vuredaruzaz/ui/apphelp.h"
#include "vuredaruzaz/ui/childframe.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/namelists.h"
#include "vuredaruzaz/ui/outputbar.h"
#include "vuredaruzaz/ui/shellmasterhost.h"
#include "vuredaruzaz/ui/valuedialogs.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>

#include <cmath>
#include <cstdlib>

// Registers itself with the document. The document must outlive this object, because the
// destructor still asks it for its windows.
CICDocViews::CICDocViews(CVuredaruzazDoc* document) : m_pDoc(document)
{
    m_pDoc->SetWindows(this);
}

CICDocViews::~CICDocViews()
{
    // The list shows the document's draft: it goes with the document.
    delete m_draftShow.data();
    // Unregisters only itself: if another object has been registered meanwhile, that one stays.
    if (m_pDoc->GetWindows() == this)
        m_pDoc->SetWindows(nullptr);
}

// The pointers are borrowed; the interpreter goes on owning the objects, so the list must not be
// kept past a change of its preview.
std::vector<CICDraftObject*> CICDocViews::GetPreviewObjects()
{
    std::vector<CICDraftObject*> objects;
    for (const auto& object : m_pDoc->m_interpreter.GetPreviewObjects())
        objects.push_back(object.get());
    return objects;
}

void CICDocViews::OpenDraftShow(int kind)
{
    if (IsDraftShowOpen())
        return;
    // Reached when there is no list or one that is no longer visible; the latter is replaced.
    // Deleting null does nothing.
    delete m_draftShow.data();
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    auto* list = new CDlgDraftShow(app != nullptr ? app->MainFrame() : nullptr);
    list->setAttribute(Qt::WA_DeleteOnClose);
    m_draftShow = list;
    CVuredaruzazDoc* document = m_pDoc;
    // The callback holds the document and not this object. It adds the text to the operand of the
    // current line as it comes, so "A" and "+B" give "A+B".
    list->m_appendToLine = [document](const QString& text) {
        CICAlgorithm& alg = document->m_algorithm;
        const int row = alg.GetCurrentLine();
        // The cursor can stand outside the records, for instance behind the last one; there is no
        // operand to extend then.
        if (row < 0 || row >= alg.GetNumRecords())
            return;
        // The record must be current before Edit opens it, and Post closes the change, so the
        // order of these four calls matters.
        alg.GotoRecord(row);
        alg.Edit();
        alg.SetOperand(alg.GetOperandAt(row) + text);
        alg.Post();
        document->SetModifiedFlag();
    };
    list->SetDocument(document);
    // With nothing to show the message is all the user gets: no empty list
    // stays behind it.
    if (!list->Open(document->GetCurrentDraft(), kind)) {
        list->Release();
        delete list;
        return;
    }
    list->show();
}

// Release comes before close, since the list is set to be deleted by Qt once it closes.
void CICDocViews::CloseDraftShow()
{
    if (m_draftShow != nullptr) {
        m_draftShow->Release();
        m_draftShow->close();
    }
}

bool CICDocViews::IsDraftShowOpen() const
{
    return m_draftShow != nullptr && m_draftShow->isVisible();
}

void CICDocViews::ModifiedChanged()
{
    for (CChildFrame* frame : m_frames)
        if (!frame->IsClosing())
            frame->UpdateTitle();
    // Save and its button follow the mark at once, not at the next idle
    // time (which also marks what has changed unmarked).
    constexpr int kFileSave = 57603;
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    // The main frame has one Save action for all documents, so only the active document may switch
    // it.
    if (app != nullptr && app->MainFrame() != nullptr && app->GetActiveDoc() == m_pDoc)
        if (QAction* save = app->MainFrame()->Action(kFileSave))
            save->setEnabled(m_pDoc->IsModified());
}

// The two results are written only when the dialog ends with OK; after a cancel the caller's
// variables keep their contents.
bool CICDocViews::AskInsertString(int mode, QString* text, bool* separate)
{
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    CDlgInsertString dialog(app != nullptr ? app->MainFrame() : nullptr);
    dialog.m_bLeadingBlankInitial = mode;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *text = dialog.m_strText;
    *separate = dialog.m_bLeadingBlank != 0;
    return true;
}

void CICDocViews::InsertTextIntoRow(int withoutShift)
{
    // The lists are repainted whether or not the text went in, since the result of Report is not
    // looked at.
    Report([&] { m_pDoc->m_interpreter.AppendTextToOperand(withoutShift); });
    for (CVuredaruzazView* view : OperatorViews())
        view->update();
}

// False also when there is no application or no master host to ask through, so the caller cannot
// tell that from a refusal by the user.
bool CICDocViews::AskValue(const QString& prompt, QString& text)
{
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    return app != nullptr && app->MasterHost() != nullptr && app->MasterHost()->AskValue(prompt, &text);
}

void CICDocViews::AddFrame(CChildFrame* frame)
{
    m_frames.append(frame);
}

void CICDocViews::RemoveFrame(CChildFrame* frame)
{
    m_frames.removeAll(frame);
}

// Collected anew at each call. A split frame can appear both here and in TabViews, as it holds
// both kinds of view.
QList<CVuredaruzazView*> CICDocViews::OperatorViews() const
{
    QList<CVuredaruzazView*> views;
    for (CChildFrame* frame : m_frames)
        if (frame->OperatorView() != nullptr)
            views.append(frame->OperatorView());
    return views;
}

QList<CICTabView*> CICDocViews::TabViews() const
{
    QList<CICTabView*> views;
    for (CChildFrame* frame : m_frames)
        if (frame->TabView() != nullptr)
            views.append(frame->TabView());
    return views;
}

QList<CICModelView*> CICDocViews::ModelViews() const
{
    // A window being closed no longer shows the model: a window opened in
    // its place after a rebuild chooses its own trios.
    QList<CICModelView*> views;
    for (CChildFrame* frame : m_frames)
        if (frame->ModelView() != nullptr && !frame->IsClosing())
            views.append(frame->ModelView());
    return views;
}

// Runs an action at the border to the windows and tells whether it went through. A CUserException
// has already shown its message and is swallowed quietly; another CException is shown here.
// Exceptions of other types pass on to the caller.
bool CICDocViews::Report(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const CUserException&) {
        // already shown
    } catch (const CException& e) {
        kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
    }
    return false;
}

namespace {
constexpr unsigned kFitToWindow = 32787;   // "&По размерам окна"
} // namespace

// Brings all windows in line with the document after a run or a jump: first the sheet tabs, then
// the operator lists, then formulas and titles.
void CICDocViews::RefreshAll()
{
    CICDraft* draft = GetCurrentDraft();
    for (CICTabView* tabs : TabViews()) {
        // Grading windows are left alone, because the sheets counted here are those of the current
        // draft.
        if (tabs->GetChild()->IsGrading())
            continue;
        const int sheets = draft != nullptr ? draft->GetSheetCount() : 0;
        // The tabs are rebuilt only when their number is wrong. With an equal number the user's
        // chosen tab and scale survive the refresh.
        if (tabs->GetTabCount() != sheets) {
            tabs->OnMessage(WM_TAB_DRAFT_RESET, 0, 0);
            for (int i = 0; i < sheets; ++i)
                tabs->AddTab(i);
            if (sheets > 0) {
                // The index is held within the tabs: with 3 sheets an index of 5 selects tab 2 and
                // an index of -1 selects tab 0.
                tabs->SelectTab(std::max(0, std::min(draft->GetCurrentSheetIndex(), sheets - 1)));
                // Sheets shown anew show the whole sheet.
                tabs->OnCommand(kFitToWindow);
            }
        }
        tabs->GetChild()->update();
    }
    for (CVuredaruzazView* list : OperatorViews())
        list->FollowAlgorithm();
    for (CChildFrame* frame : m_frames) {
        // The values follow the run, the rows the filter.
        if (CICFormulaView* formulas = frame->FormulaView(); formulas != nullptr && formulas->GetGrid() != nullptr) {
            // The row the user (or a formula error) stood on stays current,
            // the grid where it was.
            CICDbGrid* grid = formulas->GetGrid();
            grid->KeepPlaceOver([grid] { grid->UpdateDataSetInfo(); }, false);
        }
        frame->UpdateTitle();
    }
}

// ---------------------------------------------------------------- document messages

int CICDocViews::SendMessageToViews(unsigned message, int lParam, const QString& viewClass, int wParam)
{
    // The addressee is chosen by the name of its view class. The answer is that of the last view
    // reached, and 0 when the name is unknown or no such view is open.
    int result = 0;
    if (viewClass == QLatin1String("CVuredaruzazView")) {
        // The algorithm's cursor moved: the draft ran, stepped or was reset,
        // and what was marked on it no longer holds.
        if (message == CICInterpretator::MSG_CURRENT_LINE)
            for (CICTabView* view : TabViews())
                view->GetChild()->DropDraftMarks();
        for (CVuredaruzazView* view : OperatorViews())
            result = view->OnMessage(message, wParam, lParam);
    } else if (viewClass == QLatin1String("CICTabView") || viewClass == QLatin1String("CICTabViewGradate")) {
        // The name CICTabViewGradate narrows the round to grading windows, while CICTabView
        // reaches the grading ones as well.
        const bool grading = viewClass == QLatin1String("CICTabViewGradate");
        for (CICTabView* view : TabViews())
            if (!grading || view->GetChild()->IsGrading())
                result = view->OnMessage(message, wParam, lParam);
    } else if (viewClass == QLatin1String("CICDraftView")) {
        for (CICTabView* view : TabViews())
            result = view->GetChild()->OnMessage(message, wParam, lParam);
    }
    return result;
}

int CICDocViews::CloseViewFrames(const QString& viewClass)
{
    // Tells whether a frame holds a view of the class. A split frame matches the operator list as
    // well as the draft classes, so closing either kind takes the whole frame with it.
    auto matches = [&viewClass](CChildFrame* frame) {
        switch (frame->GetKind()) {
        case CChildFrame::OperatorList:
            return viewClass == QLatin1String("CVuredaruzazView");
        case CChildFrame::Tabs:
        case CChildFrame::Grading:
            return viewClass == QLatin1String("CICTabView") || viewClass == QLatin1String("CICDraftView")
                   || (frame->GetKind() == CChildFrame::Grading && viewClass == QLatin1String("CICTabViewGradate"));
        case CChildFrame::Split:
            return viewClass == QLatin1String("CVuredaruzazView") || viewClass == QLatin1String("CICTabView")
                   || viewClass == QLatin1String("CICDraftView");
        case CChildFrame::Model:
            return viewClass == QLatin1String("CICModelView");
        case CChildFrame::ModelByNorms:
            return viewClass == QLatin1String("CICModelView") || viewClass == QLatin1String("CICModelViewByNorms");
        case CChildFrame::Formulas:
            return viewClass == QLatin1String("CICFormulaView");
        }
        return false;
    };
    int closed = 0;
    // The search starts from the front after each close, because closing may take the frame out of
    // m_frames and an iterator would not survive that. Frames already closing are passed over, so
    // one that lingers in the list is not found twice.
    for (;;) {
        CChildFrame* found = nullptr;
        for (CChildFrame* frame : m_frames)
            if (!frame->IsClosing() && matches(frame)) {
                found = frame;
                break;
            }
        // A frame that refuses to close ends the round, and the count covers those closed before
        // it. Without this exit the same frame would be found forever.
        if (found == nullptr || !found->close())
            return closed;
        ++closed;
    }
}

void CICDocViews::InvalidateDraftViews()
{
    for (CICTabView* view : TabViews())
        view->GetChild()->update();
}

bool CICDocViews::PixelsToDraft(double px, double py, double* dx, double* dy)
{
    const QList<CICTabView*> views = TabViews();
    if (views.isEmpty())
        return false;
    // The tab window added last gives the scale when several are open.
    CICDraftView* view = views.last()->GetChild();
    const double scale = view->GetScale();
    if (scale <= 0)
        return false;
    // The pixels in the view's logical units (0.1 mm, y up), taken as a
    // size, and then in the draft's.
    QPoint logical(int(std::lround(px)), int(std::lround(py)));
    // Converted in place. With a scale of 2, a logical point of (30, -40) gives 15 by 20; the sign
    // is dropped because a size is wanted and y runs upwards.
    view->DeviceToLogical(logical);
    *dx = std::abs(logical.x()) / scale;
    *dy = std::abs(logical.y()) / scale;
    return true;
}

void CICDocViews::AppendToInputLine(const QString& text)
{
    if (CVuredaruzazApp* app = CVuredaruzazApp::Instance())
        app->AppendToInputLine(text);
}

void CICDocViews::PassKeyToInputLine(int key, Qt::KeyboardModifiers modifiers)
{
    if (CVuredaruzazApp* app = CVuredaruzazApp::Instance())
        if (CMainFrame* frame = app->MainFrame())
            frame->OutputBar()->PassKey(key, modifiers);
}

void CICDocViews::ShowPromptOnDraftViews(const QString& text)
{
    for (CICTabView* view : TabViews())
        view->GetChild()->ShowHint(text);
}

void CICDocViews::HideControlBars()
{
    if (CVuredaruzazApp* app = CVuredaruzazApp::Instance(); app != nullptr && app->MainFrame() != nullptr)
        app->MainFrame()->HideControlBars();
}

void CICDocViews::RestoreControlBars()
{
    if (CVuredaruzazApp* app = CVuredaruzazApp::Instance(); app != nullptr && app->MainFrame() != nullptr)
        app->MainFrame()->RestoreControlBars();
}

void CICDocViews::RefreshMaskCombos()
{
    if (CVuredaruzazApp* app = CVuredaruzazApp::Instance(); app != nullptr && app->MainFrame() != nullptr)
        app->MainFrame()->UpdateMaskCombos(true);
}

// ---------------------------------------------------------------- draft views

int CICDocViews::GetPickMode() const
{
    const CICMaster* master = m_pDoc->m_interpreter.GetActiveMaster();
    return master != nullptr ? master->GetPickMode() : 0;
}

void CICDocViews::SetMasterMousePoint(double x, double y)
{
    // A master not derived from CICMasterBase takes no mouse point, and neither does a missing
    // one; the cast gives null for both.
    if (auto* master = dynamic_cast<CICMasterBase*>(m_pDoc->m_interpreter.GetActiveMaster()))
        master->SetMousePoint(x, y);
}

// The result is false when the interpreter threw, which lets StartMeasuring withdraw the pick from
// the views. The application is told of the step in either case.
bool CICDocViews::PassPickToMaster(const QString& text)
{
    // Picks for a value (pick modes 3 to 5) wait on the input line for Enter.
    const bool taken = Report([&] { m_pDoc->m_interpreter.PassTextToMaster(text); });
    if (CVuredaruzazApp* app = CVuredaruzazApp::Instance())
        app->AfterMasterStep();
    return taken;
}

void CICDocViews::PassInputToMaster(const QString& text)
{
    // The picks waiting on the input line are settled only when the master took the text; after an
    // error they stay as they are.
    if (Report([&] { m_pDoc->m_interpreter.PassTextToActiveMaster(text); }))
        SettleLinePicks(text);
    if (CVuredaruzazApp* app = CVuredaruzazApp::Instance())
        app->AfterMasterStep();
}

void CICDocViews::SettleLinePicks(const QString& taken)
{
    for (CICTabView* tabs : TabViews())
        tabs->GetChild()->SettleLinePicks(taken);
}

// After the step back the draft views must drop the marks of picks the masters no longer hold. The
// names still in use are gathered from the active master and all its parents, since a nested
// master leaves the inputs of the outer ones standing.
void CICDocViews::StepBackMaster()
{
    Report([&] { m_pDoc->m_interpreter.StepBackActiveMaster(); });
    QStringList inputs;
    QStringList asked;
    for (const CICMaster* master = ActiveMaster(); master != nullptr; master = master->GetParent())
        if (const auto* base = dynamic_cast<const CICMasterBase*>(master)) {
            // Only the first GetInputCount() inputs are in force: from A, B, C with a count of 2,
            // A and B are kept.
            inputs += base->GetInputs().mid(0, base->GetInputCount());
            asked << base->GetAskedObject();
        }
    for (CICTabView* tabs : TabViews())
        tabs->GetChild()->KeepPicksNamedIn(inputs, asked);
}

void CICDocViews::StopMaster()
{
    // Without an active master there is nothing to stop, and neither a repaint nor the
    // application's step follows.
    if (m_pDoc->m_interpreter.GetActiveMaster() == nullptr)
        return;
    Report([&] { m_pDoc->m_interpreter.StopActiveMaster(); });
    InvalidateDraftViews();
    if (CVuredaruzazApp* app = CVuredaruzazApp::Instance())
        app->AfterMasterStep();
}

// An empty string means that the user chose nothing.
QString CICDocViews::ChooseName(const QStringList& names)
{
    CICDlgStrListValue dialog(IDS_NAME_PROMPT, IDS_COINCIDENT_OBJECTS, names, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.m_strResult;
}

int CICDocViews::IsIdentificationMode() const
{
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    return app != nullptr && app->MainFrame() != nullptr && app->MainFrame()->IdentifyMode();
}

int CICDocViews::CopyIdentificationText() const
{
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    return app != nullptr && app->Params().GetCopyIdentificationToClipboard();
}

int CICDocViews::IsInsertionMode() const
{
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    return app != nullptr && app->MainFrame() != nullptr && app->MainFrame()->InsertMode();
}

// Unlike InsertTextIntoRow, repaints the lists only when the operand was really extended.
bool CICDocViews::AppendToCurrentOperand(const QString& name)
{
    const bool done = CICMasterBase::AppendToCurrentOperand(m_pDoc->m_interpreter.GetAlgorithm(), name);
    if (done)
        for (CVuredaruzazView* view : OperatorViews())
            view->update();
    return done;
}

// Moves the record and shows it without going through the run control; GoToLine is the way that
// does.
void CICDocViews::GoToAlgorithmRow(int row)
{
    CICAlgorithm* algorithm = m_pDoc->m_interpreter.GetAlgorithm();
    if (algorithm == nullptr || row < 0 || row >= algorithm->GetNumRecords())
        return;
    algorithm->GotoRecord(row);
    // The lists bound to the algorithm scroll to the row.
    algorithm->ShowActiveRecord();
    for (CChildFrame* frame : m_frames)
        if (CVuredaruzazView* view = frame->OperatorView()) {
            view->update();
            // Done for each frame with an operator list, so with several of them the last one in
            // m_frames ends up active.
            if (frame->mdiArea() != nullptr)
                frame->mdiArea()->setActiveSubWindow(frame);
        }
}

// A sheet without a tab is ignored, and grading windows keep their own choice.
void CICDocViews::ShowSheetTab(int sheet)
{
    for (CICTabView* view : TabViews())
        if (!view->GetChild()->IsGrading() && sheet >= 0 && sheet < view->GetTabCount())
            view->SelectTab(sheet);
}

// ---------------------------------------------------------------- picks for the master

CICMaster* CICDocViews::ActiveMaster() const
{
    return m_pDoc->m_interpreter.GetActiveMaster();
}

// 0 stands both for no master and for a master that does not belong to an operator.
int CICDocViews::GetMasterOperatorId() const
{
    const CICMaster* master = ActiveMaster();
    return master != nullptr && master->IsOperatorMaster() ? master->GetOperatorId() : 0;
}

// Sums over the active master and its parents: a nested master with 1 input inside one with 2
// gives 3.
int CICDocViews::GetMasterInputCount() const
{
    int count = 0;
    for (const CICMaster* master = ActiveMaster(); master != nullptr; master = master->GetParent())
        if (const auto* base = dynamic_cast<const CICMasterBase*>(master))
            count += base->GetInputCount();
    return count;
}

int CICDocViews::IsCalculatorMaster() const
{
    const CICMaster* master = ActiveMaster();
    return master != nullptr && master->IsKindOf(QStringLiteral("CICMasterCalc"));
}

// The two classes are recognised by name, so renaming either class means changing the text here.
int CICDocViews::IsMultiExecutionMaster() const
{
    const CICMaster* master = ActiveMaster();
    return master != nullptr && (master->IsKindOf(QStringLiteral("CICMasterOperatorMultiExec")) ||
                                 master->IsKindOf(QStringLiteral("CICMasterOperatorDetalBendPoint")));
}

void CICDocViews::SetMasterCtrlFlag()
{
    if (auto* master = dynamic_cast<CICMasterOperator*>(ActiveMaster()))
        master->SetAlternativePick(1);
}

// The pick holds only for the master it was made in; when another one becomes active the answer is
// null. The object is looked up by its name at each call, so no pointer to it has to survive a
// rebuild of the draft.
CICDraftObject* CICDocViews::GetMasterLastPicked() const
{
    const CICMaster* master = ActiveMaster();
    if (master == nullptr || master != m_pLastPickMaster || m_strLastPicked.isEmpty())
        return nullptr;
    return m_pDoc->GetCurrentDraft()->FindObject(m_strLastPicked);
}

// Null forgets the pick, master and name together.
void CICDocViews::SetMasterLastPicked(CICDraftObject* object)
{
    m_pLastPickMaster = object != nullptr ? ActiveMaster() : nullptr;
    m_strLastPicked = object != nullptr ? object->GetName() : QString();
}

void CICDocViews::AcceptMasterInput(const QString& text)
{
    // Taken before the input, which then goes straight to the master and not through the
    // interpreter as in PassInputToMaster.
    CICMaster* master = ActiveMaster();
    if (master == nullptr)
        return;
    Report([&] { master->AcceptInput(text); });
    if (CVuredaruzazApp* app = CVuredaruzazApp::Instance())
        app->AfterMasterStep();
}

void CICDocViews::AfterMasterStart()
{
    InvalidateDraftViews();
    if (CVuredaruzazApp* app = CVuredaruzazApp::Instance())
        app->AfterMasterStep();
}

// Common frame of the measuring masters that start by themselves on a pick. When start runs
// through but the active master is still the earlier one, and that one allows others beside it,
// the pick is handed to it as ordinary input. In all other cases, an error included, the views are
// refreshed as after a start.
void CICDocViews::StartMeasuring(const std::function<void()>& start, CICDraftObject* picked)
{
    // Both are read before start, which may put another master in this place.
    CICMaster* before = ActiveMaster();
    const bool allowed = before != nullptr && before->AllowsOtherMaster() != 0;
    // Cleared only behind start, so it stays true when an exception leaves start early, even
    // though Report catches it.
    bool threw = true;
    Report([&] {
        start();
        threw = false;
    });
    // A measuring master this program cannot make leaves the pick to the
    // running master, as without the auto-start.
    if (!threw && allowed && ActiveMaster() == before && picked != nullptr) {
        // If the running master refuses the name too, the views forget the pick so that it does
        // not stay marked.
        if (!PassPickToMaster(picked->GetName()))
            for (CICTabView* tabs : TabViews())
                tabs->GetChild()->ForgetRefusedPick(picked);
        // PassPickToMaster has already told the application of the step, so AfterMasterStart is
        // not run as well.
        return;
    }
    AfterMasterStart();
}

void CICDocViews::StartMasterDistance(CICDraftObject* point)
{
    StartMeasuring([&] { m_pDoc->m_interpreter.StartMasterDistance(point); }, point);
}

void CICDocViews::StartMasterDistanceCurve(CICDraftObject* line)
{
    StartMeasuring([&] { m_pDoc->m_interpreter.StartMasterDistanceCurve(line); }, line);
}

void CICDocViews::StartMasterAngle3P(CICDraftObject* point)
{
    StartMeasuring([&] { m_pDoc->m_interpreter.StartMasterAngle3P(point); }, point);
}

// Only the line can fall back to the running master as a pick; the near point serves the new
// master alone.
void CICDocViews::StartMasterDirection(CICDraftObject* line, CICDraftObject* nearPoint)
{
    StartMeasuring([&] { m_pDoc->m_interpreter.StartMasterDirection(line, nearPoint); }, line);
}

void CICDocViews::StartMasterTwoPointsOnLine(CICDraftObject* line)
{
    // The section of the line, not the alignment.
    Report([&] { m_pDoc->m_interpreter.StartMasterTwoPointsOnLine(line, 0, 0); });
    AfterMasterStart();
}

void CICDocViews::StartMasterEditBindVar(const QString& name)
{
    Report([&] { m_pDoc->m_interpreter.StartMasterEditBindVar(name, QString(), QString(), QString()); });
    AfterMasterStart();
}

// Lets the first operator list run its own command to the cursor, so the record is set beforehand.
// Without an open list the run goes through GoToLine.
void CICDocViews::RunToAlgorithmRow(int row)
{
    CICAlgorithm* algorithm = m_pDoc->m_interpreter.GetAlgorithm();
    if (algorithm == nullptr || row < 0 || row >= algorithm->GetNumRecords())
        return;
    algorithm->GotoRecord(row);
    const QList<CVuredaruzazView*> lists = OperatorViews();
    if (!lists.isEmpty())
        Report([&] { lists.front()->OnCommand(ID_RUN_TO_CURSOR); });
    else
        GoToLine(row, 0);
}

// The grading draft is returned only together with a window showing it. A draft whose window is
// closed or closing gives null, like no draft at all.
CICDraft* CICDocViews::ActivateGradingView()
{
    CICDraft* grading = GetGradingDraft();
    if (grading == nullptr)
        return nullptr;
    for (CChildFrame* frame : m_frames)
        if (frame->GetKind() == CChildFrame::Grading && !frame->IsClosing()) {
            if (frame->mdiArea() != nullptr)
                frame->mdiArea()->setActiveSubWindow(frame);
            return grading;
        }
    return nullptr;
}

void CICDocViews::ShowHelp(unsigned context)
{
    AppHelp::Show(context);
}

void CICDocViews::FillHistoryRecord(CICBlack* entry)
{
    m_pDoc->FillHistoryRecord(entry);
}

void CICDocViews::RecordPrint(const CICBlack& entry)
{
    // The history gets a copy of its own, so the caller may drop the entry after the call.
    m_pDoc->m_arHistory.push_back(std::make_unique<CICBlack>(entry));
}

// ---------------------------------------------------------------- operator list

CICDataSet* CICDocViews::GetAlgorithm()
{
    return m_pDoc->m_interpreter.GetAlgorithm();
}

// Without an algorithm the answer is 0, the same as for the first row; GetOperatorId then gives 0
// for it.
int CICDocViews::GetAlgorithmCursor() const
{
    const CICAlgorithm* algorithm = m_pDoc->m_interpreter.GetAlgorithm();
    return algorithm != nullptr ? algorithm->GetCurrentLine() : 0;
}

// Rows outside the records give 0, which GetCursorHint takes as no operator. Callers may therefore
// pass any row.
int CICDocViews::GetOperatorId(int row) const
{
    const CICAlgorithm* algorithm = m_pDoc->m_interpreter.GetAlgorithm();
    return algorithm != nullptr && row >= 0 && row < algorithm->GetNumRecords() ? algorithm->GetOperatorIdAt(row) : 0;
}

QString CICDocViews::GetOperand(int row) const
{
    const CICAlgorithm* algorithm = m_pDoc->m_interpreter.GetAlgorithm();
    return algorithm != nullptr && row >= 0 && row < algorithm->GetNumRecords() ? algorithm->GetOperandAt(row)
                                                                               : QString();
}

QString CICDocViews::GetCursorHint() const
{
    const int id = GetOperatorId(GetAlgorithmCursor());
    if (id == 0)
        return QString();
    // The interpreter's lookups are not const, though this query is; the cast bridges the two.
    auto& in = const_cast<CICInterpretator&>(m_pDoc->m_interpreter);
    // An id without a definition gives no hint, and its description is not asked for.
    if (in.FindOperatorDefinition(id) == nullptr)
        return QString();
    return in.GetCurrentOperatorDescription();
}

void CICDocViews::GoToLine(int row, int shift)
{
    Report([&] {
        // Shift forces the way back, wherever the row lies.
        CICRunControl run(m_pDoc->m_interpreter);
        run.GoToLine(row, shift, 0);
    });
    // Refreshed after an error too, because the run may have moved on before it stopped.
    RefreshAll();
}

void CICDocViews::RunToLine(int row)
{
    Report([&] {
        CICRunControl run(m_pDoc->m_interpreter);
        run.RunToLine(row);
    });
    RefreshAll();
}

QString CICDocViews::ResolveModulePath(const QString& name)
{
    // Stays empty when the interpreter throws, and OpenAlgorithm ignores an empty path.
    QString path;
    Report([&] { path = m_pDoc->m_interpreter.ResolveModulePath(name, 1); });
    return path;
}

void CICDocViews::OpenAlgorithm(const QString& path)
{
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    if (app != nullptr && !path.isEmpty())
        app->OpenDocument(path);
}

void CICDocViews::SetRowStatusText(const QString& text)
{
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    if (app != nullptr && app->MainFrame() != nullptr)
        app->MainFrame()->SetRowText(text);
}

QString CICDocViews::GetImportPath() const
{
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    return app != nullptr ? app->Params().m_strImportPath : QString();
}

// ---------------------------------------------------------------- model

QStringList CICDocViews::GetPieceNames() const
{
    QStringList names;
    m_pDoc->m_model.CollectPieceNames(names);
    return names;
}

// An unknown trio counts as disabled, so loops over trios need no test of their own.
int CICDocViews::IsTrioEnabled(int trio) const
{
    const CICModelTrio* t = m_pDoc->m_model.GetTrio(trio);
    return t != nullptr && t->m_bEnabled;
}

uint32_t CICDocViews::GetTrioColour(int trio) const
{
    const CICModelTrio* t = m_pDoc->m_model.GetTrio(trio);
    return t != nullptr ? t->m_nColor : 0;
}

// Lists the pieces in a read-only grid and returns the name in the chosen row. The name changes
// only after OK on a record, and a chosen row without a name gives false as well.
bool CICDocViews::ChoosePieceFromList(QString& name)
{
    // Declared before the dialog, which only borrows it, so that it is destroyed after the dialog.
    CICDataSetMasterSetDetalInfo table;
    table.CreateFields();
    const CICParamsCommon* params = GetAppParams();
    m_pDoc->m_model.FillPieceTable(table, params != nullptr ? params->m_nOutputUnits : 2);
    // The grid is there for choosing, so no cell may be edited.
    for (int field = 0; field < table.GetNumFields(); ++field)
        table.GetField(field)->SetReadOnly(1);
    table.First();
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    CICDlgGridDetalInfo dialog(app != nullptr ? app->MainFrame() : nullptr);
    dialog.SetDataSet(&table);
    dialog.SetGridWidth(760);
    // OK in an empty table leaves no current record, which counts as no choice.
    if (dialog.exec() != QDialog::Accepted || table.GetCurRecord() < 0)
        return false;
    // Field 2 of the table is taken as the piece's name; a change in its field order must be
    // followed here.
    name = table.GetField(2)->GetAsString(table.GetRecordPtr(table.GetCurRecord()));
    return !name.isEmpty();
}

QString CICDocViews::GetDosModelPath() const
{
    const CICParamsCommon* params = GetAppParams();
    return params != nullptr ? kv::LocalPath(params->m_strDosModelPath) : QString();
}

void CICDocViews::ExportDosModel(const QString& path, const QString& fileName)
{
    CICModel& model = m_pDoc->m_model;
    // A model without trios has nothing to export, and no message is shown.
    if (model.GetTrioCount() == 0)
        return;
    const CICParamsCommon* params = GetAppParams();
    try {
        model.ExportDosModel(path, fileName, params != nullptr ? params->m_strKroveta2Path : QString(),
                             *model.GetCurrentLadderon(), CVuredaruzazDoc::Settings().userName);
    } catch (const CException& e) {
        kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
    }
}

std::vector<CICModelViewSource::Piece> CICDocViews::GetPieces(int trio, const QString& name) const
{
    std::vector<Piece> pieces;
    const CICModelTrio* t = m_pDoc->m_model.GetTrio(trio);
    if (t == nullptr)
        return pieces;
    // A graded piece is a model piece; a piece taken from the draft keeps
    // its draft form.
    CObject* found = t->FindDetal(name);
    // The draft form is tried first and the model piece second. At most one entry comes back; an
    // unknown name, which fits neither cast, gives an empty list.
    if (auto* piece = dynamic_cast<CICDraftObject*>(found))
        pieces.push_back(Piece{piece, nullptr});
    else if (auto* detal = dynamic_cast<CICDetal*>(found))
        pieces.push_back(Piece{nullptr, nullptr, detal});
    return pieces;
}

// Unites the model's own bounds of the piece with its extent in each enabled trio. Bounds of 0 to
// 100 in x and a trio's piece from -5 to 80 give -5 to 100. When nothing is found the result is
// false and the caller's four values are not touched.
bool CICDocViews::GetPieceExtent(const QString& name, double& x1, double& x2, double& y1, double& y2) const
{
    double left = 0, right = 0, top = 0, bottom = 0;
    bool any = m_pDoc->m_model.GetPieceBounds(name, &left, &right, &top, &bottom);
    if (any) {
        x1 = left;
        x2 = right;
        y1 = bottom;
        y2 = top;
    }
    for (int trio = 0; trio < GetTrioCount(); ++trio) {
        if (!IsTrioEnabled(trio))
            continue;
        for (const Piece& piece : GetPieces(trio, name)) {
            // A draft piece is measured by its geometry and a model piece by itself. One with
            // neither is skipped, as its zeros would stretch the box to the origin.
            const CICGeomObject* geom = piece.piece != nullptr ? piece.piece->GetGeom() : nullptr;
            if (geom == nullptr && piece.detal == nullptr)
                continue;
            double minX = 0, maxX = 0, maxY = 0, minY = 0;
            if (geom != nullptr)
                geom->GetExtent(&minX, &maxX, &maxY, &minY, 0);
            else
                piece.detal->GetExtent(&minX, &maxX, &maxY, &minY, 0);
            // The first extent is taken over whole and not compared, because the caller's
            // variables hold nothing meaningful yet.
            if (!any) {
                x1 = minX;
                x2 = maxX;
                y1 = minY;
                y2 = maxY;
                any = true;
            } else {
                x1 = std::min(x1, minX);
                x2 = std::max(x2, maxX);
                y1 = std::min(y1, minY);
                y2 = std::max(y2, maxY);
            }
        }
    }
    return any;
}

// The values are stored in the order size, height, fullness. The trio must exist, as it is used
// directly.
void CICDocViews::GetTrioSigns(int trio, QString& size, QString& height, QString& fullness) const
{
    const CICModelTrioDef& def = m_pDoc->m_model.GetTrio(trio)->m_TrioDef;
    size = def.GetValue(0);
    height = def.GetValue(1);
    fullness = def.GetValue(2);
}

QStringList CICDocViews::GetSignOrder(int sign) const
{
    const CICModelLadderon* set = m_pDoc->m_model.GetCurrentLadderon();
    if (set == nullptr)
        return {};
    const CICLadderon& grading = set->GetLadderon();
    // 0 asks for the sizes and 1 for the heights; every other number gives the fullnesses.
    return sign == 0 ? grading.GetSizes() : sign == 1 ? grading.GetHeights() : grading.GetFullnesses();
}

// -1 says that there are no trios. An individual model uses its first one; otherwise it is the
// first trio equal to the base values of the current set. When none matches, the first trio stands
// in, so a model with trios always gives a usable index.
int CICDocViews::GetCurrentTrio() const
{
    const CICModel& model = m_pDoc->m_model;
    if (model.GetTrioCount() == 0)
        return -1;
    if (model.m_bIndividual)
        return 0;
    CICModelTrioDef base;
    if (const CICModelLadderon* set = model.GetCurrentLadderon())
        set->GetBaseTrioValues(base);
    for (int trio = 0; trio < model.GetTrioCount(); ++trio)
        if (model.GetTrio(trio)->IsTrio(base))
            return trio;
    return 0;
}

// The index must name an existing trio, unlike in IsTrioEnabled, which accepts any.
void CICDocViews::SetTrioEnabled(int trio, int enabled)
{
    m_pDoc->m_model.GetTrio(trio)->m_bEnabled = enabled;
}

// Windows being closed do not count, since ModelViews leaves them out.
bool CICDocViews::IsShownByAnotherView(const CICModelView* view) const
{
    for (CICModelView* other : ModelViews())
        if (other != view)
            return true;
    return false;
}

void CICDocViews::SetTrioColour(int trio, uint32_t colour)
{
    m_pDoc->m_model.GetTrio(trio)->m_nColor = colour;
}

void CICDocViews::AlignPieces(CICDrawVector* layer)
{
    CICModel& model = m_pDoc->m_model;
    // The names are collected in full before the first nest is laid out, and each piece then goes
    // onto the same layer.
    QStringList names;
    model.CollectPieceNames(names);
    for (const QString& name : names)
        model.LayoutPieceNest(name, layer);
}

// The dialog gets the model's own trios by pointer, not copies, and the current grading beside
// them. Without a current set it is not opened and the answer is false.
bool CICDocViews::ChooseTrios()
{
    CICModel& model = m_pDoc->m_model;
    const CICModelLadderon* set = model.GetCurrentLadderon();
    if (set == nullptr)
        return false;
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    CICDlgChoiseTrio dialog(app != nullptr ? app->MainFrame() : nullptr);
    for (int trio = 0; trio < model.GetTrioCount(); ++trio)
        dialog.m_arTrios.push_back(model.GetTrio(trio));
    dialog.m_pLadderon = &set->GetLadderon();
    const int current = GetCurrentTrio();
    // With no trios the index is -1 and the dialog keeps its default definition.
    if (current >= 0)
        dialog.m_TrioDef = model.GetTrio(current)->m_TrioDef;
    dialog.m_nBaseSize = set->GetIndex(CICModelLadderon::baseSize);
    dialog.m_nBaseHeight = set->GetIndex(CICModelLadderon::baseHeight);
    dialog.m_nBaseFullness = set->GetIndex(CICModelLadderon::baseFullness);
    return dialog.exec() == QDialog::Accepted;
}
