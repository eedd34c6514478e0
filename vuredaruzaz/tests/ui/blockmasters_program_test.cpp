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
#include "tabulon/grid/dbgrid.h"
#include "vuredaruzaz/ui/docviews.h"

#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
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
        m_watchdog.setInterval(3000);
        QObject::connect(&m_watchdog, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "unanswered dialog: " << dialog->metaObject()->className() << " "
                              << dialog->windowTitle().toStdString();
                dialog->reject();
            }
        });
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

    CVuredaruzazDoc* m_doc = nullptr;
    QTimer m_watchdog;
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
