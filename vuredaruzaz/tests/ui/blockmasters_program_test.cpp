// The block masters in the construction program as a person uses them: a
// new algorithm, its sheet, a piece drawn by clicks through the macro
// operations, a dart moved, a seam allowance added; the saved algorithm
// opens again and runs to the same pieces.

#include "shelltestkit.h"

#include "draft/detalcontour.h"
#include "draft/detaldraft.h"
#include "draft/draft.h"
#include "geometry/geomline.h"
#include "interpreter/interpreter.h"
#include "masters/masterbase.h"
#include "settings/optionflags.h"
#include "views/ui/draftview.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/ui/algdialogs.h"
#include "vuredaruzaz/ui/dialoghooks.h"
#include "vuredaruzaz/ui/shellmasterhost.h"
#include "settings/auxtables.h"
#include "settings/defaultoperands.h"
#include "settings/ui/dlgdictionary.h"
#include "settings/ui/locateedit.h"
#include "tabulon/grid/dbgrid.h"
#include "vuredaruzaz/ui/docviews.h"

#include <QCursor>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using namespace kvtest;

// A sheet and the triangular piece "Перед" of three points and three lines.
std::vector<std::pair<int, QString>> FrontPieceRows()
{
    return {{1000, QStringLiteral("Л 2000 2000")},
            {1111, QStringLiteral("p0 - 0 0")},
            {1111, QStringLiteral("p1 - 0 300")},
            {1111, QStringLiteral("p2 - 400 300")},
            {1002, QStringLiteral("l0 p0 p1")},
            {1002, QStringLiteral("l1 p1 p2")},
            {1002, QStringLiteral("l2 p2 p0")},
            {1026, QStringLiteral("Перед p0 l0 p1 l1 p2 l2")}};
}

// "Перед", then the triangles "Спинка" and "Рукав" beside it.
std::vector<std::pair<int, QString>> ThreePieceRows()
{
    std::vector<std::pair<int, QString>> rows = FrontPieceRows();
    for (const char* piece : {"Спинка", "Рукав"}) {
        const QString name = QString::fromUtf8(piece);
        const int x = name == QStringLiteral("Спинка") ? 600 : 1200;
        const QString p = name.left(1);
        rows.insert(rows.end(), {{1111, kv::Sprintf(QStringLiteral("%s0 - %d 0"), p, x)},
                                 {1111, kv::Sprintf(QStringLiteral("%s1 - %d 200"), p, x)},
                                 {1111, kv::Sprintf(QStringLiteral("%s2 - %d 200"), p, x + 300)},
                                 {1002, kv::Sprintf(QStringLiteral("%sl0 %s0 %s1"), p, p, p)},
                                 {1002, kv::Sprintf(QStringLiteral("%sl1 %s1 %s2"), p, p, p)},
                                 {1002, kv::Sprintf(QStringLiteral("%sl2 %s2 %s0"), p, p, p)},
                                 {1026, kv::Sprintf(QStringLiteral("%s %s0 %sl0 %s1 %sl1 %s2 %sl2"), name, p, p, p, p,
                                                    p, p)}});
    }
    return rows;
}

class BlockMastersProgramTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The program's dialogs, the macro operations among them.
        ASSERT_TRUE(StartWithDialogs());
        m_params->m_bSkipNameInMaster = 1;
        // No operator palette after a row: nothing modal waits unanswered.
        m_params->m_bAutoStartMaster = 0;
        m_params->m_dwOptions2 &= ~uint32_t(kv::opt::SEAM_ALLOWANCES_IN_WINDOW | kv::opt::NEW_OBJECT_NAME_IN_WINDOW);
        m_doc = m_app->NewDocument();
        ASSERT_NE(m_doc, nullptr);
        // A dialog nobody answers fails the test instead of hanging it.
        m_watchdog.start();
    }
    CICDraftView* View()
    {
        for (CChildFrame* frame : m_app->ViewsOf(m_doc)->Frames())
            if (frame->GetKind() == CChildFrame::Tabs)
                return frame->TabView()->GetChild();
        return nullptr;
    }
    void ClickPixel(QPointF at, Qt::MouseButton button = Qt::LeftButton)
    {
        CICDraftView* view = View();
        QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(view, &release);
    }
    void ClickOn(const QString& name)
    {
        CICDraftObject* object = m_doc->m_draft.FindObject(name);
        ASSERT_NE(object, nullptr) << name.toStdString();
        const auto* p = dynamic_cast<const CICGeomPoint*>(object->GetGeom());
        ASSERT_NE(p, nullptr);
        // The lines through the point lie under the pointer too: the
        // point is chosen from the list of coinciding objects.
        const ListChoices choice([name](const QStringList& names) {
            EXPECT_TRUE(names.contains(name));
            return name;
        });
        ClickPixel(View()->WorldToClient(p->x, p->y));
    }
    void Answer(const QString& text)
    {
        QWidget* input = m_app->MainFrame()->OutputBar()->Input();
        Type(input, text);
        Key(input, Qt::Key_Return);
    }
    // The posted steps of a block run.
    static void Settle()
    {
        for (int i = 0; i < 50; ++i)
            QApplication::processEvents();
    }
    CICMaster* Master() const { return m_doc->m_interpreter.GetActiveMaster(); }
    // The algorithm's rows of one operator.
    QStringList RowsOf(int id) const
    {
        QStringList rows;
        const CICAlgorithm& alg = m_doc->m_algorithm;
        for (int i = 0; i < alg.GetNumRecords(); ++i)
            if (!alg.GetIsComment(i) && alg.GetOperatorIdAt(i) == id)
                rows << alg.GetOperandAt(i);
        return rows;
    }
    // The pieces of the draft with their elements and border.
    static QStringList Pieces(CVuredaruzazDoc& doc)
    {
        QStringList out;
        CICDraft& draft = doc.m_draft;
        for (int row = 0; row < draft.GetNumRecords(); ++row) {
            auto* piece = dynamic_cast<CICDetalDraft*>(draft.GetObjectAt(row));
            if (piece == nullptr)
                continue;
            const CICDetal& detal = piece->GetDetal();
            double minX = 0, maxX = 0, maxY = 0, minY = 0;
            detal.GetExtent(&minX, &maxX, &maxY, &minY, 0);
            out << kv::Sprintf(QStringLiteral("%s elements %d lines %d extent %.3f %.3f %.3f %.3f"), piece->GetName(),
                               detal.GetObjectCount(), detal.GetBorder() ? detal.GetBorder()->GetLineCount() : -1,
                               minX, maxX, std::min(minY, maxY), std::max(minY, maxY));
        }
        return out;
    }

    // The block written, run to its end and the master gone.
    bool BlockRan() const
    {
        const CICAlgorithm& alg = m_doc->m_algorithm;
        return Master() == nullptr && alg.GetCurrentLine() == alg.GetNumRecords() - 1;
    }
    void DrawPieceBesideACopyName();

    CVuredaruzazDoc* m_doc = nullptr;
    UnansweredDialogs m_watchdog{3000};
};

