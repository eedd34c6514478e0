/*
 * Shows the sheets of a draft as tabs over one shared child view, and adds a grading variant that
 * fills a separate draft from chosen trios and shows its sheets. Selecting a tab hands its index
 * to the child, so tabs must stand in the same order as the draft's sheets. Changes in the draft
 * arrive as messages that add, remove or select tabs, and other messages go on to the child. Tab
 * changes made by the code run under a flag that silences the tab bar's signal, and the child is
 * then told directly where needed. Commands pass through an enabling check before printing is
 * handled here or the child gets them.
 */
#include "views/ui/tabview.h"

#include "draft/draft.h"
#include "draft/sheet.h"
#include "geometry/black.h"
#include "platform/exceptions.h"
#include "platform/strings.h"
#include "views/ui/scrollview.h"
#include "views/ui/viewaction.h"
#include "views/ui/viewsettings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTabBar>

CICTabView::CICTabView(CICDraftViewDocument* document, int grading, QWidget* parent)
    : QWidget(parent), m_pDocument(document), m_bGrading(grading)
{
    m_pTabs = new QTabBar(this);
    m_pTabs->setExpanding(false);
    if (CICViewSettings::Current().verticalTabs)
        m_pTabs->setShape(QTabBar::RoundedWest);
    m_pChild = new CICDraftView(document, this);
    m_pChild->SetGrading(grading);
    // The child gets a pointer to this view's own record list, so the list must keep its address
    // while the child uses it; AddTab may resize it but the list object stays.
    m_pChild->SetSheetInfos(&m_infos);
    // The flag is set while the code itself moves tabs, so only a change made outside those
    // stretches, such as a click, reaches the child from here. An index below 0 means that no tab
    // is left.
    connect(m_pTabs, &QTabBar::currentChanged, this, [this](int index) {
        if (m_bSelecting || index < 0)
            return;
        m_pChild->SelectSheet(index);
        if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
            GoToSheetRow(index);
    });
    // A click on the tab already selected changes no tab: Shift still goes
    // to the sheet's row (a draft of one sheet has no other tab to click).
    connect(m_pTabs, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && index == m_pTabs->currentIndex()
            && (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier))
            GoToSheetRow(index);
    });
    // The filter sees mouse releases on the bar before the bar does; without it Alt+click would
    // not be noticed.
    m_pTabs->installEventFilter(this);
    // AddTab selects each tab as it adds it, so the draft's current sheet has to be selected again
    // after the loop. A negative current index falls back to the first tab.
    if (CICDraft* draft = m_pChild->GetShownDraft()) {
        for (int i = 0; i < draft->GetSheetCount(); ++i)
            AddTab(i);
        if (draft->GetSheetCount() > 0)
            SelectTab(std::max(0, draft->GetCurrentSheetIndex()));
    }
    Layout();
}

CICTabView::~CICTabView() = default;

void CICTabView::ApplyViewSettings()
{
    const QTabBar::Shape shape = CICViewSettings::Current().verticalTabs ? QTabBar::RoundedWest : QTabBar::RoundedNorth;
    if (m_pTabs->shape() == shape)
        return;
    m_pTabs->setShape(shape);
    Layout();
}

int CICTabView::GetTabCount() const
{
    return m_pTabs->count();
}

int CICTabView::GetSelectedTab() const
{
    return m_pTabs->currentIndex();
}

// The bar emits nothing when the index is already current, and its signal is ignored here anyway,
// so the child is told explicitly in both cases.
void CICTabView::SelectTab(int index)
{
    m_bSelecting = true;
    m_pTabs->setCurrentIndex(index);
    m_bSelecting = false;
    m_pChild->SelectSheet(index);
}

// Finds the sheet's record by comparing object pointers, not names, then converts that row of the
// shown draft with BuildingRow before asking the document to go there. Nothing happens when the
// sheet is not among the records.
void CICTabView::GoToSheetRow(int index)
{
    CICDraft* draft = m_pChild->GetShownDraft();
    const CICSheet* sheet = draft != nullptr ? draft->GetSheetAt(index) : nullptr;
    if (sheet == nullptr || m_pDocument == nullptr)
        return;
    for (int row = 0; row < draft->GetNumRecords(); ++row)
        if (draft->GetObjectAt(row) == sheet) {
            m_pDocument->GoToAlgorithmRow(m_pChild->BuildingRow(draft, row));
            return;
        }
}

