// What the draft, sheet and model views ask of the construction program:
// help pages, typed characters for the master, the run to a picked object's
// row, the printed sheet in the history, and the picks that start measuring
// masters or go to the running master itself.

#include "shelltestkit.h"

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/black.h"
#include "geometry/environment.h"
#include "geometry/geompoint.h"
#include "interpreter/algorithm.h"
#include "interpreter/interpreter.h"
#include "masters/masterfactory.h"
#include "masters/masteroperator.h"
#include "platform/help.h"
#include "platform/tests/recordinghelp.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "settings/optionflags.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/draftview.h"
#include "views/ui/modelview.h"
#include "views/ui/operatorlistview.h"
#include "views/ui/tabview.h"
#include "views/ui/viewsettings.h"
#include "views/ui/viewaction.h"
#include "views/outlinefont.h"
#include "geometry/linefont.h"
#include "geometry/drawparams.h"
#include "vuredaruzaz/ui/apphelp.h"
#include "vuredaruzaz/ui/childframe.h"
#include "vuredaruzaz/ui/dialoghooks.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/outputbar.h"

#include <QClipboard>
#include <QCursor>
#include <QWheelEvent>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTest>
#include <QTimer>
#include <QDialog>
#include <cmath>
#include <functional>

namespace {

using namespace kvtest;

// A master of any class name that keeps what it was started with and the
// inputs it was handed.
class ViewHooksRecordingMaster : public CICMaster
{
public:
    ViewHooksRecordingMaster(QString className, int pickMode, int operatorId, const CICMasterArgs& args)
        : m_class(std::move(className)), m_mode(pickMode), m_operator(operatorId), args(args)
    {
    }
    QString GetClassName() const override { return m_class; }
    bool IsOperatorMaster() const override { return m_operator != 0; }
    int GetOperatorId() const override { return m_operator; }
    int Reset() override { return 1; }
    int GetPickMode() const override { return m_mode; }
    void AcceptInput(const QString& text) override { inputs << text; }
    void SetLineObject(CICDraftObject* line) override { this->line = line; }

    QString m_class;
    int m_mode;
    int m_operator;
    CICMasterArgs args;
    QStringList inputs;
    CICDraftObject* line = nullptr;
};

// An operator master that waits in one pick mode and keeps, with each
// input, whether its Ctrl flag was set.
class ViewHooksCtrlProbe : public CICMasterOperator
{
public:
    ViewHooksCtrlProbe(CICInterpretator& in, CICInterpreterDocument* doc, CICMasterHost* host, int mode, int op)
        : CICMasterOperator(in, doc, host), m_mode(mode), m_op(op)
    {
    }
    // Stands for the operator given at construction.
    void SetOperator(int) override { CICMasterOperator::SetOperator(m_op); }
    int Reset() override
    {
        SetPickMode(m_mode);
        return 1;
    }
    void AcceptInput(const QString& text) override
    {
        inputs << text;
        ctrl << m_bAlternativePick;
        m_bAlternativePick = 0;
    }
    int m_mode;
    int m_op;
    QStringList inputs;
    QList<int> ctrl;
};

// Sheet tabs whose print succeeds without a printer.
class ViewHooksPrintingTabs : public CICTabView
{
public:
    using CICTabView::CICTabView;
    using CICTabView::OnCommand;

protected:
    bool PrintChild(bool) override { return true; }
};

class ViewHooksTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_help = new kv::RecordingHelpService;
        kv::InstallHelpService(std::unique_ptr<kv::HelpService>(m_help));
        ASSERT_TRUE(StartLoggedIn());
        m_doc = m_app->NewDocument();
        SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")},
                                     {1111, QStringLiteral("A - 0 0")},
                                     {1111, QStringLiteral("B - 10000 0")},
                                     {1111, QStringLiteral("C - 10000 10000")},
                                     {1002, QStringLiteral("ab A B")},
                                     {0, QString()}});
        m_doc->m_algorithm.SetCurrentLine(0);
        m_app->RunActive();
        m_views = m_app->ViewsOf(m_doc);
        // A point at a line's end: the point is chosen.
        m_choices = std::make_unique<ListChoices>([](const QStringList& names) { return names.value(0); });
        m_view = FittedDraftView(m_doc);
        ASSERT_NE(m_view, nullptr);
    }
    void TearDown() override
    {
        m_choices.reset();
        ShellTest::TearDown();
        kv::InstallHelpService(nullptr);
    }
    // The masters of these class names are made as recording masters.
    void RegisterMasters(const QList<std::pair<QString, int>>& classes, int operatorId = 0)
    {
        auto* factory = static_cast<CICMastersFactory*>(kv::MasterFactory());
        ASSERT_NE(factory, nullptr);
        for (const auto& [name, mode] : classes)
            factory->Register(name, [name, mode, operatorId](CICInterpretator&, CICInterpreterDocument*,
                                                            CICMasterHost*, const CICMasterArgs& args) {
                return std::make_unique<ViewHooksRecordingMaster>(name, mode, operatorId, args);
            });
    }
    ViewHooksRecordingMaster* Active() const
    {
        return dynamic_cast<ViewHooksRecordingMaster*>(m_doc->m_interpreter.GetActiveMaster());
    }
    // A click with a button and keys at a world point.
    void ClickAt(double x, double y, Qt::MouseButton button, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        const QPointF at = m_view->WorldToClient(x, y);
        QMouseEvent press(QEvent::MouseButtonPress, at, m_view->mapToGlobal(at), button, button, keys);
        QApplication::sendEvent(m_view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, m_view->mapToGlobal(at), button, Qt::NoButton, keys);
        QApplication::sendEvent(m_view, &release);
    }
    void ClickOn(const QString& name, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        const auto* p = dynamic_cast<const CICGeomPoint*>(Object(name)->GetGeom());
        ASSERT_NE(p, nullptr);
        ClickAt(p->x, p->y, button, keys);
    }
    CICDraftObject* Object(const QString& name) const
    {
        CICDraftObject* object = m_doc->m_draft.FindObject(name);
        EXPECT_NE(object, nullptr) << name.toStdString();
        return object;
    }

    kv::RecordingHelpService* m_help = nullptr;
    CVuredaruzazDoc* m_doc = nullptr;
    CICDocViews* m_views = nullptr;
    CICDraftView* m_view = nullptr;
    std::unique_ptr<ListChoices> m_choices;
};