TEST_F(BlockMastersProgramTest, PieceDrawnDartMovedSeamAddedSavedAndRunAgain)
{
    // The sheet, through its operator master.
    m_app->StartOperatorMaster(1000);
    ASSERT_NE(Master(), nullptr);
    if (Master()->GetWaitingOperandPosition() == 0 && m_app->GetInputPrompt() == kv::LoadStr(16583) + QLatin1Char(':'))
        Answer(QStringLiteral("Л"));
    for (const char* text : {"3000", "3000", ""})
        if (Master() != nullptr)
            Answer(QString::fromUtf8(text));
    Settle();
    ASSERT_EQ(Master(), nullptr);
    ASSERT_EQ(m_doc->m_draft.GetSheetCount(), 1);
    CICDraftView* view = View();
    ASSERT_NE(view, nullptr);
    view->resize(800, 800);
    view->Fit();

    // The piece drawing master from the macro operations: a rectangle with
    // a dart in its top, clicked corner by corner, closed on the first.
    QTimer::singleShot(0, [] {
        auto* macros = qobject_cast<CICDlgMacros*>(QApplication::activeModalWidget());
        ASSERT_NE(macros, nullptr);
        macros->Button(10)->click();
    });
    EXPECT_TRUE(m_app->IsCommandEnabled(32945));
    m_app->OnCommand(32945);
    ASSERT_NE(Master(), nullptr);
    EXPECT_TRUE(Master()->IsKindOf(QStringLiteral("CICMasterOperatorMultipleMousePaintDetal")));
    EXPECT_EQ(m_app->GetInputPrompt(), QStringLiteral("Укажите первую точку границы детали:"));
    const QPointF corners[] = {{200, 600}, {200, 300}, {330, 300}, {350, 400}, {370, 300},
                               {500, 300}, {500, 450}, {500, 600}, {200, 600}};
    for (const QPointF& at : corners)
        ClickPixel(at);
    // The drawing so far shows on the draft view in the master's colour.
    EXPECT_GE(m_app->ViewsOf(m_doc)->GetMasterObjects().size(), std::size(corners) + 8);
    ASSERT_TRUE(m_app->IsCommandEnabled(32881));
    m_app->OnCommand(32881);
    Settle();
    ASSERT_EQ(Master(), nullptr);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    const QStringList points = RowsOf(1111);
    ASSERT_EQ(points.size(), 9);
    QStringList names;
    for (const QString& row : points)
        names << row.section(QLatin1Char(' '), 0, 0);
    const QStringList segments = RowsOf(1002);
    ASSERT_EQ(segments.size(), 8);
    QStringList lines;
    for (const QString& row : segments)
        lines << row.section(QLatin1Char(' '), 0, 0);
    ASSERT_EQ(RowsOf(1026).size(), 1);
    auto* piece = dynamic_cast<CICDetalDraft*>(m_doc->m_draft.FindObject(QStringLiteral("Detal1")));
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->GetDetal().GetBorder()->GetLineCount(), 8);

    // The dart (centre, edges, new place on the right side) moves by half,
    // its old contour kept; the tool bar button starts the master.
    m_app->OnCommand(32944);
    ASSERT_NE(Master(), nullptr);
    EXPECT_TRUE(Master()->IsKindOf(QStringLiteral("CICMasterOperatorMultipleDart")));
    ClickOn(names[3]);
    ClickOn(names[2]);
    ClickOn(names[4]);
    ClickOn(names[6]);
    for (const char* text : {"0", "1", "50", "1"})
        Answer(QString::fromUtf8(text));
    Answer(lines[3]);
    ClickOn(names[4]);
    Answer(lines[4]);
    ClickOn(names[5]);
    Answer(lines[5]);
    ASSERT_EQ(dynamic_cast<CICMasterBase*>(Master())->GetInputCount(), 13);
    Answer(QString());
    Settle();
    ASSERT_EQ(Master(), nullptr);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(RowsOf(1044).size(), 1);
    EXPECT_TRUE(RowsOf(1011).value(0).contains(QStringLiteral("50/100*\\")));
    EXPECT_EQ(m_doc->m_draft.FindObject(QStringLiteral("Угол") + names[3]), nullptr);

    // A seam allowance of 10 all round through the seam's operator master:
    // the piece comes from the first picked point.
    m_app->StartOperatorMaster(1063);
    ASSERT_NE(Master(), nullptr);
    for (int guard = 0; guard < 3 && Master() != nullptr && Master()->GetPickMode() != 8; ++guard)
        Answer(m_app->GetInputText().isEmpty() ? QStringLiteral("0") : m_app->GetInputText());
    ClickOn(names[0]);
    Answer(QStringLiteral("10"));
    ClickOn(names[0]);
    Settle();
    ASSERT_EQ(Master(), nullptr) << m_app->GetInputPrompt().toStdString();
    const QStringList seams = RowsOf(1063);
    ASSERT_EQ(seams.size(), 1);
    EXPECT_TRUE(seams[0].startsWith(QStringLiteral("Detal1 ")));
    EXPECT_TRUE(seams[0].endsWith(QLatin1Char(' ') + names[0] + QStringLiteral(" 10 ") + names[0]));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();

    const QStringList built = Pieces(*m_doc);
    ASSERT_EQ(built.size(), 1);
    EXPECT_GT(piece->GetDetal().GetObjectCount(), 1) << built.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(m_app->SaveActiveAs(AlgPath(QStringLiteral("Вытачка.cnstr")), CVuredaruzazDoc::CURRENT_VERSION));
    m_app->MainFrame()->MdiArea()->closeAllSubWindows();
    ASSERT_TRUE(m_app->Documents().isEmpty());
    CVuredaruzazDoc* reopened = m_app->OpenDocument(AlgPath(QStringLiteral("Вытачка.cnstr")));
    ASSERT_NE(reopened, nullptr);
    m_app->RunActive();
    EXPECT_EQ(Pieces(*reopened), built);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

