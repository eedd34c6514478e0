/*
 * Builds one MDI window around the views of its kind, registers it with the document's view list,
 * and keeps its title in step with the document. The constructor makes the view, gives it the
 * status panes, runs its first update and then registers the frame; the destructor goes the other
 * way and finally tells the application. Kind decides which of the view pointers are set, so the
 * rest of the code tests either the kind or the pointer before using one. Closing is asked of the
 * application first and can be refused.
 */
#include "vuredaruzaz/ui/childframe.h"

#include "platform/strings.h"
#include "platform/ui/application.h"
#include "model/ladderon.h"
#include "model/model.h"
#include "model/ui/formulaview.h"
#include "settings/paramscommon.h"
#include "views/ui/modelview.h"
#include "views/ui/operatorlistview.h"
#include "views/ui/tabview.h"
#include "views/ui/draftview.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QSplitter>
#include <cmath>

namespace {

// String-table ids of the title words, except the last, which is the command behind F4 in the
// command table.
enum : unsigned {
    IDS_ALGORITHM = 3002,    // "Алгоритм"
    IDS_MODEL = 3005,        // "Модель"
    IDS_MODEL_BY_NORMS = 16767,
    IDS_FOREIGN = 3201,      // "ЧУЖОЙ АЛГОРИТМ!"
    IDS_FORMULAS = 3001,     // "Формулы"
    IDS_SIZE_SIGNS = 3089,   // "Размерные признаки"
    ID_RECALCULATE_FORMULAS = 32793,
};

// " (88:164:2)": the trio the model's size-sign set in use is at; nothing
// when the set has no value at one of its indexes.
QString TrioOfTitle(const CICModel& model)
{
    // The trio is shown whole or not at all: one index outside its list drops the entire text, so
    // the title can't show a partial trio.
    const CICModelLadderon* set = model.GetCurrentLadderon();
    if (set == nullptr)
        return QString();
    const CICLadderon& values = set->GetLadderon();
    const std::pair<const QStringList*, int> params[] = {
        {&values.GetSizes(), CICModelLadderon::baseSize},
        {&values.GetHeights(), CICModelLadderon::baseHeight},
        {&values.GetFullnesses(), CICModelLadderon::baseFullness},
    };
    QStringList trio;
    for (const auto& [list, index] : params) {
        const int at = set->GetIndex(index);
        if (at < 0 || at >= list->size())
            return QString();
        trio << list->at(at);
    }
    return QStringLiteral(" (") + trio.join(QLatin1Char(':')) + QLatin1Char(')');
}

} // namespace

