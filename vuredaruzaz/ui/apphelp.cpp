/*
 * Turns an F1 press or a context-help click into a help page. One event filter on the application
 * catches the key and, while the mode is on, the mouse; it finds either a command id or a window
 * context. Commands go through Show and TopicOf, windows through ContextOf and WindowTopic, and
 * both end in the same page opener. The filter is the shared state: Install must have run before
 * the mode functions have any effect. The command table supplies the menu whose topic stands in
 * for a command without one.
 */
#include "vuredaruzaz/ui/apphelp.h"

#include "model/ui/dlgaltladderon.h"
#include "model/ui/dlgmeasure.h"
#include "model/ui/dlgstandart.h"
#include "model/ui/dlgtablevaredit.h"
#include "model/ui/dlgtrio.h"
#include "model/ui/formulaview.h"
#include "interpreter/master.h"
#include "platform/help.h"
#include "tabulon/dataset.h"
#include "platform/ui/helpwindow.h"
#include "views/ui/draftgradatebar.h"
#include "views/ui/draftview.h"
#include "views/ui/modelview.h"
#include "views/ui/operatorlistview.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/icapp.h"
#include "vuredaruzaz/ui/childframe.h"
#include "vuredaruzaz/ui/commandtable.h"
#include "vuredaruzaz/ui/docpropdlgs.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/outputbar.h"
#include "vuredaruzaz/ui/problemdialog.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>

namespace AppHelp {

namespace {

// Both ends are excluded: the base itself would be command id 0, which stands for no command.
bool IsCommandContext(unsigned context)
{
    return context > CICApp::HELP_COMMAND_BASE && context < 2 * CICApp::HELP_COMMAND_BASE;
}

// Submenus count as their top menu, so "Файл/Экспорт" gives "Файл". A command in no menu gives an
// empty string.
QString TopMenu(const Commands::Entry& entry)
{
    return entry.menu != nullptr ? QString::fromUtf16(entry.menu).section(QLatin1Char('/'), 0, 0) : QString();
}

// A command without its own topic: the first topic of its menu's commands.
unsigned MenuTopic(int id)
{
    const Commands::Entry* entry = Commands::Find(id);
    QString menu = entry != nullptr ? TopMenu(*entry) : QString();
    // Bar commands outside the menus borrow the menu of the bar's first button. Find is
    // dereferenced unchecked here, so that first button must keep its row in the command table.
    if (menu.isEmpty() && (Commands::MasterBar().contains(id) || Commands::Master3DBar().contains(id)))
        menu = TopMenu(*Commands::Find(Commands::MasterBar().front()));
    if (menu.isEmpty())
        return kContents;
    for (const Commands::Entry& other : Commands::Table()) {
        if (other.id == 0 || TopMenu(other) != menu)
            continue;
        const unsigned context = CICApp::HELP_COMMAND_BASE + unsigned(other.id);
        const unsigned topic = CICApp::HelpTopic(context);
        // HelpTopic giving back the very context it was asked for is taken as "no topic of its
        // own", here and in TopicOf.
        if (topic != context)
            return topic;
    }
    return kContents;
}

// Zero stands for no command: a null action, and action data that doesn't convert to a number,
// both end there.
int CommandOf(const QAction* action)
{
    bool ok = false;
    const int id = action != nullptr ? action->data().toInt(&ok) : 0;
    return ok ? id : 0;
}

// Views that answer F1 themselves (the operator list by its current row).
bool OwnsF1(const QWidget* widget)
{
    // The walk goes up the parents because the key usually arrives at a child of the view.
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget())
        if (qobject_cast<const CICDraftView*>(w) != nullptr || qobject_cast<const CICModelView*>(w) != nullptr
            || qobject_cast<const CVuredaruzazView*>(w) != nullptr)
            return true;
    return false;
}

class HelpFilter : public QObject
{
public:
    // Owned by the application it asks: it goes with it (a later one
    // installs its own).
    explicit HelpFilter(CVuredaruzazApp& app) : QObject(&app), m_app(app) {}