// A piece picked for transfer: its outline is dragged from the middle of the
// draft view, so the pointer goes there.
TEST_F(BlockMastersProgramTest, TransferPutsThePointerInTheMiddleOfTheView)
{
    std::vector<std::pair<int, QString>> rows = FrontPieceRows();
    rows.push_back({0, QString()});
    SetRows(m_doc->m_algorithm, rows);
    m_app->RunActive();
    CICDraftView* view = View();
    ASSERT_NE(view, nullptr);
    view->resize(600, 400);
    QCursor::setPos(view->mapToGlobal(QPoint(5, 5)));
    m_doc->m_interpreter.StartMasterCopyDetals();
    ASSERT_NE(Master(), nullptr);
    Answer(QStringLiteral("Перед"));
    ASSERT_EQ(Master()->GetPickMode(), 16);
    EXPECT_EQ(QCursor::pos(), view->mapToGlobal(QPoint(300, 200)));
}

// Ctrl+W while the free-hand master draws: its choice of what comes next.
TEST_F(BlockMastersProgramTest, ListCommandOffersTheDrawingKinds)
{
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {0, QString()}});
    m_app->RunActive();
    EXPECT_FALSE(m_app->IsCommandEnabled(33009));
    m_doc->m_interpreter.StartMousePaint();
    ASSERT_NE(Master(), nullptr);
    Answer(QStringLiteral("-"));
    Answer(QStringLiteral("-"));
    ASSERT_TRUE(m_app->IsCommandEnabled(33009));
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 4);
        list->setCurrentRow(1);
        dialog->accept();
    });
    m_app->OnCommand(33009);
    EXPECT_EQ(m_app->GetInputPrompt(), QStringLiteral("Укажите начало нового отрезка:"));
}