CChildFrame::CChildFrame(CICDocViews* views, Kind kind, QWidget* parent)
    : QMdiSubWindow(parent), m_pViews(views), m_kind(kind)
{
    // Closing the window deletes it, so the destructor is where the document learns that a frame
    // is gone.
    setAttribute(Qt::WA_DeleteOnClose);
    // The window's own close keys (Ctrl+F4, Ctrl+W) are the program's
    // commands, back to the algorithm's start and the value list; the
    // system menu still closes the window.
    if (QMenu* menu = systemMenu())
        for (QAction* action : menu->actions())
            action->setShortcuts({});
    switch (kind) {
    case OperatorList:
        m_pOperators = new CVuredaruzazView(views, this);
        setWidget(m_pOperators);
        break;
    case Tabs:
        m_pTabs = new CICTabView(views, 0, this);
        setWidget(m_pTabs);
        break;
    case Grading: {
        // The grading sheets with their bar docked at the right.
        auto* box = new QWidget(this);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        // The view sits inside a box with its bar, so widget() is the box here and m_pTabs is the
        // view. ActiveView has to allow for that.
        auto* grading = new CICTabViewGradate(views, box);
        m_pTabs = grading;
        row->addWidget(grading, 1);
        row->addWidget(grading->GetBar());
        setWidget(box);
        break;
    }
    case Split:
        m_pSplitter = new QSplitter(Qt::Horizontal, this);
        m_pTabs = new CICTabView(views, 0, m_pSplitter);
        m_pOperators = new CVuredaruzazView(views, m_pSplitter);
        m_pSplitter->addWidget(m_pTabs);
        m_pSplitter->addWidget(m_pOperators);
        setWidget(m_pSplitter);
        break;
    case Model:
    case ModelByNorms: {
        // The model view with its bar docked at its right.
        auto* box = new QWidget(this);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        m_pModel = new CICModelView(views, box);
        row->addWidget(m_pModel, 1);
        row->addWidget(m_pModel->GetBar());
        setWidget(box);
        break;
    }
    case Formulas: {
        CVuredaruzazDoc* doc = views->Document();
        m_pFormulas = new CICFormulaView(*doc->GetEnvironment(), this);
        // Blocks of formulas go through the document's row copy, as the
        // operator list's do (given to the view as it is made).
        m_pFormulas->SetFormulas(&doc->m_formulas);
        if (CVuredaruzazApp* app = CVuredaruzazApp::Instance(); app != nullptr && app->MainFrame() != nullptr)
            m_pFormulas->SetStatusPanes(app->MainFrame()->StatusPanes());
        // A click on a value recalculates as F4 does.
        m_pFormulas->m_recalculate = [doc] {
            // OnCommand takes an id and no document, so the click is ignored unless this frame's
            // document is the active one; otherwise it could recalculate a different algorithm.
            CVuredaruzazApp* app = CVuredaruzazApp::Instance();
            if (app != nullptr && app->GetActiveDoc() == doc)
                app->OnCommand(ID_RECALCULATE_FORMULAS);
        };
        setWidget(m_pFormulas);
        break;
    }
    }
    // Each kind of window shows what it holds, not the toolkit's logo.
    static const char* const icons[] = {"kv-operators", "kv-draft", "kv-draft", "kv-model",
                                        "kv-model", "kv-model-create", "kv-formulas"};
    // The icons are indexed by Kind and must follow the order of the enum: Grading is 5 and gets
    // "kv-model-create". A new kind needs an entry at its own place.
    setWindowIcon(kv::CommandIcon(QString::fromLatin1(icons[kind])));
    // The view actions write their prompts into the main window's panes.
    if (CVuredaruzazApp* app = CVuredaruzazApp::Instance(); app != nullptr && app->MainFrame() != nullptr) {
        if (m_pTabs != nullptr)
            m_pTabs->GetChild()->SetStatusPanes(app->MainFrame()->StatusPanes());
        if (m_pModel != nullptr)
            m_pModel->SetStatusPanes(app->MainFrame()->StatusPanes());
    }
    // The first update comes after the status panes are set, so a prompt written during it has
    // somewhere to go.
    if (m_pOperators != nullptr)
        m_pOperators->OnInitialUpdate();
    if (m_pModel != nullptr)
        m_pModel->OnInitialUpdate();
    if (m_pFormulas != nullptr)
        m_pFormulas->OnInitialUpdate();
    // Registered once the views are complete, so whoever walks the document's frames doesn't meet
    // one half built.
    m_pViews->AddFrame(this);
    UpdateTitle();
}

CChildFrame::~CChildFrame()
{
    // The views go before the document they show.
    delete widget();
    m_pViews->RemoveFrame(this);
    // The application is told last, when this frame is already off the list. m_pViews is still
    // used here, so RemoveFrame must not delete it.
    if (CVuredaruzazApp* app = CVuredaruzazApp::Instance())
        app->FrameDestroyed(m_pViews);
}

CVuredaruzazDoc* CChildFrame::Document() const
{
    return m_pViews->Document();
}

