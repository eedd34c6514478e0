// "Цвет -" in the construction program: the line drawn red goes back to its
// kind's pen and stays so while later rows edit it, through F9 and F10.

#include "shelltestkit.h"

#include "draft/draft.h"
#include "geometry/geomline.h"
#include "views/ui/draftview.h"

#include <QImage>

#include <cmath>

namespace {

using namespace kvtest;

// Runs a small algorithm in a new document by key presses and judges a line's colour by counting
// red pixels in a grab of the draft view. The line is looked up by name at each count, so a check
// has to use the name it bears at that step: L before the rename row, M after it. Row by row, F9
// and F10 then move the draft between the red and the plain state.
class ColourProgramTest : public NewDocumentShellTest
{
protected:
    void Press(int key)
    {
        // The key goes to the focus widget, which needs an active window and its events handled.
        // The assertion below leaves only this helper; the test itself runs on.
        m_app->MainFrame()->activateWindow();
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(key));
    }
    // Red pixels of the fitted draft view within 3 pixels of the named line.
    int RedPixelsAlong(const char* name)
    {
        CICDraftObject* object = m_doc->m_draft.FindObject(QString::fromUtf8(name));
        const auto* line = object != nullptr ? dynamic_cast<const CICGeomLine*>(object->GetGeom()) : nullptr;
        if (line == nullptr) {
            ADD_FAILURE() << "no line " << name;
            // Neither 0 nor above 100, so a failed lookup satisfies no check below.
            return -1;
        }
        CICDraftView* view = FittedDraftView(m_doc);
        if (view == nullptr) {
            ADD_FAILURE() << "no draft view";
            return -1;
        }
        CICGeomPoint a, b;
        line->GetStartPoint(&a);
        line->GetEndPoint(&b);
        const QPointF p = view->WorldToClient(a.x, a.y), q = view->WorldToClient(b.x, b.y);
        const QImage shown = view->grab().toImage();
        const QPointF d = q - p;
        const double length = std::hypot(d.x(), d.y());
        int red = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor c(shown.pixel(x, y));
                // Nearly pure red only: 255:0:0 counts, a half blend with white, 255:128:128, does
                // not.
                if (c.red() < 200 || c.green() > 60 || c.blue() > 60)
                    continue;
                const QPointF r = QPointF(x, y) - p;
                // Dot and cross products over the length give the distances along and across the
                // line. For a line from (0,0) to (100,0), pixel (50,2) gives 50 and 2 and counts;
                // (50,3) does not.
                const double along = (r.x() * d.x() + r.y() * d.y()) / length;
                const double across = std::fabs(r.x() * d.y() - r.y() * d.x()) / length;
                red += along > -3 && along < length + 3 && across < 3 ? 1 : 0;
            }
        return red;
    }
};

TEST_F(ColourProgramTest, ColourTakenOffStaysOffThroughLaterRowsAndSteps)
{
    // The empty last row is where the cursor rests after F5, so the rename above it is run too.
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 10 10")}, {1111, QStringLiteral("P1 - 2 2")},
                                 {1111, QStringLiteral("P2 - 8 2")}, {1002, QStringLiteral("L P1 P2")},
                                 {1087, QStringLiteral("255:0:0 L")}, {1087, QStringLiteral("- L")},
                                 {1054, QStringLiteral("L M")}, {0, QString()}});
    m_app->MainFrame()->show();
    Press(Qt::Key_F5);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(RedPixelsAlong("M"), 0) << "renamed";
    Press(Qt::Key_F9);   // the rename undone
    EXPECT_EQ(RedPixelsAlong("L"), 0) << "rename stepped back";
    Press(Qt::Key_F9);   // "Цвет -" undone: red again
    // The one check that expects red: it shows that the counter can see the colour, which gives
    // the zeros their meaning.
    EXPECT_GT(RedPixelsAlong("L"), 100) << "colour taken off stepped back";
    Press(Qt::Key_F10);
    EXPECT_EQ(RedPixelsAlong("L"), 0) << "colour taken off again";
    Press(Qt::Key_F10);
    EXPECT_EQ(RedPixelsAlong("M"), 0) << "renamed again";
}

} // namespace