// Ctrl+W in the automatic transfer of pieces: the pieces of the source sheet
// checked in a list of several choices; the ones left unchecked stay out of
// the block, and the list shows the choice again the next time.
TEST_F(BlockMastersProgramTest, AutomaticTransferChoosesItsPiecesFromAList)
{
    std::vector<std::pair<int, QString>> rows = FrontPieceRows();
    rows.insert(rows.end(), {{1111, QStringLiteral("q0 - 600 0")},
                             {1111, QStringLiteral("q1 - 600 200")},
                             {1111, QStringLiteral("q2 - 900 200")},
                             {1002, QStringLiteral("m0 q0 q1")},
                             {1002, QStringLiteral("m1 q1 q2")},
                             {1002, QStringLiteral("m2 q2 q0")},
                             {1026, QStringLiteral("Спинка q0 m0 q1 m1 q2 m2")},
                             {0, QString()}});
    SetRows(m_doc->m_algorithm, rows);
    m_app->RunActive();
    QTimer::singleShot(0, [] {
        auto* macros = qobject_cast<CICDlgMacros*>(QApplication::activeModalWidget());
        ASSERT_NE(macros, nullptr);
        macros->Button(5)->click();
    });
    m_app->OnCommand(32945);
    ASSERT_NE(Master(), nullptr);
    ASSERT_TRUE(Master()->IsKindOf(QStringLiteral("CICMasterOperatorMultipleAutoCopyDetal")));
    QWidget* input = m_app->MainFrame()->OutputBar()->Input();
    Key(input, Qt::Key_Return);   // the new sheet's name offered
    Key(input, Qt::Key_Return);   // the current sheet "Л" offered as the source

    // Checked as they lie on the sheet; "Спинка" unchecked by a click.
    struct Seen
    {
        QString prompt;
        QSize size;
        QStringList checked;
    };
    auto pieces = [](QListWidget* list) {
        QStringList checked;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected())
                checked << list->item(i)->text();
        return checked;
    };
    auto choose = [&](Seen* seen, const QString& toggle, const QString& button) {
        QTimer::singleShot(0, [=] {
            auto* dialog = qobject_cast<CICDlgStrListValueMultiSelect*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QListWidget* list = dialog->List();
            seen->prompt = dialog->findChild<QLabel*>()->text();
            seen->size = dialog->size();
            seen->checked = pieces(list);
            if (!toggle.isEmpty()) {
                const QList<QListWidgetItem*> items = list->findItems(toggle, Qt::MatchExactly);
                ASSERT_EQ(items.size(), 1);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  list->visualItemRect(items[0]).center());
            }
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text() == button)
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        ASSERT_TRUE(m_app->IsCommandEnabled(33009));
        m_app->OnCommand(33009);
    };
    Seen first, again, cancelled;
    choose(&first, QStringLiteral("Спинка"), QStringLiteral("OK"));
    EXPECT_EQ(first.prompt, QStringLiteral("Выберите деталь"));
    EXPECT_EQ(first.size, QSize(450, 550));
    EXPECT_EQ(first.checked, (QStringList{QStringLiteral("Перед"), QStringLiteral("Спинка")}));
    choose(&again, QStringLiteral("Перед"), QStringLiteral("Отмена"));
    EXPECT_EQ(again.checked, QStringList{QStringLiteral("Перед")});
    choose(&cancelled, QString(), QStringLiteral("Отмена"));
    EXPECT_EQ(cancelled.checked, QStringList{QStringLiteral("Перед")});

    for (const char* text : {"1000", "10", "0"})
        Answer(QString::fromUtf8(text));
    Settle();
    EXPECT_EQ(Master(), nullptr) << m_app->GetInputPrompt().toStdString();
    const QStringList copies = RowsOf(1051);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies[0].startsWith(QStringLiteral("Перед Перед "))) << copies[0].toStdString();
}

// The grid of the pieces' properties: every column shows, and together
// they fill the grid.
TEST_F(BlockMastersProgramTest, PieceGridShowsEveryColumn)
{
    CICDataSetMasterSetDetalInfo table;
    table.CreateFields();
    for (int i = 0; i < 2; ++i) {
        table.Append();
        table.GetField(CICDataSetMasterSetDetalInfo::colNumber)->SetAsInteger(i);
        table.GetField(CICDataSetMasterSetDetalInfo::colName)->SetAsString(QStringLiteral("Перед"));
        table.Post();
    }
    bool looked = false;
    QTimer::singleShot(50, [&looked] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Свойства деталей"));
        auto* grid = dialog->findChild<CICDbGrid*>();
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->GetColumnCount(), 11);
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            EXPECT_GT(grid->GetColumnWidth(c), 8) << c;
        EXPECT_GE(grid->GetVirtualWidth(), 700);
        looked = true;
        dialog->reject();
    });
    EXPECT_FALSE(m_app->MasterHost()->EditPieceTable(table, {}));
    EXPECT_TRUE(looked);
}

} // namespace

namespace {

// The macro operations as the user reaches them: the tool bar button, then
// the button of the macro in their dialog.
void StartMacro(CVuredaruzazApp& app, ModalSteps& steps, int index)
{
    steps.Answer<CICDlgMacros>([index](CICDlgMacros* d) { QTest::mouseClick(d->Button(index), Qt::LeftButton); });
    QWidget* button = ToolButtonOf(app.MainFrame(), 32945);
    ASSERT_NE(button, nullptr);
    // Enabled again once the program is idle after a block.
    ASSERT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); }));
    QTest::mouseClick(button, Qt::LeftButton);
}