    void Start()
    {
        // Qt stacks override cursors, so a second start must not push another one; Leave restores
        // exactly one.
        if (m_bMode)
            return;
        m_bMode = true;
        QApplication::setOverrideCursor(Qt::WhatsThisCursor);
    }
    bool InMode() const { return m_bMode; }
    void Stop() { Leave(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Keys are looked at all the time, mouse buttons just in the mode. Returning true keeps
        // the event from its widget, so the click that picks a button doesn't press it.
        switch (event->type()) {
        case QEvent::KeyPress: return OnKey(watched, static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: return m_bMode && OnClick(watched, static_cast<QMouseEvent*>(event));
        default: return false;
        }
    }

private:
    void Leave()
    {
        if (!m_bMode)
            return;
        m_bMode = false;
        QApplication::restoreOverrideCursor();
    }

    static void CloseMenus()
    {
        // A popup that refuses to close would stay the active one and keep this loop going for
        // ever, hence the break.
        while (QWidget* popup = QApplication::activePopupWidget())
            if (!popup->close())
                break;
    }

    bool OnKey(QObject* watched, QKeyEvent* event)
    {
        // Esc is swallowed, so it ends the mode without also cancelling the dialog or master under
        // it.
        if (m_bMode && event->key() == Qt::Key_Escape) {
            Leave();
            return true;
        }
        // The keypad flag is ignored, but F1 with Shift, Ctrl or Alt is left to others.
        if (event->key() != Qt::Key_F1 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // In an open menu: the highlighted command's page.
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            // The command is read before the menus close, while the menu still has its highlighted
            // item.
            const int id = CommandOf(menu->activeAction());
            if (id == 0)
                return false;
            CloseMenus();
            Show(CICApp::HELP_COMMAND_BASE + unsigned(id));
            return true;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || OwnsF1(widget))
            return false;
        ShowWindowHelp(ContextOf(m_app, widget));
        return true;
    }

    bool OnClick(QObject* watched, QMouseEvent* event)
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr)
            return false;
        // The menu bar opens its menus; a menu's command is chosen when the
        // button comes up over it.
        if (qobject_cast<QMenuBar*>(widget) != nullptr)
            return false;
        if (auto* menu = qobject_cast<QMenu*>(widget)) {
            // The press is swallowed and the mode stays on; the release below decides.
            if (event->type() != QEvent::MouseButtonRelease)
                return true;
            const int id = CommandOf(menu->actionAt(event->position().toPoint()));
            // The id is tested first, so actionAt is known to be non-null in the second test. A
            // separator or a submenu's title keeps the mode on.
            if (id == 0 || menu->actionAt(event->position().toPoint())->menu() != nullptr)
                return true;
            Leave();
            CloseMenus();
            Show(CICApp::HELP_COMMAND_BASE + unsigned(id));
            return true;
        }
        if (event->type() != QEvent::MouseButtonPress)
            return true;
        Leave();
        int id = 0;
        if (auto* button = qobject_cast<QToolButton*>(widget))
            id = CommandOf(button->defaultAction());
        if (id != 0)
            Show(CICApp::HELP_COMMAND_BASE + unsigned(id));
        else
            ShowWindowHelp(ContextOf(m_app, widget));
        return true;
    }

    CVuredaruzazApp& m_app;
    bool m_bMode = false;
};

QPointer<HelpFilter>& Filter()
{
    // The pointer clears itself when the filter dies with its application, which lets Install make
    // a new one for the next.
    static QPointer<HelpFilter> filter;
    return filter;
}

} // namespace

QString Folder()
{
    return kv::HelpFolder(QStringLiteral("devirevorav"));
}

unsigned TopicOf(unsigned context)
{
    const unsigned topic = CICApp::HelpTopic(context);
    if (topic == context && IsCommandContext(context))
        return MenuTopic(int(context - CICApp::HELP_COMMAND_BASE));
    return topic;
}

