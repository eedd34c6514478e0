// The model and the formulas of the first start's sample in the
// construction program: the size comparison's trio choice, the model
// view's inscriptions and the formula window's commands, as a person
// reaches them.

#include "shelltestkit.h"
#include "openedfiles.h"
#include "gradingsizes.h"

#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/detalmodel.h"
#include "draft/draft.h"
#include "output/flow.h"
#include "output/ui/dlgdevice.h"
#include "output/ui/dlgprint.h"
#include "geometry/drawparams.h"
#include "geometry/drawparamparts.h"
#include "interpreter/algorithm.h"
#include "views/ui/draftview.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/ui/docviews.h"
#include "model/model.h"
#include "platform/help.h"
#include "platform/process.h"
#include "platform/tests/recordinghelp.h"
#include "model/measurereport.h"
#include "model/ui/dlgaccordance.h"
#include "model/ui/dlgdoublevalue.h"
#include "model/ui/dlgmeasure.h"
#include "model/ui/dlgstandart.h"
#include "model/ui/dlgstdformulas.h"
#include "model/tablevar.h"
#include "model/ui/dlgtablevar.h"
#include "model/ui/dlgtablevaredit.h"
#include "model/ui/dlgtrio.h"
#include "settings/ui/dlgunits.h"
#include "model/ui/formulaview.h"
#include "tabulon/grid/dbgrid.h"
#include "tabulon/grid/gridctrl.h"
#include "views/ui/modelview.h"
#include "views/ui/viewaction.h"
#include "vuredaruzaz/ui/apphelp.h"
#include "vuredaruzaz/ui/dlggridbase.h"
#include "vuredaruzaz/ui/docpropdlgs.h"
#include "vuredaruzaz/ui/progresswnd.h"
#include "vuredaruzaz/ui/namelists.h"
#include "vuredaruzaz/ui/valuedialogs.h"
#include "tabulon/grid/inplaceedit.h"

#include <QDesktopServices>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QButtonGroup>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QLabel>
#include <QToolButton>
#include <QMenuBar>
#include <QUrl>

namespace {

using namespace kvtest;

class ModelProgramTest : public SampleProgramTest
{
protected:
    void SetUp() override
    {
        SampleProgramTest::SetUp();
        // The trio choice as a first start shows it, without a fixed width.
        kv::DeleteProfileSection(QStringLiteral("DlgChoiseTrio"));
    }

    // Sizes 84 up to the given index, height 164 and fullness 2.
    void SetQuickRanges(int maxSize) { kvtest::SetQuickRanges(*m_doc, maxSize); }

    // The record of the formula with that designation; -1 when none has it.
    int FormulaRow(const QString& def) const { return FormulaRowOf(m_doc->m_formulas, def); }

    // A table of three rows along Пб with the given headers and cells
    // (none when empty), put on that record.
    void PutTable(int row, const QStringList& headers, const QStringList& cells, const QString& formula = QString())
    {
        auto* table = new CICTableVar;
        table->SetParam1Name(QStringLiteral("Пб"));
        table->SetDimensions(3, 1);
        for (int i = 0; i < 3; ++i) {
            table->SetRowHeader(i, headers.value(i));
            if (!cells.isEmpty())
                table->SetCell(i, 0, cells.value(i));
        }
        CICFormulas& formulas = m_doc->m_formulas;
        formulas.GotoRecord(row);
        formulas.Edit();
        formulas.GetField(CICFormulas::fldTable)->SetAsPointer(table);
        if (!formula.isEmpty())
            formulas.GetField(CICFormulas::fldFormula)->SetAsString(formula);
        formulas.Post();
    }

    // The model of sizes 84 up to the given index, height 164 and fullness
    // 2 (a quick build), shown by "Показать модель": its window's frame.
    CChildFrame* ShowQuickModel(int maxSize)
    {
        SetQuickRanges(maxSize);
        m_steps->Answer<CDlgStandart>([](CDlgStandart* dialog) { dialog->accept(); });
        if (!m_app->OnCommand(32814))
            return nullptr;
        for (CChildFrame* frame : m_app->Frames())
            if (frame->GetKind() == CChildFrame::Model)
                return frame;
        return nullptr;
    }

    // "Создать модель заново" for sizes 84 up to the given index, height
    // 164 and fullness 2, the grading parameters taken as they are. A
    // stopped build leaves no model to show: "Показать модель" offers the
    // grading parameters again, and they are cancelled.
    void RebuildQuickModel(int maxSize, bool stopped = false)
    {
        SetQuickRanges(maxSize);
        m_steps->Answer<CDlgStandart>([](CDlgStandart* dialog) { dialog->accept(); });
        if (stopped)
            m_steps->Answer<CDlgStandart>([](CDlgStandart* dialog) { dialog->reject(); });
        // "Все равно заново создать модель?" when it is up to date.
        kv::CurrentRecordingService()->answers = {kv::AnsYes};
        m_app->OnCommand(32920);
    }
    // The next stop question: the check box ticked when asked, then a
    // click on "Прервать" or "Продолжить".
    void AnswerStopQuestion(bool stop, bool dontAskAgain)
    {
        m_steps->Answer<CICDlgStopModelCreation>([stop, dontAskAgain](CICDlgStopModelCreation* ask) {
            EXPECT_EQ(ask->windowTitle(), QStringLiteral("Вопрос"));
            EXPECT_EQ(ask->DontAskBox()->text(), QStringLiteral("Больше не выводить это сообщение"));
            EXPECT_FALSE(ask->DontAskBox()->isChecked());
            if (dontAskAgain)
                QTest::mouseClick(ask->DontAskBox(), Qt::LeftButton, Qt::NoModifier,
                                  QPoint(4, ask->DontAskBox()->height() / 2));
            const QString text = stop ? QStringLiteral("Прервать") : QStringLiteral("Продолжить");
            for (QPushButton* button : ask->findChildren<QPushButton*>())
                if (button->text() == text)
                    QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_FALSE(ask->isVisible()) << text.toStdString();
        });
    }