// "Свойства деталей": "По классам" puts the pieces in the order of the
// known classes, not in the order their records come; OK writes that order.
TEST_F(BlockMastersProgramTest, PiecesGroupedByClassFollowTheKnownClasses)
{
    std::vector<std::pair<int, QString>> rows = ThreePieceRows();
    rows.insert(rows.end(), {{1043, QStringLiteral("x Перед Рукав")}, {1043, QStringLiteral("y Спинка")}, {0, QString()}});
    SetRows(m_doc->m_algorithm, rows);
    m_app->RunActive();
    // The known classes: y before x; a blocked x before both is none.
    CICDataSetDefaultOperandValues& values = m_params->m_defaultValues;
    const int blocked = values.GetNumRecords();
    for (const char* cls : {"x", "y", "x"}) {
        values.Append();
        values.GetField(CICDataSetDefaultOperandValues::colOperatorId)->SetAsInteger(1043);
        values.GetField(CICDataSetDefaultOperandValues::colOperandNumber)->SetAsInteger(1);
        values.GetField(CICDataSetDefaultOperandValues::colValue)->SetAsString(QString::fromUtf8(cls));
        values.Post();
    }
    values.CommentRecord(blocked);
    m_app->MainFrame()->show();
    QApplication::setActiveWindow(m_app->MainFrame());

    auto names = [](CICDataSet* table) {
        QStringList out;
        CICField* name = table->GetFieldByName(QStringLiteral("Name"));
        for (int row = 0; row < table->GetNumRecords(); ++row)
            out << name->GetAsString(table->GetRecordPtr(row));
        return out;
    };
    const QStringList grouped{QStringLiteral("Спинка"), QStringLiteral("Перед"), QStringLiteral("Рукав")};
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        QStringList before, after, offered;
        ModalSteps steps;
        steps.Answer<CICDlgGridDetalInfo>([&](CICDlgGridDetalInfo* d) {
            before = names(d->GetDataSet());
            offered = d->GetDataSet()->GetFieldByName(QStringLiteral("Class"))->GetLookupList();
            QTest::mouseClick(d->ExtraButton(1), Qt::LeftButton);
            after = names(d->GetDataSet());
            auto* box = d->findChild<QDialogButtonBox*>();
            ASSERT_NE(box, nullptr);
            QTest::mouseClick(box->button(use == 0 ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                              Qt::LeftButton);
        });
        StartMacro(*m_app, steps, 8);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        EXPECT_EQ(before, use == 0 ? (QStringList{QStringLiteral("Перед"), QStringLiteral("Спинка"),
                                                  QStringLiteral("Рукав")})
                                   : grouped);
        EXPECT_EQ(after, grouped);
        // The Class column offers the classes not blocked.
        EXPECT_EQ(offered.count(QStringLiteral("x")), 1);
        EXPECT_LT(offered.indexOf(QStringLiteral("y")), offered.indexOf(QStringLiteral("x")));
        const CICAlgorithm& alg = m_doc->m_algorithm;
        ASSERT_TRUE(QTest::qWaitFor([&alg] { return alg.GetCurrentLine() == alg.GetNumRecords() - 1; }));
        EXPECT_EQ(Master(), nullptr);
        EXPECT_EQ(RowsOf(1137), QStringList{QStringLiteral("Спинка Перед Рукав")});
    }
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

// "Свойства деталей" finds a piece by the name typed into the box above
// its grid: without case, from the first row each time it opens; Enter
// there leaves the dialog open, the arrows move on from the row found.
TEST_F(BlockMastersProgramTest, PiecePropertiesFindAPieceByItsName)
{
    std::vector<std::pair<int, QString>> rows = ThreePieceRows();
    rows.push_back({0, QString()});
    SetRows(m_doc->m_algorithm, rows);
    m_app->RunActive();
    m_app->MainFrame()->show();
    QApplication::setActiveWindow(m_app->MainFrame());
    const int count = m_doc->m_algorithm.GetNumRecords();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        QStringList seen;
        ModalSteps steps;
        steps.Answer<CICDlgGridDetalInfo>([&](CICDlgGridDetalInfo* d) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(d));
            CICDataSet* table = d->GetDataSet();
            CICField* name = table->GetFieldByName(QStringLiteral("Name"));
            auto current = [&] { return name->GetAsString(table->GetRecordPtr(table->GetCurRecord())); };
            auto* box = d->findChild<CICLocateEdit*>();
            ASSERT_NE(box, nullptr);
            ASSERT_TRUE(box->isVisible());
            EXPECT_TRUE(box->text().isEmpty());
            seen << current();
            ASSERT_EQ(QApplication::focusWidget(), box);
            Type(box, use == 0 ? QStringLiteral("Ру") : QStringLiteral("сп"));
            seen << current();
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_TRUE(d->isVisible());
            QTest::keyClick(box, Qt::Key_Up);
            seen << current();
            // The grid shows the row it is on.
            EXPECT_EQ(d->Grid()->GetFocusCell().row, table->GetCurRecord() + d->Grid()->GetFixedRowCount());
            QTest::mouseClick(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        StartMacro(*m_app, steps, 8);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        EXPECT_EQ(seen, use == 0 ? (QStringList{QStringLiteral("Перед"), QStringLiteral("Рукав"), QStringLiteral("Спинка")})
                                 : (QStringList{QStringLiteral("Перед"), QStringLiteral("Спинка"), QStringLiteral("Перед")}));
        EXPECT_EQ(Master(), nullptr);
        EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), count);
    }
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

// The triangle "Перед", a point p2а beside its p2 and the points of a dart,
// run; the main window shown.
void BlockMastersProgramTest::DrawPieceBesideACopyName()
{
    std::vector<std::pair<int, QString>> rows = FrontPieceRows();
    rows.insert(rows.end(), {{1111, QStringLiteral("p2а - 1500 1500")}, {1111, QStringLiteral("C - 200 900")},
                             {1111, QStringLiteral("E1 - 150 600")},     {1111, QStringLiteral("E2 - 250 600")},
                             {1111, QStringLiteral("Q - 300 650")},      {0, QString()}});
    SetRows(m_doc->m_algorithm, rows);
    m_app->RunActive();
    m_app->MainFrame()->show();
    QApplication::setActiveWindow(m_app->MainFrame());
    kv::CurrentRecordingService()->Clear();
}

// "Построение обтачки" names its new points and lines after the piece's,
// with a letter that makes none of them twice (p2а is taken), so its block
// runs.
TEST_F(BlockMastersProgramTest, FacingNamesItsLinesWithAFreeLetter)
{
    DrawPieceBesideACopyName();
    {
        ModalSteps steps;
        StartMacro(*m_app, steps, 2);
    }
    ASSERT_NE(Master(), nullptr);
    ASSERT_TRUE(Master()->IsKindOf(QStringLiteral("CICMasterOperatorMultipleObtach")));
    Answer(QStringLiteral("Перед"));
    Key(m_app->MainFrame()->OutputBar()->Input(), Qt::Key_Return);   // the facing's name offered
    for (const char* text : {"p1", "p2", "10"})
        Answer(QString::fromUtf8(text));
    ASSERT_TRUE(QTest::qWaitFor([this] { return BlockRan(); })) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(m_doc->m_draft.FindObject(QStringLiteral("Обтачка_Перед")), nullptr);
}

