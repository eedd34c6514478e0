// The masters that put elements on pattern pieces and the block masters of
// the macro operations, as a person drives them in the running program: a
// second time, after stepping back, and on two pieces in a row.

#include "inputkit.h"
#include "shelltestkit.h"

#include "draft/detaldraft.h"
#include "draft/draft.h"
#include "interpreter/algorithm.h"
#include "interpreter/interpreter.h"
#include "masters/masterbase.h"
#include "settings/optionflags.h"
#include "views/ui/draftview.h"
#include "vuredaruzaz/ui/algdialogs.h"
#include "vuredaruzaz/ui/outputbar.h"
#include "vuredaruzaz/ui/valuedialogs.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using namespace kvtest;

class PieceMastersTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(StartLoggedIn());
        m_params->m_bSkipNameInMaster = 1;
        m_params->m_bSkipExtraTemplates = 0;
        m_params->m_dwOptions2 &= ~uint32_t(kv::opt::SEAM_ALLOWANCES_IN_WINDOW | kv::opt::NEW_OBJECT_NAME_IN_WINDOW);
        m_dialogs = std::make_unique<InstalledDialogs>(*m_app);
        m_doc = m_app->NewDocument();
        ASSERT_NE(m_doc, nullptr);
        m_app->MainFrame()->show();
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
        // A key a test before left held (its modifier state kept) would
        // start the plain operator master or a repeat.
        for (Qt::Key key : {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt})
            QTest::keyRelease(m_app->MainFrame(), key);
        ASSERT_EQ(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier);
    }
    void TearDown() override
    {
        m_dialogs.reset();
        ShellTest::TearDown();
    }
    // Ctrl+W opens the master's list of pieces: act works on its lines,
    // then OK closes it.
    void ChooseInPieceList(const std::function<void(QListWidget*)>& act)
    {
        QTimer::singleShot(0, [act] {
            auto* dialog = qobject_cast<CICDlgStrListValueMultiSelect*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(dialog->List());
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("OK"))
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        m_app->MainFrame()->UpdateCommandStates();
        QTest::keyClick(Input(), Qt::Key_W, Qt::ControlModifier);
    }
    void Draw(const std::vector<std::pair<int, QString>>& rows)
    {
        SetRows(m_doc->m_algorithm, rows);
        m_doc->m_algorithm.SetCurrentLine(0);
        m_app->RunActive();
        m_view = FittedDraftView(m_doc);
        ASSERT_NE(m_view, nullptr);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        kv::CurrentRecordingService()->Clear();
    }
    // Two squares side by side: П on A B C D with the points N1 on its
    // bottom line and N2 on its right one and M inside; Q on E F G H with
    // K1 on its bottom line and K2 inside.
    void DrawSquares(const std::vector<std::pair<int, QString>>& further = {})
    {
        std::vector<std::pair<int, QString>> rows = {
            {1000, QStringLiteral("Л 4000 2000")},   {1111, QStringLiteral("A - 0 0")},
            {1111, QStringLiteral("B - 1000 0")},    {1111, QStringLiteral("C - 1000 1000")},
            {1111, QStringLiteral("D - 0 1000")},    {1111, QStringLiteral("N1 - 500 0")},
            {1111, QStringLiteral("N2 - 1000 500")}, {1111, QStringLiteral("M - 500 500")},
            {1111, QStringLiteral("M1 - 300 700")},  {1111, QStringLiteral("N3 - 500 1000")},
            {1002, QStringLiteral("mn M N1")},       {1002, QStringLiteral("ab A B")},
            {1002, QStringLiteral("bc B C")},        {1002, QStringLiteral("cd C D")},
            {1002, QStringLiteral("da D A")},        {1026, QStringLiteral("П A ab B bc C cd D da")},
            {1111, QStringLiteral("E - 1500 0")},    {1111, QStringLiteral("F - 2500 0")},
            {1111, QStringLiteral("G - 2500 1000")}, {1111, QStringLiteral("H - 1500 1000")},
            {1111, QStringLiteral("K1 - 2000 0")},   {1111, QStringLiteral("K2 - 2000 500")},
            {1002, QStringLiteral("ef E F")},        {1002, QStringLiteral("fg F G")},
            {1002, QStringLiteral("gh G H")},        {1002, QStringLiteral("he H E")},
            {1026, QStringLiteral("Q E ef F fg G gh H he")}};
        rows.insert(rows.end(), further.begin(), further.end());
        rows.push_back({0, QString()});
        Draw(rows);
    }
    bool RanTo(int line) const
    {
        return QTest::qWaitFor([this, line] { return m_doc->m_algorithm.GetCurrentLine() == line + 1; });
    }
    QLineEdit* Input() const { return InputLine(*m_app); }
    void Answer(const QString& text) { AnswerOnInputLine(*m_app, text); }
    void StepBack() { StepBackOnInputLine(*m_app); }
    void ClickAt(double x, double y, Qt::MouseButton button, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        ClickInView(m_view, x, y, button, keys);
    }
    void Pick(const QString& name, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        PickInView(m_view, m_doc->m_draft, name, keys);
    }
    CICMaster* Master() const { return m_doc->m_interpreter.GetActiveMaster(); }
    const CICMasterBase* Base() const { return dynamic_cast<const CICMasterBase*>(Master()); }
    QString Messages() const { return Shown().join(QLatin1Char('\n')); }
    QStringList RowsFrom(int line) const
    {
        QStringList rows;
        const CICAlgorithm& alg = m_doc->m_algorithm;
        for (int i = line; i < alg.GetNumRecords(); ++i)
            if (alg.GetOperatorIdAt(i) != 0 || alg.GetIsComment(i))
                rows << (alg.GetIsComment(i) ? QStringLiteral("# ") : QString::number(alg.GetOperatorIdAt(i)) + QLatin1Char(' '))
                        + alg.GetOperandAt(i);
        return rows;
    }
    QString LastOutputLine() const
    {
        const QStringList lines = m_app->MainFrame()->OutputBar()->GetLines();
        return lines.value(lines.size() - 1);
    }
    // A macro operation from the tool bar button and its dialog.
    void StartMacro(int index)
    {
        ModalSteps steps;
        steps.Answer<CICDlgMacros>([index](CICDlgMacros* d) { QTest::mouseClick(d->Button(index), Qt::LeftButton); });
        QWidget* button = ToolButtonOf(m_app->MainFrame(), 32945);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); }));
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    }
    // The block written at line has run to its end.
    bool BlockRanFrom(int line, int rows) const { return RanTo(line + rows - 1) && Master() == nullptr; }

    std::unique_ptr<InstalledDialogs> m_dialogs;
    CVuredaruzazDoc* m_doc = nullptr;
    CICDraftView* m_view = nullptr;
};

// "Надсечки" on two pieces in a row: the row of the first is written and
// runs when a point of the second is picked, and the next master goes on
// with that piece and point; Shift makes the next pick a slant end.
TEST_F(PieceMastersTest, NotchesHandOverToTheNextPiece)
{
    DrawSquares();
    const int line = m_doc->m_algorithm.GetCurrentLine();
    m_app->StartOperatorMaster(1038);
    ASSERT_NE(Master(), nullptr);
    Pick(QStringLiteral("N1"), Qt::ShiftModifier);
    EXPECT_EQ(m_app->GetInputPrompt(), kv::LoadStr(16481) + QLatin1Char(':'));
    Pick(QStringLiteral("N2"));
    EXPECT_EQ(m_app->GetInputPrompt(), kv::LoadStr(16479) + QLatin1Char(':'));
    EXPECT_EQ(Base()->GetInputs().mid(0, 1), QStringList{QStringLiteral("N1(N2)")});
    Pick(QStringLiteral("N2"));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    Pick(QStringLiteral("N2"));
    EXPECT_EQ(Messages(), kv::FormatStr(5233, QStringLiteral("N2"), QStringLiteral("П")));
    kv::CurrentRecordingService()->Clear();
    Pick(QStringLiteral("K1"));
    ASSERT_TRUE(RanTo(line)) << Messages().toStdString();
    EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line), QStringLiteral("П N1(N2) N2"));
    ASSERT_NE(Master(), nullptr);
    EXPECT_EQ(Base()->GetInputs().mid(0, 1), QStringList{QStringLiteral("K1")});
    // Back over the only point: the piece goes with it.
    StepBack();
    EXPECT_EQ(m_app->GetInputText(), QStringLiteral("K1"));
    Pick(QStringLiteral("N1"));
    EXPECT_EQ(Messages(), kv::FormatStr(5233, QStringLiteral("N1"), QStringLiteral("П")));
    kv::CurrentRecordingService()->Clear();
    Pick(QStringLiteral("N3"));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    Answer(QString());
    ASSERT_TRUE(RanTo(line + 1)) << Messages().toStdString();
    EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line + 1), QStringLiteral("П N3"));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
}