    // A file choice answered with its first entry, the new file, and the
    // name asked next in the one-value dialog with its caption.
    template <class Choice>
    void AnswerNewFile(const QString& name, unsigned caption)
    {
        m_steps->Answer<Choice>([](Choice* choice) {
            choice->List()->setCurrentRow(0);
            QTest::keyClick(choice->List(), Qt::Key_Return);
        });
        m_steps->Answer<CICDlgStrValue>([name, caption](CICDlgStrValue* ask) {
            EXPECT_EQ(ask->windowTitle(), kv::LoadStr(caption));
            ask->Edit()->selectAll();
            QTest::keyClicks(ask->Edit(), name);
            QTest::keyClick(ask->Edit(), Qt::Key_Return);
        });
    }
    // Окно → Окно формул, shown; null when it did not open.
};

// A left click on a cell of a grid.
void ClickCell(CGridCtrl* grid, int row, int column)
{
    QRect cell;
    ASSERT_TRUE(grid->GetCellRect(row, column, &cell));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

// "Сетка" of a model view of sizes 84 to 92: 88 of the current trio is
// marked, 84 and 92 are added.
void ChooseSizes84To92(ModalSteps& steps, CICModelView* view)
{
    steps.Answer<CICDlgChoiseTrio>([](CICDlgChoiseTrio* dialog) {
        CGridCtrl* grid = dialog->Grid();
        for (int row = 1; row < grid->GetRowCount(); ++row)
            if (grid->GetItemText(row, 0) == QStringLiteral("164"))
                for (int column : {1, 3})
                    ClickCell(grid, row, column);
        dialog->accept();
    });
    QTest::mouseClick(view->GetBar()->GetButton(ID_MODEL_GRID), Qt::LeftButton);
}

// The grid column titled "Формула", -1 when there is none.
int FormulaColumn(CGridCtrl* grid)
{
    for (int c = grid->GetFixedColumnCount(); c < grid->GetColumnCount(); ++c)
        if (grid->GetItemText(0, c) == QStringLiteral("Формула"))
            return c;
    return -1;
}


// The entry of a menu of the main window's menu bar; null when it has none.
QAction* MenuEntry(CMainFrame* frame, const QString& menu, const QString& entry)
{
    for (QAction* top : frame->menuBar()->actions())
        if (top->menu() != nullptr && top->text().remove(QLatin1Char('&')) == menu)
            for (QAction* action : top->menu()->actions())
                if (action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0) == entry)
                    return action;
    return nullptr;
}

// The headers of the trio choice are shown whole: every column is as wide
// as its size, column 0 as its heights, and all of them fit the grid.
void ExpectWholeLabels(CICDlgChoiseTrio* dialog)
{
    CGridCtrl* grid = dialog->Grid();
    for (int column = 0; column < grid->GetColumnCount(); ++column)
        EXPECT_GE(grid->GetColumnWidth(column), grid->GetCellExtent(0, column).width())
            << grid->GetItemText(0, column).toStdString();
    for (int row = 1; row < grid->GetRowCount(); ++row)
        EXPECT_GE(grid->GetColumnWidth(0), grid->GetCellExtent(row, 0).width()) << grid->GetItemText(row, 0).toStdString();
    EXPECT_LE(grid->GetVirtualWidth(), grid->viewport()->width());
}

// "Создать модель заново" asks 3116 only when the algorithm is as it was
// when the model was built: a row changed since goes straight to the
// grading parameters, also the second time.
TEST_F(ModelProgramTest, RecreatingAsksOnlyAboutAModelUpToDate)
{
    RebuildQuickModel(1);
    ASSERT_GT(m_doc->m_model.GetTrioCount(), 0);
    QAction* recreate = m_app->MainFrame()->MenuCommand(32920);
    ASSERT_NE(recreate, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Unchanged: the question first; "Нет" keeps the model.
        kv::CurrentRecordingService()->Clear();
        kv::CurrentRecordingService()->answers = {kv::AnsNo};
        recreate->trigger();
        EXPECT_EQ(Shown(), QStringList{kv::LoadStr(3116)});
        // A row changed: the grading parameters at once.
        CICAlgorithm& alg = m_doc->m_algorithm;
        alg.GotoRecord(1);
        alg.Edit();
        alg.SetOperand(alg.GetOperand() + QStringLiteral(" "));
        alg.Post();
        kv::CurrentRecordingService()->Clear();
        bool asked = false;
        m_steps->Answer<CDlgStandart>([&asked](CDlgStandart* dialog) {
            asked = true;
            dialog->accept();
        });
        recreate->trigger();
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join('|').toStdString();
        EXPECT_TRUE(asked);
    }
}

// The size comparison's trio choice shows its sizes and heights whole and,
// after the model was built again, offers the trios chosen last.
TEST_F(ModelProgramTest, SizeComparisonChoiceIsReadableAndKeepsTheLastChoice)
{
    CChildFrame* tabs = m_app->ShowFrame(m_doc, CChildFrame::Tabs);
    ASSERT_NE(tabs, nullptr);
    QList<uint32_t> first, second;
    m_steps->Answer<CICDlgChoiseTrio>([&](CICDlgChoiseTrio* dialog) {
        ExpectWholeLabels(dialog);
        // A click marks a cell green, a second one blue.
        for (const auto& [row, column] : {std::pair{1, 1}, {1, 2}, {1, 2}}) {
            ClickCell(dialog->Grid(), row, column);
        }
        first = {dialog->State().GetCellColour(1, 1), dialog->State().GetCellColour(1, 2)};
        dialog->accept();
    });
    m_steps->Answer<CICDlgDraftArray>([](CICDlgDraftArray*) {});   // the comparison's pictures
    m_app->ExecuteCommand(33000);
    ASSERT_EQ(first, (QList<uint32_t>{0x00FF00, 0xFF0000}));
    // A changed algorithm: the comparison builds the model again.
    CICAlgorithm& alg = m_doc->m_algorithm;
    alg.GotoRecord(alg.GetNumRecords() - 1);
    alg.Edit();
    alg.SetOperand(QStringLiteral("x"));
    alg.Post();
    m_steps->Answer<CICDlgChoiseTrio>([&](CICDlgChoiseTrio* dialog) {
        second = {dialog->State().GetCellColour(1, 1), dialog->State().GetCellColour(1, 2)};
    });
    m_app->ShowFrame(m_doc, CChildFrame::Tabs);
    m_app->ExecuteCommand(33000);
    EXPECT_EQ(second, first);
}

// The trio choice's "Ширина" asks for the fixed column width in the
// program's one-number dialog; the number rounded is the new width.
TEST_F(ModelProgramTest, TrioChoiceAsksTheFixedWidthInTheOneNumberDialog)
{
    ASSERT_NE(m_app->ShowFrame(m_doc, CChildFrame::Tabs), nullptr);
    QString button, caption;
    m_steps->Answer<CICDlgChoiseTrio>([&](CICDlgChoiseTrio* dialog) {
        auto* fixed = dialog->findChild<QCheckBox*>();
        ASSERT_NE(fixed, nullptr);
        QTest::mouseClick(fixed, Qt::LeftButton, {}, QPoint(5, fixed->height() / 2));
        ASSERT_TRUE(dialog->WidthButton()->isVisible());
        QTest::mouseClick(dialog->WidthButton(), Qt::LeftButton);
        button = dialog->WidthButton()->text();
    });
    m_steps->Answer<CICDlgDoubleValue>([&](CICDlgDoubleValue* ask) {
        caption = ask->windowTitle();
        ask->Edit()->selectAll();
        QTest::keyClicks(ask->Edit(), QStringLiteral("72.5"));
        QTest::keyClick(ask->Edit(), Qt::Key_Return);
    });
    m_app->ExecuteCommand(33000);
    EXPECT_EQ(caption, QStringLiteral("Введите фиксированную ширину колонки"));
    EXPECT_EQ(button, QStringLiteral("Ширина = 73"));
    kv::DeleteProfileSection(QStringLiteral("DlgChoiseTrio"));
}

// The model view inscribes its pieces by the template of its drawing
// layer's parameters, and a template changed in the settings shows at once.
TEST_F(ModelProgramTest, ModelViewInscriptionsFollowTheSettingsTemplate)
{
    CChildFrame* frame = ShowQuickModel(4);   // sizes 84 to 100
    ASSERT_NE(frame, nullptr);
    CICModelView* view = frame->ModelView();
    ASSERT_NE(view, nullptr);
    const CICModelTrio* trio = m_doc->m_model.FindTrio(m_doc->m_model.GetBaseTrio());
    ASSERT_NE(trio, nullptr);
    auto* piece = dynamic_cast<CICDetalModel*>(trio->FindDetal(view->GetCurrentName()));
    ASSERT_NE(piece, nullptr);
    CICDrawParams* params = view->GetScreenDrawParams();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(piece->m_strText,
              m_doc->m_model.ExpandPieceText(piece, &trio->m_TrioDef, params->m_pieceAnnotation.m_strTemplate));
    EXPECT_TRUE(piece->m_strText.startsWith(piece->GetName())) << piece->m_strText.toStdString();

    params->m_pieceAnnotation.m_strTemplate = QStringLiteral("%DETAL% / %PARM1%");
    m_app->UpdateAllDocumentViews();   // what the settings sheet's OK does
    EXPECT_EQ(piece->m_strText, piece->GetName() + QStringLiteral(" / ") + trio->m_TrioDef.GetValue(0));

    // An emptied template writes no label, not one of the program's own.
    params->m_pieceAnnotation.m_strTemplate.clear();
    m_app->UpdateAllDocumentViews();
    EXPECT_TRUE(piece->m_strText.isEmpty()) << piece->m_strText.toStdString();
    params->m_pieceAnnotation.m_strTemplate = QStringLiteral("%DETAL%");
    m_app->UpdateAllDocumentViews();
    EXPECT_EQ(piece->m_strText, piece->GetName());
}

// Every message box while the trios are built is followed by the question
// whether to stop: "Прервать" leaves the model empty, "Продолжить" goes on,
// and "Больше не выводить это сообщение" ends the question for that build
// only.
TEST_F(ModelProgramTest, StopQuestionFollowsTheMessagesOfAModelBuild)
{
    // A message first in the algorithm: every trio's run shows it.
    CICAlgorithm& algorithm = m_doc->m_algorithm;
    algorithm.First();
    algorithm.Insert();
    algorithm.GetField(CICAlgorithm::colOperator)->SetAsInteger(1143);
    algorithm.SetOperand(QStringLiteral("\"Проверка\""));
    algorithm.Post();
    auto messages = [] {
        int n = 0;
        for (const auto& entry : kv::CurrentRecordingService()->shown)
            n += entry.text.startsWith(QStringLiteral("Проверка")) ? 1 : 0;
        return n;
    };

    AnswerStopQuestion(true, false);
    RebuildQuickModel(2, true);   // sizes 84 to 92
    EXPECT_EQ(m_doc->m_model.GetTrioCount(), 0);
    EXPECT_EQ(m_doc->m_bModelBuilding, 0);
    EXPECT_EQ(m_doc->m_bStopRequested, 0);

    // Ticked: no question after the messages of the other trios.
    kv::CurrentRecordingService()->Clear();
    AnswerStopQuestion(false, true);
    RebuildQuickModel(2);
    EXPECT_EQ(m_doc->m_model.GetTrioCount(), 3);
    EXPECT_GE(messages(), 3);

    // The next build asks again: on after the first trio, off after the
    // second.
    kv::CurrentRecordingService()->Clear();
    AnswerStopQuestion(false, false);
    AnswerStopQuestion(true, false);
    RebuildQuickModel(2, true);
    EXPECT_EQ(m_doc->m_model.GetTrioCount(), 0);
    EXPECT_GE(messages(), 2);

    // Without a build a message asks nothing.
    kv::MessageBox(QStringLiteral("Проверка"));
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// The model build's progress window is laid out for seven lines of text,
// 390 pixels wide, with the bar beside "Прервать" under the text.
TEST_F(ModelProgramTest, ModelBuildProgressWindowHasTheBarBesideItsButton)
{
    bool checked = false;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (checked)
            return;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* wnd = qobject_cast<CICProgressWnd*>(top);
            if (wnd == nullptr || !wnd->isVisible())
                continue;
            checked = true;
            auto* text = wnd->findChild<QLabel*>();
            auto* bar = wnd->findChild<QProgressBar*>();
            auto* button = wnd->findChild<QPushButton*>();
            ASSERT_TRUE(text && bar && button);
            EXPECT_EQ(button->text(), QStringLiteral("Прервать"));
            EXPECT_EQ(text->geometry().topLeft(), QPoint(10, 10));
            EXPECT_EQ(text->width(), 390);
            // Seven lines of the window's font.
            EXPECT_GE(text->height(), 7 * QFontMetrics(wnd->font()).height() - 7);
            EXPECT_EQ(wnd->width(), 410);
            EXPECT_EQ(wnd->height(), text->height() + button->height() + 30);
            EXPECT_EQ(button->geometry().right(), text->geometry().right());
            EXPECT_EQ(button->y(), text->geometry().bottom() + 1 + 10);
            // The bar beside the button, not under it.
            EXPECT_EQ(bar->x(), 10);
            EXPECT_EQ(bar->geometry().right() + 1, button->x() - 10);
            EXPECT_GT(bar->y(), button->y());
            EXPECT_LT(bar->geometry().bottom(), button->geometry().bottom());
            EXPECT_GE(wnd->rect().bottom(), button->geometry().bottom() + 10);
        }
    });
    probe.start();
    RebuildQuickModel(2);
    EXPECT_TRUE(checked);
    EXPECT_EQ(m_doc->m_model.GetTrioCount(), 3);
}

// The model view draws its pieces, on the screen and into a plotter's job,
// with the construction environment of the document: the calculator step
// of the current draft, changed after the model was shown, changes the
// drawing (at a step as large as a piece no inscription finds its place in
// the outline).
TEST_F(ModelProgramTest, ModelViewDrawsWithTheDraftsCalculatorStep)
{
    CChildFrame* frame = ShowQuickModel(2);
    ASSERT_NE(frame, nullptr);
    CICModelView* view = frame->ModelView();
    ASSERT_NE(view, nullptr);
    view->resize(800, 600);
    view->OnCommand(32787);
    CICDraft* draft = m_doc->GetCurrentDraft();
    ASSERT_NE(draft, nullptr);
    const auto drawn = [view] {
        CICFlow job;
        QString name;
        view->ExportToFlow(&job, view->GetPlotterDrawParams(), name);
        return std::pair{view->grab().toImage(), job.GetCount()};
    };
    const auto [shown, recorded] = drawn();
    const double step = draft->GetCalculatorStep();
    draft->SetCalculatorStep(1e12);
    const auto [coarse, coarseJob] = drawn();
    draft->SetCalculatorStep(step);
    EXPECT_NE(coarse, shown);
    EXPECT_LT(coarseJob, recorded);
    EXPECT_EQ(drawn(), std::pair(shown, recorded));
}

