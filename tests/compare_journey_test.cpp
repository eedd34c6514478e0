// The sizes of the sample compared on a real X display: three sizes and two
// heights graded, the draft window made active, Выполнение → "Сравнить
// построение в разных размерах", both rows marked in "Выбор размеров", the
// six drafts side by side in "Сравнение размеров", one of them picked; the
// draft is then built for that size.

#include "tests/journey/steps.h"
#include "tests/journey/xsession.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

using kvjourney::JourneyTest;
using kvjourney::Session;
using kvjourney::Step;
using namespace kvjourney::steps;

const QString kTrios = QStringLiteral("^Выбор размеров$");
const QString kArray = QStringLiteral("^Сравнение размеров$");
// Pixels darker or more coloured than the paper inside an area: the lines
// drawn there.
int DrawnPixels(const QImage& image, const QRect& area)
{
    return CountPixels(image, area, [](QRgb p) {
        const int spread = std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)});
        return qGray(p) < 160 || spread > 80;
    });
}

// A cell of the array (row, column of 2 x 3) in screen coordinates: the
// cells fill the dialog from the first cell's corner (60, 30).
QRect CellRect(const QRect& dialog, int row, int column)
{
    const int w = (dialog.width() - 60) / 3 - 2, h = (dialog.height() - 30) / 2 - 2;
    return QRect(dialog.left() + 60 + column * (w + 2), dialog.top() + 30 + row * (h + 2), w, h);
}

TEST_F(JourneyTest, SizesComparedSideBySideAndThePickedSizeDrawn)
{
    Session s(QStringLiteral(KV_BIN_DIR "/devirevorav"));
    ASSERT_TRUE(s.Start());
    QImage beforeRun, afterRun;
    std::vector<Step> steps = FirstStartOpenAndRunSteps(&beforeRun, &afterRun);
    // Sizes 88 to 96, heights 164 and 170, fullness 2: six trios.
    for (Step& step : GradingRangeSteps(QStringLiteral("88\t96\t\t164\t170\t\t2\t2"), QStringLiteral("3")))
        steps.push_back(std::move(step));
    QImage draftBefore;
    steps.push_back({QStringLiteral("Окно → Окно чертежа makes the draft the active window"), [&](Session& s) {
                         const QImage before = s.Shot(QStringLiteral("35-model"));
                         OpenMenu(s, 10);
                         // Новое окно, Каскадом, Мозаикой, Упорядочить, Окно
                         // операторов, Окно чертежа.
                         s.Key(QStringLiteral("Down Down Down Down Down Return"));
                         draftBefore = s.WaitForSettled(before, kDraftArea, 3000, 30000);
                         s.Shot(QStringLiteral("36-draft"));
                         return s.IsRunning() && DrawnPixels(draftBefore, kDraftArea) > 2000;
                     }});
    steps.push_back({QStringLiteral("Выполнение → Сравнить построение в разных размерах asks for the sizes"),
                     [](Session& s) {
                         OpenMenu(s, 4);
                         s.Shot(QStringLiteral("37-run-menu"));
                         s.Key(QStringLiteral("Up Return"));   // the last entry
                         // The trios' drafts are built first (a progress window).
                         if (!s.WaitForWindow(kTrios, 120000))
                             return false;
                         s.Shot(QStringLiteral("38-trios"));
                         return true;
                     }});
    steps.push_back({QStringLiteral("both rows marked, OK: six drafts side by side"), [](Session& s) {
                         // The headers of the rows of heights 164 (third row)
                         // and 170: the first click on the third clears the
                         // base trio's mark, the second marks the row.
                         ClickIn(s, kTrios, 23, 76);
                         ClickIn(s, kTrios, 23, 76);
                         ClickIn(s, kTrios, 23, 94);
                         const QImage marked = s.Shot(QStringLiteral("39-trios-marked"));
                         ClickIn(s, kTrios, 401, 297);   // OK
                         if (!s.WaitForWindow(kArray, 60000))
                             return false;
                         // The pictures are drawn as the dialog opens.
                         s.WaitForSettled(marked, QRect(0, 0, 1600, 960), 50000, 60000);
                         const QImage array = s.Shot(QStringLiteral("40-array"));
                         const QRect dialog = s.WindowRect(kArray);
                         int drawn = 0;
                         for (int row = 0; row < 2; ++row)
                             for (int column = 0; column < 3; ++column) {
                                 const int pixels = DrawnPixels(array, CellRect(dialog, row, column).adjusted(8, 8, -8, -8));
                                 std::fprintf(stderr, "journey: cell %d,%d drawn %d\n", row, column, pixels);
                                 drawn += pixels > 1500;
                             }
                         return drawn == 6;
                     }});
    steps.push_back({QStringLiteral("the draft of size 96, height 170 picked: the draft is built for it"),
                     [&](Session& s) {
                         const QRect cell = CellRect(s.WindowRect(kArray), 1, 2);
                         s.Click(cell.center().x(), cell.center().y());
                         if (!s.WaitForWindowGone(kArray, 30000))
                             return false;
                         const QImage after = s.WaitForSettled(draftBefore, kDraftArea, 500, 30000);
                         s.Shot(QStringLiteral("41-picked"));
                         const kvjourney::Change change = kvjourney::Compare(draftBefore, after, kDraftArea);
                         std::fprintf(stderr, "journey: the picked size changed %d pixels\n", change.pixels);
                         return s.IsRunning() && change.pixels > 500;
                     }});
    steps.push_back(ExitStep(QStringLiteral("Файл → Выход at the end")));
    const QString fault = kvjourney::Run(s, steps);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
}

} // namespace