// The pin masters: "Неподвижная точка" writes at once and asks again;
// "Наколы" hands over to the next piece and refuses a pin twice.
TEST_F(PieceMastersTest, PinsAndFixedPoints)
{
    DrawSquares();
    int line = m_doc->m_algorithm.GetCurrentLine();
    m_app->StartOperatorMaster(1072);
    Pick(QStringLiteral("M"));
    ASSERT_TRUE(RanTo(line)) << Messages().toStdString();
    EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line), QStringLiteral("П M"));
    ASSERT_NE(Master(), nullptr);
    EXPECT_EQ(Master()->GetOperatorId(), 1072);
    Pick(QStringLiteral("K2"));
    ASSERT_TRUE(RanTo(line + 1)) << Messages().toStdString();
    EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line + 1), QStringLiteral("Q K2"));
    QTest::keyClick(Input(), Qt::Key_Escape);
    ASSERT_EQ(Master(), nullptr);

    line = m_doc->m_algorithm.GetCurrentLine();
    m_app->StartOperatorMaster(1065);
    Pick(QStringLiteral("M"));
    Pick(QStringLiteral("M"));
    EXPECT_EQ(Messages(), kv::FormatStr(5234, QStringLiteral("M"), QStringLiteral("П")));
    kv::CurrentRecordingService()->Clear();
    Pick(QStringLiteral("M1"));
    Pick(QStringLiteral("K2"));
    ASSERT_TRUE(RanTo(line)) << Messages().toStdString();
    EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line), QStringLiteral("П M M1"));
    ASSERT_NE(Master(), nullptr);
    EXPECT_EQ(Base()->GetInputs().mid(0, 1), QStringList{QStringLiteral("K2")});
    Answer(QString());
    ASSERT_TRUE(RanTo(line + 1)) << Messages().toStdString();
    EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line + 1), QStringLiteral("Q K2"));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    ASSERT_NE(Master(), nullptr);
    Pick(QStringLiteral("M"));
    EXPECT_EQ(Messages(), kv::FormatStr(5234, QStringLiteral("M"), QStringLiteral("П")));
}

// "Наметочная линия": the style first; the first point puts the piece in
// front of it; back over that point the style stays the only input.
TEST_F(PieceMastersTest, BastingLineTakesItsPieceFromTheFirstPoint)
{
    DrawSquares();
    const int line = m_doc->m_algorithm.GetCurrentLine();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        m_app->StartOperatorMaster(1064);
        ASSERT_NE(Master(), nullptr);
        Answer(QStringLiteral("0"));
        const QString pointPrompt = m_app->GetInputPrompt();
        Pick(QStringLiteral("M"));
        EXPECT_EQ(Base()->GetInputs().mid(0, 3),
                  (QStringList{QStringLiteral("П"), QStringLiteral("0"), QStringLiteral("M")}));
        StepBack();
        EXPECT_EQ(m_app->GetInputPrompt(), pointPrompt);
        EXPECT_EQ(Base()->GetInputs().mid(0, Base()->GetInputCount()), QStringList{QStringLiteral("0")});
        Pick(QStringLiteral("M"));
        Pick(QStringLiteral("mn"));
        Pick(QStringLiteral("N1"));
        QTest::keyClick(Input(), Qt::Key_F10);
        ASSERT_TRUE(RanTo(line + use)) << Messages().toStdString();
        EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line + use),
                  QStringLiteral("П 0 M mn N1"));
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    }
}

// "Поворот деталей по долевой": the angle offered, pieces and a sheet
// picked, refusals, a step back over the sheet; the block lands at the
// cursor, before the rows not yet run, and runs; Esc writes nothing.
TEST_F(PieceMastersTest, GrainRotationBlockLandsAtTheCursorAndRuns)
{
    DrawSquares({{1037, QStringLiteral("П M M1")}, {1037, QStringLiteral("Q K2 K1")}, {1111, QStringLiteral("Z - 3000 1500")}});
    // Two rows back: the point Z is not yet made.
    QTest::keyClick(m_view, Qt::Key_F9);
    QTest::keyClick(m_view, Qt::Key_F9);
    const int line = m_doc->m_algorithm.GetCurrentLine();
    const int count = m_doc->m_algorithm.GetNumRecords();
    ASSERT_EQ(m_doc->m_algorithm.GetOperatorIdAt(line), 1037);
    QApplication::setActiveWindow(m_app->MainFrame());

    // Esc after some picks writes nothing.
    StartMacro(7);
    ASSERT_NE(Master(), nullptr);
    EXPECT_EQ(m_app->GetInputPrompt(), kv::LoadStr(16794) + QLatin1Char(':'));
    EXPECT_EQ(m_app->GetInputText(), QStringLiteral("90"));
    QTest::keyClick(Input(), Qt::Key_Return);
    Answer(QStringLiteral("П"));
    QTest::keyClick(Input(), Qt::Key_Escape);
    EXPECT_EQ(Master(), nullptr);
    EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), count);
    EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), line);

    StartMacro(7);
    ASSERT_NE(Master(), nullptr);
    Answer(QStringLiteral("180"));
    Answer(QStringLiteral("П"));
    Answer(QStringLiteral("П"));
    EXPECT_EQ(Messages(), kv::FormatStr(5075, QStringLiteral("П")));
    kv::CurrentRecordingService()->Clear();
    Answer(QStringLiteral("Л"));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    Answer(QStringLiteral("Л"));
    EXPECT_EQ(Messages(), kv::FormatStr(5074, QStringLiteral("Л")));
    kv::CurrentRecordingService()->Clear();
    Answer(QStringLiteral("M"));
    EXPECT_EQ(Messages(), kv::FormatStr(5014, QStringLiteral("M")));
    kv::CurrentRecordingService()->Clear();
    StepBack();
    Answer(QStringLiteral("Q"));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    Answer(QString());
    ASSERT_TRUE(BlockRanFrom(line, 4)) << Messages().toStdString();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    const QString title = kv::LoadStr(3188);
    EXPECT_EQ(RowsFrom(line).mid(0, 5),
              (QStringList{QStringLiteral("# ") + title + QStringLiteral("  ") + kv::LoadStr(3160),
                           QStringLiteral("1024 M  180-\\П\\  П"), QStringLiteral("1024 E  180-\\Q\\  Q"),
                           QStringLiteral("# ") + title + QStringLiteral("  ") + kv::LoadStr(3161),
                           QStringLiteral("1037 Q K2 K1")}));
    EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), count + 4);
    EXPECT_EQ(m_doc->m_draft.FindObject(QStringLiteral("Z")), nullptr);
}

// A message box turns the event loop while it is shown.
class LoopingMessageService : public kv::RecordingMessageService
{
public:
    int Show(const QString& text, const QString& caption, unsigned style) override
    {
        const int answer = RecordingMessageService::Show(text, caption, style);
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
        return answer;
    }
};

// A block of "Перенос деталей с припуском" whose copy of П is named after
// the piece Q: the copy's row fails as the block runs; its error is told
// once and the run stops at it, also when the rows still to run could come
// while its message is shown. (The master refuses a taken name, so the
// row is renamed after the block is written, before its rows run.)
TEST_F(PieceMastersTest, ABlockRowThatFailsIsToldOnce)
{
    DrawSquares();
    CICAlgorithm& alg = m_doc->m_algorithm;
    const int line = alg.GetCurrentLine();
    for (const bool looping : {false, true}) {
        SCOPED_TRACE(looping);
        std::unique_ptr<kv::MessageService> previous;
        if (looping)
            previous = kv::InstallMessageService(std::make_unique<LoopingMessageService>());
        StartMacro(6);
        ASSERT_NE(Master(), nullptr);
        for (const char* text : {"0", "П", "П2", "Л", "0:-1500"})
            Answer(QString::fromUtf8(text));
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        Answer(QString());
        ASSERT_EQ(alg.GetOperatorIdAt(line + 1), 1051);
        ASSERT_TRUE(alg.GetOperandAt(line + 1).startsWith(QStringLiteral("П2 ")));
        alg.GotoRecord(line + 1);
        alg.Edit();
        alg.SetOperand(QStringLiteral("Q") + alg.GetOperandAt(line + 1).mid(2));
        alg.Post();
        ASSERT_TRUE(QTest::qWaitFor([] { return !Shown().isEmpty(); }));
        QTest::qWait(300);
        EXPECT_EQ(Shown().size(), 1) << Messages().toStdString();
        EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), line + 1);
        EXPECT_EQ(Master(), nullptr);
        if (previous)
            kv::InstallMessageService(std::move(previous));
        kv::CurrentRecordingService()->Clear();
        // The failed block goes; the next one lands where it stood.
        for (int row = 0; row < 4; ++row) {
            m_doc->m_algorithm.GotoRecord(line);
            m_doc->m_algorithm.Delete();
        }
        m_doc->m_algorithm.SetCurrentLine(line);
    }
}