// F1 on the draft view, on the model view and on the operator list opens
// their help topics in the program's shipped help; an operator row's help
// is the operator's.
TEST_F(ViewHooksTest, F1OpensTheTopicOfTheView)
{
    Key(m_view, Qt::Key_F1);
    CChildFrame* model = m_app->ShowFrame(m_doc, CChildFrame::Model);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->ModelView(), nullptr);
    Key(model->ModelView(), Qt::Key_F1);
    // A topic of a command goes through the topic table.
    m_views->ShowHelp(CICApp::HELP_COMMAND_BASE + 32804);
    EXPECT_EQ(m_help->topics, (QList<unsigned>{10000, 10002, CICApp::HelpTopic(CICApp::HELP_COMMAND_BASE + 32804)}));
    EXPECT_EQ(m_help->folders.value(0), kv::HelpFolder(QStringLiteral("devirevorav")));
}

// F1 outside the views asks for the window's own context (the output log);
// in the input line under an operator master, for that operator's page; in
// an open menu, for the highlighted command. Context help opens the page of
// what is clicked next, a tool button's command; Escape leaves it.
TEST_F(ViewHooksTest, F1AndContextHelpFindTheTopicOfWhatIsChosen)
{
    AppHelp::Install(*m_app);
    CMainFrame* frame = m_app->MainFrame();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(frame->OutputBar()->Log(), &f1);
    QApplication::sendEvent(frame->OutputBar()->Input(), &f1);
    RegisterMasters({{QStringLiteral("CICMasterOperator"), 4}}, 1004);
    m_app->StartOperatorMaster(1004);
    ASSERT_NE(Active(), nullptr);
    QApplication::sendEvent(frame->OutputBar()->Input(), &f1);
    // F1 on "Проблема" of the main window's own "Сервис" menu.
    QAction* problem = frame->Action(32854);
    ASSERT_NE(problem, nullptr);
    QMenu* service = nullptr;
    for (QAction* top : frame->menuBar()->actions())
        if (top->menu() != nullptr && top->menu()->actions().contains(problem))
            service = top->menu();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->title().remove(QLatin1Char('&')), QStringLiteral("Сервис"));
    service->popup(QPoint(10, 10));
    service->setActiveAction(problem);
    QApplication::sendEvent(service, &f1);
    service->hide();

    QToolButton* run = nullptr;
    for (QToolButton* button : frame->findChildren<QToolButton*>())
        if (button->defaultAction() != nullptr && button->defaultAction()->data().toInt() == 32805)
            run = button;
    ASSERT_NE(run, nullptr);
    AppHelp::StartContextHelp();
    ASSERT_TRUE(AppHelp::InContextHelp());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), run->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(run, &press);
    EXPECT_FALSE(AppHelp::InContextHelp());

    AppHelp::StartContextHelp();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(frame, &escape);
    EXPECT_FALSE(AppHelp::InContextHelp());
    EXPECT_EQ(m_help->topics, (QList<unsigned>{CICOutputBar::HELP_LOG, CICOutputBar::HELP_INPUT, 1005, 20006, 20005}));

    // Elsewhere in the main window: the active view's page, for the
    // operator list its current row's operator ("Отрезок", 1002).
    CChildFrame* list = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->OperatorView(), nullptr);
    m_doc->m_algorithm.GotoRecord(4);
    EXPECT_EQ(AppHelp::ContextOf(*m_app, frame->menuBar()), 1003u);
}

// Without an installed service a missing page says so, with its topic.
TEST_F(ViewHooksTest, MissingHelpPageIsReported)
{
    kv::InstallHelpService(nullptr);
    m_help = nullptr;
    Key(m_view, Qt::Key_F1);
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown().front().contains(QStringLiteral("10000"))) << Shown().front().toStdString();
}

// A character typed over the sheets while a master runs lands on the input
// line, which takes the focus; without a master it does not.
TEST_F(ViewHooksTest, CharacterOverTheSheetsGoesToTheInputLine)
{
    CICTabView* tabs = qobject_cast<CICTabView*>(m_view->parentWidget());
    ASSERT_NE(tabs, nullptr);
    m_app->MainFrame()->show();
    QApplication::setActiveWindow(m_app->MainFrame());
    Key(tabs, 0, QStringLiteral("x"));
    EXPECT_EQ(m_app->GetInputText(), QString());
    m_app->StartOperatorMaster(1002);
    ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    Key(tabs, 0, QStringLiteral("7"));
    EXPECT_EQ(m_app->GetInputText(), QStringLiteral("7"));
    EXPECT_EQ(QApplication::focusWidget(), m_app->MainFrame()->OutputBar()->Input());
}

// Wherever a click left the focus while a master waits for a typed value,
// the characters reach the input line: the draft view with and without a
// view action (a zoom frame being drawn), the sheet tabs, the model view.
// The keys the views use keep their meaning.
TEST_F(ViewHooksTest, CharactersReachTheInputLineWhereverTheFocusIs)
{
    CICTabView* tabs = qobject_cast<CICTabView*>(m_view->parentWidget());
    ASSERT_NE(tabs, nullptr);
    CChildFrame* model = m_app->ShowFrame(m_doc, CChildFrame::Model);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->ModelView(), nullptr);
    m_app->MainFrame()->show();
    QApplication::setActiveWindow(m_app->MainFrame());
    m_app->StartOperatorMaster(1002);
    ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    const struct {
        const char* where;
        QWidget* widget;
        bool zoomFrame;
    } places[] = {{"draft view", m_view, false},
                  {"draft view with a zoom frame", m_view, true},
                  {"sheet tabs", tabs->GetTabBar(), false},
                  {"model view", model->ModelView(), false}};
    QString typed;
    for (const auto& place : places) {
        SCOPED_TRACE(place.where);
        if (place.zoomFrame) {
            ASSERT_TRUE(m_view->OnCommand(ID_ZOOM_FRAME));
            ASSERT_NE(m_view->GetViewAction(), nullptr);
        }
        place.widget->setFocus();
        Key(place.widget, Qt::Key_1, QStringLiteral("1"));
        Key(place.widget, Qt::Key_Period, QStringLiteral("."));
        typed += QStringLiteral("1.");
        EXPECT_EQ(m_app->GetInputText(), typed);
        EXPECT_EQ(QApplication::focusWidget(), m_app->MainFrame()->OutputBar()->Input());
        if (place.zoomFrame) {
            // Esc still ends the frame, and the master runs on.
            Key(m_view, Qt::Key_Escape);
            EXPECT_EQ(m_view->GetViewAction(), nullptr);
            EXPECT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        }
    }
}