// "Отклонение,%" of a piece shows on its grain lines: with the draw
// parameters' "Рисовать отклонение" on, the model view and the draft view
// draw the allowed deviation beside the grain line.
TEST_F(ModelProgramTest, GrainLinesShowTheDeviationOfTheirPiece)
{
    // The row before the closing empty row.
    CICAlgorithm& alg = m_doc->m_algorithm;
    alg.GotoRecord(alg.GetNumRecords() - 1);
    alg.Insert();
    alg.GetField(CICAlgorithm::colOperator)->SetAsInteger(1040);
    alg.SetOperand(QStringLiteral("Перед 20"));
    alg.Post();
    m_app->RunActive();
    const auto differs = [](CICScrollView* view) {
        CICDrawBaseLineParams& grain = view->GetScreenDrawParams()->m_baseLine;
        grain.m_bDrawDeviation = 0;
        const QImage plain = view->grab().toImage();
        grain.m_bDrawDeviation = 1;
        grain.m_dDeviationLength = 100.0;
        const QImage drawn = view->grab().toImage();
        grain.m_bDrawDeviation = 0;
        return drawn != plain;
    };
    CICDraftView* draft = nullptr;
    for (CChildFrame* frame : m_app->ViewsOf(m_doc)->Frames())
        if (frame->GetKind() == CChildFrame::Tabs)
            draft = frame->TabView()->GetChild();
    ASSERT_NE(draft, nullptr);
    draft->resize(800, 600);
    EXPECT_TRUE(differs(draft));

    CChildFrame* frame = ShowQuickModel(2);
    ASSERT_NE(frame, nullptr);
    CICModelView* model = frame->ModelView();
    ASSERT_NE(model, nullptr);
    model->resize(800, 600);
    while (model->GetCurrentName() != QStringLiteral("Перед") && model->OnCommand(ID_MODEL_NEXT_PIECE)) {
    }
    ASSERT_EQ(model->GetCurrentName(), QStringLiteral("Перед"));
    EXPECT_TRUE(differs(model));
}

// A nest of several sizes (three chosen in "Сетка") shows one grain line:
// the one of the widest piece, which the nest marks.
TEST_F(ModelProgramTest, NestOfSizesShowsOnlyTheWidestPiecesGrainLine)
{
    CChildFrame* frame = ShowQuickModel(2);   // sizes 84 to 92
    ASSERT_NE(frame, nullptr);
    CICModelView* view = frame->ModelView();
    ASSERT_NE(view, nullptr);
    view->resize(800, 600);
    ChooseSizes84To92(*m_steps, view);
    CICDocViews* views = m_app->ViewsOf(m_doc);
    std::vector<int> enabled;
    int widest = -1;
    for (int trio = 0; trio < views->GetTrioCount(); ++trio) {
        if (!views->IsTrioEnabled(trio))
            continue;
        enabled.push_back(trio);
        for (const CICModelViewSource::Piece& p : views->GetPieces(trio, view->GetCurrentName())) {
            ASSERT_NE(p.detal, nullptr);
            const CICDetalObject* grain = p.detal->FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindBaseLine), 0);
            ASSERT_NE(grain, nullptr);
            if (static_cast<const CICDetalKindBaseLine*>(grain->GetKind())->m_bShown)
                widest = trio;
        }
    }
    ASSERT_EQ(enabled.size(), 3u);
    ASSERT_GE(widest, 0);
    // Only the grain lines are drawn: the nest shows what the widest piece
    // shows alone.
    CICDrawParams* params = view->GetScreenDrawParams();
    const CICDrawParams saved = *params;
    for (int kind = 0; kind < params->GetKindCount(); ++kind)
        params->SetKindDrawn(kind, kind == 4);
    const QImage nest = view->grab().toImage();
    for (int trio : enabled)
        views->SetTrioEnabled(trio, trio == widest);
    const QImage alone = view->grab().toImage();
    *params = saved;
    EXPECT_EQ(nest, alone);
}

// "Окно → Новое окно" on a model window of three trios chosen in "Сетка":
// the new window, about as large as the first, shows the same three and is
// fitted to its size as "Показать модель" fits; the first window keeps
// drawing all three. Again from the new window.
TEST_F(ModelProgramTest, NewWindowOfAModelKeepsItsTriosAndIsFitted)
{
    CChildFrame* frame = ShowQuickModel(2);   // sizes 84 to 92
    ASSERT_NE(frame, nullptr);
    CICModelView* first = frame->ModelView();
    ASSERT_NE(first, nullptr);
    ChooseSizes84To92(*m_steps, first);
    const QString sizes = first->GetBar()->GetText(IDC_BAR_SIZE);
    ASSERT_EQ(sizes, QStringLiteral("84-92"));
    const auto drawn = [](CICModelView* view) {
        view->grab();
        return view->GetDrawnCount();
    };
    ASSERT_EQ(drawn(first), 3);

    QAction* newWindow = MenuEntry(m_app->MainFrame(), QStringLiteral("Окно"), QStringLiteral("Новое окно"));
    ASSERT_NE(newWindow, nullptr);
    CICModelView* previous = first;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        newWindow->trigger();
        CChildFrame* opened = m_app->GetActiveFrame();
        ASSERT_NE(opened, nullptr);
        CICModelView* view = opened->ModelView();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view, previous);
        // Where the window it copies is, a title lower.
        EXPECT_GT(opened->y(), frame->y());
        EXPECT_GT(opened->height(), frame->height() - 50);
        EXPECT_GT(opened->width(), frame->width() - 50);
        QApplication::processEvents();
        EXPECT_EQ(drawn(view), 3);
        EXPECT_EQ(view->GetBar()->GetText(IDC_BAR_SIZE), sizes);
        EXPECT_EQ(drawn(first), 3);
        EXPECT_EQ(first->GetBar()->GetText(IDC_BAR_SIZE), sizes);
        // Fitted to the size it has: fitting again changes nothing.
        EXPECT_TRUE(view->IsFitted());
        const double scale = view->GetScale();
        view->OnCommand(32787);
        EXPECT_DOUBLE_EQ(view->GetScale(), scale);
        previous = view;
    }
}

// "Печать гр&уппы лекал" prints the chosen pieces one after the other and
// leaves the window on the last of them: its bar then names that piece with
// that piece's own area, and the buttons fit it. The same the second time.
TEST_F(ModelProgramTest, PrintedGroupLeavesTheBarOnTheShownPiece)
{
    CChildFrame* frame = ShowQuickModel(1);
    ASSERT_NE(frame, nullptr);
    CICModelView* view = frame->ModelView();
    ASSERT_NE(view, nullptr);
    CICModelViewBar1* bar = view->GetBar();
    // The second piece's area as the next-piece button shows it.
    QTest::mouseClick(bar->GetButton(ID_MODEL_NEXT_PIECE), Qt::LeftButton);
    const QString last = view->GetCurrentName(), lastArea = bar->GetText(IDC_BAR_AREA);
    QTest::mouseClick(bar->GetButton(ID_MODEL_PREV_PIECE), Qt::LeftButton);
    ASSERT_NE(bar->GetText(IDC_BAR_AREA), lastArea);
    QTemporaryDir out;
    // The printer stands in for the device: a file, without the print dialog.
    view->m_bDirectPrint = 1;
    QAction* group = MenuEntry(m_app->MainFrame(), QStringLiteral("Файл"), QStringLiteral("Печать группы лекал"));
    ASSERT_NE(group, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NE(view->GetCurrentName(), last);
        const QString pdf = out.filePath(QStringLiteral("group%1.pdf").arg(round));
        QPrinter& printer = CICScrollView::ProgramPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        m_steps->Answer<CICGroupPrintDlg>([](CICGroupPrintDlg* dialog) {
            dialog->SelectAll(true);
            dialog->accept();
        });
        // Enabled on idle, as the menus show it.
        ASSERT_TRUE(QTest::qWaitFor([group] { return group->isEnabled(); }));
        group->trigger();
        EXPECT_TRUE(QFileInfo(pdf).size() > 0);
        EXPECT_EQ(view->GetCurrentName(), last);
        EXPECT_EQ(bar->GetText(IDC_BAR_PIECE_NAME), last);
        EXPECT_EQ(bar->GetText(IDC_BAR_AREA), lastArea);
        EXPECT_FALSE(bar->GetButton(ID_MODEL_NEXT_PIECE)->isEnabled());
        EXPECT_TRUE(bar->GetButton(ID_MODEL_PREV_PIECE)->isEnabled());
        QTest::mouseClick(bar->GetButton(ID_MODEL_PREV_PIECE), Qt::LeftButton);
    }
    CICScrollView::ProgramPrinter().setOutputFormat(QPrinter::NativeFormat);
}

// "Показать наметочные" says in every model window whether the basting
// lines are drawn: switched off in one window, the other's box follows;
// the settings' "Окно модели" switching them on again checks both boxes.
TEST_F(ModelProgramTest, BastingBoxFollowsTheSetInEveryModelWindow)
{
    CChildFrame* frame = ShowQuickModel(1);
    ASSERT_NE(frame, nullptr);
    CICModelView* first = frame->ModelView();
    ASSERT_NE(first, nullptr);
    QAction* newWindow = MenuEntry(m_app->MainFrame(), QStringLiteral("Окно"), QStringLiteral("Новое окно"));
    ASSERT_NE(newWindow, nullptr);
    newWindow->trigger();
    CICModelView* second = m_app->GetActiveFrame()->ModelView();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    CICDrawParams* window = m_params->GetDrawParams(1);
    for (CICModelView* clicked : {second, first}) {
        QCheckBox* box = clicked->GetBar()->GetBastingBox();
        ASSERT_TRUE(box->isChecked());
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
        EXPECT_FALSE(window->IsKindDrawn(5));
        for (CICModelView* view : {first, second})
            EXPECT_FALSE(view->GetBar()->GetBastingBox()->isChecked()) << (view == clicked);
        window->SetKindDrawn(5, true);
        m_app->UpdateAllDocumentViews();   // the settings sheet's OK
        for (CICModelView* view : {first, second})
            EXPECT_TRUE(view->GetBar()->GetBastingBox()->isChecked()) << (view == clicked);
    }
}

// The area on the model window's bar is in the settings' output units as
// they stand: after the settings' OK with other units the open window shows
// what a window opened then shows, and back again.
TEST_F(ModelProgramTest, PieceAreaFollowsTheOutputUnits)
{
    CChildFrame* frame = ShowQuickModel(1);
    ASSERT_NE(frame, nullptr);
    CICModelView* view = frame->ModelView();
    ASSERT_NE(view, nullptr);
    const QString before = view->GetBar()->GetText(IDC_BAR_AREA);
    const int units = m_params->m_nOutputUnits;
    QAction* newWindow = MenuEntry(m_app->MainFrame(), QStringLiteral("Окно"), QStringLiteral("Новое окно"));
    ASSERT_NE(newWindow, nullptr);
    for (const int other : {units == 0 ? 1 : 0, units}) {
        m_params->m_nOutputUnits = other;
        m_app->UpdateAllDocumentViews();   // the settings sheet's OK
        m_app->GetActiveFrame()->setFocus();
        newWindow->trigger();
        CICModelView* fresh = m_app->GetActiveFrame()->ModelView();
        ASSERT_NE(fresh, nullptr);
        ASSERT_NE(fresh, view);
        EXPECT_EQ(view->GetBar()->GetText(IDC_BAR_AREA), fresh->GetBar()->GetText(IDC_BAR_AREA)) << other;
        EXPECT_EQ(view->GetBar()->GetText(IDC_BAR_AREA) == before, other == units) << other;
    }
}

