// A newcomer's first hour with the construction program, on a real X
// display (Xvfb, the xcb platform): the first user, the login, the sample
// opened through Файл → Открыть, F5, the formula table and the settings
// sheet from the menus, the sample graded over the shipped size-sign set
// with the nest in the model window, the save, a change and the exit with
// the save question; then a new start on the saved sample that builds its
// model again. The steps are a list; a later journey adds its own.

#include "tests/journey/steps.h"
#include "tests/journey/xsession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

using kvjourney::g_server;

namespace {

using kvjourney::Session;
using kvjourney::Step;
using kvjourney::JourneyTest;
using namespace kvjourney::steps;

qint64 SampleSize(Session& s)
{
    return QFileInfo(s.DataFolder(QStringLiteral("algorithms")) + QStringLiteral("/Юбка.cnstr")).size();
}

// Grading the sample over the shipped standard set: the set chosen with
// the grading dialog's "...", the range narrowed to sizes 88 to 96 of
// height 164 and fullness 2 (three figures), the model built and shown,
// "Сетка" marking the row of height 164 so that the three sizes lie over
// each other.
std::vector<Step> GradeSteps()
{
    std::vector<Step> steps = GradingRangeSteps(QStringLiteral("88\t96\t\t164\t164\t\t2\t2"), QStringLiteral("1"));
    steps.push_back(
        {QStringLiteral("\"Сетка\": the row of height 164; the nest shows the sizes over each other"),
         [](Session& s) {
             // The model view's bar: "Показать наметочные", "Следующая
             // деталь" ("Предыдущая деталь" is off on the first piece),
             // "Сетка".
             s.Key(QStringLiteral("Tab Tab Tab space"));
             const QString trios = QStringLiteral("^Выбор размеров$");
             if (!s.WaitForWindow(trios, 30000))
                 return false;
             s.Shot(QStringLiteral("15-trios"));
             // The header of the row of height 164 (the third row): the
             // first click clears the base trio's mark, the second marks
             // the row, the base size red.
             ClickIn(s, trios, 23, 76);
             ClickIn(s, trios, 23, 76);
             const QImage before = s.Shot(QStringLiteral("15-trios-marked"));
             ClickIn(s, trios, 401, 297);   // OK
             if (!s.WaitForWindowGone(trios, 30000))
                 return false;
             const QImage nest = s.WaitForSettled(before, kModelArea, 3000, 30000);
             s.Shot(QStringLiteral("16-nest"));
             // More than one outline: the base size in red and the other
             // sizes in the colours they were marked with.
             const int red = ColourPixels(nest, kModelArea, 0);
             const int green = ColourPixels(nest, kModelArea, 1);
             const int blue = ColourPixels(nest, kModelArea, 2);
             std::fprintf(stderr, "journey: nest pixels red %d green %d blue %d\n", red, green, blue);
             return red > 500 && green > 500 && blue > 500;
         }});
    return steps;
}

// The program started again on the same home with the sample on its
// command line; Admin logs in with the password.
Step RestartStep(const QString& shot)
{
    return {QStringLiteral("the program starts again on the sample; Admin logs in"), [shot](Session& s) {
                const QString sample = s.DataFolder(QStringLiteral("algorithms")) + QStringLiteral("/Юбка.cnstr");
                if (!s.Start({sample}) || !s.WaitForWindow(QStringLiteral("^Идентификация$"), 90000))
                    return false;
                s.Shot(shot + QStringLiteral("-login"));
                // The last user's name is offered; the password has the focus.
                s.Type(kPassword);
                s.Key(QStringLiteral("Return"));
                if (!s.WaitForWindow(kMain, 60000))
                    return false;
                s.Pause(1500);
                s.Shot(shot);
                return true;
            }};
}

TEST_F(JourneyTest, FirstStartOpenRunFormulasSettingsGradeSaveAndExit)
{
    Session s(QStringLiteral(KV_BIN_DIR "/devirevorav"));
    ASSERT_TRUE(s.Start());
    QImage beforeRun, afterRun;
    std::vector<Step> steps = FirstStartOpenAndRunSteps(&beforeRun, &afterRun);
    steps.push_back({QStringLiteral("the draft shows the pieces inside the view"), [&](Session&) {
                         // The draft window is the left one of the main window;
                         // the run draws the sheet and its pieces there.
                         const QRect draft(40, 100, 920, 730);
                         const kvjourney::Change change = kvjourney::Compare(beforeRun, afterRun, draft);
                         return change.pixels > 2000 && draft.contains(change.box) && change.box.width() > 150
                                && change.box.height() > 150;
                     }});
    steps.push_back({QStringLiteral("Окно → Окно формул"), [](Session& s) {
                         const QImage before = s.Shot(QStringLiteral("07-before-formulas"));
                         OpenMenu(s, 10);
                         // A pop-up reached with the arrows has its first entry
                         // ("Новое окно") selected; then Каскадом, Мозаикой,
                         // Упорядочить, Окно операторов, Окно чертежа, Окно формул.
                         s.Key(QStringLiteral("Down Down Down Down Down Down Return"));
                         const QImage after = s.WaitForSettled(before, QRect(40, 50, 1500, 780), 20000, 15000);
                         s.Shot(QStringLiteral("07-formulas"));
                         // A new window fills a good part of the MDI area.
                         return s.IsRunning()
                                && kvjourney::Compare(before, after, QRect(40, 50, 1500, 780)).pixels > 20000;
                     }});
    steps.push_back({QStringLiteral("Сервис → Настройки, closed again"), [](Session& s) {
                         OpenMenu(s, 9);
                         s.Key(QStringLiteral("Return"));   // "&Настройки", the first entry
                         if (!s.WaitForWindow(QStringLiteral("Настройки"), 30000))
                             return false;
                         s.Shot(QStringLiteral("08-settings"));
                         s.Key(QStringLiteral("Escape"));
                         s.Pause(1000);
                         return s.IsRunning() && !s.HasWindow(QStringLiteral("^Настройки"));
                     }});
    // The graded model: the shipped set chosen, the model built, the model
    // window with the nest, saved.
    for (Step& step : GradeSteps())
        steps.push_back(std::move(step));
    steps.push_back({QStringLiteral("Ctrl+S on the model window saves the sample"), [](Session& s) {
                         const qint64 before = SampleSize(s);
                         s.Click(kModelCaptionX, kModelCaptionY);
                         s.Key(QStringLiteral("ctrl+s"));
                         QElapsedTimer timer;
                         timer.start();
                         while (SampleSize(s) == before && timer.elapsed() < 30000)
                             s.Pause(300);
                         s.Shot(QStringLiteral("17-saved"));
                         // The set, its range and the history's "Save" entry:
                         // the file is written again.
                         return s.IsRunning() && SampleSize(s) != before;
                     }});
    steps.push_back({QStringLiteral("a change: Ctrl+F9 steps back and deletes the last operator"), [](Session& s) {
                         const QRect list(980, 60, 600, 760);
                         const QImage before = s.Shot(QStringLiteral("18-before-change"));
                         s.Key(QStringLiteral("ctrl+F9"));
                         s.WaitForSettled(before, list, 100, 15000);
                         const QImage after = s.Shot(QStringLiteral("18-changed"));
                         return s.IsRunning() && kvjourney::Compare(before, after, list).pixels > 100;
                     }});
    steps.push_back({QStringLiteral("Файл → Выход asks to save; Нет ends the program"), [](Session& s) {
                         OpenMenu(s, 0);
                         s.Key(QStringLiteral("Up Return"));   // "Выход", the last entry
                         if (!s.WaitForWindow(kBox, 30000))
                             return false;
                         s.Shot(QStringLiteral("19-save-question"));
                         return true;
                     }});
    steps.push_back({QStringLiteral("\"Нет\" ends the program"), [](Session& s) { return AnswerNoUntilExit(s); }});
    // The saved sample again after a new start: the file keeps the set and
    // the range but no trios, so "Показать модель" asks for the parameters
    // again and builds the same three sizes.
    steps.push_back(RestartStep(QStringLiteral("20-reopened")));
    steps.push_back({QStringLiteral("the reopened sample builds its model again by the saved set"), [](Session& s) {
                         ShowModel(s);
                         if (!s.WaitForWindow(kGrading, 30000))
                             return false;
                         const QImage before = s.Shot(QStringLiteral("21-grading"));
                         s.Key(QStringLiteral("Return"));   // "Перестроить"
                         if (!s.WaitForWindowGone(kGrading, 60000))
                             return false;
                         return ShowsPieces(s, before, QStringLiteral("22-model"));
                     }});
    steps.push_back(ExitStep(QStringLiteral("Файл → Выход at the end")));
    const QString fault = kvjourney::Run(s, steps);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
}

// ---------------------------------------------------------------- a new pattern by hand

// The settings dialog and the new-algorithm wizard, by their captions.
const QString kSettings = QStringLiteral("^Настройки программы$");
const QString kWizard = QStringLiteral("^Новый алгоритм$");
const QString kChooser = QStringLiteral("^Совпадающие объекты$");
// The draft view of a new document (the left window) and the operator list.
const QRect kListArea(980, 95, 610, 740);
// The sheet of the new algorithm shown whole: the corners of the piece
// drawn there, a point on its smooth side and the upper handle of that
// side's correction.
constexpr int kLeft = 173, kRight = 518, kTop = 230, kBottom = 576;
constexpr int kSmoothX = 553, kSmoothY = 403;
constexpr int kSideX = 547, kSideY = 346;
constexpr int kHandleX = 553, kHandleY = 343;

// A pick at a corner while a master waits for a point: the point itself,
// no chooser among the lines that meet there.
bool PickCorner(Session& s, int x, int y)
{
    s.Click(x, y);
    if (s.WaitForWindow(kChooser, 3000)) {
        s.Shot(QStringLiteral("30-chooser"));
        s.Key(QStringLiteral("Escape"));
        return false;
    }
    return s.IsRunning();
}

// A menu entry clicked once its menu has dropped over that place: a click
// sent before the menu shows (a loaded machine) lands on the window below
// and closes the menu. before: the screen before the menu was opened.
bool ClickMenuEntry(Session& s, const QImage& before, int x, int y)
{
    const QRect entry(x - 40, y - 6, 80, 12);
    const QImage shown = s.WaitForSettled(before, entry, 100, 30000);
    if (kvjourney::Compare(before, shown, entry).pixels <= 100)
        return false;
    s.Click(x, y);
    return true;
}

QString NewPattern(Session& s)
{
    return s.DataFolder(QStringLiteral("algorithms")) + QStringLiteral("/Kvadrat.cnstr");
}

// Dark pixels inside an area, as a share of it.
double DarkShare(const QImage& image, const QRect& area)
{
    const QRect inside = area.intersected(image.rect());
    const int dark = CountPixels(image, inside, [](QRgb p) { return qGray(p) < 60; });
    return inside.isEmpty() ? 0.0 : double(dark) / (inside.width() * inside.height());
}

// The operator list after a run: the cursor marker (red, in the marker
// column) on the empty row after the last one, and no cell painted as a
// black block.
// The operand of a saved row that starts with the given text, split at
// blanks: the algorithm file keeps its texts in UTF-16, ended by a zero.
QStringList SavedOperand(const QString& path, const QString& start)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QByteArray pattern;
    for (const QChar c : start) {
        pattern.append(char(c.unicode() & 0xFF));
        pattern.append(char(c.unicode() >> 8));
    }
    QString text;
    for (qsizetype i = bytes.indexOf(pattern); i >= 0 && i + 1 < bytes.size(); i += 2) {
        const char16_t c = char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8));
        if (c == 0)
            break;
        text += QChar(c);
    }
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool ListLooksRight(const QImage& picture)
{
    const int marker = ColourPixels(picture, QRect(kListArea.left(), kListArea.top(), 30, kListArea.height()), 0);
    const double dark = DarkShare(picture, QRect(1190, kListArea.top(), 390, kListArea.height()));
    std::fprintf(stderr, "journey: list marker pixels %d, dark share of the operands %.3f\n", marker, dark);
    return marker > 40 && dark < 0.12;
}

