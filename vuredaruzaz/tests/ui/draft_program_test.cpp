// The draft of a new algorithm in the construction program: what the
// operator rows build in it and how its views draw it.

#include "shelltestkit.h"

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/geomline.h"
#include "geometry/geomsegment.h"
#include "platform/paths.h"
#include "views/drawvectorwindow.h"
#include "views/ui/draftview.h"
#include "views/ui/viewsettings.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/ui/docviews.h"

#include <QDir>
#include <QImage>

#include <cmath>

namespace {

using namespace kvtest;

class DraftProgramTest : public NewDocumentShellTest
{
protected:
    // Runs the rows on a sheet, followed by the empty row.
    void Run(std::vector<std::pair<int, QString>> rows)
    {
        rows.insert(rows.begin(), {1000, QStringLiteral("Л 2000 2000")});
        rows.emplace_back(0, QString());
        SetRows(m_doc->m_algorithm, rows);
        m_app->RunActive();
    }
    CICDetalDraft* Piece(const QString& name) const
    {
        return dynamic_cast<CICDetalDraft*>(m_doc->m_draft.FindObject(name));
    }
    CICDraftView* View() const
    {
        for (CChildFrame* frame : m_app->ViewsOf(m_doc)->Frames())
            if (frame->GetKind() == CChildFrame::Tabs)
                return frame->TabView()->GetChild();
        return nullptr;
    }
};

// The triangle "Перед" p0 (0, 0), p1 (0, 300), p2 (400, 300), whose first
// two lines run on past its corners: l0 from (0, -200) to (0, 500), l1
// from (-100, 300) on.
std::vector<std::pair<int, QString>> TriangleOnLongLines()
{
    return {{1111, QStringLiteral("a - 0 -200")},  {1111, QStringLiteral("b - 0 500")},
            {1111, QStringLiteral("c - -100 300")}, {1111, QStringLiteral("p0 - 0 0")},
            {1111, QStringLiteral("p1 - 0 300")},  {1111, QStringLiteral("p2 - 400 300")},
            {1002, QStringLiteral("l0 a b")},       {1002, QStringLiteral("l1 c p2")},
            {1002, QStringLiteral("l2 p2 p0")},     {1026, QStringLiteral("Перед p0 l0 p1 l1 p2 l2")}};
}

// A copied or unfolded piece keeps of each line it made only the part its
// border uses: no line of the new border runs on past the border's corners.
TEST_F(DraftProgramTest, CopiedAndUnfoldedPiecesKeepOnlyTheUsedPartsOfTheirLines)
{
    const struct
    {
        int op;
        const char* operands;
        const char* piece;
        int lines;
    } cases[] = {
        {1051, "Зад Перед к 1000 0", "Зад", 3},   // Копия детали
        {1085, "Перед p1 к p0", "Перед", 4},      // Развернуть деталь
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operands);
        std::vector<std::pair<int, QString>> rows = TriangleOnLongLines();
        rows.emplace_back(c.op, QString::fromUtf8(c.operands));
        Run(rows);
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
        CICDetalDraft* piece = Piece(QString::fromUtf8(c.piece));
        ASSERT_NE(piece, nullptr);
        auto* border = dynamic_cast<const CICDetalContourDraft*>(piece->GetDetal().GetBorder());
        ASSERT_NE(border, nullptr);
        ASSERT_EQ(border->GetLineCount(), c.lines);
        int made = 0;
        for (int i = 0; i < border->GetLineCount(); ++i) {
            const CICGeomLine* line = border->GetLine(i);
            ASSERT_NE(line, nullptr);
            CICDraft& draft = m_doc->m_draft;
            const QString name = draft.GetNameAt(draft.GetRecordRowNum(border->GetLineRecord(i)));
            if (QStringList{QStringLiteral("l0"), QStringLiteral("l1"), QStringLiteral("l2")}.contains(name))
                continue;   // the source's own lines stay whole
            ++made;
            EXPECT_NEAR(std::fabs(border->GetLineEndParam(i) - border->GetLineStartParam(i)),
                        line->GetEndParam() - line->GetStartParam(), 0.01)
                << name.toStdString();
        }
        EXPECT_EQ(made, c.op == 1051 ? 3 : 2);
    }
}