// The dart transfer's tool bar button while "Отрезок" waits for its
// points: the dart's block is written and runs row by row, the first step
// ending the segment's master as every step does.
TEST_F(PieceMastersTest, DartTransferDuringAnotherMasterRunsItsBlock)
{
    DrawSquares({{1111, QStringLiteral("O1 - 500 1500")}, {1111, QStringLiteral("E1 - 400 1200")},
                 {1111, QStringLiteral("E2 - 600 1200")}, {1111, QStringLiteral("R - 800 1300")}});
    const int line = m_doc->m_algorithm.GetCurrentLine();
    m_app->StartOperatorMaster(1002);
    ASSERT_NE(Master(), nullptr);
    QWidget* dart = ToolButtonOf(m_app->MainFrame(), 32944);
    ASSERT_NE(dart, nullptr);
    ASSERT_TRUE(dart->isEnabled());
    QTest::mouseClick(dart, Qt::LeftButton);
    ASSERT_NE(Master(), nullptr);
    ASSERT_TRUE(Master()->IsKindOf(QStringLiteral("CICMasterOperatorMultipleDart")));
    for (const char* text : {"O1", "E1", "E2", "R", "1", "0", "M"})
        Answer(QString::fromUtf8(text));
    Answer(QString());
    ASSERT_TRUE(RanTo(line + 7)) << Messages().toStdString();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    EXPECT_EQ(Master(), nullptr);
    EXPECT_EQ(m_doc->m_algorithm.GetOperatorIdAt(line + 3), 1024);
    EXPECT_EQ(m_doc->m_draft.FindObject(QStringLiteral("УголO1")), nullptr);
}

// "Разрезание детали" of П along the line from N1 on its bottom line to N3
// on its top one: the names offered after the piece, the refused names, and
// the two borders with the cut spliced in backwards and forwards.
TEST_F(PieceMastersTest, PieceCutOffersNamesAndSplicesTheCut)
{
    DrawSquares({{1002, QStringLiteral("cut N1 N3")}});
    const int line = m_doc->m_algorithm.GetCurrentLine();
    StartMacro(3);
    ASSERT_NE(Master(), nullptr);
    Answer(QStringLiteral("П"));
    EXPECT_EQ(m_app->GetInputText(), QStringLiteral("П01"));
    Answer(QStringLiteral("Q"));
    EXPECT_TRUE(Messages().startsWith(kv::FormatStr(5023, QStringLiteral("Q")))) << Messages().toStdString();
    kv::CurrentRecordingService()->Clear();
    Answer(QStringLiteral("П01"));
    EXPECT_EQ(m_app->GetInputText(), QStringLiteral("П02"));
    Answer(QStringLiteral("П01"));
    EXPECT_EQ(Messages(), kv::LoadStr(16691)) << Messages().toStdString();
    kv::CurrentRecordingService()->Clear();
    for (const char* text : {"П02", "B", "D", "N1", "cut", "N3"})
        Answer(QString::fromUtf8(text));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    Answer(QString());
    ASSERT_TRUE(BlockRanFrom(line, 4)) << Messages().toStdString();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    const QString title = kv::LoadStr(3162);
    EXPECT_EQ(RowsFrom(line), (QStringList{QStringLiteral("# ") + title + QLatin1Char(' ') + kv::LoadStr(3160),
                                           QStringLiteral("1026 П01 B bc C cd N3 cut N1 ab"),
                                           QStringLiteral("1026 П02 D da A ab N1 cut N3 cd"),
                                           QStringLiteral("# ") + title + QLatin1Char(' ') + kv::LoadStr(3161)}));
    EXPECT_NE(dynamic_cast<CICDetalDraft*>(m_doc->m_draft.FindObject(QStringLiteral("П02"))), nullptr);
}

// "Автоматический перенос деталей": the new sheet's name and the source
// sheet offered, a height equal to the tallest piece refused, moving needs
// no template; the block makes the sheet and moves both pieces, and runs.
TEST_F(PieceMastersTest, AutomaticTransferRefusesALowSheetAndMovesThePieces)
{
    DrawSquares();
    const int line = m_doc->m_algorithm.GetCurrentLine();
    StartMacro(5);
    ASSERT_NE(Master(), nullptr);
    EXPECT_EQ(m_app->GetInputText(), QStringLiteral("п1"));
    QTest::keyClick(Input(), Qt::Key_Return);
    EXPECT_EQ(m_app->GetInputText(), QStringLiteral("Л"));
    QTest::keyClick(Input(), Qt::Key_Return);
    // The pieces are 1000 high (10 cm).
    Answer(QStringLiteral("1000"));
    EXPECT_TRUE(Messages().contains(QStringLiteral("\"П\", равная 1000.0 см"))) << Messages().toStdString();
    kv::CurrentRecordingService()->Clear();
    EXPECT_EQ(Base()->GetInputCount(), 2);
    Answer(QStringLiteral("1000.1"));
    Answer(QStringLiteral("10"));
    Answer(QStringLiteral("0"));
    ASSERT_TRUE(BlockRanFrom(line, 5)) << Messages().toStdString();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    const QString title = kv::LoadStr(16901);
    EXPECT_EQ(RowsFrom(line), (QStringList{QStringLiteral("# ") + title + QLatin1Char(' ') + kv::LoadStr(3160),
                                           QStringLiteral("1000 п1 2030.0 1020.1"),
                                           QStringLiteral("1051 П П а 510.0:0 510.0:0"),
                                           QStringLiteral("1051 Q Q б 1520.0:0 510.0:0"),
                                           QStringLiteral("# ") + title + QLatin1Char(' ') + kv::LoadStr(3161)}));
}

// The operator masters that work out an operand from the picks: the
// intersection's number when the lines cross once, and the mark's place on
// its piece, relative to the piece's box; each twice in a row.
TEST_F(PieceMastersTest, CrossingAndPieceMarkWorkOutTheirOperands)
{
    DrawSquares();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        int line = m_doc->m_algorithm.GetCurrentLine();
        m_app->StartOperatorMaster(1008);
        ASSERT_NE(Master(), nullptr);
        Pick(QStringLiteral("mn"));
        // Clear of N1, which lies on both lines.
        ClickAt(25000, 0, Qt::RightButton);
        ASSERT_TRUE(RanTo(line)) << Messages().toStdString();
        EXPECT_TRUE(m_doc->m_algorithm.GetOperandAt(line).endsWith(QStringLiteral(" mn ab 1")))
            << m_doc->m_algorithm.GetOperandAt(line).toStdString();
        EXPECT_EQ(Master(), nullptr);

        line = m_doc->m_algorithm.GetCurrentLine();
        m_app->StartOperatorMaster(1147);
        ASSERT_NE(Master(), nullptr);
        Answer(QStringLiteral("7"));
        Answer(QStringLiteral("0"));
        Answer(QStringLiteral("П"));
        ClickAt(use == 0 ? 50000 : 100000, use == 0 ? 50000 : 100000, Qt::LeftButton);
        QTest::keyClick(Input(), Qt::Key_F10);
        ASSERT_TRUE(RanTo(line)) << Messages().toStdString();
        EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line),
                  use == 0 ? QStringLiteral("7 0 П 0.00:0.00") : QStringLiteral("7 0 П 1.00:1.00"));
    }
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
}


// "Сгиб детали" from a point on П's bottom line that is no point of its
// border: the point is refused, and the piece found for it goes back out
// with it, so a point of Q may be picked next.
TEST_F(PieceMastersTest, ARefusedBendPointTakesItsPieceBack)
{
    DrawSquares();
    m_app->StartOperatorMaster(1073);
    ASSERT_NE(Master(), nullptr);
    const QString prompt = m_app->GetInputPrompt();
    const int pickMode = Master()->GetPickMode();
    Pick(QStringLiteral("N1"));
    EXPECT_FALSE(Messages().isEmpty());
    kv::CurrentRecordingService()->Clear();
    ASSERT_NE(Master(), nullptr);
    EXPECT_EQ(Base()->GetInputCount(), 0);
    EXPECT_EQ(m_app->GetInputPrompt(), prompt);
    EXPECT_EQ(m_app->GetInputText(), QString());
    EXPECT_EQ(Master()->GetPickMode(), pickMode);
    Pick(QStringLiteral("F"));
    EXPECT_FALSE(Messages().contains(QStringLiteral("\"П\""))) << Messages().toStdString();
    QTest::keyClick(Input(), Qt::Key_Escape);
}


// "Поворот деталей по долевой" offers the angle of the document's default
// grain direction as it stands each time it starts.
TEST_F(PieceMastersTest, GrainRotationOffersTheDocumentsGrainDirection)
{
    DrawSquares();
    const int was = m_doc->GetDefaultGrainDirection();
    const char* offers[] = {"90", "180", "270", "0"};
    for (int direction : {3, 1, 0, 2}) {
        SCOPED_TRACE(direction);
        m_doc->SetDefaultGrainDirection(direction);
        StartMacro(7);
        ASSERT_NE(Master(), nullptr);
        EXPECT_EQ(m_app->GetInputText(), QString::fromUtf8(offers[direction]));
        QTest::keyClick(Input(), Qt::Key_Escape);
        EXPECT_EQ(Master(), nullptr);
    }
    m_doc->SetDefaultGrainDirection(was);
}