// The model window's title names the trio its size-sign set is at, beside
// the file's name: "Юбка.cnstr (88:164:2) Модель", and the "*" of the
// model not saved.
TEST_F(ModelProgramTest, ModelWindowTitleNamesTheTrio)
{
    CChildFrame* model = ShowQuickModel(2);
    ASSERT_NE(model, nullptr);
    CICModelTrioDef base;
    m_doc->m_model.GetMainLadderon().GetBaseTrioValues(base);
    const QString trio = base.GetValue(0) + QLatin1Char(':') + base.GetValue(1) + QLatin1Char(':') + base.GetValue(2);
    EXPECT_EQ(trio, QStringLiteral("88:164:2"));
    EXPECT_EQ(model->windowTitle(),
              QFileInfo(m_doc->GetPathName()).fileName() + QStringLiteral(" (") + trio + QStringLiteral(") Модель*"));
}

// "Пояснение" of the formula window: Ctrl+Т on the grid opens the file its
// formula names in the explanations folder of the settings (changed after
// the start) with the desktop's program; the Формулы menu's entry, on a
// formula without a file, asks for one there and names it in the formula.
TEST_F(ModelProgramTest, ExplanationOpensTheFormulasFileOrNamesAChosenOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"talia.txt", "bedro.txt"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    OpenedFiles opened;
    // Only the formula window has it.
    QAction* entry = MenuEntry(m_app->MainFrame(), QStringLiteral("Формулы"), QStringLiteral("Пояснение"));
    ASSERT_NE(entry, nullptr);
    for (CChildFrame* frame : m_app->Frames()) {
        m_app->MainFrame()->MdiArea()->setActiveSubWindow(frame);
        m_app->MainFrame()->UpdateCommandStates();
        EXPECT_FALSE(entry->isEnabled()) << frame->GetKind();
    }
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    m_params->m_strAddInfoPath = folder.path();
    CICDbGrid* grid = view->GetGrid();
    ClickCell(grid, 2, 2);
    CICFormulas& formulas = m_doc->m_formulas;
    const int record = formulas.GetCurRecord();
    ASSERT_GE(record, 0);
    const QString explanation = formulas.GetText(record, CICFormulas::fldName);
    formulas.Edit();
    formulas.GetField(CICFormulas::fldName)->SetAsString(explanation + QStringLiteral(" [talia.txt]"));
    formulas.Post();

    QTest::sendKeyEvent(QTest::Click, grid, Qt::Key(0x0422), QStringLiteral("т"), Qt::ControlModifier);   // Ctrl+Т
    EXPECT_EQ(opened.paths, QStringList{folder.filePath(QStringLiteral("talia.txt"))});

    formulas.Edit();
    formulas.GetField(CICFormulas::fldName)->SetAsString(explanation);
    formulas.Post();
    m_app->MainFrame()->UpdateCommandStates();
    EXPECT_TRUE(entry->isEnabled());
    EXPECT_EQ(entry->text().section(QLatin1Char('\t'), 1), QStringLiteral("Ctrl^Т"));
    QString started;
    m_steps->Answer<QFileDialog>([&](QFileDialog* dialog) {
        started = dialog->directory().path();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, QStringLiteral("bedro.txt"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    entry->trigger();
    EXPECT_EQ(started, folder.path());
    EXPECT_EQ(formulas.GetText(record, CICFormulas::fldName), explanation + QStringLiteral(" [bedro.txt]"));
    EXPECT_EQ(opened.paths.size(), 1);
}

// Ctrl+Т on a formula whose text names no file that is there: a "]" before
// the first "[" names nothing, a name in brackets may be missing. The
// dialog asks in the explanations folder and the chosen name is put after
// the text in brackets; the first bracket still names the file opened, so
// the second Ctrl+Т asks again, and its Cancel leaves the text.
TEST_F(ModelProgramTest, ExplanationWithoutAFileThereAsksAndAppendsTheChosenName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile chosen(folder.filePath(QStringLiteral("bedro.txt")));
    ASSERT_TRUE(chosen.open(QIODevice::WriteOnly));
    chosen.close();
    OpenedFiles opened;
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    m_params->m_strAddInfoPath = folder.path();
    CICDbGrid* grid = view->GetGrid();
    ClickCell(grid, 2, 2);
    CICFormulas& formulas = m_doc->m_formulas;
    const int record = formulas.GetCurRecord();
    ASSERT_GE(record, 0);
    const auto pressCtrlTe = [grid] {
        QTest::sendKeyEvent(QTest::Click, grid, Qt::Key(0x0422), QStringLiteral("т"), Qt::ControlModifier);
    };
    for (const QString& text : {QStringLiteral("Талия ] см [обхват"), QStringLiteral("Талия [nothere.txt]")}) {
        SCOPED_TRACE(text.toStdString());
        formulas.Edit();
        formulas.GetField(CICFormulas::fldName)->SetAsString(text);
        formulas.Post();
        int asked = 0;
        m_steps->Answer<QFileDialog>([&](QFileDialog* dialog) {
            ++asked;
            EXPECT_EQ(dialog->directory().path(), folder.path());
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            QTest::keyClicks(name, QStringLiteral("bedro.txt"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        pressCtrlTe();
        EXPECT_EQ(asked, 1);
        const QString named = text + QStringLiteral(" [bedro.txt]");
        EXPECT_EQ(formulas.GetText(record, CICFormulas::fldName), named);
        m_steps->Answer<QFileDialog>([&](QFileDialog* dialog) {
            ++asked;
            dialog->reject();
        });
        pressCtrlTe();
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(formulas.GetText(record, CICFormulas::fldName), named);
        EXPECT_TRUE(opened.paths.isEmpty());
    }
}

// A referenced file that is there but that the desktop cannot open is
// reported each time it is asked for; the formula keeps its text.
TEST_F(ModelProgramTest, ExplanationThatCannotBeOpenedIsReported)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("talia.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const kv::DocumentOpener desktop = kv::InstallDocumentOpener([](const QString&) { return false; });
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    m_params->m_strAddInfoPath = folder.path();
    CICDbGrid* grid = view->GetGrid();
    ClickCell(grid, 2, 2);
    CICFormulas& formulas = m_doc->m_formulas;
    const int record = formulas.GetCurRecord();
    ASSERT_GE(record, 0);
    const QString text = formulas.GetText(record, CICFormulas::fldName) + QStringLiteral(" [talia.txt]");
    formulas.Edit();
    formulas.GetField(CICFormulas::fldName)->SetAsString(text);
    formulas.Post();
    const QString message = kv::FormatStr(10043, folder.filePath(QStringLiteral("talia.txt")));
    for (int time = 1; time <= 2; ++time) {
        kv::CurrentRecordingService()->Clear();
        QTest::sendKeyEvent(QTest::Click, grid, Qt::Key(0x0422), QStringLiteral("т"), Qt::ControlModifier);   // Ctrl+Т
        ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 1) << time;
        EXPECT_EQ(kv::CurrentRecordingService()->shown.front().text, message);
        EXPECT_EQ(formulas.GetText(record, CICFormulas::fldName), text);
    }
    kv::InstallDocumentOpener(desktop);
}

// The table formula of a row opens from Ctrl+Enter and from the grid's
// context menu, as does the explanation.
TEST_F(ModelProgramTest, TableFormulaAndExplanationOpenFromKeyAndContextMenu)
{
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    CICDbGrid* grid = view->GetGrid();
    QRect cell;
    ASSERT_TRUE(grid->GetCellRect(2, 2, &cell));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    int asked = 0;
    m_steps->Answer<CDlgNewTableVar>([&](CDlgNewTableVar*) { ++asked; });
    QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);

    m_steps->Menu(QStringLiteral("Табличная формула\tCtrl^Enter"));
    m_steps->Answer<CDlgNewTableVar>([&](CDlgNewTableVar*) { ++asked; });
    const auto rightClick = [&] { QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::NoModifier, cell.center()); };
    rightClick();
    EXPECT_EQ(asked, 2);

    bool enabled = false;
    m_steps->Menu(QStringLiteral("Пояснение\tCtrl^Т"), &enabled);
    m_steps->Answer<QFileDialog>([](QFileDialog*) {});
    rightClick();
    EXPECT_TRUE(enabled);
}

// Формулы → Табель мер: the sheet opens on its last row, F4 recalculates
// what was just typed into a formula and F1 opens the sheet's page.
TEST_F(ModelProgramTest, MeasureSheetRecalculatesOnF4AndHasItsOwnHelp)
{
    AppHelp::Install(*m_app);
    auto* help = new kv::RecordingHelpService;
    std::unique_ptr<kv::HelpService> previous = kv::InstallHelpService(std::unique_ptr<kv::HelpService>(help));
    CICMeasureReportWithRealValues* table = m_doc->m_model.GetDocument(0);
    ASSERT_NE(table, nullptr);
    const int last = table->GetNumRecords() - 1;
    int current = -1;
    double value = 0;
    m_steps->Answer<CDlgMeasureReport>([&](CDlgMeasureReport* sheet) {
        current = table->GetCurRecord();
        CICDbGrid* grid = sheet->Grid();
        const int column = FormulaColumn(grid);
        QRect cell;
        ASSERT_TRUE(grid->GetCellRect(grid->GetFixedRowCount() + last, column, &cell));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        // Typing starts the cell's editor; the old formula is replaced.
        QTest::keyClick(grid, Qt::Key_2);
        QWidget* typing = QApplication::focusWidget();
        ASSERT_NE(typing, nullptr);
        QTest::keyClick(typing, Qt::Key_Home);
        QTest::keyClick(typing, Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClicks(typing, QStringLiteral("20+3"));
        QTest::keyClick(typing, Qt::Key_F4);
        value = table->GetField(CICMeasureReport::fldValue)->GetAsDouble(table->GetRecordPtr(last));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    });
    EXPECT_TRUE(m_app->ExecuteCommand(32957));
    EXPECT_EQ(current, last);
    EXPECT_EQ(table->GetText(last, CICMeasureReport::fldFormula), QStringLiteral("20+3"));
    EXPECT_EQ(value, 23.0);
    EXPECT_EQ(help->topics, QList<unsigned>{CDlgMeasureReport::kHelpContext});
    kv::InstallHelpService(std::move(previous));
}

// Формулы → Параметры размножения: a value typed into a combo is chosen at
// once, and a base typed beyond the maximum pulls the maximum along; what
// is typed on the way to a value chooses nothing.
TEST_F(ModelProgramTest, GradingParametersTakeTypedValuesAtOnce)
{
    QString max, min;
    m_steps->Answer<CDlgStandart>([&](CDlgStandart* dialog) {
        auto type = [](QComboBox* combo, const QString& text) {
            QLineEdit* edit = combo->lineEdit();
            edit->selectAll();
            QTest::keyClicks(edit, text);
        };
        type(dialog->Combo(2), QStringLiteral("92"));   // the maximum size
        type(dialog->Combo(0), QStringLiteral("112"));  // the base size
        max = dialog->Combo(2)->currentText();
        type(dialog->Combo(1), QStringLiteral("104"));  // the minimum size
        type(dialog->Combo(0), QStringLiteral("108"));
        min = dialog->Combo(1)->currentText();
        dialog->reject();
    });
    EXPECT_TRUE(m_app->ExecuteCommand(32812));
    EXPECT_EQ(max, QStringLiteral("112"));
    EXPECT_EQ(min, QStringLiteral("104"));   // not pulled down on the way to 108
}

// Сервис → Типовые формулы, a new set: its 23 rows are shown whole, and
// every column at least as wide as its caption; a formula typed into it is
// evaluated by F4, Ctrl+I inserts a row and Ctrl+Enter starts a table
// formula.
TEST_F(ModelProgramTest, NewStandardFormulaSetShowsAndEditsItsRows)
{
    AnswerNewFile<CICDlgChoiseStandartFormulas>(QStringLiteral("skirts"), 3180);
    int rows = 0, records = 0, tables = 0;
    QString value, unitsShown;
    std::vector<std::pair<int, int>> heights, widths;
    m_steps->Answer<CICDlgStandartFormulas>([&](CICDlgStandartFormulas* dialog) {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        CICDbGrid* grid = dialog->Grid();
        rows = grid->GetRowCount() - grid->GetFixedRowCount();
        const int line = grid->fontMetrics().height();
        for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row)
            heights.emplace_back(grid->GetRowHeight(row), line);
        for (int column = grid->GetFixedColumnCount(); column < grid->GetColumnCount(); ++column)
            widths.emplace_back(grid->GetColumnWidth(column),
                                grid->fontMetrics().horizontalAdvance(grid->GetItemText(0, column)));
        // The formula of the first row.
        CICFormulas& formulas = dialog->Formulas();
        const int column = FormulaColumn(grid);
        ClickCell(grid, grid->GetFixedRowCount(), column);
        QTest::keyClick(grid, Qt::Key_2);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("+3"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        value = formulas.GetText(0, CICFormulas::fldShowValue);
        QTest::keyClick(grid, Qt::Key_I, Qt::ControlModifier);
        records = formulas.GetNumRecords();
        m_steps->Answer<CDlgNewTableVar>([&](CDlgNewTableVar*) { ++tables; });
        QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
        // "Единицы измерения": the units dialog; centimetres.
        m_steps->Answer<CICDlgUnits>([](CICDlgUnits* units) {
            QTest::mouseClick(units->Group()->button(2), Qt::LeftButton);
            units->accept();
        });
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Единицы измерения"))
                QTest::mouseClick(button, Qt::LeftButton);
        unitsShown = dialog->UnitsEdit()->text();
    });
    EXPECT_TRUE(m_app->ExecuteCommand(32961));
    EXPECT_EQ(rows, 23);
    EXPECT_EQ(value, QStringLiteral("5."));
    EXPECT_EQ(records, 24);
    EXPECT_EQ(tables, 1);
    EXPECT_EQ(unitsShown, QStringLiteral("см"));
    for (const auto& [height, line] : heights)
        EXPECT_GE(height, line);
    for (const auto& [width, text] : widths)
        EXPECT_GE(width, text);
}

// Сервис → Таблицы соответствий, a new table: Ctrl+I inserts a row into
// the table whose grid has the focus, Ctrl+Y deletes one.
TEST_F(ModelProgramTest, CorrespondenceTablesInsertAndDeleteRowsByKey)
{
    AnswerNewFile<CICDlgChoiseAccordance>(QStringLiteral("T1"), 3179);
    int heights = 0, inserted = 0, deleted = 0, sizes = 0;
    m_steps->Answer<CICDlgAccordance>([&](CICDlgAccordance* dialog) {
        CICDataSet* table = dialog->Accordance().GetTable(1);
        heights = table->GetNumRecords();
        CICDbGrid* grid = nullptr;
        for (CICDbGrid* g : dialog->findChildren<CICDbGrid*>())
            if (g->GetDataSet() == table)
                grid = g;
        ASSERT_NE(grid, nullptr);
        ClickCell(grid, 2, 1);
        QTest::keyClick(grid, Qt::Key_I, Qt::ControlModifier);
        inserted = table->GetNumRecords();
        QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
        deleted = table->GetNumRecords();
        sizes = dialog->Accordance().GetTable(0)->GetNumRecords();
    });
    EXPECT_TRUE(m_app->ExecuteCommand(32960));
    EXPECT_EQ(heights, 23);
    EXPECT_EQ(inserted, 24);
    EXPECT_EQ(deleted, 22);
    EXPECT_EQ(sizes, 23);
}

// Сервис → Таблицы соответствий when the size-sign folder cannot be made (a
// plain file holds its place): the new table's "Сохранить" says 2143 with
// the folder, twice, writes nothing and leaves the dialog open on its rows.
TEST_F(ModelProgramTest, CorrespondenceTableSaveReportsAFolderThatCannotBeMade)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("signs"));
    {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("x");
    }
    const QString kept = m_params->m_strSizeSignPath;
    m_params->m_strSizeSignPath = folder;
    AnswerNewFile<CICDlgChoiseAccordance>(QStringLiteral("T1"), 3179);
    QStringList said;
    bool open = false;
    int heights = 0;
    m_steps->Answer<CICDlgAccordance>([&](CICDlgAccordance* dialog) {
        for (int time = 0; time < 2; ++time) {
            kv::CurrentRecordingService()->Clear();
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("Сохранить"))
                    QTest::mouseClick(button, Qt::LeftButton);
            said << Shown();
        }
        open = dialog->isVisible();
        heights = dialog->Accordance().GetTable(1)->GetNumRecords();
    });
    EXPECT_TRUE(m_app->ExecuteCommand(32960));
    m_params->m_strSizeSignPath = kept;
    const QString message = kv::LoadStr(2143);
    ASSERT_EQ(said.size(), 2) << said.join(QLatin1Char('|')).toStdString();
    for (const QString& text : said) {
        EXPECT_TRUE(text.contains(folder)) << text.toStdString();
        EXPECT_FALSE(message.isEmpty());
    }
    EXPECT_TRUE(open);
    EXPECT_EQ(heights, 23);
    EXPECT_TRUE(QFileInfo(folder).isFile());
}

// Escape closes the correspondence tables also when a table has the focus.
TEST_F(ModelProgramTest, CorrespondenceTablesCloseWithEscapeFromATable)
{
    AnswerNewFile<CICDlgChoiseAccordance>(QStringLiteral("T1"), 3179);
    bool closed = false;
    m_steps->Answer<CICDlgAccordance>([&closed](CICDlgAccordance* dialog) {
        auto* grid = dialog->findChild<CICDbGrid*>();
        ASSERT_NE(grid, nullptr);
        ClickCell(grid, 2, 1);
        QTest::keyClick(grid, Qt::Key_Escape);
        closed = !dialog->isVisible();
    });
    EXPECT_TRUE(m_app->ExecuteCommand(32960));
    EXPECT_TRUE(closed);
}

// The formula window names the focused row in the status bar ("СТРОКА"
// and its grid row, the word alone once the grid loses the focus) and,
// opened again, puts the focus back on that row.
TEST_F(ModelProgramTest, FormulaWindowShowsAndKeepsItsRow)
{
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    CICDbGrid* grid = view->GetGrid();
    ClickCell(grid, 5, 2);
    CICStatusPanes* panes = m_app->MainFrame()->StatusPanes();
    EXPECT_EQ(panes->GetPaneText(2), QStringLiteral("СТРОКА 5"));
    const int record = m_doc->m_formulas.GetCurRecord();
    m_app->MainFrame()->OutputBar()->Input()->setFocus();
    EXPECT_EQ(panes->GetPaneText(2), QStringLiteral("СТРОКА"));

    for (CChildFrame* frame : m_app->Frames())
        if (frame->GetKind() == CChildFrame::Formulas)
            frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_doc->m_formulas.GotoRecord(0);
    view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(m_doc->m_formulas.GetCurRecord(), record);
    EXPECT_EQ(view->GetGrid()->GetFocusCell().row, 5);
}

// The table editor of a table formula: its menu "Операции с таблицей"
// inserts a column before the focused one and deletes the focused column;
// "Печать" prints the table.
TEST_F(ModelProgramTest, TableEditorMenuInsertsAndDeletesColumnsAndPrints)
{
    CICFormulas& formulas = m_doc->m_formulas;
    const int row = FormulaRow(QStringLiteral("Шю"));
    ASSERT_GE(row, 0);
    PutTable(row, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
             {QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")});
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    formulas.GotoRecord(row);
    int columns = 0, inserted = 0, deleted = 0, printed = 0;
    bool insertEnabled = false, deleteEnabled = false;
    m_steps->Answer<CDlgTableVarEdit>([&](CDlgTableVarEdit* editor) {
        CGridCtrl* grid = editor->Grid();
        columns = grid->GetColumnCount();
        ClickCell(grid, 1, 2);
        QMenuBar* bar = editor->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        ASSERT_FALSE(bar->actions().isEmpty());
        // The menu bar's menu opens and its entry is chosen; the menu is
        // gone once the step has run.
        const auto openMenu = [bar] {
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(bar->actions().front()).center());
            for (int i = 0; i < 200 && (i < 3 || QApplication::activePopupWidget() != nullptr); ++i)
                QTest::qWait(10);
        };
        m_steps->Menu(QStringLiteral("Вставить столбец"), &insertEnabled);
        openMenu();
        inserted = grid->GetColumnCount();
        m_steps->Menu(QStringLiteral("Удалить столбец"), &deleteEnabled);
        openMenu();
        deleted = grid->GetColumnCount();
        m_steps->Answer<QPrintDialog>([&](QPrintDialog*) { ++printed; });
        for (QPushButton* button : editor->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Печать"))
                QTest::mouseClick(button, Qt::LeftButton);
    });
    QTest::keyClick(view->GetGrid(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(columns, 4);
    EXPECT_TRUE(insertEnabled);
    EXPECT_EQ(inserted, 5);
    EXPECT_TRUE(deleteEnabled);
    EXPECT_EQ(deleted, 4);
    EXPECT_EQ(printed, 1);
}

// "Заново сформировать ячейки таблицы" of a table without steps asks in
// the three-value dialog for the base value and the step along the
// parameter (its up-downs step by the document's unit, 2,5 reads as 2.5),
// and fills the row from them; asked again, it offers the step the table
// now has. Cancel changes nothing.
TEST_F(ModelProgramTest, TableCellRulesAskTheStepsAndFillTheCells)
{
    CICFormulas& formulas = m_doc->m_formulas;
    const int row = FormulaRow(QStringLiteral("Шю"));
    ASSERT_GE(row, 0);
    // Headers the parameter's value does not reach: the base cell is the
    // first one.
    PutTable(row, {QStringLiteral("90001"), QStringLiteral("90002"), QStringLiteral("90003")}, {},
             QStringLiteral("T(Пб)"));
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    const double increments[] = {10, 1, 0.1, 0.001, 0.01, 0.01};
    const int units = formulas.GetUnitsIndex();
    const double increment = units >= 0 && units < 6 ? increments[units] : 0.1;

    struct Asked
    {
        QString caption, prompt[3], value[3];
        bool shown[3] = {}, spins[3] = {};
        QString reformatted, spunUp, spunDown;
    };
    // One fill from the editor: the rules dialog answered by typing the
    // base value and the step (or Cancel); the grid's data row after it.
    const auto fill = [&](const QString& base, const QString& step, bool ok, Asked* asked) {
        QStringList cells;
        m_steps->Answer<CDlgTableVarEdit>([&](CDlgTableVarEdit* editor) {
            m_steps->Answer<CICDlgStr3Value>([&](CICDlgStr3Value* dialog) {
                asked->caption = dialog->windowTitle();
                for (int i = 0; i < 3; ++i) {
                    asked->prompt[i] = dialog->findChild<QLabel*>(QString::number(4830 + i))->text();
                    asked->value[i] = dialog->Edit(i)->text();
                    asked->shown[i] = dialog->Edit(i)->isVisible();
                    asked->spins[i] = dialog->UpDown(i)->isVisible();
                }
                const auto type = [](QLineEdit* edit, const QString& text) {
                    QTest::mouseClick(edit, Qt::LeftButton);
                    edit->setFocus();
                    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(edit, text);
                };
                type(dialog->Edit(0), base);
                type(dialog->Edit(1), step);
                QTest::keyClick(dialog->Edit(1), Qt::Key_Tab);   // leaves the box
                asked->reformatted = dialog->Edit(1)->text();
                const QList<QToolButton*> arrows = dialog->UpDown(1)->findChildren<QToolButton*>();
                if (arrows.size() == 2) {
                    QTest::mouseClick(arrows[0], Qt::LeftButton);
                    asked->spunUp = dialog->Edit(1)->text();
                    QTest::mouseClick(arrows[1], Qt::LeftButton);
                    asked->spunDown = dialog->Edit(1)->text();
                }
                // Enter does not close it; its buttons do.
                QTest::keyClick(dialog->Edit(0), Qt::Key_Return);
                EXPECT_TRUE(dialog->isVisible());
                auto* button = dialog->findChild<QPushButton*>(ok ? QStringLiteral("4839") : QStringLiteral("4840"));
                ASSERT_NE(button, nullptr);
                QTest::mouseClick(button, Qt::LeftButton);
            });
            for (QPushButton* button : editor->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("Заново сформировать ячейки таблицы"))
                    QTest::mouseClick(button, Qt::LeftButton);
            for (int c = 1; c < editor->Grid()->GetColumnCount(); ++c)
                cells << editor->Grid()->GetItemText(1, c);
            for (QPushButton* button : editor->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("OK"))
                    QTest::mouseClick(button, Qt::LeftButton);
        });
        formulas.GotoRecord(row);
        QTest::keyClick(view->GetGrid(), Qt::Key_Return, Qt::ControlModifier);
        return cells;
    };

    Asked first;
    EXPECT_EQ(fill(QStringLiteral("10"), QStringLiteral("2,5"), true, &first),
              QStringList({QStringLiteral("10"), QStringLiteral("12.5"), QStringLiteral("15")}));
    EXPECT_EQ(first.caption, QStringLiteral("Правила изменения ячеек таблицы"));
    EXPECT_EQ(first.prompt[0], QStringLiteral("Значение таблицы для \"Пб\"=90001:"));
    EXPECT_EQ(first.prompt[1], QStringLiteral("Шаг изменения по параметру \"Пб\":"));
    EXPECT_TRUE(first.shown[0]);
    EXPECT_TRUE(first.shown[1]);
    EXPECT_FALSE(first.shown[2]);   // one data row: no step along a second parameter
    EXPECT_TRUE(first.spins[1]);
    EXPECT_EQ(first.value[0], QString());
    EXPECT_EQ(first.value[1], QString());   // a new table has no step
    EXPECT_EQ(first.reformatted, QStringLiteral("2.5"));
    EXPECT_DOUBLE_EQ(first.spunUp.toDouble(), 2.5 + increment) << units;
    EXPECT_EQ(first.spunDown, QStringLiteral("2.5"));
    const CICTableVar* stored = formulas.GetTable(row);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetCell(2, 0), QStringLiteral("15"));

    // The second time the table's step is offered; the base cell changes
    // with the steps typed.
    Asked second;
    EXPECT_EQ(fill(QStringLiteral("1"), QStringLiteral("-1"), true, &second),
              QStringList({QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("-1")}));
    EXPECT_EQ(second.value[0], QStringLiteral("10"));
    EXPECT_EQ(second.value[1], QStringLiteral("2.5"));

    Asked cancelled;
    EXPECT_EQ(fill(QStringLiteral("7"), QStringLiteral("7"), false, &cancelled),
              QStringList({QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("-1")}));
    EXPECT_EQ(formulas.GetTable(row)->GetCell(2, 0), QStringLiteral("-1"));
}

// A fill of a two-parameter table with the first step left empty: each
// column goes on from its own cell in the base row, the base cell taking
// the typed value; the same fill again gives the same table. Both steps
// empty leave every cell but the base one.
TEST_F(ModelProgramTest, FillWithoutTheFirstStepGoesOnFromEachColumnsBaseCell)
{
    CICFormulas& formulas = m_doc->m_formulas;
    const int row = FormulaRow(QStringLiteral("Шю"));
    ASSERT_GE(row, 0);
    auto* table = new CICTableVar;
    table->SetParam1Name(QStringLiteral("Пб"));
    table->SetParam2Name(QStringLiteral("Пт"));
    table->SetDimensions(3, 2);
    for (int i = 0; i < 3; ++i) {
        table->SetRowHeader(i, QString::number(90001 + i));   // no current value among them
        table->SetCell(i, 0, QString::number(i + 1));
        table->SetCell(i, 1, QString::number(10 * (i + 1)));
    }
    table->SetColumnHeader(0, QStringLiteral("90001"));
    table->SetColumnHeader(1, QStringLiteral("90002"));
    formulas.GotoRecord(row);
    formulas.Edit();
    formulas.GetField(CICFormulas::fldTable)->SetAsPointer(table);
    formulas.GetField(CICFormulas::fldFormula)->SetAsString(QStringLiteral("T(Пб;Пт)"));
    formulas.Post();
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);

    const auto fill = [&](const QString& base, const QString& step1, const QString& step2) {
        QStringList cells;
        m_steps->Answer<CDlgTableVarEdit>([&](CDlgTableVarEdit* editor) {
            m_steps->Answer<CICDlgStr3Value>([&](CICDlgStr3Value* dialog) {
                const QString texts[3] = {base, step1, step2};
                for (int i = 0; i < 3; ++i) {
                    QLineEdit* edit = dialog->Edit(i);
                    QTest::mouseClick(edit, Qt::LeftButton);
                    edit->setFocus();
                    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClick(edit, Qt::Key_Delete);
                    QTest::keyClicks(edit, texts[i]);
                }
                auto* button = dialog->findChild<QPushButton*>(QStringLiteral("4839"));
                ASSERT_NE(button, nullptr);
                QTest::mouseClick(button, Qt::LeftButton);
            });
            for (QPushButton* button : editor->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("Заново сформировать ячейки таблицы"))
                    QTest::mouseClick(button, Qt::LeftButton);
            for (int r = 1; r < editor->Grid()->GetRowCount(); ++r)
                for (int c = 1; c < editor->Grid()->GetColumnCount(); ++c)
                    cells << editor->Grid()->GetItemText(r, c);
            for (QPushButton* button : editor->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("OK"))
                    QTest::mouseClick(button, Qt::LeftButton);
        });
        formulas.GotoRecord(row);
        QTest::keyClick(view->GetGrid(), Qt::Key_Return, Qt::ControlModifier);
        return cells.join(QLatin1Char(' '));
    };

    EXPECT_EQ(fill(QStringLiteral("5"), QString(), QStringLiteral("100")), QStringLiteral("5 2 3 105 102 103"));
    EXPECT_EQ(fill(QStringLiteral("5"), QString(), QStringLiteral("100")), QStringLiteral("5 2 3 105 102 103"));
    EXPECT_EQ(formulas.GetTable(row)->GetCell(1, 1), QStringLiteral("102"));
    EXPECT_EQ(fill(QStringLiteral("7"), QString(), QString()), QStringLiteral("7 2 3 105 102 103"));
}

// Ctrl+Space while a formula is typed in the formula window opens the
// variable list on the word before the caret; the chosen name replaces
// that word, the row is written and the cell stays in editing with the
// caret after the name.
TEST_F(ModelProgramTest, CtrlSpaceInAFormulaTypesTheChosenName)
{
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    CICFormulas& formulas = m_doc->m_formulas;
    CICDbGrid* grid = view->GetGrid();
    const int column = FormulaColumn(grid);
    ClickCell(grid, 3, column);
    const int record = formulas.GetCurRecord();
    const QString before = formulas.GetText(record, CICFormulas::fldFormula);
    QTest::keyClick(grid, Qt::Key_Return);
    auto* editor = qobject_cast<CInPlaceEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_End);
    for (const QChar c : QStringLiteral("+Д"))
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QString searched, chosen;
    m_steps->Answer<CDlgAllVars>([&](CDlgAllVars* list) {
        searched = list->LocateEdit()->text();
        QTest::keyClick(list->Grid(), Qt::Key_Return);
        chosen = list->GetSelectedName();
    });
    QTest::keyPress(editor, Qt::Key_Space, Qt::ControlModifier);
    QTest::simulateEvent(editor, false, Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "), false);
    QWidget* focus = QApplication::focusWidget();
    QTest::keyRelease(focus != nullptr ? focus : grid, Qt::Key_Control);
    EXPECT_EQ(searched, QStringLiteral("Д"));
    ASSERT_TRUE(chosen.startsWith(QStringLiteral("Д"))) << chosen.toStdString();
    const QString written = before + QStringLiteral("+") + chosen;
    EXPECT_EQ(formulas.GetText(record, CICFormulas::fldFormula), written);
    auto* again = qobject_cast<CInPlaceEdit*>(grid->GetInPlaceControl());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->textCursor().position(), written.size());
}

// The variable list opened from a formula (Ctrl+Space) offers the rows
// above that formula only: a formula may not use one below it. Its boxes
// are grey, so they cannot widen the list.
TEST_F(ModelProgramTest, VariableListOfAFormulaOffersOnlyTheRowsAbove)
{
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    CICFormulas& formulas = m_doc->m_formulas;
    CICDbGrid* grid = view->GetGrid();
    ClickCell(grid, 6, FormulaColumn(grid));
    const int record = formulas.GetCurRecord();
    QStringList above, below;
    for (int row = 0; row < formulas.GetNumRecords(); ++row) {
        const QString designation = formulas.GetText(row, CICFormulas::fldDef);
        if (!designation.isEmpty() && !formulas.GetIsComment(row))
            (row < record ? above : below) << designation;
    }
    ASSERT_FALSE(above.isEmpty());
    ASSERT_FALSE(below.isEmpty());
    QTest::keyClick(grid, Qt::Key_Return);
    auto* editor = qobject_cast<CInPlaceEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QStringLiteral("+"), Qt::NoModifier);
    QStringList offered;
    bool boxes = true;
    m_steps->Answer<CDlgAllVars>([&](CDlgAllVars* list) {
        CICDataSetAllVars& shown = list->List();
        for (int i = 0; i < shown.GetNumShowRecords(); ++i)
            offered << shown.GetField(CICDataSetAllVars::colFormulaDef)
                           ->GetAsString(shown.GetRecordPtr(shown.GetRecordRealNumber(i)));
        boxes = list->Box(0)->isEnabled() || list->Box(1)->isEnabled() || list->Box(2)->isEnabled();
        list->reject();
    });
    QTest::keyPress(editor, Qt::Key_Space, Qt::ControlModifier);
    QTest::simulateEvent(editor, false, Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "), false);
    QWidget* focus = QApplication::focusWidget();
    QTest::keyRelease(focus != nullptr ? focus : grid, Qt::Key_Control);
    EXPECT_FALSE(boxes);
    for (const QString& designation : above)
        EXPECT_TRUE(offered.contains(designation)) << designation.toStdString();
    for (const QString& designation : below)
        EXPECT_FALSE(offered.contains(designation)) << designation.toStdString();
}

// A table formula by size alone: the header rules show the first
// parameter's name, value and bounds, its bounds as choices of the size
// list in the places of the minimum and maximum, and nothing of steps,
// widths or a second parameter; cancelling them ends the new table.
TEST_F(ModelProgramTest, HeaderRulesOfASizeTableShowOnlyItsBounds)
{
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    CICDbGrid* grid = view->GetGrid();
    ClickCell(grid, 3, 2);
    m_steps->Answer<CDlgNewTableVar>([](CDlgNewTableVar* dialog) {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Только \"Размер\""))
                QTest::mouseClick(button, Qt::LeftButton);
    });
    QStringList shown;
    int fromTop = -1, minimumTop = -2;
    m_steps->Answer<CDlgTableGenerate>([&](CDlgTableGenerate* rules) {
        for (QLabel* label : rules->findChildren<QLabel*>()) {
            if (!label->isVisible() || !label->text().endsWith(QLatin1Char(':')))
                continue;
            shown << label->text();
            if (label->text() == QStringLiteral("Минимальное значение:"))
                minimumTop = label->geometry().center().y();
        }
        fromTop = rules->From(0)->geometry().center().y();
        EXPECT_TRUE(rules->From(0)->isVisible());
        EXPECT_TRUE(rules->To(0)->isVisible());
    });
    // Cancelled rules leave the new table: the editor closes at once and the
    // row loses its table and its formula.
    const int record = m_doc->m_formulas.GetCurRecord();
    QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(m_doc->m_formulas.GetTable(record), nullptr);
    EXPECT_TRUE(m_doc->m_formulas.GetText(record, CICFormulas::fldFormula).isEmpty());
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Максимальное значение:"), QStringLiteral("Минимальное значение:"),
                                  QStringLiteral("Первый параметр таблицы:"), QStringLiteral("Текущее значение:")}));
    EXPECT_NEAR(fromTop, minimumTop, 4);
}