// The dart transfer by its tool bar button, its contour p2 kept as a turned
// copy: the copy's letter is one that makes no name twice.
TEST_F(BlockMastersProgramTest, DartTransferNamesItsCopyWithAFreeLetter)
{
    DrawPieceBesideACopyName();
    QWidget* dart = ToolButtonOf(m_app->MainFrame(), 32944);
    ASSERT_NE(dart, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([dart] { return dart->isEnabled(); }));
    QTest::mouseClick(dart, Qt::LeftButton);
    ASSERT_NE(Master(), nullptr);
    ASSERT_TRUE(Master()->IsKindOf(QStringLiteral("CICMasterOperatorMultipleDart")));
    // The whole dart moved to Q, its old contour kept.
    for (const char* text : {"C", "E1", "E2", "Q", "1", "1", "p2"})
        Answer(QString::fromUtf8(text));
    Answer(QString());
    ASSERT_TRUE(QTest::qWaitFor([this] { return BlockRan(); })) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    const QStringList turned = RowsOf(1044);
    ASSERT_EQ(turned.size(), 1);
    EXPECT_EQ(turned[0].section(QLatin1Char(' '), 2, 2), QStringLiteral("б"));
}

// The sample skirt run, its window shown; nothing starts after a row.
class SampleBlockMastersTest : public SampleProgramTest
{
protected:
    void SetUp() override
    {
        SampleProgramTest::SetUp();
        m_params->m_bAutoStartMaster = 0;
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
        kv::CurrentRecordingService()->Clear();
        m_sample = GetRows(m_doc->m_algorithm);
    }
    QWidget* Input() const { return m_app->MainFrame()->OutputBar()->Input(); }
    void Answer(const QString& text)
    {
        Type(Input(), text);
        Key(Input(), Qt::Key_Return);
    }
    CICMaster* Master() const { return m_doc->m_interpreter.GetActiveMaster(); }
    // The block written and run to its end.
    void WaitForTheBlock()
    {
        CICAlgorithm& alg = m_doc->m_algorithm;
        ASSERT_TRUE(QTest::qWaitFor([&alg] { return alg.GetCurrentLine() == alg.GetNumRecords() - 1; }));
        EXPECT_EQ(Master(), nullptr) << m_app->GetInputPrompt().toStdString();
    }
    // What the input line holds replaced by the text, then Enter.
    void Replace(const QString& text)
    {
        for (int guard = 0; guard < 100 && !m_app->GetInputText().isEmpty(); ++guard)
            Key(Input(), Qt::Key_Backspace);
        Answer(text);
    }
    // The sample's rows and these after them, run.
    void AddRows(const std::vector<std::pair<int, QString>>& more)
    {
        std::vector<std::pair<int, QString>> rows = m_sample;
        rows.insert(rows.end(), more.begin(), more.end());
        rows.push_back({0, QString()});
        SetRows(m_doc->m_algorithm, rows);
        m_doc->m_algorithm.SetCurrentLine(0);
        m_app->RunActive();
        ASSERT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    }
    std::vector<std::pair<int, QString>> m_sample;
    QStringList CopyRows() const
    {
        QStringList rows;
        const CICAlgorithm& alg = m_doc->m_algorithm;
        for (int i = 0; i < alg.GetNumRecords(); ++i)
            if (!alg.GetIsComment(i) && alg.GetOperatorIdAt(i) == 1051)
                rows << alg.GetOperandAt(i);
        return rows;
    }
};

// The automatic transfer of the sample's two pieces, twice: each piece's
// copy takes a letter that makes none of its names twice ("Тс" and "Тсб"
// are both the sample's), so every row of both blocks runs.
TEST_F(SampleBlockMastersTest, AutomaticTransferOfTheSampleRunsEveryRow)
{
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        StartMacro(*m_app, *m_steps, 5);
        ASSERT_NE(Master(), nullptr);
        ASSERT_TRUE(Master()->IsKindOf(QStringLiteral("CICMasterOperatorMultipleAutoCopyDetal")));
        Key(Input(), Qt::Key_Return);   // the new sheet's name offered
        Key(Input(), Qt::Key_Return);   // the current sheet offered as the source
        for (const char* text : {"100", "1", "0"})
            Answer(QString::fromUtf8(text));
        WaitForTheBlock();
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(CopyRows().size(), 2 * (use + 1));
    }
    // The pieces moved on to the last new sheet.
    CICDraft& draft = m_doc->m_draft;
    const CICSheet* last = draft.FindSheetByName(QStringLiteral("п2"));
    ASSERT_NE(last, nullptr);
    std::vector<CICDraftObject*> pieces;
    draft.CollectDetalsOnSheet(pieces, last);
    EXPECT_EQ(pieces.size(), 2u);
}