// The block masters' refusals keep the master at its step, each twice:
// "Перенос деталей" refuses a name that is no piece and a piece given
// again; "Повернуть по долевой" a sheet whose pieces are all in its list;
// "Разрезать деталь" writes nothing on an empty answer after the first cut
// line; "Обратить приложение" a point made by another operator.
TEST_F(PieceMastersTest, BlockMastersRefuseAndKeepTheirStep)
{
    DrawSquares({{1002, QStringLiteral("cut N1 N3")}});
    const int line = m_doc->m_algorithm.GetCurrentLine();
    const int count = m_doc->m_algorithm.GetNumRecords();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        StartMacro(4);
        ASSERT_NE(Master(), nullptr);
        Answer(QStringLiteral("нет"));
        EXPECT_EQ(Messages(), kv::FormatStr(5014, QStringLiteral("нет")));
        EXPECT_EQ(Base()->GetInputCount(), 0);
        kv::CurrentRecordingService()->Clear();
        Answer(QStringLiteral("П"));
        Answer(QStringLiteral("100"));
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        const int taken = Base()->GetInputCount();
        Answer(QStringLiteral("П"));
        EXPECT_EQ(Messages(), kv::FormatStr(5072, QStringLiteral("П")));
        EXPECT_EQ(Base()->GetInputCount(), taken);
        kv::CurrentRecordingService()->Clear();
        QTest::keyClick(Input(), Qt::Key_Escape);
        EXPECT_EQ(Master(), nullptr);

        StartMacro(7);
        ASSERT_NE(Master(), nullptr);
        Answer(QStringLiteral("90"));
        Answer(QStringLiteral("нет"));
        EXPECT_EQ(Messages(), kv::FormatStr(5014, QStringLiteral("нет")));
        kv::CurrentRecordingService()->Clear();
        Answer(QStringLiteral("Л"));
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        const int sheetTaken = Base()->GetInputCount();
        Answer(QStringLiteral("Л"));
        EXPECT_EQ(Messages(), kv::FormatStr(5074, QStringLiteral("Л")));
        EXPECT_EQ(Base()->GetInputCount(), sheetTaken);
        kv::CurrentRecordingService()->Clear();
        QTest::keyClick(Input(), Qt::Key_Escape);
        EXPECT_EQ(Master(), nullptr);

        StartMacro(3);
        ASSERT_NE(Master(), nullptr);
        Answer(QStringLiteral("нет"));
        EXPECT_EQ(Messages(), kv::FormatStr(5014, QStringLiteral("нет")));
        kv::CurrentRecordingService()->Clear();
        for (const char* text : {"П", "П01", "П02", "B", "D", "N1", "cut"})
            Answer(QString::fromUtf8(text));
        ASSERT_EQ(Base()->GetInputCount(), 7) << Messages().toStdString();
        Answer(QString());
        EXPECT_EQ(Messages(), kv::LoadStr(5216));
        kv::CurrentRecordingService()->Clear();
        ASSERT_NE(Master(), nullptr);
        EXPECT_EQ(Base()->GetInputCount(), 7);
        EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), count);
        QTest::keyClick(Input(), Qt::Key_Escape);
        EXPECT_EQ(Master(), nullptr);

        StartMacro(1);
        ASSERT_NE(Master(), nullptr);
        Answer(QStringLiteral("B"));
        EXPECT_EQ(Messages(), kv::FormatStr(19004, QStringLiteral("B"), 3));
        EXPECT_EQ(Base()->GetInputCount(), 0);
        kv::CurrentRecordingService()->Clear();
        QTest::keyClick(Input(), Qt::Key_Escape);
        EXPECT_EQ(Master(), nullptr);
        EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), count);
        EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), line);
    }
}

// "Автоматический перенос деталей" on a draft without a sheet says so and
// starts nothing, each time.
TEST_F(PieceMastersTest, AutomaticTransferWithoutASheetSaysSo)
{
    Draw({{0, QString()}});
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        StartMacro(5);
        EXPECT_EQ(Master(), nullptr);
        EXPECT_EQ(Messages(), kv::LoadStr(5003));
        kv::CurrentRecordingService()->Clear();
    }
}

// F10 before the drawing masters have enough says 5216 and leaves them
// running; "Перенос вытачки" refuses a contour object given twice, skips
// the amount when the whole dart moves, and an empty answer right after
// the eighth writes nothing; each twice.
TEST_F(PieceMastersTest, DrawingAndDartMastersRefuseEarlyEnds)
{
    DrawSquares();
    const int count = m_doc->m_algorithm.GetNumRecords();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        for (int macro : {9, 10}) {
            SCOPED_TRACE(macro);
            StartMacro(macro);
            ASSERT_NE(Master(), nullptr);
            const CICMaster* master = Master();
            const QString prompt = m_app->GetInputPrompt();
            QTest::keyClick(Input(), Qt::Key_F10);
            EXPECT_EQ(Messages(), kv::LoadStr(5216));
            EXPECT_EQ(Master(), master);
            EXPECT_EQ(m_app->GetInputPrompt(), prompt);
            kv::CurrentRecordingService()->Clear();
            QTest::keyClick(Input(), Qt::Key_Escape);
            EXPECT_EQ(Master(), nullptr);
        }

        StartMacro(0);
        ASSERT_NE(Master(), nullptr);
        for (const char* text : {"M", "N1", "N2", "N3", "1"})
            Answer(QString::fromUtf8(text));
        EXPECT_EQ(m_app->GetInputPrompt(), kv::LoadStr(16678) + QLatin1Char(':'));
        EXPECT_EQ(Base()->GetInputCount(), 7);
        Answer(QStringLiteral("0"));
        Answer(QString());
        ASSERT_NE(Master(), nullptr);
        EXPECT_EQ(Base()->GetInputCount(), 8);
        EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), count);
        kv::CurrentRecordingService()->Clear();
        Answer(QStringLiteral("A"));
        Answer(QStringLiteral("A"));
        EXPECT_EQ(Messages(), kv::FormatStr(5207, QStringLiteral("A")));
        EXPECT_EQ(Base()->GetInputCount(), 9);
        kv::CurrentRecordingService()->Clear();
        QTest::keyClick(Input(), Qt::Key_Escape);
        EXPECT_EQ(Master(), nullptr);
        EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), count);
    }
}

// "Построение обтачки": a name in use and a point off the outline are
// refused at their step; the width 10 gives the offset -(10) and the
// extension 3*(10), the widths 10:20 the offset -(10):-(20) and the
// extension 2*((10)+(20)); the block runs each time.
TEST_F(PieceMastersTest, FacingRefusesAndWritesItsWidths)
{
    DrawSquares();
    const struct
    {
        const char* name;
        const char* width;
        const char* offset;
        const char* length;
    } cases[] = {{"Ф1", "10", "-(10)", "3*(10)"}, {"Ф2", "10:20", "-(10):-(20)", "2*((10)+(20))"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int line = m_doc->m_algorithm.GetCurrentLine();
        StartMacro(2);
        ASSERT_NE(Master(), nullptr);
        Answer(QStringLiteral("П"));
        Answer(QStringLiteral("Q"));
        EXPECT_TRUE(Messages().startsWith(kv::FormatStr(5023, QStringLiteral("Q")))) << Messages().toStdString();
        EXPECT_EQ(Base()->GetInputCount(), 1);
        kv::CurrentRecordingService()->Clear();
        Answer(QString::fromUtf8(c.name));
        Answer(QStringLiteral("M"));
        EXPECT_EQ(Messages(), kv::FormatStr(5212, QStringLiteral("M"), QStringLiteral("П")));
        EXPECT_EQ(Base()->GetInputCount(), 2);
        kv::CurrentRecordingService()->Clear();
        Answer(QStringLiteral("A"));
        Answer(QStringLiteral("C"));
        Answer(QString::fromUtf8(c.width));
        ASSERT_TRUE(QTest::qWaitFor([this] { return Master() == nullptr; })) << Messages().toStdString();
        const QString rows = RowsFrom(line).join(QLatin1Char('\n'));
        EXPECT_TRUE(rows.contains(QString::fromUtf8(c.offset))) << rows.toStdString();
        EXPECT_TRUE(rows.contains(QString::fromUtf8(c.length))) << rows.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([this, c] { return m_doc->m_draft.FindObject(QString::fromUtf8(c.name)) != nullptr; }))
            << Messages().toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    }
}