// The first formula row the formula window shows that can be typed into
// (a formula of its own, not a table), -1 when there is none.
int FirstTypableFormula(CICFormulas& formulas)
{
    for (int position = 0; position < formulas.GetNumShowRecords(); ++position) {
        const int record = formulas.GetRecordRealNumber(position);
        if (formulas.GetText(record, CICFormulas::fldType).trimmed() == QStringLiteral("f")
            && formulas.GetTable(record) == nullptr && !formulas.GetIsFolder(record))
            return record;
    }
    return -1;
}

// "Прятать неиспользуемые формулы" (Alt+F) changes an open formula window at
// once: an unused formula leaves its rows, and comes back with the switch
// off.
TEST_F(ModelProgramTest, HidingUnusedFormulasRefreshesTheOpenFormulaWindow)
{
    const KeptConfigFile kept(m_params->GetConfigFilePath());
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    CICFormulas& formulas = m_doc->m_formulas;
    const int record = FirstTypableFormula(formulas);
    ASSERT_GE(record, 0);
    formulas.SetRecordUsed(record, 0);
    const int rows = view->GetGrid()->GetRowCount();
    ASSERT_FALSE(m_params->m_bHideUnusedFormulas);
    QApplication::setActiveWindow(m_app->MainFrame());
    QTest::keyClick(m_app->MainFrame(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(m_params->m_bHideUnusedFormulas);
    EXPECT_LT(formulas.GetRecordShowNumber(record), 0);
    EXPECT_EQ(view->GetGrid()->GetRowCount(), rows - 1);
    QTest::keyClick(m_app->MainFrame(), Qt::Key_F, Qt::AltModifier);
    ASSERT_FALSE(m_params->m_bHideUnusedFormulas);
    EXPECT_GE(formulas.GetRecordShowNumber(record), 0);
    EXPECT_EQ(view->GetGrid()->GetRowCount(), rows);
}

// "Показать модель" of a model older than the algorithm asks whether to
// build it again, and Yes builds it ("Создать модель заново" asks for the
// sizes); No shows the old model, whose window takes the formula window's
// place.
TEST_F(ModelProgramTest, ShowingAnOutdatedModelAsksAndClosesTheFormulas)
{
    const auto open = [this](int kind) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int count = 0;
        for (CChildFrame* frame : m_app->Frames())
            count += frame->GetKind() == kind && !frame->IsClosing() ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(m_app->ExecuteCommand(32865));   // "Индивидуальная модель"
    ASSERT_EQ(open(CChildFrame::Model), 1);
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(open(CChildFrame::Model), 0);
    CICFormulas& formulas = m_doc->m_formulas;
    const int record = FirstTypableFormula(formulas);
    ASSERT_GE(record, 0);
    formulas.GotoRecord(record);
    formulas.Edit();
    formulas.GetField(CICFormulas::fldFormula)->SetAsString(formulas.GetText(record, CICFormulas::fldFormula) + "+0");
    formulas.Post();
    QApplication::setActiveWindow(m_app->MainFrame());
    QTest::keyClick(m_app->MainFrame(), Qt::Key_F4);

    QAction* show = m_app->MainFrame()->MenuCommand(32814);
    ASSERT_NE(show, nullptr);
    kv::CurrentRecordingService()->Clear();
    kv::CurrentRecordingService()->answers = {kv::AnsNo};
    show->trigger();
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("После создания модели алгоритм был изменен.\nПерестроить модель заново?")});
    EXPECT_EQ(open(CChildFrame::Model), 1);
    EXPECT_EQ(open(CChildFrame::Formulas), 0);

    bool sizesAsked = false;
    m_steps->Answer<CDlgStandart>([&sizesAsked](CDlgStandart*) { sizesAsked = true; });
    kv::CurrentRecordingService()->answers = {kv::AnsYes};
    show->trigger();
    EXPECT_TRUE(sizesAsked);
}