// Identification with Shift shows the row that built the object; with Ctrl
// too the algorithm runs to that row, as the operator list's run to the
// cursor does.
TEST_F(ViewHooksTest, CtrlShiftIdentificationRunsToTheObjectsRow)
{
    const int end = m_doc->m_algorithm.GetCurrentLine();
    ASSERT_GE(end, 5);
    m_app->MainFrame()->SetIdentifyMode(true);
    ClickOn(QStringLiteral("C"), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(m_doc->m_algorithm.GetCurRecord(), 3);
    EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), end);
    ClickOn(QStringLiteral("B"), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(m_doc->m_algorithm.GetCurRecord(), 2);
    EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), 2);
    // The run stops before B's own row: only A is left on the draft.
    EXPECT_NE(m_doc->m_draft.FindObject(QStringLiteral("A")), nullptr);
    EXPECT_EQ(m_doc->m_draft.FindObject(QStringLiteral("B")), nullptr);
    EXPECT_EQ(m_doc->m_draft.FindObject(QStringLiteral("C")), nullptr);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

// A sign is picked by its anchor: Alt with the right button (signs,
// pictures, surfaces) in identification mode copies the sign's name.
TEST_F(ViewHooksTest, AltRightClickIdentifiesASignAtItsAnchor)
{
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")},
                                 {1111, QStringLiteral("A - 0 0")},
                                 {1111, QStringLiteral("B - 10000 0")},
                                 {1111, QStringLiteral("C - 10000 10000")},
                                 {1002, QStringLiteral("ab A B")},
                                 {1138, QStringLiteral("Н C 0 0 0 Текст ab")},
                                 {0, QString()}});
    m_doc->m_algorithm.SetCurrentLine(0);
    m_app->RunActive();
    ASSERT_NE(Object(QStringLiteral("Н")), nullptr);
    m_app->Params().SetCopyIdentificationToClipboard(1);
    m_app->MainFrame()->SetIdentifyMode(true);
    QApplication::clipboard()->setText(QStringLiteral("-"));
    ClickOn(QStringLiteral("C"), Qt::RightButton, Qt::AltModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Н"));
    // The plain left button still names the point there.
    ClickOn(QStringLiteral("C"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("C"));
}

// What the draft tells the document reaches its windows: a sign whose
// text cannot be worked out says so once in the output window, and a sheet
// made current selects its tab.
TEST_F(ViewHooksTest, TheDraftsMessagesReachTheOutputWindowAndTheTabs)
{
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")},
                                 {1111, QStringLiteral("A - 0 0")},
                                 {1111, QStringLiteral("C - 100 100")},
                                 {1002, QStringLiteral("ac A C")},
                                 {1138, QStringLiteral("Н C 0 0 0 x ac")},
                                 {1000, QStringLiteral("Л2 1000 1000")},
                                 {0, QString()}});
    m_doc->m_algorithm.SetCurrentLine(0);
    m_app->RunActive();
    CICOutputBar* output = m_app->MainFrame()->OutputBar();
    auto* sign = dynamic_cast<CICDraftObjectSign*>(Object(QStringLiteral("Н")));
    ASSERT_NE(sign, nullptr) << output->GetLines().join(QLatin1Char('\n')).toStdString();
    const int before = int(output->GetLines().size());
    // A text edited to name a formula the document lacks.
    sign->SetSourceText(QStringLiteral("x=%VARnosuch%"));
    for (int i = 0; i < 2; ++i)
        sign->UpdateText();
    ASSERT_EQ(int(output->GetLines().size()), before + 1);
    EXPECT_TRUE(output->GetLines().back().contains(QStringLiteral("nosuch"))) << output->GetLines().back().toStdString();

    CICTabView* tabs = nullptr;
    for (CChildFrame* frame : m_views->Frames())
        if (frame->GetKind() == CChildFrame::Tabs)
            tabs = frame->TabView();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetTabBar()->count(), 2);
    tabs->GetTabBar()->setCurrentIndex(1);
    m_doc->m_draft.SetCurrentSheet(m_doc->m_draft.GetSheetAt(0));
    EXPECT_EQ(tabs->GetTabBar()->currentIndex(), 0);
}

// A sheet printed from the tabs joins the document's history: the program,
// the algorithm, the print and the sheet.
TEST_F(ViewHooksTest, PrintedSheetJoinsTheHistory)
{
    const size_t before = m_doc->m_arHistory.size();
    ViewHooksPrintingTabs tabs(m_views, 0);
    tabs.AddTab(0);
    tabs.SelectTab(0);
    ASSERT_NE(tabs.GetChild()->GetShownSheetObject(), nullptr);
    ASSERT_TRUE(tabs.OnCommand(57607));
    ASSERT_EQ(m_doc->m_arHistory.size(), before + 1);
    const CICBlack& entry = *m_doc->m_arHistory.back();
    EXPECT_EQ(entry.m_strProgram, kv::LoadStr(IDS_BLACK_PROGRAM));
    EXPECT_TRUE(entry.m_strText[0].startsWith(QStringLiteral("Алгоритм"))) << entry.m_strText[0].toStdString();
    EXPECT_EQ(entry.m_strText[1], kv::LoadStr(IDS_BLACK_PRINT_OPERATION));
    EXPECT_EQ(entry.m_strText[2],
              kv::FormatStr(IDS_BLACK_PRINT_SHEET, tabs.GetChild()->GetShownSheetObject()->GetName()));
    EXPECT_NE(entry.m_nTime, 0);
}

// The program's settings reach the views: the measuring auto-start is on in
// fresh settings, the folders are the settings' own.
TEST_F(ViewHooksTest, PickOptionsAndFoldersReachTheViews)
{
    const CICViewSettings& v = CICViewSettings::Current();
    EXPECT_EQ(v.autoStartMeasure, 1);
    EXPECT_EQ(v.clickByMasterWait, 0);
    EXPECT_EQ(v.leftPicksPointsAndLines, 0);
    EXPECT_EQ(v.askPointForDirection, 0);
    EXPECT_EQ(v.picturePath, m_params->m_strPicturePath);
    EXPECT_EQ(v.programPath, m_params->m_strProgramPath);
}