// While the piece drawing master runs, Alt+1 opens no operator palette: it
// moves from a border being drawn to the grain line, then to a basting
// line, to pins and back to the border; before the border's first point
// it changes nothing; twice.
TEST_F(PieceMastersTest, AltOneStepsThePieceDrawingKinds)
{
    Draw({{1000, QStringLiteral("Л 4000 2000")}, {0, QString()}});
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        StartMacro(10);
        ASSERT_NE(Master(), nullptr);
        int palettes = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&palettes] {
            if (QWidget* open = QApplication::activeModalWidget()) {
                ++palettes;
                open->close();
            }
        });
        closer.start(50);
        const QString start = m_app->GetInputPrompt();
        QTest::keyClick(Input(), Qt::Key_1, Qt::AltModifier);
        EXPECT_EQ(m_app->GetInputPrompt(), start);
        ClickAt(100, 100, Qt::LeftButton);
        ClickAt(100, 600, Qt::LeftButton);
        const QString border = m_app->GetInputPrompt();
        QStringList prompts;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(Input(), Qt::Key_1, Qt::AltModifier);
            QTest::qWait(120);
            prompts << m_app->GetInputPrompt();
        }
        closer.stop();
        EXPECT_EQ(palettes, 0);
        ASSERT_NE(Master(), nullptr);
        EXPECT_NE(prompts[0], border);
        EXPECT_NE(prompts[1], prompts[0]);
        EXPECT_NE(prompts[2], prompts[1]);
        EXPECT_EQ(prompts[3], border) << prompts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        QTest::keyClick(Input(), Qt::Key_Escape);
        EXPECT_EQ(Master(), nullptr);
    }
}

// "Перенос деталей": moving the mouse over the draft after a piece adds no
// input, so one step back takes the piece back; the typed position 100
// moves by 100 across and 0 down, as typed; twice.
TEST_F(PieceMastersTest, TransferTakesNoMouseMoveAndATypedShiftAsTyped)
{
    DrawSquares();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        const int line = m_doc->m_algorithm.GetCurrentLine();
        StartMacro(4);
        ASSERT_NE(Master(), nullptr);
        const QString first = m_app->GetInputPrompt();
        Answer(QStringLiteral("П"));
        ASSERT_EQ(Base()->GetInputCount(), 1);
        for (const QPoint at : {QPoint(100, 100), QPoint(150, 120), QPoint(200, 160)})
            QTest::mouseMove(m_view, at);
        QTest::qWait(50);
        EXPECT_EQ(Base()->GetInputCount(), 1);
        StepBack();
        EXPECT_EQ(Base()->GetInputCount(), 0);
        EXPECT_EQ(m_app->GetInputPrompt(), first);
        Answer(QStringLiteral("П"));
        Answer(QStringLiteral("100"));
        Answer(QString());
        ASSERT_TRUE(QTest::qWaitFor([this] { return Master() == nullptr; })) << Messages().toStdString();
        const QString rows = RowsFrom(line).join(QLatin1Char('\n'));
        EXPECT_TRUE(rows.contains(QStringLiteral(" 100 0")) || rows.contains(QStringLiteral(" 100:0")))
            << rows.toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        kv::CurrentRecordingService()->Clear();
    }
}

// "Приложить назад" over a real "Приложить" row: an object of the row
// itself is refused with 19008, one made before it with 19010, each time;
// Esc writes nothing; Enter after only the first object deletes what the
// row made.
TEST_F(PieceMastersTest, ReverseAttachRefusesObjectsOfTheRowAndBefore)
{
    Draw({{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 0 0")},
          {1111, QStringLiteral("B - 100 0")},   {1111, QStringLiteral("C - 10 10")},
          {1002, QStringLiteral("s A C")},       {1162, QStringLiteral("A(-;10) B(-;10) С_КОПИЕЙ(к) ПРЯМО C s")},
          {1111, QStringLiteral("D - 300 300")}, {0, QString()}});
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        const int line = m_doc->m_algorithm.GetCurrentLine();
        StartMacro(1);
        ASSERT_NE(Master(), nullptr);
        Answer(QStringLiteral("Cк"));
        ASSERT_EQ(Base()->GetInputCount(), 1) << Messages().toStdString();
        Answer(QStringLiteral("sк"));
        EXPECT_TRUE(Messages().startsWith(kv::FormatStr(19008, QStringLiteral("sк"), 6, 6))) << Messages().toStdString();
        kv::CurrentRecordingService()->Clear();
        Answer(QStringLiteral("C"));
        EXPECT_EQ(Messages(), kv::FormatStr(19010, QStringLiteral("C"), 4, 6, 6));
        EXPECT_EQ(Base()->GetInputCount(), 1);
        kv::CurrentRecordingService()->Clear();
        if (use == 0) {
            QTest::keyClick(Input(), Qt::Key_Escape);
            EXPECT_EQ(Master(), nullptr);
            EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), line);
            continue;
        }
        Answer(QString());
        ASSERT_TRUE(QTest::qWaitFor([this] { return Master() == nullptr; })) << Messages().toStdString();
        ASSERT_TRUE(RanTo(line + 1)) << Messages().toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        const QStringList rows = RowsFrom(line);
        ASSERT_GE(rows.size(), 2) << rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(rows[1].startsWith(QStringLiteral("1021 Cк sк"))) << rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(m_doc->m_draft.FindObject(QStringLiteral("Cк")), nullptr);
    }
}

// "Визуальное построение" with a click at (1000, 500): with no anchor the
// point is written in the document's unit, with the anchor A as offsets
// from A; a second anchor lying on the first counts as none,
// and an anchor that names nothing leaves that anchor unset. Twice.
TEST_F(PieceMastersTest, MouseDrawingWritesThePointAgainstItsAnchors)
{
    Draw({{1000, QStringLiteral("Л 4000 2000")}, {1111, QStringLiteral("A - 100 100")},
          {1111, QStringLiteral("A2 - 100 100")}, {0, QString()}});
    const double f = m_doc->m_interpreter.Calculator().GetUnitFactor();
    ASSERT_GT(f, 0.0);
    const QString plain = QString::asprintf("- %f %f", 1000 / f, 500 / f);
    const auto* a = dynamic_cast<const CICGeomPoint*>(m_doc->m_draft.FindObject(QStringLiteral("A"))->GetGeom());
    ASSERT_NE(a, nullptr);
    const QString fromA = QString::asprintf("A %f %f", (1000 - a->x) / f, (500 - a->y) / f);
    const struct
    {
        const char* first;
        const char* second;
        QString written;
    } cases[] = {{"-", "-", plain}, {"", "", plain}, {"A", "-", fromA}, {"A", "A2", fromA}, {"-", "A", fromA}};
    for (int use = 0; use < 2; ++use)
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << use << " " << c.first << " " << c.second);
            const int line = m_doc->m_algorithm.GetCurrentLine();
            StartMacro(9);
            ASSERT_NE(Master(), nullptr);
            Answer(QString::fromUtf8(c.first));
            Answer(QString::fromUtf8(c.second));
            ASSERT_EQ(Base()->GetInputCount(), 2);
            ClickAt(1000, 500, Qt::LeftButton);
            ASSERT_EQ(Base()->GetInputCount(), 3);
            QTest::keyClick(Input(), Qt::Key_F10);
            ASSERT_EQ(Master(), nullptr) << Messages().toStdString();
            EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
            const QStringList rows = RowsFrom(line);
            ASSERT_EQ(rows.size(), 3) << rows.join('|').toStdString();
            EXPECT_TRUE(rows[1].startsWith(QStringLiteral("1111 "))) << rows[1].toStdString();
            EXPECT_EQ(rows[1].section(QLatin1Char(' '), 2), c.written) << rows[1].toStdString();
            ASSERT_TRUE(RanTo(line + 2));
        }
    // An anchor naming nothing is refused at its step.
    const int line = m_doc->m_algorithm.GetCurrentLine();
    StartMacro(9);
    ASSERT_NE(Master(), nullptr);
    Answer(QStringLiteral("нет"));
    EXPECT_EQ(Base()->GetInputCount(), 0);
    EXPECT_EQ(Messages(), kv::FormatStr(5004, QStringLiteral("нет")));
    kv::CurrentRecordingService()->Clear();
    QTest::keyClick(Input(), Qt::Key_Escape);
    EXPECT_EQ(Master(), nullptr);
    EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), line);
}

// "Метка": a position typed in the click's form is read as a click; a
// name that is no piece is refused at the piece's step (5014). Twice.
TEST_F(PieceMastersTest, PieceMarkReadsATypedPositionAndRefusesANonPiece)
{
    DrawSquares();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        const int line = m_doc->m_algorithm.GetCurrentLine();
        m_app->StartOperatorMaster(1147);
        ASSERT_NE(Master(), nullptr);
        for (const char* text : {"7", "0"})
            Answer(QString::fromUtf8(text));
        const int given = Base()->GetInputCount();
        const QString asked = m_app->GetInputPrompt();
        Answer(QStringLiteral("M"));
        EXPECT_EQ(Messages(), kv::FormatStr(5014, QStringLiteral("M")));
        EXPECT_EQ(Base()->GetInputCount(), given);
        EXPECT_EQ(m_app->GetInputPrompt(), asked);
        kv::CurrentRecordingService()->Clear();
        QTest::keyClick(Input(), Qt::Key_Escape);
        ASSERT_EQ(Master(), nullptr);
        EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), line);

        m_app->StartOperatorMaster(1147);
        ASSERT_NE(Master(), nullptr);
        for (const char* text : {"7", "0", "П"})
            Answer(QString::fromUtf8(text));
        Answer(use == 0 ? QStringLiteral("L(50000;50000)") : QStringLiteral("L(100000;50000)"));
        QTest::keyClick(Input(), Qt::Key_F10);
        ASSERT_TRUE(RanTo(line)) << Messages().toStdString();
        EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line),
                  use == 0 ? QStringLiteral("7 0 П 0.00:0.00") : QStringLiteral("7 0 П 1.00:0.00"));
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    }
}