std::vector<Step> NewPatternSteps(QImage* drawn)
{
    return {
        {QStringLiteral("Сервис → Настройки: \"Мастер создания нового алгоритма\" on"),
         [](Session& s) {
             OpenMenu(s, 9);
             s.Key(QStringLiteral("Return"));
             if (!s.WaitForWindow(kSettings, 30000))
                 return false;
             ClickIn(s, kSettings, 549, 23);   // the page "Среда"
             // The page's end, then up to the wizard options.
             const QRect at = s.WindowRect(kSettings);
             s.Scroll(at.left() + 465, at.top() + 470, 60);
             s.Scroll(at.left() + 465, at.top() + 470, -12);
             s.Shot(QStringLiteral("23-settings"));
             ClickIn(s, kSettings, 29, 502);   // "Мастер создания нового алгоритма"
             ClickIn(s, kSettings, at.width() - 243, 641);   // OK, by the right edge: the sheet is as wide as its pages
             return s.WaitForWindowGone(kSettings, 30000);
         }},
        {QStringLiteral("Файл → Новый: the wizard, a name, Далее to its end, Enter is Готово"),
         [](Session& s) {
             OpenMenu(s, 0);
             s.Key(QStringLiteral("Down Return"));
             // The sample open before may ask to be saved: not now.
             QElapsedTimer timer;
             timer.start();
             while (!s.HasWindow(kWizard) && timer.elapsed() < 30000) {
                 if (s.HasWindow(kBox))
                     s.Key(QStringLiteral("Tab space"));
                 s.Pause(300);
             }
             if (!s.WaitForWindow(kWizard, 1000))
                 return false;
             ClickIn(s, kWizard, 409, 70);   // the name, once the wizard has the keyboard
             s.Type(QStringLiteral("Kvadrat"));
             // The set page offers the shipped sets at once: none is
             // taken here.
             const QString sets = QStringLiteral("^Типовые наборы размерных признаков$");
             for (int page = 0; page < 4; ++page) {
                 ClickIn(s, kWizard, 682, 277);   // "Далее >"
                 if (s.HasWindow(kBox))
                     return false;   // a page refused its answer
                 if (s.WaitForWindow(sets, 1500)) {
                     s.Key(QStringLiteral("Escape"));
                     if (!s.WaitForWindowGone(sets, 10000))
                         return false;
                 }
             }
             s.Shot(QStringLiteral("24-wizard-end"));
             s.Key(QStringLiteral("Return"));
             if (!s.WaitForWindowGone(kWizard, 30000))
                 return false;
             s.Pause(1500);
             s.Shot(QStringLiteral("25-new"));
             return QFileInfo::exists(NewPattern(s));
         }},
        {QStringLiteral("Мастера → Макрооперации → \"Визуальное построение детали\": four corners and a smooth side"),
         [](Session& s) {
             const QImage menu = s.Shot(QStringLiteral("25a-before-menu"));
             OpenMenu(s, 5);
             if (!ClickMenuEntry(s, menu, 395, 566))   // "Макрооперации"
                 return false;
             if (!s.WaitForWindow(QStringLiteral("^Макрооперации$"), 30000))
                 return false;
             ClickIn(s, QStringLiteral("^Макрооперации$"), 504, 145);
             if (!s.WaitForWindowGone(QStringLiteral("^Макрооперации$"), 30000))
                 return false;
             s.Click(kLeft, kTop);
             s.Click(kRight, kTop);
             s.ClickWith(kSmoothX, kSmoothY, 3);
             s.Click(kRight, kBottom);
             s.Click(kLeft, kBottom);
             const QImage before = s.Shot(QStringLiteral("26-piece-drawn"));
             s.Key(QStringLiteral("F10"));
             s.WaitForSettled(before, kListArea, 2000, 30000);
             s.Shot(QStringLiteral("27-piece-written"));
             return s.IsRunning();
         }},
        {QStringLiteral("Безье: the line typed after a click in the drawing, the ends picked at corners without a chooser"),
         [drawn](Session& s) {
             *drawn = s.Shot(QStringLiteral("28-before-correction"));
             OpenMenu(s, 5);
             if (!ClickMenuEntry(s, *drawn, 422, 544)      // "Графическая коррекция"
                 || !ClickMenuEntry(s, *drawn, 894, 566))  // "По принципу Безье"
                 return false;
             s.Pause(1000);
             // A click on an empty part of the sheet, then the line's name
             // typed: it reaches the input line.
             s.Click(300, 760);
             s.Key(QStringLiteral("Cyrillic_el 2 Return"));
             if (!PickCorner(s, kRight, kTop) || !PickCorner(s, kRight, kBottom))
                 return false;
             s.Shot(QStringLiteral("29-handles"));
             return true;
         }},
        {QStringLiteral("a handle dragged in one fast move; Enter writes the correction and the side changes"),
         [drawn](Session& s) {
             // A fast hand: the window system hands over one move, which
             // lands nearer the top corner's handle than the one dragged.
             s.Drag(kHandleX, kHandleY, kHandleX, kHandleY - 95, 1);
             s.Key(QStringLiteral("Return"));
             s.Pause(1000);
             s.Key(QStringLiteral("F5"));
             s.WaitForSettled(*drawn, kDraftArea, 200, 30000);
             // The run's picture, not a moment of it.
             const QImage after = s.WaitForStill(kDraftArea, 1000, 30000);
             s.Shot(QStringLiteral("31-corrected"));
             // The smooth side has moved; the other sides stay.
             const kvjourney::Change side = kvjourney::Compare(*drawn, after, QRect(kRight - 20, kTop + 10, 90, kBottom - kTop - 20));
             const kvjourney::Change rest = kvjourney::Compare(*drawn, after, QRect(kLeft - 10, kTop + 10, kRight - kLeft - 40, kBottom - kTop - 20));
             std::fprintf(stderr, "journey: the corrected side changed %d pixels, the rest %d\n", side.pixels, rest.pixels);
             return s.IsRunning() && side.pixels > 50 && rest.pixels < 20 && ListLooksRight(after);
         }},
        {QStringLiteral("Мастера → Действия с деталями → \"Шов\": every allowance typed after a click in the drawing"),
         [](Session& s) {
             const QImage menu = s.Shot(QStringLiteral("31a-before-menu"));
             OpenMenu(s, 5);
             if (!ClickMenuEntry(s, menu, 410, 207))   // "Действия с деталями"
                 return false;
             const QString palette = QStringLiteral("^Операторы$");
             if (!s.WaitForWindow(palette, 30000))
                 return false;
             ClickIn(s, palette, 73, 60);   // the search box
             s.Key(QStringLiteral("Cyrillic_SHA Cyrillic_o Cyrillic_ve Return"));
             if (!s.WaitForWindowGone(palette, 30000))
                 return false;
             // Each answer goes in after a click on an empty part of the
             // sheet: whether the old border stays, then an allowance after
             // each corner; the first corner again closes the contour.
             const auto typed = [&s](const QString& keys) {
                 s.Click(300, 760);
                 s.Key(keys + QStringLiteral(" Return"));
             };
             typed(QStringLiteral("0"));
             const QPoint corners[4] = {{kLeft, kTop}, {kRight, kTop}, {kRight, kBottom}, {kLeft, kBottom}};
             for (int i = 0; i < 4; ++i) {
                 if (!PickCorner(s, corners[i].x(), corners[i].y()))
                     return false;
                 typed(i == 0 ? QStringLiteral("1 period 5") : QStringLiteral("1"));
             }
             if (!PickCorner(s, kLeft, kTop))
                 return false;
             s.Pause(1000);
             s.Shot(QStringLiteral("31a-seam"));
             return s.IsRunning() && !s.HasWindow(kBox);
         }},
        {QStringLiteral("Ctrl+S saves the new pattern"),
         [drawn](Session& s) {
             const qint64 before = QFileInfo(NewPattern(s)).size();
             // The seam's row has run and its drawing stands.
             s.WaitForStill(kDraftArea, 1500, 30000);
             *drawn = s.Shot(QStringLiteral("32-before-save"));
             s.Key(QStringLiteral("ctrl+s"));
             QElapsedTimer timer;
             timer.start();
             while (QFileInfo(NewPattern(s)).size() == before && timer.elapsed() < 30000)
                 s.Pause(300);
             if (QFileInfo(NewPattern(s)).size() <= before)
                 return false;
             // The row holds the dragged handle stretched and the corner's
             // handle as it was: л2 -1 т3 т5 4, then ratio and turn per
             // handle with the span after the first of each pair.
             const QStringList row = SavedOperand(NewPattern(s), QStringLiteral("л2  -1"));
             std::fprintf(stderr, "journey: the correction row: %s\n", qPrintable(row.join(QLatin1Char(' '))));
             const QStringList seam = SavedOperand(NewPattern(s), QStringLiteral("Detal1 а 0 "));
             std::fprintf(stderr, "journey: the seam row: %s\n", qPrintable(seam.join(QLatin1Char(' '))));
             return row.size() >= 9 && row[5].toDouble() == 1.0 && row[8].toDouble() > 1.5 &&
                    seam.join(QLatin1Char(' ')).endsWith(QStringLiteral("т2 1.5 т3 1 т5 1 т6 1 т2"));
         }},
        ExitStep(QStringLiteral("Файл → Выход")),
        {QStringLiteral("the new pattern opened again; F5 draws the same piece, the list keeps its cursor row"),
         [drawn](Session& s) {
             if (!s.Start({NewPattern(s)}) || !s.WaitForWindow(QStringLiteral("^Идентификация$"), 90000))
                 return false;
             s.Type(kPassword);
             s.Key(QStringLiteral("Return"));
             if (!s.WaitForWindow(kMain, 60000))
                 return false;
             s.Pause(1500);
             s.Shot(QStringLiteral("33-reopened"));
             s.Key(QStringLiteral("F5"));
             // However long the run takes on a loaded machine: the same
             // piece once it is drawn, or the picture it stopped at.
             s.WaitForMatch(*drawn, kDraftArea, 200, 30000);
             s.WaitForStill(kDraftArea, 1000, 30000);
             const QImage run = s.Shot(QStringLiteral("34-reopened-run"));
             const kvjourney::Change change = kvjourney::Compare(*drawn, run, kDraftArea);
             std::fprintf(stderr, "journey: the reopened run differs in %d pixels\n", change.pixels);
             return change.pixels < 200 && ListLooksRight(run);
         }},
        ExitStep(QStringLiteral("Файл → Выход at the end")),
    };
}

TEST_F(JourneyTest, NewPatternByHandPickedDraggedSavedAndRunAgain)
{
    Session s(QStringLiteral(KV_BIN_DIR "/devirevorav"));
    ASSERT_TRUE(s.Start());
    QImage drawn;
    std::vector<Step> steps = FirstStartSteps();
    for (Step& step : NewPatternSteps(&drawn))
        steps.push_back(std::move(step));
    const QString fault = kvjourney::Run(s, steps);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
}


} // namespace

int main(int argc, char** argv)
{
    // The display comes first: the test's own application takes its
    // screenshots there.
    kvjourney::XServer server;
    const bool started = server.Start();
    if (!started)
        std::fprintf(stderr, "journey: %s\n", qPrintable(server.Problem()));
    qputenv("QT_QPA_PLATFORM", started ? "xcb" : "offscreen");
    QGuiApplication app(argc, argv);
    g_server = started ? &server : nullptr;
    ::testing::InitGoogleTest(&argc, argv);
    const int code = RUN_ALL_TESTS();
    g_server = nullptr;
    return code;
}