// Long operands are cut only while "Ограничить высоту строки" is on; the
// settings sheet's OK reaches the views.
TEST_F(ViewHooksTest, RowHeightIsLimitedOnlyWhileItsOptionIsOn)
{
    const CICViewSettings& v = CICViewSettings::Current();
    EXPECT_FALSE(kv::opt::TestBit(m_params->m_dwOptions1, kv::opt::LIMIT_ROW_HEIGHT));
    EXPECT_EQ(v.maxRowHeight, 0);
    // A row whose operand takes several lines in the open operator list.
    const int row = SetLongOperandRow(m_doc->m_algorithm);
    ASSERT_FALSE(m_views->OperatorViews().isEmpty());
    CICDbGrid* grid = m_views->OperatorViews().front()->GetGrid();
    grid->AutoSizeRows();
    const int gridRow = grid->GetFixedRowCount() + row;
    ASSERT_GT(grid->GetRowHeight(gridRow), 40);

    // Сервис → Настройки, page "Текст": "Ограничить высоту строки" with
    // 40 pixels and OK re-lay the open list's rows out at once; unticked
    // and OK, the row takes its whole height again.
    DialogHooks::Install(*m_app);
    const KeptConfigFile kept(m_params->GetConfigFilePath());
    const auto settings = [this](bool limit) {
        QTimer::singleShot(0, [limit] {
            auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            auto* tabs = sheet->findChild<QTabWidget*>();
            ASSERT_NE(tabs, nullptr);
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == QStringLiteral("Текст"))
                    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(i).center());
            auto* box = sheet->findChild<QCheckBox*>(QStringLiteral("1385"));
            ASSERT_NE(box, nullptr);
            if (box->isChecked() != limit)
                QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
            if (auto* pixels = sheet->findChild<QLineEdit*>(QStringLiteral("1386")); pixels != nullptr && limit) {
                pixels->selectAll();
                QTest::keyClicks(pixels, QStringLiteral("40"));
            }
            auto* buttons = sheet->findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            buttons->button(QDialogButtonBox::Ok)->click();
        });
        m_app->OnCommand(32777);
    };
    settings(true);
    EXPECT_EQ(v.maxRowHeight, 40);
    EXPECT_EQ(grid->GetRowHeight(gridRow), 40);
    settings(false);
    EXPECT_EQ(v.maxRowHeight, 0);
    EXPECT_GT(grid->GetRowHeight(gridRow), 40);
}

// The output window's font of the page "Текст" shows after the settings
// sheet's OK, without a restart.
TEST_F(ViewHooksTest, OutputFontFollowsTheSettings)
{
    DialogHooks::Install(*m_app);
    const KeptConfigFile kept(m_params->GetConfigFilePath());
    QPlainTextEdit* log = m_app->MainFrame()->OutputBar()->Log();
    ASSERT_NE(log->font().pixelSize(), 31);
    m_params->m_strOutputFontName = QStringLiteral("Courier");
    m_params->m_nOutputFontSize = 31;
    QTimer::singleShot(0, [] {
        if (auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            sheet->accept();
    });
    m_app->OnCommand(32777);
    EXPECT_EQ(log->font().pixelSize(), 31);
    EXPECT_EQ(log->font().family(), QStringLiteral("Courier"));
}

// With the measuring auto-start, a point picked for the calculator starts
// the distance master on it and a line the distance along the line; both
// become children of the calculator.
TEST_F(ViewHooksTest, CalculatorPicksStartMeasuringMasters)
{
    RegisterMasters({{QStringLiteral("CICMasterCalc"), 3},
                     {QStringLiteral("CICMasterDistance"), 3},
                     {QStringLiteral("CICMasterDistanceCurve"), 3}});
    CICViewSettings::Current().autoStartMeasure = 1;
    m_doc->m_interpreter.StartMasterCalc();
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(m_views->IsCalculatorMaster(), 1);
    EXPECT_EQ(m_views->GetMasterOperatorId(), 0);
    ClickOn(QStringLiteral("C"));
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->GetClassName(), QStringLiteral("CICMasterDistance"));
    EXPECT_EQ(Active()->args.object, Object(QStringLiteral("C")));
    ASSERT_NE(Active()->GetParent(), nullptr);
    EXPECT_EQ(Active()->GetParent()->GetClassName(), QStringLiteral("CICMasterCalc"));
    EXPECT_TRUE(Active()->inputs.isEmpty());

    m_doc->m_interpreter.CancelMaster();
    m_doc->m_interpreter.StartMasterCalc();
    ClickAt(5000, 0, Qt::RightButton);
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->GetClassName(), QStringLiteral("CICMasterDistanceCurve"));
    EXPECT_EQ(Active()->args.object, Object(QStringLiteral("ab")));
}

// A direction operator takes a picked point as an empty input and the
// name, and keeps it as its last pick: a line picked next through that
// point starts the direction master with both; one picked off the point
// starts it with the line alone.
TEST_F(ViewHooksTest, DirectionOperatorKeepsTheLastPickedPoint)
{
    RegisterMasters({{QStringLiteral("CICMasterOperator"), 4}}, 1004);
    RegisterMasters({{QStringLiteral("CICMasterDirection"), 4}});
    CICViewSettings::Current().autoStartMeasure = 1;
    CICViewSettings::Current().askPointForDirection = 0;
    m_app->StartOperatorMaster(1004);
    ViewHooksRecordingMaster* op = Active();
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(m_views->GetMasterOperatorId(), 1004);
    ClickOn(QStringLiteral("A"));
    EXPECT_EQ(op->inputs, (QStringList{QString(), QStringLiteral("A")}));
    EXPECT_EQ(m_views->GetMasterLastPicked(), Object(QStringLiteral("A")));
    ClickAt(5000, 0, Qt::RightButton);
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->GetClassName(), QStringLiteral("CICMasterDirection"));
    EXPECT_EQ(Active()->args.object, Object(QStringLiteral("ab")));
    EXPECT_EQ(Active()->args.object2, Object(QStringLiteral("A")));
    // The kept point belongs to the master it was given to.
    EXPECT_EQ(m_views->GetMasterLastPicked(), nullptr);

    m_doc->m_interpreter.CancelMaster();
    m_app->StartOperatorMaster(1004);
    ClickOn(QStringLiteral("C"));
    ClickAt(5000, 0, Qt::RightButton);
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->GetClassName(), QStringLiteral("CICMasterDirection"));
    EXPECT_EQ(Active()->args.object2, nullptr);
}

// Ctrl on a line in insertion mode without a master starts the two points
// on that line.
TEST_F(ViewHooksTest, CtrlLineInInsertionModeStartsTheSection)
{
    RegisterMasters({{QStringLiteral("CICMasterTwoPointsOnLine"), 2}});
    m_app->MainFrame()->SetInsertMode(true);
    ClickAt(5000, 0, Qt::RightButton, Qt::ControlModifier);
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->GetClassName(), QStringLiteral("CICMasterTwoPointsOnLine"));
    EXPECT_EQ(Active()->line, Object(QStringLiteral("ab")));
    EXPECT_EQ(Active()->args.values, (std::vector<int>{0, 0}));
}