// "Сгиб детали": a point picked on a piece's border gives the piece and
// the point in one step; a line on the borders of two pieces offers them
// in "Список деталей" and the bend of the one chosen is written. Twice.
TEST_F(PieceMastersTest, BendTakesThePieceFromAPointOrAskWhichForALine)
{
    // R shares the line bc with П.
    DrawSquares({{1002, QStringLiteral("be B E")}, {1002, QStringLiteral("hc H C")},
                 {1026, QStringLiteral("R B be E he H hc C bc")}});
    ASSERT_NE(m_doc->m_draft.FindObject(QStringLiteral("R")), nullptr) << Messages().toStdString();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        m_app->StartOperatorMaster(1073);
        ASSERT_NE(Master(), nullptr);
        Pick(QStringLiteral("D"));
        ASSERT_EQ(Base()->GetInputCount(), 2) << Base()->GetInputs().join('|').toStdString() << Messages().toStdString();
        EXPECT_EQ(Base()->GetInputs().mid(0, 2), (QStringList{QStringLiteral("П"), QStringLiteral("D")}));
        QTest::keyClick(Input(), Qt::Key_Escape);
        ASSERT_EQ(Master(), nullptr);

        const int line = m_doc->m_algorithm.GetCurrentLine();
        m_app->StartOperatorMaster(1073);
        ASSERT_NE(Master(), nullptr);
        QStringList offered;
        QString caption;
        {
            ModalSteps steps;
            steps.Answer<CICDlgStrListValue>([&offered, &caption](CICDlgStrListValue* list) {
                caption = list->windowTitle();
                for (int row = 0; row < list->List()->count(); ++row) {
                    offered << list->List()->item(row)->text();
                    if (offered.back() == QStringLiteral("R"))
                        list->List()->setCurrentRow(row);
                }
                QTest::keyClick(list->List(), Qt::Key_Return);
            });
            Pick(QStringLiteral("bc"));
        }
        offered.sort();
        EXPECT_EQ(caption, kv::LoadStr(32990)) << caption.toStdString();
        EXPECT_EQ(offered, (QStringList{QStringLiteral("R"), QStringLiteral("П")}));
        // The line completes the bend of the piece chosen.
        ASSERT_TRUE(RanTo(line)) << Messages().toStdString();
        EXPECT_EQ(RowsFrom(line), QStringList{QStringLiteral("1073 R bc")});
        EXPECT_EQ(Master(), nullptr);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        kv::CurrentRecordingService()->Clear();
    }
}

// With "Выводить текущий оператор" on, one step back says the row once,
// as it stands after it: "Сгиб детали" back over the point that gave the
// piece too, "Перенос деталей" back over a piece and its place. Twice
// each, also a second step back, which has nothing more to say.
TEST_F(PieceMastersTest, OneStepBackSaysTheRowOnce)
{
    m_params->m_bShowCurrentOperator = 1;
    DrawSquares();
    const auto lines = [this] { return m_app->MainFrame()->OutputBar()->GetLines(); };
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        m_app->StartOperatorMaster(1073);
        ASSERT_NE(Master(), nullptr);
        Pick(QStringLiteral("D"));
        ASSERT_EQ(Base()->GetInputCount(), 2) << Messages().toStdString();
        // The output window keeps its last lines: the one before the step
        // back stands right above the step back's own.
        QString before = lines().last();
        StepBack();
        EXPECT_EQ(Base()->GetInputCount(), 0);
        EXPECT_EQ(lines().mid(lines().size() - 2), (QStringList{before, QStringLiteral("Сгиб детали")}))
            << lines().join(QLatin1Char('\n')).toStdString();
        QTest::keyClick(Input(), Qt::Key_Escape);
        ASSERT_EQ(Master(), nullptr);

        StartMacro(4);
        ASSERT_NE(Master(), nullptr);
        Answer(QStringLiteral("П"));
        Answer(QStringLiteral("100"));
        ASSERT_EQ(Base()->GetInputCount(), 2);
        before = lines().last();
        StepBack();
        EXPECT_EQ(Base()->GetInputCount(), 0);
        EXPECT_EQ(lines().mid(lines().size() - 2), (QStringList{before, QStringLiteral("Перенос деталей")}))
            << lines().join(QLatin1Char('\n')).toStdString();
        QTest::keyClick(Input(), Qt::Key_Escape);
        ASSERT_EQ(Master(), nullptr);
    }
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
}