// A model built and shown, the algorithm changed since: Отмена at the save
// question asked by another recent file, the same recent file, "Открыть
// другой" and "Выход" leaves everything as it was, also when the autosave
// copy is written meanwhile (while "Устройства вывода" is open): the model
// window stays, and "Показать модель" comes back to it.
TEST_F(ModelProgramTest, CancelledSaveQuestionAndAutosaveKeepTheModel)
{
    CChildFrame* model = ShowQuickModel(1);   // sizes 84 and 88
    ASSERT_NE(model, nullptr);
    const int trios = m_doc->m_model.GetTrioCount();
    ASSERT_GT(trios, 1);
    const QString sample = m_doc->GetPathName();
    const QString other = AlgPath(QStringLiteral("Другой.cnstr"));
    QFile::remove(other);
    ASSERT_TRUE(QFile::copy(sample, other));
    m_app->AddToRecentFileList(other);
    m_app->AddToRecentFileList(sample);
    m_doc->SetDescription(QStringLiteral("Юбка прямая, изменена"));
    m_app->StartAutosaveTimer(1);
    const QString asked = kv::FormatStr(61458, QFileInfo(sample).fileName());
    for (const QString& entry : {QStringLiteral("2 ") + other, QStringLiteral("1 ") + sample,
                                 QStringLiteral("Открыть другой..."), QStringLiteral("Выход")}) {
        SCOPED_TRACE(entry.toStdString());
        kv::CurrentRecordingService()->Clear();
        kv::CurrentRecordingService()->answers = {kv::AnsCancel};
        ChooseInMenu(QStringLiteral("Файл"), entry);
        EXPECT_EQ(Shown(), QStringList{asked});
        ASSERT_EQ(m_app->Documents(), QList<CVuredaruzazDoc*>{m_doc});
        QFile::remove(m_doc->AutosavePath());
        // The copy is written while the device list is open.
        m_steps->Answer<CICDlgDeviceKit>([this](CICDlgDeviceKit* dialog) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return QFileInfo::exists(m_doc->AutosavePath()); }, 5000));
            dialog->accept();
        });
        ChooseInMenu(QStringLiteral("Файл"), QStringLiteral("Устройства вывода"));
        EXPECT_EQ(m_app->FindFrame(m_doc, CChildFrame::Model), model);
        EXPECT_EQ(m_doc->m_model.GetTrioCount(), trios);
        EXPECT_TRUE(m_doc->IsModified());
    }
    m_app->StartAutosaveTimer(0);
    // No grading parameters: the model window comes to the front.
    ChooseInMenu(QStringLiteral("Окно"), QStringLiteral("Окно операторов"));
    ChooseInMenu(QStringLiteral("Модель"), QStringLiteral("Показать модель"));
    EXPECT_EQ(m_app->GetActiveFrame(), model);
    QFile::remove(other);
}