// A multiple-execution master takes plain left clicks in pick mode 12 as
// points, not pieces; the sign's text editing replaces the running master
// with the sign's name and three empty texts.
TEST_F(ViewHooksTest, MultipleExecutionPicksAndSignEditing)
{
    auto* factory = static_cast<CICMastersFactory*>(kv::MasterFactory());
    factory->Register(QStringLiteral("CICMasterOperator"),
                      [](CICInterpretator&, CICInterpreterDocument*, CICMasterHost*, const CICMasterArgs& args) {
                          return std::make_unique<ViewHooksRecordingMaster>(
                              QStringLiteral("CICMasterOperatorMultiExec"), 12, 1140, args);
                      });
    RegisterMasters({{QStringLiteral("CICMasterEditBindVar"), 2}});
    m_app->StartOperatorMaster(1140);
    ViewHooksRecordingMaster* multi = Active();
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(m_views->IsMultiExecutionMaster(), 1);
    EXPECT_EQ(m_views->IsCalculatorMaster(), 0);
    EXPECT_EQ(m_views->GetMasterOperatorId(), 1140);
    ClickOn(QStringLiteral("C"));
    EXPECT_EQ(multi->inputs, QStringList{QStringLiteral("C")});

    m_views->StartMasterEditBindVar(QStringLiteral("S1"));
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->GetClassName(), QStringLiteral("CICMasterEditBindVar"));
    EXPECT_EQ(Active()->args.texts, (QStringList{QStringLiteral("S1"), QString(), QString(), QString()}));
    EXPECT_EQ(Active()->GetParent(), nullptr);
    EXPECT_EQ(m_views->IsMultiExecutionMaster(), 0);
}

// A pick for a value waits on the input line for Enter; with the
// measuring auto-start and no distance master in the program, the point's
// name still goes there rather than being lost.
TEST_F(ViewHooksTest, ValuePickWaitsOnTheInputLine)
{
    RegisterMasters({{QStringLiteral("CICMasterOperator"), 3}}, 1011);
    // A distance master the program cannot make.
    static_cast<CICMastersFactory*>(kv::MasterFactory())
        ->Register(QStringLiteral("CICMasterDistance"),
                   [](CICInterpretator&, CICInterpreterDocument*, CICMasterHost*, const CICMasterArgs&) {
                       return std::unique_ptr<CICMaster>();
                   });
    CICViewSettings::Current().autoStartMeasure = 1;
    m_app->StartOperatorMaster(1011);
    ViewHooksRecordingMaster* op = Active();
    ASSERT_NE(op, nullptr);
    ClickOn(QStringLiteral("C"));
    EXPECT_EQ(Active(), op);
    EXPECT_TRUE(op->inputs.isEmpty());
    EXPECT_EQ(m_app->GetInputText().trimmed(), QStringLiteral("C"));
}

// Ctrl held on a pick sets the operator master's Ctrl flag; for the seam
// operator waiting for a point, a right click is a left one with the flag.
TEST_F(ViewHooksTest, CtrlPicksSetTheOperatorMastersFlag)
{
    auto* factory = static_cast<CICMastersFactory*>(kv::MasterFactory());
    int mode = 2;
    int op = 1004;
    factory->Register(QStringLiteral("CICMasterOperator"), [&](CICInterpretator& in, CICInterpreterDocument* doc,
                                                               CICMasterHost* host, const CICMasterArgs&) {
        return std::make_unique<ViewHooksCtrlProbe>(in, doc, host, mode, op);
    });
    m_app->StartOperatorMaster(1004);
    auto* probe = dynamic_cast<ViewHooksCtrlProbe*>(m_doc->m_interpreter.GetActiveMaster());
    ASSERT_NE(probe, nullptr);
    ClickOn(QStringLiteral("C"));
    ClickOn(QStringLiteral("C"), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(probe->inputs, (QStringList{QStringLiteral("C"), QStringLiteral("C")}));
    EXPECT_EQ(probe->ctrl, (QList<int>{0, 1}));

    m_doc->m_interpreter.CancelMaster();
    // The seam operator, which needs a piece to start on its own.
    mode = 8;
    op = 1063;
    m_app->StartOperatorMaster(1004);
    probe = dynamic_cast<ViewHooksCtrlProbe*>(m_doc->m_interpreter.GetActiveMaster());
    ASSERT_NE(probe, nullptr);
    ClickOn(QStringLiteral("C"), Qt::RightButton);
    EXPECT_EQ(probe->inputs, QStringList{QStringLiteral("C")});
    EXPECT_EQ(probe->ctrl, QList<int>{1});
}

// The operator list copies a block of rows through the document's
// construction environment (F6, F8, F11, then F12 on the row after the
// executed ones), and that environment answers from the current draft's
// standard variables.
TEST_F(ViewHooksTest, TheOperatorListCopiesABlockThroughTheDocumentsEnvironment)
{
    ASSERT_FALSE(m_views->OperatorViews().isEmpty());
    CICDbGrid* grid = m_views->OperatorViews().front()->GetGrid();
    CICAlgorithm& alg = m_doc->m_algorithm;
    const int rows = alg.GetNumRecords();
    alg.GotoRecord(1);
    Key(grid, Qt::Key_F6);
    alg.GotoRecord(2);
    Key(grid, Qt::Key_F8);
    Key(grid, Qt::Key_F11);
    alg.GotoRecord(rows - 1);   // the empty row after the executed ones
    Key(grid, Qt::Key_F12);
    ASSERT_EQ(alg.GetNumRecords(), rows + 2);
    EXPECT_EQ(alg.GetField(CICAlgorithm::colOperand)->GetAsString(alg.GetRecordPtr(rows - 1)),
              QStringLiteral("A - 0 0"));
    EXPECT_EQ(alg.GetField(CICAlgorithm::colOperand)->GetAsString(alg.GetRecordPtr(rows)),
              QStringLiteral("B - 10000 0"));

    CICEnvironment* environment = static_cast<CICOperatorListDocument*>(m_views)->GetEnvironment();
    ASSERT_NE(environment, nullptr);
    m_doc->GetCurrentDraft()->SetNearDistance(30.0);
    EXPECT_DOUBLE_EQ(environment->GetNearDistance(), 30.0);
}

// What the settings pages change reaches the views at the settings sheet's
// OK: the colour of the master's objects, the 1:1 correction of the scale,
// OpenGL for new views, the text page's colours and font in the operator
// list, vertical sheet labels, the tablet frame, the identification text
// colour.
TEST_F(ViewHooksTest, SettingsOfTheViewsFollowTheSettingsSheet)
{
    m_params->m_crMasterColour = 0x0000FF;
    m_params->m_dScaleCorrection = 2.0;
    m_params->m_bOpenGL = 1;
    m_params->m_bVerticalSheetLabels = 1;
    m_params->m_crShowTextColour = 0x123456;
    m_params->m_crAlgorithmTextColour = 0x010203;
    m_params->m_crAlgorithmBackColour = 0xF0F1F2;
    m_params->m_crSelectionColour = 0x00AA00;
    m_params->m_crColorForAttached = 0x0000AA;
    m_params->m_bUseSystemColour = 0;
    m_params->m_strAlgorithmFontName = QStringLiteral("Courier");
    m_params->m_nAlgorithmFontSize = 17;
    m_params->m_nTabletWidth = 250;
    m_params->m_dTabletInputScale = 2.0;
    m_app->UpdateAllDocumentViews();

    CICDrawVectorWindow* target = m_view->GetWindowTarget();
    target->SetColourMode(2, nullptr, 0, nullptr, nullptr);
    ASSERT_TRUE(target->m_pens[1].has_value());
    EXPECT_EQ(target->m_pens[1]->color(), QColor(255, 0, 0));
    target->SetColourMode(0, nullptr, 0, nullptr, nullptr);

    // The 1:1 frame at the same scale: half as wide with a correction of 2.
    m_view->ZoomTo(1.0);
    CICActionFrameScale1to1 corrected(m_view, nullptr, 0);
    corrected.ComputeFrameSize();
    m_params->m_dScaleCorrection = 1.0;
    m_app->UpdateAllDocumentViews();
    m_view->ZoomTo(1.0);
    CICActionFrameScale1to1 plain(m_view, nullptr, 0);
    plain.ComputeFrameSize();
    ASSERT_GT(plain.m_nHalfWidth, 100);
    EXPECT_NEAR(corrected.m_nHalfWidth, plain.m_nHalfWidth / 2.0, 1.0);

    CICDraftView fresh(m_views);
    EXPECT_EQ(fresh.m_bOpenGlEnabled, 1);

    const CICViewSettings& v = CICViewSettings::Current();
    EXPECT_EQ(v.hintTextColour, 0x123456u);
    EXPECT_EQ(v.tabletWidth, 250.0);
    EXPECT_EQ(v.tabletInputScale, 2.0);

    CICTabView* tabs = nullptr;
    CVuredaruzazView* list = nullptr;
    for (CChildFrame* frame : m_views->Frames()) {
        if (frame->GetKind() == CChildFrame::Tabs)
            tabs = frame->TabView();
        if (frame->OperatorView() != nullptr)
            list = frame->OperatorView();
    }
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(tabs->GetTabBar()->shape(), QTabBar::RoundedWest);
    CICDbGrid* grid = list->GetGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetSelectionColour(), 0x00AA00u);
    EXPECT_EQ(grid->GetNotUsedColour(), 0x0000AAu);
    EXPECT_EQ(grid->GetTextColor(), 0x010203u);
    EXPECT_EQ(grid->GetTextBkColor(), 0xF0F1F2u);
    EXPECT_EQ(grid->GetGridFont().family(), QStringLiteral("Courier"));
    EXPECT_EQ(grid->GetGridFont().pointSize(), 17);
}