// "Перенос вытачки" writes the angle its answers ask for: a percent of the
// dart, an arc length at the fixed edge's or the new position's radius, the
// sign by the side of the fixed edge; keeping the old contour turns a copy
// ("Вращение2") and the new point apart.
TEST_F(PieceMastersTest, DartWritesTheAngleItsAnswersAskFor)
{
    DrawSquares();
    const struct
    {
        const char* e1;
        const char* e2;
        std::vector<const char*> answers;
        const char* angle;
        bool keep;
    } cases[] = {
        {"N1", "N2", {"0", "1", "50", "0"}, "-50/100*\\N1;M;N2;о\\", false},
        {"N1", "N2", {"0", "2", "30", "0"}, "-30*180/3.1416/|N1;M|", false},
        {"N1", "N2", {"0", "3", "30", "1"}, "-30*180/3.1416/|N3;M|", true},
        {"N2", "N1", {"1", "0"}, "\\N2;M;N1;о\\", false},
        {"N2", "N1", {"1", "1"}, "\\N2;M;N1;о\\", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        const int line = m_doc->m_algorithm.GetCurrentLine();
        StartMacro(0);
        ASSERT_NE(Master(), nullptr);
        for (const char* text : {"M", c.e1, c.e2, "N3"})
            Answer(QString::fromUtf8(text));
        for (const char* text : c.answers)
            Answer(QString::fromUtf8(text));
        Answer(QStringLiteral("M1"));
        Answer(QString());
        ASSERT_TRUE(QTest::qWaitFor([this] { return Master() == nullptr; })) << Messages().toStdString();
        const QStringList rows = RowsFrom(line);
        const QString all = rows.join(QLatin1Char('\n'));
        ASSERT_GE(rows.size(), 5) << all.toStdString();
        EXPECT_EQ(rows[1], QStringLiteral("1011 ") + kv::FormatStr(5223, QStringLiteral("M")) + QLatin1Char(' ')
                               + QString::fromUtf8(c.angle))
            << all.toStdString();
        const QString turnCopy = rows[3], turn = rows[c.keep ? 4 : 3];
        if (c.keep) {
            EXPECT_TRUE(turnCopy.startsWith(QStringLiteral("1044 M ")) && turnCopy.endsWith(QStringLiteral(" M1")))
                << all.toStdString();
            EXPECT_TRUE(turn.startsWith(QStringLiteral("1024 M ")) && !turn.contains(QStringLiteral("M1")))
                << all.toStdString();
        } else {
            EXPECT_TRUE(turn.startsWith(QStringLiteral("1024 M ")) && turn.contains(QStringLiteral(" M1 ")))
                << all.toStdString();
            EXPECT_FALSE(all.contains(QStringLiteral("\n1044 "))) << all.toStdString();
        }
        EXPECT_TRUE(BlockRanFrom(line, rows.size())) << Messages().toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        kv::CurrentRecordingService()->Clear();
    }
}

// "Поворот по нити": a piece without a grain line turns about the first
// point of its border; twice, on each piece.
TEST_F(PieceMastersTest, GrainRotationOfAPieceWithoutAGrainLineTurnsAboutItsFirstPoint)
{
    DrawSquares();
    for (const auto& [piece, first] : {std::pair{"П", "A"}, std::pair{"Q", "E"}}) {
        SCOPED_TRACE(piece);
        const int line = m_doc->m_algorithm.GetCurrentLine();
        StartMacro(7);
        ASSERT_NE(Master(), nullptr);
        Answer(QStringLiteral("90"));
        Answer(QString::fromUtf8(piece));
        Answer(QString());
        ASSERT_TRUE(QTest::qWaitFor([this] { return Master() == nullptr; })) << Messages().toStdString();
        const QStringList rows = RowsFrom(line);
        ASSERT_GE(rows.size(), 2);
        EXPECT_EQ(rows[1], QStringLiteral("1024 %1  90-\\%2\\  %2").arg(QString::fromUtf8(first), QString::fromUtf8(piece)));
        EXPECT_TRUE(BlockRanFrom(line, 3)) << Messages().toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        kv::CurrentRecordingService()->Clear();
    }
}

// "Разрезание детали": a cut between two border points splices at them;
// two inner points on one side give both pieces that side's border; a
// notch goes to the row of the piece it lies on, one on the cut to both.
TEST_F(PieceMastersTest, PieceCutAtBorderPointsAndItsNotches)
{
    DrawSquares({{1002, QStringLiteral("bd B D")}, {1002, QStringLiteral("cut N1 N3")},
                 {1038, QStringLiteral("П N2 N1")}});
    const struct
    {
        std::vector<const char*> inputs;
        QStringList rows;
    } cases[] = {
        {{"П", "П01", "П02", "A", "C", "B", "bd", "D"},
         {QStringLiteral("1026 П01 A ab B bd D da"), QStringLiteral("1026 П02 C cd D bd B bc"),
          QStringLiteral("1038 П01 N1"), QStringLiteral("1038 П02 N2")}},
        {{"П", "П03", "П04", "A", "D", "N1", "cut", "N3"},
         {QStringLiteral("1026 П03 A ab N1 cut N3 cd D da"), QStringLiteral("1026 П04 D da A ab N1 cut N3 cd"),
          QStringLiteral("1038 П03 N1"), QStringLiteral("1038 П04 N1")}},
        {{"П", "П05", "П06", "B", "D", "N1", "cut", "N3"},
         {QStringLiteral("1026 П05 B bc C cd N3 cut N1 ab"), QStringLiteral("1026 П06 D da A ab N1 cut N3 cd"),
          QStringLiteral("1038 П05 N2 N1"), QStringLiteral("1038 П06 N1")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inputs[1]);
        const int line = m_doc->m_algorithm.GetCurrentLine();
        StartMacro(3);
        ASSERT_NE(Master(), nullptr);
        for (const char* text : c.inputs)
            Answer(QString::fromUtf8(text));
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        Answer(QString());
        ASSERT_TRUE(QTest::qWaitFor([this] { return Master() == nullptr; })) << Messages().toStdString();
        const QStringList rows = RowsFrom(line);
        EXPECT_EQ(rows.mid(1, rows.size() - 2), c.rows) << rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(BlockRanFrom(line, rows.size())) << Messages().toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        kv::CurrentRecordingService()->Clear();
    }
}

// "Перенос деталей": a click puts the centre of the piece's box there; a
// sheet of three with one taken before gives the other two the same
// offsets; with the allowance 0 the copies are renamed and no seam row is
// written.
TEST_F(PieceMastersTest, TransferByClickSheetOfThreeAndNoAllowance)
{
    // Kernel units: the offsets are written as the click's own numbers.
    const int unit = m_doc->m_nUnitIndex;
    m_doc->m_nUnitIndex = 0;
    m_doc->ApplyUnits();
    DrawSquares({{1111, QStringLiteral("T1 - 3000 0")}, {1111, QStringLiteral("T2 - 3400 0")},
                 {1111, QStringLiteral("T3 - 3400 600")}, {1002, QStringLiteral("t1 T1 T2")},
                 {1002, QStringLiteral("t2 T2 T3")}, {1002, QStringLiteral("t3 T3 T1")},
                 {1026, QStringLiteral("R T1 t1 T2 t2 T3 t3")}});
    // The centre of П's box, which the first transfer moves.
    double cx = 500, cy = 500;
    const struct
    {
        double x, y;
    } clicks[] = {{2500, 1500}, {1000, 1200}};
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        const int line = m_doc->m_algorithm.GetCurrentLine();
        const bool cda = use == 1;
        StartMacro(cda ? 6 : 4);
        ASSERT_NE(Master(), nullptr);
        if (cda) {
            Answer(QStringLiteral("0"));
            Answer(QStringLiteral("П"));
            Answer(QStringLiteral("Пк"));
        }
        Answer(QStringLiteral("П"));
        const QPoint at = m_view->WorldToClient(clicks[use].x, clicks[use].y).toPoint();
        QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, at);
        double wx = 0.0, wy = 0.0;
        m_view->ClientToWorld(QPointF(at), wx, wy);
        Answer(QStringLiteral("Л"));
        Answer(QStringLiteral("100"));
        Answer(QString());
        ASSERT_TRUE(QTest::qWaitFor([this] { return Master() == nullptr; })) << Messages().toStdString();
        const QStringList rows = RowsFrom(line);
        const QString all = rows.join(QLatin1Char('\n'));
        ASSERT_EQ(rows.size(), 5) << all.toStdString();
        const QString sep = cda ? QStringLiteral("  ") : QStringLiteral(" ");
        auto items = [&sep](const QString& row) { return row.mid(5).split(sep); };
        const QStringList p = items(rows[1]);
        ASSERT_EQ(p.size(), 5) << all.toStdString();
        EXPECT_EQ(p[0], cda ? QStringLiteral("Пк") : QStringLiteral("П"));
        EXPECT_NEAR(p[3].toDouble(), std::round(wx) - cx, 1.0) << all.toStdString();
        EXPECT_NEAR(p[4].toDouble(), std::round(wy) - cy, 1.0) << all.toStdString();
        cx += p[3].toDouble();
        cy += p[4].toDouble();
        for (int i : {2, 3}) {
            const QStringList q = items(rows[i]);
            ASSERT_EQ(q.size(), 5) << all.toStdString();
            EXPECT_EQ(q.mid(3), (QStringList{QStringLiteral("100"), QStringLiteral("0")})) << all.toStdString();
        }
        EXPECT_TRUE(rows[2].contains(QStringLiteral("Q")) && rows[3].contains(QStringLiteral("R"))) << all.toStdString();
        EXPECT_TRUE(BlockRanFrom(line, rows.size())) << Messages().toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        kv::CurrentRecordingService()->Clear();
    }

    // In the document's own unit the written offsets, read in that unit,
    // put the moved copy's box centre at the click.
    m_doc->m_nUnitIndex = unit;
    m_doc->ApplyUnits();
    const int line = m_doc->m_algorithm.GetCurrentLine();
    StartMacro(4);
    ASSERT_NE(Master(), nullptr);
    Answer(QStringLiteral("Q"));
    const QPoint at = m_view->WorldToClient(1200, 1300).toPoint();
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, at);
    double wx = 0.0, wy = 0.0;
    m_view->ClientToWorld(QPointF(at), wx, wy);
    Answer(QString());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Master() == nullptr; })) << Messages().toStdString();
    const QStringList rows = RowsFrom(line);
    ASSERT_EQ(rows.size(), 3) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(BlockRanFrom(line, 3)) << Messages().toStdString();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    const QString letter = rows[1].split(QLatin1Char(' ')).value(3);
    auto pointOf = [this](const QString& name) -> const CICGeomPoint* {
        const CICDraftObject* object = m_doc->m_draft.FindObject(name);
        return object != nullptr ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
    };
    // The copies carry the letter after the names of Q's border points now.
    const CICGeomPoint* e = nullptr;
    const CICGeomPoint* g = nullptr;
    for (int i = 0; i < m_doc->m_draft.GetNumRecords(); ++i) {
        const QString name = m_doc->m_draft.GetNameAt(i);
        if (name.size() > 1 && name.endsWith(letter) && name.startsWith(QLatin1Char('E')))
            e = pointOf(name);
        if (name.size() > 1 && name.endsWith(letter) && name.startsWith(QLatin1Char('G')))
            g = pointOf(name);
    }
    ASSERT_TRUE(e != nullptr && g != nullptr) << rows[1].toStdString();
    EXPECT_NEAR((e->x + g->x) / 2, wx, 10.0) << rows[1].toStdString() << " " << e->x << " " << g->x;
    EXPECT_NEAR((e->y + g->y) / 2, wy, 10.0) << rows[1].toStdString() << " " << e->y << " " << g->y;
}

// "Автоматический перенос деталей" of a sheet of three pieces: the block is
// the comment, "Лист", three "Копия детали" and the comment; with every
// piece unchecked in the list of Ctrl+W, only the sheet row.
TEST_F(PieceMastersTest, AutomaticTransferOfThreePiecesAndOfNone)
{
    DrawSquares({{1111, QStringLiteral("T1 - 3000 0")}, {1111, QStringLiteral("T2 - 3400 0")},
                 {1111, QStringLiteral("T3 - 3400 600")}, {1002, QStringLiteral("t1 T1 T2")},
                 {1002, QStringLiteral("t2 T2 T3")}, {1002, QStringLiteral("t3 T3 T1")},
                 {1026, QStringLiteral("R T1 t1 T2 t2 T3 t3")}});
    // The third time the list keeps the choice of the second: none.
    int run = 0;
    for (const bool none : {false, true, false}) {
        SCOPED_TRACE(run);
        const bool remembered = run++ == 2;
        const int line = m_doc->m_algorithm.GetCurrentLine();
        StartMacro(5);
        ASSERT_NE(Master(), nullptr);
        QTest::keyClick(Input(), Qt::Key_Return);
        QTest::keyClick(Input(), Qt::Key_Return);
        QStringList listed;
        if (none) {
            ChooseInPieceList([&listed](QListWidget* list) {
                for (int i = 0; i < list->count(); ++i) {
                    listed << list->item(i)->text();
                    if (list->item(i)->isSelected())
                        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                          list->visualItemRect(list->item(i)).center());
                }
            });
            EXPECT_EQ(listed, (QStringList{QStringLiteral("П"), QStringLiteral("Q"), QStringLiteral("R")}));
        }
        for (const char* text : {"1000.1", "10", "0"})
            Answer(QString::fromUtf8(text));
        ASSERT_TRUE(QTest::qWaitFor([this] { return Master() == nullptr; })) << Messages().toStdString();
        const QStringList rows = RowsFrom(line);
        const QString all = rows.join(QLatin1Char('\n'));
        ASSERT_EQ(rows.size(), none || remembered ? 3 : 6) << all.toStdString();
        EXPECT_TRUE(rows[1].startsWith(QStringLiteral("1000 "))) << all.toStdString();
        for (int i = 2; i < rows.size() - 1; ++i)
            EXPECT_TRUE(rows[i].startsWith(QStringLiteral("1051 "))) << all.toStdString();
        EXPECT_TRUE(BlockRanFrom(line, rows.size())) << Messages().toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        kv::CurrentRecordingService()->Clear();
    }
}