// With "Единое окно" the formula and size-sign commands edit the table in
// the modal grid "Формулы" without "Отмена", formulas or size signs only;
// a formula typed there is computed once the grid closes.
TEST_F(ModelProgramTest, SingleWindowEditsTheFormulasInAModalGrid)
{
    m_params->SetSingleWindow(1);
    m_params->FixStartOptions();   // as a start with the option on
    CICFormulas& formulas = m_doc->m_formulas;
    struct Seen
    {
        QString caption;
        bool cancel = true;
        QSet<QString> types;
    };
    QList<Seen> seen;
    const auto look = [&seen, &formulas](CICDlgGrid* table) {
        Seen now;
        now.caption = table->windowTitle();
        for (QPushButton* button : table->findChildren<QPushButton*>())
            if (button->objectName() == QStringLiteral("2"))
                now.cancel = button->isVisible();
        for (int position = 0; position < formulas.GetNumShowRecords(); ++position)
            now.types << formulas.GetText(formulas.GetRecordRealNumber(position), CICFormulas::fldType).trimmed();
        seen << now;
    };
    int record = -1;
    m_steps->Answer<CICDlgGrid>([&](CICDlgGrid* table) {
        look(table);
        record = FirstTypableFormula(formulas);
        ASSERT_GE(record, 0);
        CICDbGrid* grid = table->Grid();
        ClickCell(grid, grid->GetFixedRowCount() + formulas.GetRecordShowNumber(record), FormulaColumn(grid));
        QTest::keyClick(grid, Qt::Key_Delete);
        QTest::keyClick(grid, Qt::Key_7);
        QWidget* editor = grid->GetInPlaceControl();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(formulas.GetText(record, CICFormulas::fldFormula), QStringLiteral("7"));
        QTest::mouseClick(table->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    m_app->MainFrame()->MenuCommand(32791)->trigger();
    ASSERT_GE(record, 0);
    EXPECT_DOUBLE_EQ(formulas.GetField(CICFormulas::fldValue)->GetAsDouble(formulas.GetRecordPtr(record)), 7.0);
    m_steps->Answer<CICDlgGrid>(look);
    m_app->MainFrame()->MenuCommand(32841)->trigger();
    ASSERT_EQ(seen.size(), 2);
    for (const Seen& one : seen) {
        EXPECT_EQ(one.caption, QStringLiteral("Формулы"));
        EXPECT_FALSE(one.cancel);
    }
    EXPECT_EQ(seen[0].types, QSet<QString>{QStringLiteral("f")});
    EXPECT_EQ(seen[1].types, QSet<QString>{QStringLiteral("s")});
    for (CChildFrame* frame : m_app->Frames())
        EXPECT_NE(frame->GetKind(), CChildFrame::Formulas);
}


// The help page of each view tells what its mouse does: a page speaks of a
// context menu only where a right click opens one (the operator and formula
// windows), and says that there is none where it opens nothing (the draft
// and the model windows); the wheel scrolls the draft and zooms it with
// Ctrl, and the identification mode has the key the page names.
TEST_F(ModelProgramTest, HelpPagesOfTheViewsTellWhatTheMouseAndKeysDo)
{
    CChildFrame* model = ShowQuickModel(1);
    ASSERT_NE(model, nullptr);
    CICFormulaView* formulas = OpenFormulaWindow();
    ASSERT_NE(formulas, nullptr);
    CICDraftView* draft = DraftViewOf(m_doc);
    ASSERT_NE(draft, nullptr);
    CVuredaruzazView* operators = nullptr;
    for (CChildFrame* frame : m_app->Frames())
        if (frame->OperatorView() != nullptr)
            operators = frame->OperatorView();
    ASSERT_NE(operators, nullptr);
    const auto page = [](unsigned topic) {
        QFile file(kv::HelpPagePath(AppHelp::Folder(), topic));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const struct
    {
        QWidget* view;
        unsigned topic;
    } views[] = {{draft, 10000}, {model->ModelView(), 10002}, {operators, 20004}, {formulas, 10003}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.topic);
        ASSERT_NE(v.view, nullptr);
        // Shown and active in its frame, as a user clicks it.
        for (QWidget* w = v.view; w != nullptr; w = w->parentWidget())
            if (auto* frame = qobject_cast<CChildFrame*>(w))
                m_app->MainFrame()->MdiArea()->setActiveSubWindow(frame);
        QApplication::processEvents();
        const QPoint centre = v.view->rect().center();
        QWidget* target = v.view->childAt(centre);
        while (target != nullptr && target->childAt(target->mapFrom(v.view, centre)) != nullptr)
            target = target->childAt(target->mapFrom(v.view, centre));
        if (target == nullptr)
            target = v.view;
        bool menu = false;
        QTimer::singleShot(0, [&menu] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                menu = true;
                popup->close();
            }
        });
        QTest::mouseClick(target, Qt::RightButton, Qt::NoModifier, target->mapFrom(v.view, centre));
        QApplication::processEvents();
        const QString text = page(v.topic);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_EQ(text.contains(QStringLiteral("онтекстное меню")), menu);
        EXPECT_EQ(text.contains(QStringLiteral("Контекстного меню у окна")), !menu);
    }

    // The wheel: Ctrl zooms, without it the draft scrolls at its scale.
    const double scale = draft->GetScale();
    const auto wheel = [draft](Qt::KeyboardModifiers keys) {
        const QPointF at = draft->rect().center();
        QWheelEvent event(at, draft->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, keys, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(draft, &event);
    };
    wheel(Qt::NoModifier);
    EXPECT_EQ(draft->GetScale(), scale);
    wheel(Qt::ControlModifier);
    EXPECT_GT(draft->GetScale(), scale);
    for (unsigned topic : {10000u, 10002u, 20003u}) {
        const QString text = page(topic);
        EXPECT_TRUE(text.contains(QStringLiteral("<kbd>Ctrl</kbd>+колесо"))) << topic;
        EXPECT_FALSE(text.contains(QStringLiteral("Колесо мыши тоже меняет масштаб"))) << topic;
    }

    // The identification mode's key, pressed on the draft, and the page.
    QAction* identification = m_app->MainFrame()->Action(32801);
    ASSERT_NE(identification, nullptr);
    const bool was = identification->isChecked();
    for (QWidget* w = draft; w != nullptr; w = w->parentWidget())
        if (auto* frame = qobject_cast<CChildFrame*>(w))
            m_app->MainFrame()->MdiArea()->setActiveSubWindow(frame);
    draft->setFocus();
    PressInFront(m_app->MainFrame(), Qt::Key_B, Qt::AltModifier);
    EXPECT_NE(identification->isChecked(), was);
    EXPECT_TRUE(page(10000).contains(
        QStringLiteral("<b>Сервис → Идентификация</b>, клавиши <kbd>Alt</kbd>+<kbd>B</kbd>")));
}

// "Сетка" chooses sizes of a graded model; an individual model has one
// trio and the button stays unavailable, also when its window is opened
// again.
TEST_F(ModelProgramTest, GridButtonOnlyForAGradedModel)
{
    CChildFrame* graded = ShowQuickModel(1);
    ASSERT_NE(graded, nullptr);
    CICModelView* view = graded->ModelView();
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->GetBar()->GetButton(ID_MODEL_GRID)->isEnabled(); }));
    graded->close();
    QApplication::processEvents();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        kv::CurrentRecordingService()->answers = {kv::AnsYes};
        EXPECT_TRUE(m_app->OnCommand(32865));
        ASSERT_TRUE(m_doc->m_model.m_bIndividual);
        CChildFrame* frame = nullptr;
        for (CChildFrame* f : m_app->Frames())
            if (f->GetKind() == CChildFrame::Model)
                frame = f;
        ASSERT_NE(frame, nullptr);
        CICModelView* individual = frame->ModelView();
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        // Long enough for the idle update that enables it for a graded one.
        QTest::qWait(300);
        EXPECT_FALSE(individual->GetBar()->GetButton(ID_MODEL_GRID)->isEnabled());
        frame->close();
        QApplication::processEvents();
    }
}