// In the split frame the operator list counts as active while the focus is in it or in one of its
// children; with the focus anywhere else, the tabs do.
QWidget* CChildFrame::ActiveView() const
{
    if (m_kind == Split) {
        QWidget* focus = QApplication::focusWidget();
        if (focus != nullptr && m_pOperators != nullptr && m_pOperators->isAncestorOf(focus))
            return m_pOperators;
        return m_pTabs;
    }
    if (m_pModel != nullptr)
        return m_pModel;
    if (m_kind == Grading)
        return m_pTabs;
    // Left are the operator list, the tabs and the formulas, for which the frame's widget is the
    // view itself.
    return widget();
}

// Puts the title together from left to right. An algorithm saved as "skirt", at trio 88:164:2 and
// changed since, reads "skirt (88:164:2) Модель*" in its model window. It has to be called again
// whenever the path, trio, author or modified state changes.
void CChildFrame::UpdateTitle()
{
    CVuredaruzazDoc* doc = Document();
    const QString path = doc->GetPathName();
    // The algorithm's file, and the module a run stopped in.
    QString title = path.isEmpty() ? kv::LoadStr(IDS_ALGORITHM) : doc->m_interpreter.GetRunCaption();
    // The run caption may be empty, and then the bare file name is used.
    if (title.isEmpty())
        title = QFileInfo(QDir::fromNativeSeparators(path)).fileName();
    const QString user = CVuredaruzazApp::Instance() != nullptr ? CVuredaruzazApp::Instance()->UserName() : QString();
    // The operator list shows the units in the place where the other windows show the trio.
    if (m_kind != OperatorList)
        title += TrioOfTitle(doc->m_model);
    switch (m_kind) {
    case OperatorList: {
        double factor = 0;
        int decimals = 0;
        QString units;
        // Fills three values, of which the title needs just the units; an empty text leaves out
        // the brackets.
        CICParamsCommon::GetUnitsInfo(doc->m_nUnitIndex, &factor, &units, &decimals);
        if (!units.isEmpty())
            title += QStringLiteral(" (") + units + QLatin1Char(')');
        title += QLatin1Char(' ') + kv::LoadStr(IDS_ALGORITHM);
        break;
    }
    case Tabs:
    case Grading:
    case Split:
        title += QLatin1Char(' ') + doc->m_strAuthor;
        // Without a user name there is nothing to compare the author with, so the algorithm isn't
        // marked as foreign.
        if (!user.isEmpty() && doc->m_strAuthor != user)
            title += QStringLiteral(" (") + kv::LoadStr(IDS_FOREIGN) + QLatin1Char(')');
        break;
    case Model:
        title += QLatin1Char(' ') + kv::LoadStr(IDS_MODEL);
        break;
    case ModelByNorms:
        title += QLatin1Char(' ') + kv::LoadStr(IDS_MODEL_BY_NORMS);
        break;
    case Formulas:
        title += QLatin1Char(' ') + kv::LoadStr(doc->m_formulas.ShowsFormulas() ? IDS_FORMULAS : IDS_SIZE_SIGNS);
        break;
    }
    if (doc->IsModified())
        title += QLatin1Char('*');
    setWindowTitle(title);
}

void CChildFrame::SetColumnWidths(double ratio)
{
    if (m_pSplitter == nullptr || m_pSplitter->count() < 2)
        return;
    // The sum of both columns is kept and divided anew: with 900 pixels and a ratio of 2 the draft
    // gets 900 * 2 / 3 = 600 and the list 300. Neither side is asked to go below 10 pixels, so a
    // column can't vanish.
    const QList<int> sizes = m_pSplitter->sizes();
    const int a = sizes.value(0) + sizes.value(1);
    const int b = int(std::lround(a * ratio / (ratio + 1.0)));
    m_pSplitter->setSizes({std::max(10, b), std::max(10, a - b)});
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    if (app != nullptr && !app->CanCloseFrame(this)) {
        event->ignore();
        return;
    }
    // Set before the base class handles the event, so that code called during the closing already
    // sees IsClosing as true.
    m_bClosing = true;
    QMdiSubWindow::closeEvent(event);
}
