// What a piece of the sample skirt carries besides its outline, in the
// running program, with a dashed marking-line style in the settings: the
// dashes, the notch directions and the label follow the piece through
// later rows, steps back and the graded model, and an edited style table
// shows at the next drawing.

#include "shelltestkit.h"

#include "draft/detalcontour.h"
#include "draft/detaldraft.h"
#include "draft/detalmodel.h"
#include "draft/detalpoint.h"
#include "draft/draft.h"
#include "model/ui/dlgstandart.h"
#include "geometry/drawparams.h"
#include "output/flow.h"
#include "output/flowgeom.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/draftview.h"
#include "views/ui/modelview.h"
#include "vuredaruzaz/ui/appdialogs.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/settingsdlgs.h"
#include "vuredaruzaz/ui/signvaluesdlg.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cmath>

namespace {

using namespace kvtest;

// The farthest a dash of the piece's marking lines lies from its own
// contour, and the number of dashes.
struct Dashes
{
    double off = 0.0;
    int count = 0;
};

Dashes DashesOf(const CICDetal& piece)
{
    Dashes d;
    for (int i = 0; i < piece.GetObjectCount(); ++i) {
        auto* mark = dynamic_cast<const CICDetalContour*>(piece.GetObjectAt(i));
        if (mark == nullptr)
            continue;
        for (int k = 0; k < mark->GetDashPieceCount(); ++k) {
            ++d.count;
            CICGeomPoint ends[2], on;
            mark->GetDashPiece(k)->GetStartPoint(&ends[0]);
            mark->GetDashPiece(k)->GetEndPoint(&ends[1]);
            for (const CICGeomPoint& p : ends) {
                mark->ProjectPointOf(p, on);
                d.off = std::max(d.off, std::hypot(on.x - p.x, on.y - p.y));
            }
        }
    }
    return d;
}

class MarkStylesProgramTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Style 1, that of "Наметочная линия ... 0": 10 mm dashes, 5 mm gaps.
        WriteStyles({100, 50});
        m_dialogs = std::make_unique<InstalledDialogs>(*m_app);
        m_doc = StartWithSample().isEmpty() ? nullptr : m_app->GetActiveDoc();
        ASSERT_NE(m_doc, nullptr) << Shown().join(QLatin1Char('|')).toStdString();
        m_app->MainFrame()->show();
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
        m_app->RunActive();
        m_steps = std::make_unique<ModalSteps>();
    }
    void TearDown() override
    {
        m_steps.reset();
        m_dialogs.reset();
        // Later tests start on the same folders, without the style.
        QFile::remove(CICStandardLineStyles::FilePath(m_params->m_strSizeSignPath));
        ShellTest::TearDown();
    }
    void WriteStyles(const std::vector<int32_t>& pattern)
    {
        CICStandardLineStyles styles;
        CICLineStyleNamed dashed;
        dashed.SetId(1);
        dashed.SetLengths(pattern);
        styles.m_styles.push_back(dashed);
        styles.Save(CICStandardLineStyles::FilePath(m_params->m_strSizeSignPath));
    }
    // The rows put in before the algorithm's closing empty row, as a
    // document holding them would have them.
    void AppendRows(const std::vector<std::pair<int, QString>>& rows)
    {
        CICAlgorithm& alg = m_doc->m_algorithm;
        for (const auto& [id, text] : rows) {
            alg.GotoRecord(alg.GetNumRecords() - 1);
            alg.Insert();
            alg.GetField(CICAlgorithm::colOperator)->SetAsInteger(id);
            alg.SetOperand(text);
            alg.Post();
        }
    }
    void Press(int key, Qt::KeyboardModifiers keys = Qt::NoModifier) { PressInFront(m_app->MainFrame(), key, keys); }
    CICDetalDraft* Piece(const QString& name) const
    {
        return dynamic_cast<CICDetalDraft*>(m_doc->m_draft.FindObject(name));
    }
    // The draft view fitted and painted, as the user sees it now.
    CICDraftView* Painted()
    {
        CICDraftView* view = FittedDraftView(m_doc);
        if (view != nullptr)
            view->grab();
        return view;
    }
    // The farthest a stored notch direction starts from where a fresh one
    // would for the notch point as it is now.
    static double NotchesOff(const CICDetal& piece)
    {
        double worst = 0.0;
        const CICDetalContour* border = piece.GetBorder();
        for (int i = 0; border != nullptr && i < border->GetNotchPointCount(); ++i) {
            CICGeomSegment stored, fresh;
            int line = 0;
            double param = 0.0;
            border->GetNotchSegment(i, 1.0, stored);
            const CICGeomPoint* q = border->GetNotchPoint(i);
            if (q == nullptr || !border->MakeNotchSegment(q->x, q->y, 1.0, fresh, line, param))
                continue;
            worst = std::max(worst, std::hypot(stored.x1 - fresh.x1, stored.y1 - fresh.y1));
        }
        return worst;
    }
    // How far the piece's label lies from the centre of its outline, where
    // "Метка на детали ... 0" put it.
    static double LabelOffCentre(const CICDetal& piece)
    {
        double minX = 0, maxX = 0, maxY = 0, minY = 0;
        piece.GetExtent(&minX, &maxX, &maxY, &minY, 0);
        for (int i = 0; i < piece.GetObjectCount(); ++i)
            if (auto* v = dynamic_cast<const CICDetalVectorInternalDraft*>(piece.GetObjectAt(i)))
                return std::hypot(v->GetStart()->x - (minX + maxX) / 2, v->GetStart()->y - (minY + maxY) / 2);
        return -1.0;
    }
    // Each piece as its view just painted it: dashed marks on their lines,
    // notch directions of the points as they are, the label in the middle.
    void ExpectPiecesFollow(const char* step)
    {
        SCOPED_TRACE(step);
        ASSERT_NE(Painted(), nullptr);
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
        for (const QString& name : {QStringLiteral("Спинка"), QStringLiteral("Перед")}) {
            const CICDetalDraft* piece = Piece(name);
            ASSERT_NE(piece, nullptr);
            const Dashes dashes = DashesOf(piece->GetDetal());
            EXPECT_GT(dashes.count, 10) << name.toStdString();
            EXPECT_LT(dashes.off, 0.01) << name.toStdString();
            EXPECT_LT(NotchesOff(piece->GetDetal()), 0.01) << name.toStdString();
        }
        const double label = LabelOffCentre(Piece(QStringLiteral("Спинка"))->GetDetal());
        if (label >= 0) {
            EXPECT_LT(label, 0.01);
        }
    }
    // What the draft view sends to a plotter.
    void ExportDraft(CICFlow& flow)
    {
        CICDraftView* view = Painted();
        ASSERT_NE(view, nullptr);
        CICDrawParams fallback;
        QString name;
        view->ExportToFlow(&flow, view->GetPlotterDrawParams() ? view->GetPlotterDrawParams() : &fallback, name);
    }

    CVuredaruzazDoc* m_doc = nullptr;
    std::unique_ptr<InstalledDialogs> m_dialogs;
    std::unique_ptr<ModalSteps> m_steps;
};