// "Автоматический перенос деталей" with the tall piece R left out of the
// list, a height between the pieces taken; checking R again in the list of
// Ctrl+W is refused as a low height is, and the block leaves R where it is.
TEST_F(PieceMastersTest, AutomaticTransferRefusesATallerPieceChosenAfterTheHeight)
{
    DrawSquares({{1111, QStringLiteral("T1 - 3000 0")}, {1111, QStringLiteral("T2 - 3400 0")},
                 {1111, QStringLiteral("T3 - 3400 1500")}, {1002, QStringLiteral("t1 T1 T2")},
                 {1002, QStringLiteral("t2 T2 T3")}, {1002, QStringLiteral("t3 T3 T1")},
                 {1026, QStringLiteral("R T1 t1 T2 t2 T3 t3")}});
    const int line = m_doc->m_algorithm.GetCurrentLine();
    StartMacro(5);
    ASSERT_NE(Master(), nullptr);
    QTest::keyClick(Input(), Qt::Key_Return);
    QTest::keyClick(Input(), Qt::Key_Return);
    // A click on R in the list toggles it.
    const auto toggleR = [this] {
        ChooseInPieceList([](QListWidget* list) {
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text() == QStringLiteral("R"))
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                      list->visualItemRect(list->item(i)).center());
        });
        // The window in front again after the list closed.
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    };
    toggleR();
    Answer(QStringLiteral("1200"));
    ASSERT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    toggleR();
    EXPECT_TRUE(Messages().contains(QStringLiteral("\"R\", равная 1500.0 см"))) << Messages().toStdString();
    kv::CurrentRecordingService()->Clear();
    for (const char* text : {"10", "0"})
        Answer(QString::fromUtf8(text));
    ASSERT_TRUE(BlockRanFrom(line, 5)) << Messages().toStdString();
    const QStringList rows = RowsFrom(line);
    ASSERT_EQ(rows.size(), 5) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("1051 П П "))) << rows[2].toStdString();
    EXPECT_TRUE(rows[3].startsWith(QStringLiteral("1051 Q Q "))) << rows[3].toStdString();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
}

// "Построение обтачки" from the outline's first point takes the outline's
// last line as the line before it; a stretch past the first point lists
// the outline across the wrap; the block runs each time.
TEST_F(PieceMastersTest, FacingFromTheFirstPointAndAcrossTheWrap)
{
    DrawSquares();
    const struct
    {
        const char* name;
        const char* start;
        const char* end;
        const char* outline;
        const char* before;
    } cases[] = {{"Ф1", "A", "C", "A ab B bc C ", "da"}, {"Ф2", "C", "A", "C cd D da A ", "bc"},
                 {"Ф3", "D", "B", "D da A ab B ", "cd"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int line = m_doc->m_algorithm.GetCurrentLine();
        StartMacro(2);
        ASSERT_NE(Master(), nullptr);
        for (const char* text : {"П", c.name, c.start, c.end, "10"})
            Answer(QString::fromUtf8(text));
        ASSERT_TRUE(QTest::qWaitFor([this] { return Master() == nullptr; })) << Messages().toStdString();
        const QStringList rows = RowsFrom(line);
        const QString all = rows.join(QLatin1Char('\n'));
        ASSERT_EQ(rows.size(), 12) << all.toStdString();
        const QStringList crossing = rows[4].split(QLatin1Char(' '));
        ASSERT_EQ(crossing.size(), 5) << all.toStdString();
        EXPECT_EQ(crossing[0], QStringLiteral("1008"));
        EXPECT_EQ(crossing[2], QString::fromUtf8(c.before)) << all.toStdString();
        EXPECT_TRUE(rows[10].startsWith(QStringLiteral("1026 %1 %2").arg(QString::fromUtf8(c.name), QString::fromUtf8(c.outline))))
            << all.toStdString();
        EXPECT_TRUE(rows[10].endsWith(QLatin1Char(' ') + QString::fromUtf8(c.before))) << all.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([this, c] { return m_doc->m_draft.FindObject(QString::fromUtf8(c.name)) != nullptr; }))
            << Messages().toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        kv::CurrentRecordingService()->Clear();
    }
}

// "Долевая линия" writes its row with the second point and starts again for
// the next grain line, on the same or another piece.
TEST_F(PieceMastersTest, GrainLineWritesWithItsSecondPointAndStartsAgain)
{
    DrawSquares();
    const int line = m_doc->m_algorithm.GetCurrentLine();
    m_app->StartOperatorMaster(1037);
    ASSERT_NE(Master(), nullptr);
    const QString first = m_app->GetInputPrompt();
    const struct
    {
        const char* from;
        const char* to;
        const char* row;
    } cases[] = {{"M", "M1", "П M M1"}, {"K2", "K1", "Q K2 K1"}, {"M1", "M", "П M1 M"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].row);
        Pick(QString::fromUtf8(cases[i].from));
        EXPECT_EQ(m_app->GetInputPrompt(), QStringLiteral("Укажите конец долевой линии:"));
        Pick(QString::fromUtf8(cases[i].to));
        ASSERT_TRUE(RanTo(line + int(i))) << Messages().toStdString();
        EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line + int(i)), QString::fromUtf8(cases[i].row));
        ASSERT_NE(Master(), nullptr);
        EXPECT_EQ(Base()->GetInputCount(), 0);
        EXPECT_EQ(m_app->GetInputPrompt(), first);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    }
    QTest::keyClick(Input(), Qt::Key_Escape);
    EXPECT_EQ(Master(), nullptr);
    EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), line + 3);
}

// "Пересечение дуг": a click picks the crossing nearest to it; two circles
// that do not meet are refused at the second radius, before any number;
// each twice.
TEST_F(PieceMastersTest, CircleCrossingNumberFromTheClick)
{
    // Kernel units: the radii are the draft's own lengths.
    m_doc->m_nUnitIndex = 0;
    m_doc->ApplyUnits();
    DrawSquares();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        const int line = m_doc->m_algorithm.GetCurrentLine();
        m_app->StartOperatorMaster(1009);
        ASSERT_NE(Master(), nullptr);
        for (const char* text : {"A", "100", "C", "100"})
            Answer(QString::fromUtf8(text));
        const int count = Base()->GetInputCount();
        ClickAt(700, 300, Qt::LeftButton);
        // The second radius is refused already: these circles do not meet.
        EXPECT_EQ(count, 4);
        EXPECT_EQ(Messages(), kv::LoadStr(5200));
        EXPECT_EQ(Base()->GetInputCount(), count);
        EXPECT_TRUE(RowsFrom(line).isEmpty());
        kv::CurrentRecordingService()->Clear();
        QTest::keyClick(Input(), Qt::Key_Escape);
        EXPECT_EQ(Master(), nullptr);
        EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), line);

        m_app->StartOperatorMaster(1009);
        ASSERT_NE(Master(), nullptr);
        for (const char* text : {"A", "800", "B", "800"})
            Answer(QString::fromUtf8(text));
        const double y = use == 0 ? 624.5 : -624.5;
        ClickAt(520, y, Qt::LeftButton);
        ASSERT_TRUE(RanTo(line)) << Messages().toStdString();
        const QStringList items = m_doc->m_algorithm.GetOperandAt(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_EQ(items.size(), 6) << m_doc->m_algorithm.GetOperandAt(line).toStdString();
        const auto* made = dynamic_cast<const CICGeomPoint*>(m_doc->m_draft.FindObject(items[0])->GetGeom());
        ASSERT_NE(made, nullptr);
        EXPECT_NEAR(made->y, y, 1.0) << m_doc->m_algorithm.GetOperandAt(line).toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        if (Master() != nullptr)
            QTest::keyClick(Input(), Qt::Key_Escape);
    }
}

} // namespace