// The sheet's name goes to the running master if there is one; otherwise, in insertion mode, it is
// added to the current operand. The master has priority when both apply.
void CICTabView::OnTabAltClick(int index)
{
    CICDraft* draft = m_pChild->GetShownDraft();
    const CICSheet* sheet = draft != nullptr ? draft->GetSheetAt(index) : nullptr;
    if (sheet == nullptr || m_pDocument == nullptr)
        return;
    if (m_pDocument->HasMaster())
        m_pDocument->PassInputToMaster(sheet->GetName());
    else if (m_pDocument->IsInsertionMode())
        m_pDocument->AppendToCurrentOperand(sheet->GetName());
}

bool CICTabView::eventFilter(QObject* watched, QEvent* event)
{
    // The event is not swallowed: after the Alt handling it still goes on to the base class. A
    // release outside the tabs gives index -1 and is passed over.
    if (watched == m_pTabs && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::AltModifier)) {
            const int index = m_pTabs->tabAt(mouse->position().toPoint());
            if (index >= 0)
                OnTabAltClick(index);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CICTabView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Tab:
        // Steps forward and wraps round: with 3 tabs and the last one (2) selected, (2 + 1) % 3
        // gives 0. Below two tabs the key is consumed without effect.
        if (GetTabCount() >= 2)
            SelectTab((GetSelectedTab() + 1) % GetTabCount());
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        QApplication::sendEvent(m_pChild, event);
        return;
    default:
        // Typed characters and the master keys go to the running master's
        // input line, wherever a click in the sheets left the keyboard.
        if (m_pDocument != nullptr && m_pDocument->HasMaster()) {
            if (CICScrollView::IsTypedCharacter(event)) {
                m_pDocument->PassCharToInputLine(event->text());
                return;
            }
            // Backspace too: what was typed here is erased here.
            if (CICScrollView::IsMasterKey(event)
                || (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier)) {
                m_pDocument->PassKeyToInputLine(event->key(), event->modifiers());
                return;
            }
        }
        QWidget::keyPressEvent(event);
    }
}

bool CICTabView::focusNextPrevChild(bool)
{
    return false;   // Tab switches the tabs
}

// The tab goes to the end whatever sheet number is given, and the child is sent the tab's index.
// Callers therefore add sheets in ascending order, so that both numbers agree.
void CICTabView::AddTab(int sheet)
{
    CICDraft* draft = m_pChild->GetShownDraft();
    const CICSheet* object = draft != nullptr ? draft->GetSheetAt(sheet) : nullptr;
    const int index = m_pTabs->count();
    // Records are never dropped: a sheet added again gets its old state.
    if (index >= int(m_infos.size()))
        m_infos.resize(index + 1);
    // A tab bar makes its first tab current by itself and signals it; the flag keeps that from
    // reaching the child before the tab is fully set up.
    m_bSelecting = true;
    m_pTabs->addTab(object != nullptr ? object->GetName() : QString());
    if (object != nullptr && index > 0)
        m_pTabs->setTabToolTip(index, object->GetComment());
    m_pTabs->setCurrentIndex(index);
    m_bSelecting = false;
    Layout();
    m_pChild->SelectSheet(index);
}

// A negative index stands for the last tab; an index past the end, or an empty bar, is left alone.
void CICTabView::DeleteTab(int index)
{
    if (index < 0)
        index = m_pTabs->count() - 1;
    if (index < 0 || index >= m_pTabs->count())
        return;
    // Read before the removal, because the bar changes its current index when a tab goes.
    const int selected = m_pTabs->currentIndex();
    m_bSelecting = true;
    m_pTabs->removeTab(index);
    m_bSelecting = false;
    if (index == selected) {
        // The left neighbour takes over: removing selected tab 2 selects 1, and removing selected
        // tab 0 selects the new tab 0.
        const int next = std::max(0, index - 1);
        if (m_pTabs->count() > 0) {
            SelectTab(next);
        } else {
            m_pChild->SelectSheet(-1);
        }
    } else if (selected > index) {
        // The selected tab has moved one place left: with tab 3 selected, removing tab 1 leaves it
        // at index 2.
        m_bSelecting = true;
        m_pTabs->setCurrentIndex(selected - 1);
        m_bSelecting = false;
    }
    Layout();
}