// "Импорт рисунка": the picture is painted inside its frame in a zoomed and
// scrolled view, at every scale.
TEST_F(DraftProgramTest, PlacedPictureIsPaintedInsideItsFrame)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString folder = kv::LocalPath(m_params->m_strPicturePath);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("red.bmp"))));
    Run({{1111, QStringLiteral("Тс - 300 300")}, {1105, QStringLiteral("red.bmp Рис 1 0 -30 Тс 20")}});
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    auto* picture = dynamic_cast<CICDraftObjectBMP*>(m_doc->m_draft.FindObject(QStringLiteral("Рис")));
    ASSERT_NE(picture, nullptr);
    CICDraftView* view = View();
    ASSERT_NE(view, nullptr);
    view->resize(600, 400);
    const CICGeomSegment& diagonal = picture->GetFrameSegment(1);   // (x1, y0) to (x1, y1)
    const CICGeomPoint& origin = picture->GetOrigin();
    const double cx = (origin.x + diagonal.x2) / 2, cy = (origin.y + diagonal.y2) / 2;
    const double w = diagonal.x2 - origin.x, h = diagonal.y2 - origin.y;
    for (const double scale : {0.2, 0.3, 0.45}) {
        SCOPED_TRACE(scale);
        view->ZoomTo(scale);
        // Scrolled so that the picture's middle is the window's.
        double lx = 0, ly = 0;
        view->GetWindowTarget()->WorldToDeviceExact(cx, cy, lx, ly);
        const QSizeF client = view->ClientLogicalSize();
        view->ScrollToLogicalPosition(QPointF(lx - client.width() / 2, ly + client.height() / 2));
        ASSERT_NE(view->GetDeviceScrollPosition(), QPoint(0, 0));
        const QImage shown = view->grab().toImage();
        // Inside the frame, near each corner and in the middle: the picture.
        for (const auto& [fx, fy] : {std::pair{0.5, 0.5}, {0.1, 0.1}, {0.9, 0.1}, {0.1, 0.9}, {0.9, 0.9}}) {
            const QPoint at = view->WorldToClient(origin.x + fx * w, origin.y + fy * h).toPoint();
            ASSERT_TRUE(shown.rect().contains(at)) << at.x() << " " << at.y();
            EXPECT_EQ(QColor(shown.pixel(at)), QColor(Qt::red)) << fx << " " << fy;
        }
        // Outside it: none of it.
        const QPoint out = view->WorldToClient(origin.x + 1.2 * w, origin.y + 0.5 * h).toPoint();
        ASSERT_TRUE(shown.rect().contains(out));
        EXPECT_NE(QColor(shown.pixel(out)), QColor(Qt::red));
    }
}

// With the output bar hidden (Вид → Окно вывода) a master's prompt is
// written at the top of the draft view, in the hint colour.
TEST_F(DraftProgramTest, PromptShowsInTheDraftViewWhileTheOutputBarIsHidden)
{
    Run({{1111, QStringLiteral("A - 100 100")}});
    CICDraftView* view = View();
    ASSERT_NE(view, nullptr);
    view->resize(600, 400);
    m_app->MainFrame()->show();
    ASSERT_TRUE(m_app->MainFrame()->OutputBar()->isVisible());
    ASSERT_TRUE(m_app->OnCommand(32820));
    ASSERT_FALSE(m_app->MainFrame()->OutputBar()->isVisible());
    const QImage before = view->grab().toImage();
    m_doc->m_interpreter.StartMousePaint();
    ASSERT_FALSE(m_app->GetInputPrompt().isEmpty());
    const QImage shown = view->grab().toImage();
    // Text of the hint colour on the strip under the top edge.
    const QColor hint = CICDrawVectorWindow::ToQColor(CICViewSettings::Current().hintTextColour);
    int changed = 0, inHint = 0;
    for (int y = 3; y < 3 + view->fontMetrics().height(); ++y)
        for (int x = 3; x < 300; ++x)
            if (shown.pixel(x, y) != before.pixel(x, y)) {
                ++changed;
                inHint += QColor(shown.pixel(x, y)) == hint ? 1 : 0;
            }
    EXPECT_GT(changed, 50);
    EXPECT_GT(inHint, 0);
}

} // namespace