// Over the sheets, Ctrl+Z takes back the last change of the algorithm and
// Alt+Shift+Backspace makes it again; neither is offered when there is
// nothing to take back or to make again.
TEST_F(ViewHooksTest, UndoAndRedoOverTheSheetsActOnTheAlgorithm)
{
    CICAlgorithm& alg = m_doc->m_algorithm;
    const int rows = alg.GetNumRecords();
    alg.Append();
    alg.GetField(CICAlgorithm::colOperator)->SetAsInteger(1111);
    alg.SetOperand(QStringLiteral("D - 5 5"));
    alg.Post();
    ASSERT_TRUE(alg.CanUndo());
    m_app->MainFrame()->show();
    QApplication::setActiveWindow(m_app->MainFrame());
    for (CChildFrame* frame : m_views->Frames())
        if (frame->GetKind() == CChildFrame::Tabs)
            m_app->MainFrame()->MdiArea()->setActiveSubWindow(frame);
    m_view->setFocus();
    EXPECT_TRUE(m_app->IsCommandEnabled(57643));
    EXPECT_FALSE(m_app->IsCommandEnabled(57644));
    QTest::keyClick(m_view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(alg.GetNumRecords(), rows);
    EXPECT_TRUE(m_app->IsCommandEnabled(57644));
    QTest::keyClick(m_view, Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(alg.GetNumRecords(), rows + 1);
}

// In insertion mode the C key over the sheets opens "Вставка текста в
// алгоритм"; its text goes to the end of the current row's operand, after
// a blank unless Shift was held. Cancel changes nothing.
TEST_F(ViewHooksTest, CKeyInInsertionModeAppendsTextToTheCurrentRow)
{
    CICAlgorithm& alg = m_doc->m_algorithm;
    const int row = alg.GetNumRecords() - 1;
    alg.SetCurrentLine(row);
    alg.GotoRecord(row);
    alg.Edit();
    alg.SetOperand(QStringLiteral("ab"));
    alg.Post();
    m_app->MainFrame()->SetInsertMode(true);
    m_app->MainFrame()->show();
    QApplication::setActiveWindow(m_app->MainFrame());
    m_view->setFocus();
    const auto answer = [](const QString& text) {
        QTimer::singleShot(0, [text] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Вставка текста в алгоритм"));
            if (text.isNull()) {
                dialog->reject();
                return;
            }
            dialog->findChild<QLineEdit*>()->setText(text);
            dialog->accept();
        });
    };
    answer(QStringLiteral("cd"));
    QTest::keyClick(m_view, Qt::Key_C);
    EXPECT_EQ(alg.GetOperandAt(row), QStringLiteral("ab cd"));
    answer(QStringLiteral("ef"));
    QTest::keyClick(m_view, Qt::Key_C, Qt::ShiftModifier);
    EXPECT_EQ(alg.GetOperandAt(row), QStringLiteral("ab cdef"));
    answer(QString());
    QTest::keyClick(m_view, Qt::Key_C);
    EXPECT_EQ(alg.GetOperandAt(row), QStringLiteral("ab cdef"));
}

// The wheel scrolls the sheet as the system's wheel settings say: part of a
// notch scrolls too (fine wheels and touch pads), and a sheet that only
// reaches beyond the sides scrolls sideways; Ctrl with the wheel zooms.
TEST_F(ViewHooksTest, WheelScrollsTheSheetAndZoomsWithCtrl)
{
    const auto wheel = [this](QPoint delta, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        const QPointF at(100, 100);
        QWheelEvent event(at, m_view->mapToGlobal(at), QPoint(), delta, Qt::NoButton, keys, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_view, &event);
    };
    m_view->ZoomTo(m_view->GetScale() * 8);
    m_view->ScrollToDevicePosition(QPoint(0, 1000));
    const QPoint start = m_view->GetDeviceScrollPosition();
    ASSERT_EQ(start.y(), 1000);
    wheel(QPoint(0, -40));
    EXPECT_GT(m_view->GetDeviceScrollPosition().y(), start.y());
    const double scale = m_view->GetScale();
    wheel(QPoint(0, 120), Qt::ControlModifier);
    EXPECT_GT(m_view->GetScale(), scale);

    // Only wider than the window: the wheel goes sideways.
    m_view->Fit();
    m_view->resize(800, 3000);
    m_view->ZoomTo(m_view->GetScale() * 2);
    ASSERT_EQ(m_view->GetDeviceScrollPosition().y(), 0);
    const int x = m_view->GetDeviceScrollPosition().x();
    wheel(QPoint(0, -120));
    EXPECT_NE(m_view->GetDeviceScrollPosition().x(), x);
}

// Zooming by the step (the tool bar's buttons) and with Ctrl and the wheel
// keeps the point under the centre of the window there within a pixel,
// however many steps in and out, as the scroll bars stand.
TEST_F(ViewHooksTest, ZoomKeepsThePointUnderTheCentre)
{
    CMainFrame* frame = m_app->MainFrame();
    for (CChildFrame* child : m_views->Frames())
        if (child->GetKind() == CChildFrame::Tabs)
            frame->MdiArea()->setActiveSubWindow(child);
    m_view->setFocus();
    QToolBar* bar = frame->ToolBar(CMainFrame::IDR_MAINFRAME);
    const auto button = [&](int id) {
        QTest::mouseClick(bar->widgetForAction(frame->Action(id)), Qt::LeftButton);
    };
    const auto wheel = [this](int delta) {
        const QPointF at(100, 100);
        QWheelEvent event(at, m_view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_view, &event);
    };
    const auto centre = [this] { return QPointF(m_view->ClientWidth() / 2.0, m_view->ClientHeight() / 2.0); };
    // Inside the sheet, clear of its edges, with the scroll bars shown.
    m_view->ZoomTo(m_view->GetScale() * 4);
    m_view->ScrollToDevicePosition(m_view->GetDeviceScrollPosition() + QPoint(37, -23));
    ASSERT_TRUE(m_view->VerticalBar()->isVisibleTo(m_view));
    double x = 0, y = 0;
    m_view->ClientToWorld(centre(), x, y);
    for (int i = 0; i < 24; ++i) {
        const double scale = m_view->GetScale();
        if (i < 12)
            i % 2 == 0 ? button(32785) : wheel(120);
        else
            i % 2 == 0 ? button(32786) : wheel(-120);
        ASSERT_NE(m_view->GetScale(), scale) << i;
        const QPointF moved = m_view->WorldToClient(x, y) - centre();
        EXPECT_LE(std::hypot(moved.x(), moved.y()), 1.0) << "step " << i << " at scale " << m_view->GetScale();
    }
}

// A zoom by the wheel or the menu moves no mouse: the scale pane follows it
// at once, with the point under a pointer that stays over the drawing, or
// with the last shown point while the pointer is on the menu; each time.
TEST_F(ViewHooksTest, ScalePaneFollowsAZoomThatMovesNoMouse)
{
    CMainFrame* frame = m_app->MainFrame();
    for (CChildFrame* child : m_views->Frames())
        if (child->GetKind() == CChildFrame::Tabs)
            frame->MdiArea()->setActiveSubWindow(child);
    CICStatusPanes* panes = frame->StatusPanes();
    QMenuBar* bar = frame->menuBar();
    QAction* zoomMenu = nullptr;
    for (QAction* action : bar->actions())
        if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Масштаб"))
            zoomMenu = action;
    ASSERT_NE(zoomMenu, nullptr);
    const QPoint at(m_view->ClientWidth() / 3, m_view->ClientHeight() / 3);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QCursor::setPos(m_view->mapToGlobal(at));
        QTest::mouseMove(m_view, at);
        ASSERT_EQ(panes->GetPaneText(0), m_view->GetStatusText(at));
        double scale = m_view->GetScale();
        QWheelEvent wheel(at, m_view->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_view, &wheel);
        ASSERT_NE(m_view->GetScale(), scale);
        QTest::qWaitFor([&] { return panes->GetPaneText(0) == m_view->GetStatusText(at); });
        EXPECT_EQ(panes->GetPaneText(0), m_view->GetStatusText(at)) << "wheel";

        double x = 0, y = 0;
        m_view->ClientToWorld(QPointF(at), x, y);
        QCursor::setPos(bar->mapToGlobal(bar->actionGeometry(zoomMenu).center()));
        for (const QString& entry : {QStringLiteral("Уменьшить"), QStringLiteral("Увеличить")}) {
            scale = m_view->GetScale();
            ModalSteps steps;
            steps.Menu(entry);
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(zoomMenu).center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return m_view->GetScale() != scale; })) << entry.toStdString();
            QTest::qWaitFor([&] { return panes->GetPaneText(0) == m_view->GetStatusText(x, y); });
            EXPECT_EQ(panes->GetPaneText(0), m_view->GetStatusText(x, y)) << entry.toStdString();
        }
    }
}

