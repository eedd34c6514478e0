/*
 * Carries the masters' requests to the application, its main frame and the active document's
 * views, and the user's master commands to the interpreter. The host keeps a reference to the
 * application and looks up the active document, frame and views at each call instead of storing
 * them. Commands arrive through the two handlers registered in the constructor. Posted steps
 * forward run one at a time from the event loop and share a counter and two flags, so that the
 * rest of a batch is dropped after a row fails. The dialog methods give back the answer or a value
 * that means cancel.
 */
#include "vuredaruzaz/ui/shellmasterhost.h"

#include "vuredaruzaz/ui/dlggridbase.h"

#include "masters/masterbase.h"
#include "settings/paramsvuredaruzaz.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/vuredaruzazdoc.h"
#include "vuredaruzaz/ui/childframe.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/outputbar.h"
#include "vuredaruzaz/ui/valuedialogs.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QStyle>
#include <QTimer>

namespace {

constexpr unsigned kStepForwardCommand = 32771; // "Шаг алгоритма вперед", F10

// The first four ids must stay consecutive and in this order, because the command functions below
// accept them by the range 32879 to 32882. The list command lies outside that range and is tested
// separately.
enum : int {
    MASTER_CMD_STEP_FORWARD = 32879,   // "Шаг мастера вперед"
    MASTER_CMD_STEP_BACK = 32880,      // "Шаг мастера назад"
    MASTER_CMD_COMPLETE = 32881,       // "Выполнить мастер", F10
    MASTER_CMD_CANCEL = 32882,         // "Отменить мастер"
    MASTER_CMD_LIST_VALUES = 33009,    // "Список возможных значений"
};

} // namespace

CICShellMasterHost::CICShellMasterHost(CVuredaruzazApp& app) : m_app(app)
{
    // The handler outlives the host: it holds the application only.
    CVuredaruzazApp* shell = &app;
    // Each handler returns false for an id that is not its own, so the two do not claim each
    // other's commands.
    app.AddCommandHandler([shell](int id) { return OnMasterCommand(*shell, id); });
    app.AddCommandHandler([shell](int id) { return OnListValuesCommand(*shell, id); });
}

bool CICShellMasterHost::IsMasterCommandEnabled(CVuredaruzazDoc* doc, int id)
{
    if (id == MASTER_CMD_LIST_VALUES)
        return IsListValuesEnabled(doc);
    // An id outside the master range is not judged here and counts as enabled, even without a
    // document.
    if (id < MASTER_CMD_STEP_FORWARD || id > MASTER_CMD_CANCEL)
        return true;
    const CICMaster* master = doc != nullptr ? doc->m_interpreter.GetActiveMaster() : nullptr;
    if (master == nullptr)
        return false;
    const auto* base = dynamic_cast<const CICMasterBase*>(master);
    switch (id) {
    case MASTER_CMD_STEP_FORWARD:
        return base != nullptr && base->CanStepForward();
    case MASTER_CMD_STEP_BACK:
        return base != nullptr && base->IsBusy();
    case MASTER_CMD_COMPLETE:
        return master->IsComplete() != 0;
    // After the range test only cancel is left for this case, and an active master is already
    // certain.
    default:
        return true;
    }
}

bool CICShellMasterHost::OnMasterCommand(CVuredaruzazApp& app, int id)
{
    if (id < MASTER_CMD_STEP_FORWARD || id > MASTER_CMD_CANCEL)
        return false;
    CVuredaruzazDoc* doc = app.GetActiveDoc();
    CICMaster* master = doc != nullptr ? doc->m_interpreter.GetActiveMaster() : nullptr;
    // True means that the id belongs to the masters, not that something was done; without a master
    // the command ends here.
    if (master == nullptr)
        return true;
    // A command whose master is not ready for it does nothing, as a
    // disabled button would.
    const auto* base = dynamic_cast<const CICMasterBase*>(master);
    CICInterpretator& interp = doc->m_interpreter;
    switch (id) {
    case MASTER_CMD_STEP_FORWARD:
        // As Enter on the input line, which also settles what stays there.
        if (base != nullptr && base->CanStepForward() && app.MainFrame() != nullptr) {
            app.MainFrame()->OutputBar()->OnInputLine(app.GetInputText());
            // Leaves at once: the input line has handled the text, so the common AfterMasterStep
            // at the end is not run for it.
            return true;
        }
        break;
    case MASTER_CMD_STEP_BACK:
        if (base != nullptr && base->IsBusy())
            if (CICDocViews* views = app.ViewsOf(doc))
                views->StepBackMaster();
        break;
    case MASTER_CMD_COMPLETE:
        if (master->IsComplete())
            CICDocViews::Report([&] { interp.FinishMaster(); });
        // The focus returns to the input line even when the master was not complete and nothing
        // was finished.
        app.FocusInputLine();
        break;
    default:
        CICDocViews::Report([&] { interp.CancelMaster(); });
        break;
    }
    // Also reached by a step forward, a step back or a completion that the master was not ready
    // for.
    app.AfterMasterStep();
    return true;
}