// The sheet index of the removal and selection messages travels in lParam. An added sheet is taken
// to be the last one in the draft, so the message must come after the draft has grown.
int CICTabView::OnMessage(unsigned message, int wParam, int lParam)
{
    (void)wParam;
    CICDraft* draft = m_pChild->GetShownDraft();
    switch (message) {
    case WM_TAB_SHEET_ADDED:
        if (draft != nullptr && draft->GetSheetCount() > 0)
            AddTab(draft->GetSheetCount() - 1);
        return 0;
    case WM_TAB_SHEET_REMOVED:
        DeleteTab(lParam);
        return 0;
    case WM_TAB_DRAFT_RESET:
        // The child's current state is kept for when the sheet comes back.
        m_pChild->SelectSheet(-1);
        // DeleteTab(-1) takes one tab off the end each time, so the loop ends. The state records
        // in m_infos stay.
        while (m_pTabs->count() > 0)
            DeleteTab(-1);
        return 0;
    case WM_TAB_SHEET_CURRENT:
        if (lParam >= 0 && lParam < m_pTabs->count())
            SelectTab(lParam);
        return 0;
    case WM_TAB_SHOW_AGAIN:
        if (m_pTabs->currentIndex() >= 0)
            m_pChild->SelectSheet(m_pTabs->currentIndex());
        return 0;
    default:
        return m_pChild->OnMessage(message, wParam, lParam);
    }
}

bool CICTabView::IsCommandEnabled(unsigned id) const
{
    const bool tabs = m_pTabs->count() > 0;
    switch (id) {
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
    case ID_ZOOM_FIT:
    case ID_ZOOM_1TO1:
        return tabs && m_pChild->IsCommandEnabled(id);
    case ID_ZOOM_FRAME:
        // The frame zoom needs room for at least one more step, and the limit itself is excluded:
        // with a step of 2 and a limit of 100, scale 40 passes (80) and scale 50 does not (100).
        return tabs && m_pChild->GetScale() * CICViewSettings::Current().zoomStep <
                           CICViewSettings::Current().maxZoom;
    case ID_EXPORT_BMP:
    case ID_EXPORT_HPGL:
    case ID_PLOTTER_OUTPUT:
        return false;
    default:
        return true;
    }
}

bool CICTabView::OnCommand(unsigned id)
{
    if (!IsCommandEnabled(id))
        return false;
    if (id == ID_FILE_PRINT || id == ID_FILE_PRINT_DIRECT) {
        PrintWithHeader(id == ID_FILE_PRINT_DIRECT);
        return true;
    }
    return m_pChild->OnCommand(id);
}

bool CICTabView::PrintChild(bool direct)
{
    const int saved = m_pChild->m_bDirectPrint;
    m_pChild->m_bDirectPrint = direct ? 1 : saved;
    // The destructor puts the flag back even when Print throws, so a direct print does not make
    // later prints direct. With direct false the flag keeps the value it had.
    struct Restore
    {
        CICDraftView* view;
        int direct;
        ~Restore() { view->m_bDirectPrint = direct; }
    } restore{m_pChild, saved};
    return m_pChild->Print();
}

// The header lives on this stack frame and the child holds only a pointer to it, so the pointer is
// cleared after the print, also after a caught CException. The print is recorded, with the time
// taken afterwards, only if PrintChild returned true.
void CICTabView::PrintWithHeader(bool direct)
{
    CICBlack header;
    if (m_pDocument != nullptr)
        m_pDocument->FillHistoryRecord(&header);
    const CICSheet* sheet = m_pChild->GetShownSheetObject();
    header.m_strText[1] = kv::LoadStr(IDS_BLACK_PRINT_OPERATION);
    header.m_strText[2] = kv::FormatStr(IDS_BLACK_PRINT_SHEET, sheet != nullptr ? sheet->GetName() : QString());
    m_pChild->SetPrintHeader(&header);
    try {
        if (PrintChild(direct) && m_pDocument != nullptr) {
            header.m_nTime = CICBlack::CurrentTime();
            m_pDocument->RecordPrint(header);
        }
    } catch (const CException&) {
        // The child has left its printing state; the error goes no further.
    }
    m_pChild->SetPrintHeader(nullptr);
}

void CICTabView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