// The keys and the wheel scroll by the steps of the drawing, not of the
// window: a page is a tenth of the zoomed sheet, a line a tenth of a page,
// a wheel notch the system's lines.
TEST_F(ViewHooksTest, KeysAndWheelScrollByTheStepsOfTheDrawing)
{
    m_view->ZoomTo(m_view->GetScale() * 5);
    int l = 0, t = 0, r = 0, b = 0;
    m_view->GetWorldRect(l, t, r, b, 0);
    const double tall = std::fabs(m_view->WorldToClient(l, t).y() - m_view->WorldToClient(l, b).y());
    const double wide = std::fabs(m_view->WorldToClient(r, t).x() - m_view->WorldToClient(l, t).x());
    ASSERT_GT(tall, 3 * m_view->height());
    const struct
    {
        int key;
        double dx, dy;
    } cases[] = {{Qt::Key_PageDown, 0, tall / 10},      {Qt::Key_PageUp, 0, -tall / 10},
                 {Qt::Key_Down, 0, tall / 100},         {Qt::Key_Up, 0, -tall / 100},
                 {Qt::Key_Right, wide / 100, 0},        {Qt::Key_Left, -wide / 100, 0}};
    for (const auto& c : cases) {
        const QPoint start(1000, 1000);
        m_view->ScrollToDevicePosition(start);
        QTest::keyClick(m_view, Qt::Key(c.key));
        const QPoint moved = m_view->GetDeviceScrollPosition() - start;
        EXPECT_NEAR(moved.x(), c.dx, 1.5) << c.key;
        EXPECT_NEAR(moved.y(), c.dy, 1.5) << c.key;
    }
    m_view->ScrollToDevicePosition(QPoint(1000, 1000));
    const QPointF at(100, 100);
    QWheelEvent notch(at, m_view->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_view, &notch);
    EXPECT_NEAR(m_view->GetDeviceScrollPosition().y() - 1000, QApplication::wheelScrollLines() * tall / 100,
                1.5 * QApplication::wheelScrollLines());
}