unsigned WindowTopic(unsigned context)
{
    // The page file is looked for first, because TopicOf would turn a command's number into the
    // topic of that command.
    if (IsCommandContext(context) && QFileInfo(kv::HelpPagePath(Folder(), context)).isFile())
        return context;
    return TopicOf(context);
}

void Show(unsigned context)
{
    kv::ShowHelpTopic(Folder(), TopicOf(context));
}

void ShowWindowHelp(unsigned context)
{
    kv::ShowHelpTopic(Folder(), WindowTopic(context));
}

// Tries the sources from the most to the least specific. An operator with id 41 under the input
// line gives context 42; id 0 counts as none and falls through.
unsigned ContextOf(CVuredaruzazApp& app, QWidget* widget)
{
    // The input line under an operator master: that operator's page.
    if (qobject_cast<CICOutputEdit*>(widget) != nullptr)
        if (CVuredaruzazDoc* doc = app.GetActiveDoc())
            if (const CICMaster* master = doc->m_interpreter.GetActiveMaster();
                master != nullptr && master->IsOperatorMaster() && master->GetOperatorId() != 0)
                return unsigned(master->GetOperatorId() + 1);
    if (const unsigned own = kv::HelpContextOf(widget))
        return own;
    CMainFrame* main = app.MainFrame();
    // A dialog without its own context gets the contents, not the page of whatever view happens to
    // be active behind it.
    if (main == nullptr || widget == nullptr || widget->window() != main)
        return kContents;
    CChildFrame* frame = app.GetActiveFrame();
    QWidget* view = frame != nullptr ? frame->ActiveView() : nullptr;
    if (qobject_cast<CICTabView*>(view) != nullptr)
        return HELP_DRAFT_VIEW;
    if (qobject_cast<CICModelView*>(view) != nullptr)
        return HELP_MODEL_VIEW;
    if (auto* formulas = qobject_cast<CICFormulaView*>(view))
        return kv::HelpContextOf(formulas);
    // The operator list: the operator of its current row.
    if (auto* list = qobject_cast<CVuredaruzazView*>(view)) {
        const CICDataSet* rows = list->GetDataSet();
        // Row -1 is passed when the list has no data set.
        return list->GetHelpContext(rows != nullptr ? rows->GetCurRecord() : -1);
    }
    return kContents;
}

const QList<unsigned>& WindowContexts()
{
    // The views, the output bar's log and input line, the grading bar, the
    // start and problem dialogs, the grading parameters, the measurement,
    // trio and table dialogs and the contents; the settings pages carry
    // theirs (CICPropPage::GetHelpTopic).
    static const QList<unsigned> contexts = {
        HELP_DRAFT_VIEW,   HELP_NO_OPERATOR, HELP_MODEL_VIEW,
        CICFormulaView::kHelpContext,    CICOutputBar::HELP_LOG,             CICOutputBar::HELP_INPUT,
        CICDraftGradateBar::HELP_CONTEXT, CICDlgCreatorLaunch::HELP_CONTEXT, CICProblemDialog::HELP_CONTEXT,
        CDlgStandart::kHelpTopic,        CDlgMeasureReports::kHelpContext,   CDlgMeasureReport::kHelpContext,
        CDlgLoadUser::kHelpContext,      CICDlgChangeTrioDef::kHelpContext,  CICDlgAltModelLadderon::kHelpContext,
        CDlgTableVarEdit::kHelpContext,  kContents,
    };
    return contexts;
}

void Install(CVuredaruzazApp& app)
{
    // Calling this again is harmless: a second filter would handle each key twice.
    if (Filter() == nullptr) {
        Filter() = new HelpFilter(app);
        qApp->installEventFilter(Filter());
    }
}

void StartContextHelp()
{
    if (Filter() != nullptr)
        Filter()->Start();
}

void StopContextHelp()
{
    if (Filter() != nullptr)
        Filter()->Stop();
}

bool InContextHelp()
{
    return Filter() != nullptr && Filter()->InMode();
}

} // namespace AppHelp