// Leaves 3 pixels round the child. With tabs on top 25 high in an 800 by 600 widget, the child
// sits at (3, 28) with size 794 by 569. An empty bar takes no room, and sizes are held at 0 when
// the widget is smaller than the margins.
void CICTabView::Layout()
{
    // The display area gives up the side of the tabs: the top, or the left
    // edge with vertical tabs.
    if (m_pTabs->shape() == QTabBar::RoundedWest) {
        const int tabWidth = m_pTabs->count() > 0 ? m_pTabs->sizeHint().width() : 0;
        m_pTabs->setGeometry(0, 0, tabWidth, height());
        m_pChild->setGeometry(tabWidth + 3, 3, std::max(0, width() - tabWidth - 6), std::max(0, height() - 6));
        return;
    }
    const int tabHeight = m_pTabs->count() > 0 ? m_pTabs->sizeHint().height() : 0;
    m_pTabs->setGeometry(0, 0, width(), tabHeight);
    m_pChild->setGeometry(3, tabHeight + 3, std::max(0, width() - 6), std::max(0, height() - tabHeight - 6));
}

// Grading tabs ---------------------------------------------------------------------

CICTabViewGradate::CICTabViewGradate(CICDraftViewDocument* document, QWidget* parent)
    : CICTabView(document, 1, parent)
{
    // Created without a parent, so the destructor of this class deletes it.
    m_pBar = new CICDraftGradateBar();
    connect(m_pBar, &CICDraftGradateBar::commandClicked, this, [this](unsigned id) { OnGradateCommand(id); });
}

CICTabViewGradate::~CICTabViewGradate()
{
    delete m_pBar.data();
}

// Rebuilds the grading draft from nothing: data and sheet list are emptied and the standard
// variables put in before the trios are merged in their given order. An entry with a trio is
// merged through MergeFrom and its draft is ignored; an entry with neither is skipped.
void CICTabViewGradate::MergeTrioDrafts(CICDraft& grading, const std::vector<CICDraftViewDocument::TrioDraft>& trios)
{
    grading.RecreateData(0);
    grading.ClearSheetList();
    grading.AppendStandardVariables();
    for (const CICDraftViewDocument::TrioDraft& trio : trios) {
        if (trio.trio != nullptr) {
            grading.MergeFrom(*trio.trio, trio.size, trio.height, trio.fullness);
            continue;
        }
        if (trio.draft == nullptr)
            continue;
        CICDraft& source = *trio.draft;
        // Starts past the source's standard variables, since the grading draft already has its own
        // set.
        for (int row = CICDraft::STANDARD_VARIABLE_COUNT; row < source.GetNumRecords(); ++row) {
            CICDraftObject* object = source.GetObjectAt(row);
            if (object == nullptr || object->IsVariable() || object->IsDetal())
                continue;
            // The suffix marks which trio a record came from: name "A" with suffix "_2" becomes
            // "A_2".
            const QString name = source.GetNameAt(row) + trio.suffix;
            if (object->IsSheet())
                grading.AddSheet(static_cast<CICSheet*>(object), name);
            else
                grading.AddDraftObject(object->MakeCopy().release(), name, 0);
        }
    }
}

void CICTabViewGradate::ShowGradingSheets()
{
    CICDraftViewDocument* document = Document();
    CICDraft* grading = document != nullptr ? document->GetGradingDraft() : nullptr;
    // Done before the null check, so that old tabs disappear even when there is no grading draft.
    OnMessage(WM_TAB_DRAFT_RESET, 0, 0);
    if (grading == nullptr)
        return;
    // Each AddTab selects what it adds, so the last sheet ends up shown.
    for (int i = 0; i < grading->GetSheetCount(); ++i)
        AddTab(i);
}

// Returns true when the command was taken, which includes a cancelled choice of trios, and false
// for an unknown id or without a grading draft.
bool CICTabViewGradate::OnGradateCommand(unsigned id)
{
    CICDraftViewDocument* document = Document();
    CICDraft* grading = document != nullptr ? document->GetGradingDraft() : nullptr;
    if (grading == nullptr)
        return false;
    switch (id) {
    case ID_GRADATE_GRID: {
        std::vector<CICDraftViewDocument::TrioDraft> chosen;
        if (!document->ChooseGradingTrios(chosen))
            return true;
        // The child must let go of its sheet before the merge clears the sheet list. The second
        // reset inside ShowGradingSheets then finds no tabs.
        OnMessage(WM_TAB_DRAFT_RESET, 0, 0);
        MergeTrioDrafts(*grading, chosen);
        ShowGradingSheets();
        break;
    }
    case ID_GRADATE_CLEAR:
        grading->CommentAllRecords();
        break;
    case ID_GRADATE_SHOW_ALL:
        grading->UncommentAllRecords();
        break;
    case ID_GRADATE_FIXED_POINT:
        document->StartDraftGradation();
        break;
    default:
        return false;
    }
    document->InvalidateDraftViews();
    GetChild()->update();
    return true;
}