// The automatic transfer copying the sample's pieces with the template "к"
// twice: the second time "Передк" is there, and the master leaves that to
// the copy: the block is written and its first copy row fails when it runs
// with "Геометрический объект уже существует.", where the run stops.
TEST_F(SampleBlockMastersTest, AutomaticCopyUnderATakenNameFailsWhenItsRowRuns)
{
    CICAlgorithm& alg = m_doc->m_algorithm;
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        StartMacro(*m_app, *m_steps, 5);
        ASSERT_NE(Master(), nullptr);
        Key(Input(), Qt::Key_Return);   // the new sheet's name offered
        Replace(QStringLiteral("Юбка"));
        for (const char* text : {"100", "2", "1"})
            Answer(QString::fromUtf8(text));
        const int rows = alg.GetNumRecords();
        Replace(QStringLiteral("к"));
        if (use == 0) {
            WaitForTheBlock();
            EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Shown().isEmpty(); }));
        for (int i = 0; i < 50; ++i)
            QApplication::processEvents();
        EXPECT_EQ(Master(), nullptr);
        EXPECT_EQ(alg.GetNumRecords(), rows + 5);
        EXPECT_TRUE(Shown().join(QLatin1Char('\n')).contains(kv::LoadStr(5008)))
            << Shown().join(QLatin1Char('\n')).toStdString();
        const int line = alg.GetCurrentLine();
        EXPECT_EQ(alg.GetOperatorIdAt(line), 1051);
        EXPECT_TRUE(alg.GetOperandAt(line).startsWith(QStringLiteral("Передк "))) << alg.GetOperandAt(line).toStdString();
    }
    for (const char* piece : {"Передк", "Спинкак"})
        EXPECT_NE(m_doc->m_draft.FindObject(QString::fromUtf8(piece)), nullptr) << piece;
}

// "Перенос деталей с припуском" renaming "Перед" to "ПередШ", twice: the
// second time the copy's name is taken, and the master leaves that to the
// copy: the piece and its place are taken, the block is written and its
// copy row fails when it runs with "Геометрический объект уже существует.".
TEST_F(SampleBlockMastersTest, CopyWithAllowanceUnderATakenNameFailsWhenItsRowRuns)
{
    CICAlgorithm& alg = m_doc->m_algorithm;
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        StartMacro(*m_app, *m_steps, 6);
        ASSERT_NE(Master(), nullptr);
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
        Answer(QStringLiteral("1"));
        Replace(QStringLiteral("Перед"));
        Replace(QStringLiteral("ПередШ"));
        const int rows = alg.GetNumRecords();
        Replace(QStringLiteral("Перед"));
        ASSERT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
        Answer(QStringLiteral("0:-10"));
        Key(Input(), Qt::Key_Return);
        if (use == 0) {
            WaitForTheBlock();
            EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
            ASSERT_NE(m_doc->m_draft.FindObject(QStringLiteral("ПередШ")), nullptr);
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Shown().isEmpty(); }));
        for (int i = 0; i < 50; ++i)
            QApplication::processEvents();
        EXPECT_EQ(Master(), nullptr);
        EXPECT_GT(alg.GetNumRecords(), rows);
        EXPECT_TRUE(Shown().join(QLatin1Char('\n')).contains(kv::LoadStr(5008)))
            << Shown().join(QLatin1Char('\n')).toStdString();
        const int line = alg.GetCurrentLine();
        EXPECT_EQ(alg.GetOperatorIdAt(line), 1051);
        EXPECT_TRUE(alg.GetOperandAt(line).startsWith(QStringLiteral("ПередШ  Перед"))) << alg.GetOperandAt(line).toStdString();
    }
}

// Every block master ended early, by an empty Enter or F10 after its first
// inputs: it either refuses with its message and keeps asking, writing
// nothing, or writes rows that all run. "Приложить назад" ended after the
// copy Гс2к deletes what its row made and writes no "Цвет" without objects;
// the same again for a second "Приложить".
TEST_F(SampleBlockMastersTest, BlockMastersEndedEarlyWriteOnlyRowsThatRun)
{
    struct Case
    {
        const char* name;
        const char* attach;   // the copy a "Приложить" row added first makes
        int macro;
        std::vector<const char*> inputs;   // each typed over the line, then Enter
        bool f10;                          // F10 after them
        bool writes;                       // a block is written (else refused)
        const char* gone;                  // an object the block takes away
    };
    const Case cases[] = {
        {"attach back, Enter", "Гс2к", 1, {"Гс2к", ""}, false, true, "Гс2к"},
        {"attach back, Enter again", "Гс2м", 1, {"Гс2м", ""}, false, true, "Гс2м"},
        {"attach back, F10", "Гс2н", 1, {"Гс2н"}, true, false, nullptr},
        {"dart, Enter", nullptr, 0, {"Вск", ""}, false, false, nullptr},
        {"dart, F10", nullptr, 0, {"Вск", "Вс1"}, true, false, nullptr},
        {"facing, F10", nullptr, 2, {"Спинка"}, true, false, nullptr},
        {"cut, F10", nullptr, 3, {"Спинка"}, true, false, nullptr},
        {"transfer, Enter", nullptr, 4, {"Спинка", "", ""}, false, true, nullptr},
        {"transfer, F10", nullptr, 4, {"Спинка"}, true, false, nullptr},
        {"auto transfer, F10", nullptr, 5, {"Лq"}, true, false, nullptr},
        {"transfer with allowance, Enter", nullptr, 6, {"1", "_", "_", "Спинка", "", ""}, false, true, nullptr},
        {"grain turn, Enter", nullptr, 7, {"90", ""}, false, false, nullptr},
        {"grain turn, F10", nullptr, 7, {"90"}, true, false, nullptr},
        {"drawing, no position", nullptr, 9, {"-", "-", ""}, false, false, nullptr},
        {"drawing, one position", nullptr, 9, {"-", "-", "100:100", ""}, false, true, nullptr},
        {"piece drawing, one position", nullptr, 10, {"100:100", ""}, false, true, nullptr},
        {"piece drawing, two positions", nullptr, 10, {"100:100", "150:100"}, true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.attach != nullptr) {
            const QString copy = QString::fromUtf8(c.attach);
            AddRows({{1162, QStringLiteral("Тс(-;10) Тп(-;10) С_КОПИЕЙ(%1) ПРЯМО Гс2").arg(copy.right(1))}});
            ASSERT_NE(m_doc->m_draft.FindObject(copy), nullptr);
        }
        StartMacro(*m_app, *m_steps, c.macro);
        ASSERT_NE(Master(), nullptr);
        // The window in front again after the macros' dialog closed.
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
        const int rows = m_doc->m_algorithm.GetNumRecords();
        for (const char* text : c.inputs)
            Replace(QString::fromUtf8(text));
        if (c.f10)
            QTest::keyClick(Input(), Qt::Key_F10);
        if (!c.writes) {
            EXPECT_FALSE(Shown().isEmpty());
            ASSERT_NE(Master(), nullptr);
            EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows);
            QTest::keyClick(Input(), Qt::Key_Escape);
            ASSERT_EQ(Master(), nullptr);
        } else {
            WaitForTheBlock();
            EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
            EXPECT_GT(m_doc->m_algorithm.GetNumRecords(), rows);
            if (c.gone != nullptr) {
                EXPECT_EQ(m_doc->m_draft.FindObject(QString::fromUtf8(c.gone)), nullptr);
            }
        }
        kv::CurrentRecordingService()->Clear();
    }
}