// Rows added after the sample and run with F10 put buttonholes, stitch
// lines, a spread and a label on the pieces, stretch and move them, reshape
// the front's hip line and move one notch point; the dashes, the notches
// and the back's label go along, also after two steps back and forward
// again, and the plotter gets what a run from the start gives it.
TEST_F(MarkStylesProgramTest, DashesNotchesAndLabelFollowLaterRowsAndSteps)
{
    ExpectPiecesFollow("the sample run");
    AppendRows({{1173, QStringLiteral("Перед п сп [+] 2 Нп [+] 5 Тп [+] -5 3 2 1 0 0.5")},
                {1178, QStringLiteral("т срс2 Бс - Бсб 5 Тс - 100 0 Спинка 0 2 1")},
                {1142, QStringLiteral("Спинка 2 Бс 2 0 Бсб 0 0 р")},
                {1147, QStringLiteral("Т 0 Спинка 0")},
                {1077, QStringLiteral("10 0 Спинка")},
                {1077, QStringLiteral("0 -5")},
                {1022, QStringLiteral("0 -20 Спинка Перед")},
                {1111, QStringLiteral("X - Хп-Шп/2 Пл+Ди-Дтб-3")},
                {1002, QStringLiteral("s1 Бп X")},
                {1002, QStringLiteral("s2 X Бпб")},
                {1080, QStringLiteral("Перед Бп s1 X s2 Бпб")},
                {1022, QStringLiteral("0 -2 Бсбш")}});
    const char* steps[] = {"Наметка петель", "Наметка стежки", "Раскрытие", "Метка на детали", "Растянуть детали",
                           "Растянуть the sheet", "Сдвиг of both pieces", "X", "s1", "s2", "Изменить контур",
                           "Сдвиг of a notch point"};
    for (const char* step : steps) {
        Press(Qt::Key_F10);
        ExpectPiecesFollow(step);
    }
    CICFlow stepped;
    ExportDraft(stepped);

    Press(Qt::Key_F9);
    ExpectPiecesFollow("one step back");
    Press(Qt::Key_F9);
    ExpectPiecesFollow("two steps back");
    Press(Qt::Key_F10);
    Press(Qt::Key_F10);
    ExpectPiecesFollow("forward again");

    Press(Qt::Key_F5);
    ExpectPiecesFollow("run from the start");
    CICFlow fresh;
    ExportDraft(fresh);
    ASSERT_GT(fresh.GetCount(), 100);
    ASSERT_EQ(stepped.GetCount(), fresh.GetCount());
    // Notch items never coincide with anything: they are compared by their
    // bounds.
    int differ = 0;
    for (int i = 0; i < fresh.GetCount(); ++i) {
        const CICFlowObject* a = stepped.GetAt(i);
        const CICFlowObject* b = fresh.GetAt(i);
        if (KindOfItem(*a) == FlowItemKind::Notch && KindOfItem(*b) == FlowItemKind::Notch) {
            CICDRect ra, rb;
            a->GetBounds(ra, false);
            b->GetBounds(rb, false);
            differ += std::fabs(ra.left - rb.left) + std::fabs(ra.top - rb.top) + std::fabs(ra.right - rb.right)
                              + std::fabs(ra.bottom - rb.bottom)
                          > 0.04
                      ? 1
                      : 0;
        } else {
            differ += a->IsCoincident(b, 0.01) == 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(differ, 0);
}

// The graded skirt dashes its marking lines as the draft does, on the
// lines of each size as the model turned and placed them.
TEST_F(MarkStylesProgramTest, GradedPiecesDashTheirMarkingLines)
{
    CICModelLadderon& set = m_doc->m_model.GetMainLadderon();
    using I = CICModelLadderon::Index;
    for (const auto& [index, value] : {std::pair{I::minSize, 0}, {I::maxSize, 2}, {I::minHeight, 2},
                                       {I::maxHeight, 2}, {I::minFullness, 1}, {I::maxFullness, 1}})
        set.SetIndex(index, value);
    m_steps->Answer<CDlgStandart>([](CDlgStandart* dialog) { dialog->accept(); });
    QAction* show = m_app->MainFrame()->MenuCommand(32814);
    ASSERT_NE(show, nullptr);
    show->trigger();
    CICDocViews* views = m_app->ViewsOf(m_doc);
    ASSERT_EQ(views->ModelViews().size(), 1);
    CICModelView* model = views->ModelViews().first();
    model->resize(800, 600);
    QStringList seen;
    do {
        model->grab();
        const QString name = model->GetCurrentName();
        seen << name;
        int shown = 0;
        for (int trio = 0; trio < m_doc->m_model.GetTrioCount(); ++trio) {
            if (!m_doc->m_model.GetTrio(trio)->m_bEnabled)
                continue;
            for (const CICModelViewSource::Piece& p : views->GetPieces(trio, name)) {
                ASSERT_NE(p.detal, nullptr);
                ++shown;
                const Dashes dashes = DashesOf(*p.detal);
                EXPECT_GT(dashes.count, 10) << name.toStdString() << " " << trio;
                EXPECT_LT(dashes.off, 0.01) << name.toStdString() << " " << trio;
                // The outline the label and wide notches are fitted into
                // lies where the turned and placed piece does.
                const auto* model = dynamic_cast<const CICDetalModel*>(p.detal);
                ASSERT_NE(model, nullptr);
                double minX = 0, maxX = 0, maxY = 0, minY = 0;
                model->GetBorder()->GetExtent(&minX, &maxX, &maxY, &minY, 0);
                const QRect& box = model->GetOutlineBounds();
                EXPECT_LT(std::fabs(box.left() - minX) + std::fabs(box.right() - maxX), 4.0) << name.toStdString();
            }
        }
        EXPECT_GT(shown, 0) << name.toStdString();
    } while (model->OnCommand(ID_MODEL_NEXT_PIECE));
    EXPECT_TRUE(seen.contains(QStringLiteral("Перед")) && seen.contains(QStringLiteral("Спинка")))
        << seen.join(QLatin1Char(' ')).toStdString();
}

// "Стили наметочных линий": a pattern changed in the dialog is drawn at the
// next painting of the open draft, the new table in place of the old one.
TEST_F(MarkStylesProgramTest, EditedStyleTableShowsAtTheNextDrawing)
{
    ASSERT_NE(Painted(), nullptr);
    auto firstDash = [this] {
        for (const QString& name : {QStringLiteral("Спинка"), QStringLiteral("Перед")})
            if (const CICDetalDraft* piece = Piece(name))
                for (int i = 0; i < piece->GetDetal().GetObjectCount(); ++i)
                    if (auto* mark = dynamic_cast<const CICDetalContour*>(piece->GetDetal().GetObjectAt(i));
                        mark != nullptr && mark->GetDashPieceCount() > 1)
                        return mark->GetDashPiece(0)->GetLength(mark->GetDashPiece(0)->GetStartParam(),
                                                                 mark->GetDashPiece(0)->GetEndParam());
        return 0.0;
    };
    EXPECT_NEAR(firstDash(), 100.0, 0.5);
    for (const char* pattern : {"200 100", "60 30"}) {
        m_steps->Answer<CICDlgLineStyles>([pattern](CICDlgLineStyles* dialog) {
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            // The pattern cell of the only style: typing replaces it.
            CICDbGrid* grid = dialog->Grid();
            const int row = grid->GetFixedRowCount();
            int column = grid->GetFixedColumnCount();
            while (column < grid->GetColumnCount() && !grid->GetItemText(row, column).contains(QLatin1Char(' ')))
                ++column;
            ASSERT_LT(column, grid->GetColumnCount());
            QRect cell;
            ASSERT_TRUE(grid->GetCellRect(row, column, &cell));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            const QString text = QString::fromLatin1(pattern);
            // A typed key opens the cell's editor after the text; the text
            // is rubbed out and the new one typed.
            QTest::keyClick(grid, Qt::Key_Space);
            QWidget* editor = QApplication::focusWidget();
            ASSERT_NE(editor, grid);
            for (int i = 0; i < 20; ++i)
                QTest::keyClick(editor, Qt::Key_Backspace);
            QTest::keyClicks(editor, text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);

        });
        QAction* styles = m_app->MainFrame()->MenuCommand(AppDialogs::ID_LINE_STYLES);
        ASSERT_NE(styles, nullptr);
        styles->trigger();
        ASSERT_NE(Painted(), nullptr);
        EXPECT_NEAR(firstDash(), QString::fromLatin1(pattern).split(QLatin1Char(' '))[0].toDouble(), 0.5) << pattern;
    }
}

// A sign of two "%VAR" items edited from the drawing (Alt+Shift and the
// right button in identification mode) offers the formulas of both items,
// also when the row runs again.
TEST_F(MarkStylesProgramTest, SignEditedFromTheDrawingOffersEveryItem)
{
    AppendRows({{1138, QStringLiteral("Н Тс 5 5 0 %VARДи%_%VARПт% Тс")}});
    for (const char* step : {"the row run", "the row run again"}) {
        SCOPED_TRACE(step);
        if (QString::fromLatin1(step).endsWith(QLatin1String("again")))
            Press(Qt::Key_F9);
        Press(Qt::Key_F10);
        auto* sign = dynamic_cast<CICDraftObjectSign*>(m_doc->m_draft.FindObject(QStringLiteral("Н")));
        ASSERT_NE(sign, nullptr) << Shown().join(QLatin1Char('\n')).toStdString();
        CICDraftView* view = Painted();
        ASSERT_NE(view, nullptr);
        QStringList offered;
        m_steps->Answer<CICDlgStr2ValueDraftObjSign>([&offered](CICDlgStr2ValueDraftObjSign* dialog) {
            for (QLabel* label : dialog->findChildren<QLabel*>())
                offered << label->text();
            dialog->reject();
        });
        if (!m_app->MainFrame()->IdentifyMode())
            QTest::keyClick(m_app->MainFrame(), Qt::Key_B, Qt::AltModifier);
        ASSERT_TRUE(m_app->MainFrame()->IdentifyMode());
        CICGeomPoint at;
        ASSERT_TRUE(sign->GetAnchorPoint(&at));
        // Signs are picked with Alt and the right button; Shift edits.
        QTest::mouseClick(view, Qt::RightButton, Qt::AltModifier | Qt::ShiftModifier,
                          view->WorldToClient(at.x, at.y).toPoint());
        const QString shown = offered.join(QLatin1Char('|'));
        EXPECT_TRUE(shown.contains(QStringLiteral("Ди, ")) && shown.contains(QStringLiteral("Пт, ")))
            << shown.toStdString();
    }
    // Identification is a stored setting: later tests start without it.
    Press(Qt::Key_B, Qt::AltModifier);
    EXPECT_FALSE(m_app->MainFrame()->IdentifyMode());
}

} // namespace