void CICShellMasterHost::AddOutputLine(const QString& text)
{
    m_app.AddOutputLine(text);
}

QString CICShellMasterHost::GetLastOutputLine() const
{
    return m_app.MainFrame() != nullptr ? m_app.MainFrame()->OutputBar()->GetLastLine() : QString();
}

void CICShellMasterHost::ShowPrompt(const QString& text)
{
    m_app.ShowPrompt(text);
}

QString CICShellMasterHost::GetPrompt() const
{
    return m_app.GetInputPrompt();
}

void CICShellMasterHost::AppendToInputLine(const QString& text)
{
    m_app.AppendToInputLine(text);
}

QString CICShellMasterHost::GetTypedText() const
{
    return m_app.GetInputText();
}

void CICShellMasterHost::FocusInputLine()
{
    m_app.FocusInputLine();
}

void CICShellMasterHost::SetInputLineReadOnly(int readOnly)
{
    m_app.SetInputLineReadOnly(readOnly);
}

void CICShellMasterHost::ShowMasterIndicator(int on, int cyclic)
{
    CMainFrame* frame = m_app.MainFrame();
    if (frame == nullptr)
        return;
    frame->ShowMasterIndicator(on != 0, cyclic != 0);
    // The hints are cleared only when the indicator goes off; a master that starts leaves them.
    if (on == 0)
        m_app.ClearDraftHints();
    // The input line takes the master colour while a master runs.
    CICOutputEdit* input = frame->OutputBar()->Input();
    // Starts from the style's standard palette, not from the current one, so switching off removes
    // the master colour without the old colour having been saved.
    QPalette palette = input->style() != nullptr ? input->style()->standardPalette() : input->palette();
    if (on) {
        // The low byte is red and the third one blue: 0x00C0FFFF gives red 255, green 255 and blue
        // 192.
        const uint32_t c = m_app.Params().m_crMasterColour;
        palette.setColor(QPalette::Base, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    }
    input->setPalette(palette);
}

int CICShellMasterHost::IsInsertMode() const
{
    return m_app.MainFrame() != nullptr && m_app.MainFrame()->InsertMode();
}

void CICShellMasterHost::SendMessageToDraftViews(unsigned message, int wParam, int lParam)
{
    if (CICDocViews* views = m_app.ViewsOf(m_app.GetActiveDoc()))
        for (CICTabView* tabs : views->TabViews())
            tabs->OnMessage(message, wParam, lParam);
}

void CICShellMasterHost::SendMessageToOperatorViews(unsigned message)
{
    if (CICDocViews* views = m_app.ViewsOf(m_app.GetActiveDoc()))
        for (CVuredaruzazView* list : views->OperatorViews())
            list->OnMessage(message, 0, 0);
}

void CICShellMasterHost::InvalidateDraftViews()
{
    if (CICDocViews* views = m_app.ViewsOf(m_app.GetActiveDoc()))
        views->InvalidateDraftViews();
}

void CICShellMasterHost::DropPickHighlights()
{
    if (CICDocViews* views = m_app.ViewsOf(m_app.GetActiveDoc()))
        for (CICTabView* view : views->TabViews())
            view->GetChild()->DropPickHighlights();
}

void CICShellMasterHost::ReleaseDraftViewButtons()
{
    if (CICDocViews* views = m_app.ViewsOf(m_app.GetActiveDoc()))
        for (CICTabView* view : views->TabViews())
            view->GetChild()->ReleaseButtons();
}

void CICShellMasterHost::CentrePointerOnDraftView()
{
    CChildFrame* frame = m_app.GetActiveFrame();
    CICTabView* tabs = frame != nullptr ? frame->TabView() : nullptr;
    // The active frame's view is taken only if its draft view is visible; otherwise the search
    // below starts from null.
    if (tabs == nullptr || !tabs->GetChild()->isVisible()) {
        tabs = nullptr;
        if (CICDocViews* views = m_app.ViewsOf(m_app.GetActiveDoc()))
            for (CICTabView* view : views->TabViews())
                if (!view->GetChild()->IsGrading() && view->GetChild()->isVisible()) {
                    tabs = view;
                    break;
                }
    }
    if (tabs != nullptr)
        tabs->GetChild()->CentreCursor();
}

void CICShellMasterHost::UpdateAllViews()
{
    m_app.UpdateAllDocumentViews();
}

void CICShellMasterHost::SendCommand(unsigned id)
{
    // Runs the command before returning, unlike PostCommand, which leaves it to the event loop.
    m_app.OnCommand(int(id));
}

void CICShellMasterHost::PostCommand(unsigned id)
{
    if (id != kStepForwardCommand) {
        // A zero timer fires once control is back in the event loop, so the caller finishes its
        // own work first. With the application as context, the call is dropped if the application
        // object is gone.
        QTimer::singleShot(0, &m_app, [this, id] { m_app.OnCommand(int(id)); });
        return;
    }
    // Counted at posting time, so the first step to run already knows how many follow it.
    ++m_nPostedSteps;
    QTimer::singleShot(0, &m_app, [this] { RunPostedStep(); });
}

// Runs one posted step, or only counts it off once the batch has been stopped. Example: three
// steps are posted and the first fails. The counter goes to 2 and the stop flag is set; the second
// and third calls only lower it to 1 and 0, and at 0 the flag is cleared for the next batch.
void CICShellMasterHost::RunPostedStep()
{
    // A row's message box turns the event loop while its row still runs:
    // the next row waits until that row is over.
    if (m_bStepRunning) {
        // The retry comes before the counter is lowered, so a waiting step still counts as posted
        // however often it is put off.
        QTimer::singleShot(50, &m_app, [this] { RunPostedStep(); });
        return;
    }
    --m_nPostedSteps;
    CVuredaruzazDoc* doc = m_app.GetActiveDoc();
    if (!m_bStepsStopped && doc != nullptr) {
        CICInterpretator& interp = doc->m_interpreter;
        // The master the block master was started from takes no step: it
        // ends first, as when another operator is chosen.
        if (CICMaster* master = interp.GetActiveMaster()) {
            // A complete master is finished and keeps its result. The active master is then asked
            // for again, and whatever is still active is cancelled, so the row starts with that
            // one out of the way.
            if (master->IsComplete())
                CICDocViews::Report([&] { interp.FinishMaster(); });
            if (interp.GetActiveMaster() != nullptr)
                interp.CancelMaster();
        }
        const int line = doc->m_algorithm.GetCurrentLine();
        // Set only around the command, the one place where the event loop may turn and bring in
        // the next posted step.
        m_bStepRunning = true;
        m_app.OnCommand(int(kStepForwardCommand));
        m_bStepRunning = false;
        // A row that failed has told its error; the rows after it would
        // each tell it again.
        if (doc->m_algorithm.GetCurrentLine() != line + 1)
            m_bStepsStopped = true;
    }
    // Reached by dropped steps too; without this reset a failure would also stop the batches
    // posted later.
    if (m_nPostedSteps == 0)
        m_bStepsStopped = false;
}

QString CICShellMasterHost::ChooseFile(const QString& caption, const QString& filter, const QString& folder)
{
    // "*" lists every file; an extension lists its files and completes a
    // name typed without one.
    const bool every = filter == QLatin1String("*");
    // An extension becomes a pattern, so "txt" gives "*.txt", while "*" is passed as it is.
    QFileDialog dialog(m_app.MainFrame(), caption, folder, every ? filter : QStringLiteral("*.") + filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!every)
        dialog.setDefaultSuffix(filter);
    // An empty string stands for a cancelled choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

QString CICShellMasterHost::ChooseColour()
{
    const QColor colour = QColorDialog::getColor(Qt::black, m_app.MainFrame());
    // The Qt dialog returns an invalid colour on cancel, which becomes an empty string; black
    // chosen with OK gives "0:0:0".
    if (!colour.isValid())
        return QString();
    // Decimal red, green and blue, so pure orange 255, 128, 0 becomes "255:128:0".
    return QString::asprintf("%d:%d:%d", colour.red(), colour.green(), colour.blue());
}

int CICShellMasterHost::ChooseFromList(const QString& caption, const QStringList& items, int width)
{
    CICDlgStrListValue dialog(m_app.MainFrame());
    dialog.SetCaption(caption);
    dialog.AppendChoices(items);
    // A width of 0 or less leaves the size to the dialog. Otherwise it is initialised first, so
    // that the size hint for the height is taken from the filled dialog.
    if (width > 0) {
        dialog.Initialise();
        dialog.resize(width, dialog.sizeHint().height());
    }
    // Cancel gives -1, which cannot be mistaken for the first item's index 0.
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return dialog.m_nResult;
}

bool CICShellMasterHost::AskGridValue(const QString& grid, const QString& caption, QString* value)
{
    CICDlgGridEdit dialog(0, grid, 0, m_app.MainFrame());
    dialog.setWindowTitle(caption);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *value = dialog.m_strResult;
    return true;
}

bool CICShellMasterHost::AskValue(const QString& caption, QString* value)
{
    // The caption is passed twice, and the current value goes in as the starting text. The
    // caller's string is changed after OK alone.
    CICDlgStrValue dialog(caption, caption, *value, m_app.MainFrame());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *value = dialog.GetValue();
    return true;
}