// "Визуальное построение детали": one piece drawn, a new piece begun and
// not drawn, a class given to both in the piece table, F10. The block
// gives the class only to the piece it draws: a "Класс" row naming a
// piece that no row makes could not run.
TEST_F(SampleBlockMastersTest, PieceDrawingGivesPropertiesOnlyToThePiecesItDraws)
{
    const int line = m_doc->m_algorithm.GetCurrentLine();
    StartMacro(*m_app, *m_steps, 10);
    ASSERT_NE(Master(), nullptr);
    QApplication::setActiveWindow(m_app->MainFrame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    for (const char* at : {"100:100", "300:100", "300:300", "100:100"})
        Replace(QString::fromUtf8(at));
    // Ctrl+W and the entry of the master's list.
    const auto group = [this](int id) {
        const QString entry = kv::LoadStr(unsigned(id));
        m_steps->Answer<CICDlgStrListValue>([entry](CICDlgStrListValue* d) {
            const QList<QListWidgetItem*> found = d->List()->findItems(entry, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            d->List()->setCurrentItem(found.front());
            d->accept();
        });
        QTest::keyClick(Input(), Qt::Key_W, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        QApplication::setActiveWindow(m_app->MainFrame());
    };
    group(16886);   // "Новая деталь"
    QStringList pieces;
    m_steps->Answer<CICDlgGridDetalInfo>([&pieces](CICDlgGridDetalInfo* d) {
        CICDataSet* table = d->GetDataSet();
        for (int row = 0; row < table->GetNumRecords(); ++row) {
            table->GotoRecord(row);
            table->Edit();
            table->GetFieldByName(QStringLiteral("Class"))->SetAsString(QStringLiteral("верх"));
            table->Post();
            pieces << table->GetFieldByName(QStringLiteral("Name"))->GetAsString(table->GetRecordPtr(row));
        }
        QTest::mouseClick(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    group(16887);   // "Свойства деталей"
    ASSERT_EQ(pieces.size(), 2);
    QTest::keyClick(Input(), Qt::Key_F10);
    WaitForTheBlock();
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(m_doc->m_draft.FindObject(pieces[0]), nullptr);
    QStringList classes;
    const CICAlgorithm& alg = m_doc->m_algorithm;
    for (int i = line; i < alg.GetNumRecords(); ++i)
        if (!alg.GetIsComment(i) && alg.GetOperatorIdAt(i) == 1043)
            classes << alg.GetOperandAt(i);
    EXPECT_EQ(classes, QStringList{QStringLiteral("верх ") + pieces[0]});
}

// "Перенос деталей" and "Перенос деталей с припуском" of the sample's whole
// sheet, twice each: the same rule for the letters of the copies and of
// their new seams.
TEST_F(SampleBlockMastersTest, TransferOfTheSampleSheetRunsEveryRow)
{
    struct Case
    {
        int macro;
        const char* kind;
        QStringList leading;   // answered before the sheet; empty: Enter
    };
    const Case cases[] = {
        {4, "CICMasterOperatorMultipleCopyDetals", {}},
        {6, "CICMasterOperatorMultipleCDA", {QStringLiteral("1"), QString(), QString()}},
    };
    int copies = 0;
    for (const Case& c : cases)
        for (int use = 0; use < 2; ++use) {
            SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(use));
            StartMacro(*m_app, *m_steps, c.macro);
            ASSERT_NE(Master(), nullptr);
            ASSERT_TRUE(Master()->IsKindOf(QString::fromLatin1(c.kind)));
            for (const QString& text : c.leading) {
                if (text.isEmpty())
                    Key(Input(), Qt::Key_Return);   // the "_" offered
                else
                    Answer(text);
            }
            Answer(QStringLiteral("Юбка"));
            Answer(QStringLiteral("0:-10"));
            Key(Input(), Qt::Key_Return);
            WaitForTheBlock();
            EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
            copies += 2;
            ASSERT_EQ(CopyRows().size(), copies);
        }
    // Each copy with allowance got its seam: the sample's two and four more.
    int seams = 0;
    const CICAlgorithm& alg = m_doc->m_algorithm;
    for (int i = 0; i < alg.GetNumRecords(); ++i)
        seams += !alg.GetIsComment(i) && alg.GetOperatorIdAt(i) == 1063 ? 1 : 0;
    EXPECT_EQ(seams, 6);
}

} // namespace