// The sheet has scroll bars where the zoomed drawing exceeds the window:
// a click on a bar's arrow scrolls a line, the keys move the bars along,
// and a fitted sheet has none.
TEST_F(ViewHooksTest, ScrollBarsShowWhereTheSheetExceedsTheWindow)
{
    QScrollBar* vertical = m_view->VerticalBar();
    QScrollBar* horizontal = m_view->HorizontalBar();
    EXPECT_FALSE(vertical->isVisibleTo(m_view));
    EXPECT_FALSE(horizontal->isVisibleTo(m_view));
    m_view->ZoomTo(m_view->GetScale() * 5);
    ASSERT_TRUE(vertical->isVisibleTo(m_view));
    ASSERT_TRUE(horizontal->isVisibleTo(m_view));
    EXPECT_EQ(m_view->ClientWidth(), m_view->width() - vertical->width());
    EXPECT_EQ(m_view->ClientHeight(), m_view->height() - horizontal->height());
    m_view->ScrollToDevicePosition(QPoint(0, 0));
    QTest::mouseClick(vertical, Qt::LeftButton, Qt::NoModifier, QPoint(vertical->width() / 2, vertical->height() - 3));
    EXPECT_EQ(m_view->GetDeviceScrollPosition().y(), m_view->GetLineSize().height());
    QTest::keyClick(m_view, Qt::Key_End);
    EXPECT_EQ(vertical->value(), vertical->maximum());
    EXPECT_EQ(horizontal->value(), horizontal->maximum());
    EXPECT_EQ(m_view->GetDeviceScrollPosition(), QPoint(horizontal->maximum(), vertical->maximum()));
    m_view->Fit();
    EXPECT_FALSE(vertical->isVisibleTo(m_view));
    EXPECT_FALSE(horizontal->isVisibleTo(m_view));
    EXPECT_EQ(m_view->GetDeviceScrollPosition(), QPoint(0, 0));
}

// The model window takes the scroll view's copies from the menu, and its
// zoom actions write their prompt into the status bar as on the draft.
TEST_F(ViewHooksTest, ModelWindowCopiesAndPromptsItsZoomActions)
{
    CChildFrame* model = m_app->ShowFrame(m_doc, CChildFrame::Model);
    ASSERT_NE(model, nullptr);
    CICModelView* view = model->ModelView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(m_app->GetActiveFrame(), model);
    for (int id : {40925, 57634}) {
        QApplication::clipboard()->clear();
        EXPECT_TRUE(m_app->OnCommand(id)) << id;
        EXPECT_FALSE(QApplication::clipboard()->image().isNull()) << id;
    }
    CICStatusPanes* panes = m_app->MainFrame()->StatusPanes();
    panes->SetPaneText(0, QStringLiteral("Готово"));
    ASSERT_TRUE(m_app->OnCommand(32788));
    ASSERT_NE(view->GetViewAction(), nullptr);
    EXPECT_EQ(panes->GetPaneText(0), kv::LoadStr(2140));
    Key(view, Qt::Key_Escape);
    EXPECT_EQ(view->GetViewAction(), nullptr);
    EXPECT_EQ(panes->GetPaneText(0), QStringLiteral("Готово"));
}

// The model window offers "Экспорт" and "Экспорт в AAMA DXF" while the
// settings allow the program's exports ("Возможность экспорта в модель
// старого формата").
TEST_F(ViewHooksTest, ModelWindowOffersItsExportsWhenTheSettingsAllowThem)
{
    CChildFrame* model = m_app->ShowFrame(m_doc, CChildFrame::Model);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->ModelView(), nullptr);
    for (const int allowed : {1, 0}) {
        m_params->m_bAllowOldModelExport = allowed;
        m_app->UpdateAllDocumentViews();
        EXPECT_EQ(model->ModelView()->IsCommandEnabled(ID_MODEL_EXPORT), allowed != 0);
        EXPECT_EQ(model->ModelView()->IsCommandEnabled(ID_MODEL_EXPORT_AAMA), allowed != 0);
        // The bar shows it at once: its button and the model's file name.
        CICModelViewBar1* bar = model->ModelView()->GetBar();
        EXPECT_EQ(bar->GetButton(ID_MODEL_EXPORT)->isEnabled(), allowed != 0);
        EXPECT_EQ(bar->findChild<QLabel*>(QString::number(IDC_BAR_FILE))->isEnabled(), allowed != 0);
    }
}

// The program brings the line font its draw parameters name, so that piece
// annotations, inscriptions and point numbers are drawn: Latin, digits and
// Cyrillic letters have strokes. A font file of the user's own stays.
TEST_F(ViewHooksTest, LineFontOfTheDrawParametersIsThere)
{
    const CICLineFont* font = m_params->GetDrawParams(0)->m_pieceAnnotation.GetFont();
    ASSERT_NE(font, nullptr);
    for (QChar c : QStringLiteral("A7дЯ%"))
        EXPECT_GT(font->GetGlyphPointCount(c.unicode()), 2) << QString(c).toStdString();
    EXPECT_GT(font->GetAdvance(QChar(u'Д').unicode()), 0);
    EXPECT_GT(font->GetAdvance(' '), 0);
    EXPECT_EQ(font->GetUnitsPerHeight(), 100);

    const QString own = m_tmp.filePath(QStringLiteral("fonts/OWN.kvfont"));
    QDir().mkpath(QFileInfo(own).path());
    QFile file(own);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("mine");
    file.close();
    EXPECT_TRUE(kv::InstallOutlineLineFont(own, QStringLiteral("OWN")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("mine"));
}

} // namespace