// "По размерам окна" from the Масштаб menu keeps the piece fitted as the
// window changes size; a zoom in or out or by a frame from the same menu
// ends that, so the next resize keeps the scale.
TEST_F(ModelProgramTest, FittedModelFollowsTheWindowUntilAZoom)
{
    CChildFrame* frame = ShowQuickModel(1);
    ASSERT_NE(frame, nullptr);
    CICModelView* view = frame->ModelView();
    ASSERT_NE(view, nullptr);
    QWidget* window = frame->window() == m_app->MainFrame() ? static_cast<QWidget*>(frame) : frame->window();
    auto size = [window](int w, int h) {
        window->resize(w, h);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    };
    size(800, 600);
    auto menu = [this](int id) {
        QAction* entry = m_app->MainFrame()->MenuCommand(id);
        ASSERT_NE(entry, nullptr);
        m_app->MainFrame()->UpdateCommandStates();
        ASSERT_TRUE(entry->isEnabled()) << id;
        entry->trigger();
        QApplication::processEvents();
    };
    for (const int zoom : {32785, 32786, 32846}) {
        SCOPED_TRACE(zoom);
        menu(32787);
        EXPECT_TRUE(view->IsFitted());
        const double fitted = view->GetScale();
        size(400, 300);
        EXPECT_LT(view->GetScale(), fitted) << view->width() << "x" << view->height();
        menu(zoom);
        if (zoom == 32846) {
            // A frame by two clicks.
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(60, 50));
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
            QApplication::processEvents();
        }
        EXPECT_FALSE(view->IsFitted());
        const double zoomed = view->GetScale();
        EXPECT_NE(zoomed, fitted);
        size(800, 600);
        EXPECT_DOUBLE_EQ(view->GetScale(), zoomed);
    }
}

} // namespace
