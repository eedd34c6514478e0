// A newcomer's first hour with the construction program, on a real X
// display (Xvfb, the xcb platform): the first user, the login, the sample
// opened through Файл → Открыть, F5, the formula table and the settings
// sheet from the menus, the sample graded over the shipped size-sign set
// with the nest in the model window, the save, a change and the exit with
// the save question; then a new start on the saved sample that builds its
// model again. The steps are a list; a later journey adds its own.

#include "tests/journey/xsession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

using kvjourney::Session;
using kvjourney::Step;

kvjourney::XServer* g_server = nullptr;

// Window names (the program's captions).
const QString kMain = QStringLiteral("^Devirevorav  Admin$");
const QString kBox = QStringLiteral("^Devirevorav$");
const QString kPassword = QStringLiteral("nozhnicy-7");
// The menu bar: "Файл" at its left end, the other pop-ups reached from it
// with the arrow keys (menu 129: Файл, Правка, Вид, Масштаб, Выполнение,
// Мастера, Формулы, Алгоритм, Модель, Сервис, Окно, Справка).
constexpr int kFileX = 25;
constexpr int kFileY = 8;

// Opens the pop-up of that index; from the second on, its first entry is
// selected.
void OpenMenu(Session& s, int index)
{
    s.Click(kFileX, kFileY);
    QString rights;
    for (int i = 0; i < index; ++i)
        rights += QStringLiteral("Right ");
    if (!rights.isEmpty())
        s.Key(rights);
}

// The first start of a fresh machine up to the logged-in main window.
std::vector<Step> FirstStartSteps()
{
    return {
        {QStringLiteral("the first user at once: Admin and the password twice"),
         [](Session& s) {
             if (!s.WaitForWindow(QStringLiteral("^Первый пользователь$"), 90000))
                 return false;
             // No message comes first: the users file has never existed.
             if (s.HasWindow(kBox))
                 return false;
             s.Shot(QStringLiteral("01-first-user"));
             s.Type(kPassword);
             s.Key(QStringLiteral("Tab"));
             s.Type(kPassword);
             s.Key(QStringLiteral("Return"));
             return true;
         }},
        {QStringLiteral("the main window of the logged-in user"),
         [](Session& s) {
             if (!s.WaitForWindow(kMain, 60000))
                 return false;
             s.Pause(1000);
             s.Shot(QStringLiteral("02-main"));
             return true;
         }},
    };
}

// Opens the sample through the File menu and runs it with F5.
std::vector<Step> OpenAndRunSteps(QImage* beforeRun, QImage* afterRun)
{
    return {
        {QStringLiteral("Файл → Открыть, the sample from the algorithms folder"),
         [](Session& s) {
             OpenMenu(s, 0);
             s.Shot(QStringLiteral("03-file-menu"));
             s.Key(QStringLiteral("Down Down Return"));   // "Новый", "Открыть..."
             if (!s.WaitForWindow(QStringLiteral("Открыть"), 30000))
                 return false;
             s.Shot(QStringLiteral("04-open-dialog"));
             // The dialog starts in the algorithms folder.
             s.Key(QStringLiteral("shift+Cyrillic_yu Cyrillic_be Cyrillic_ka Cyrillic_a period c n s t r"));
             const QImage before = s.Shot(QStringLiteral("04-typed"));
             s.Key(QStringLiteral("Return"));
             // The draft and the operator list open inside the main window.
             if (!s.WaitForWindowGone(QStringLiteral("Открыть"), 60000))
                 return false;
             s.WaitForSettled(before, QRect(40, 50, 1500, 780), 20000, 30000);
             return s.IsRunning();
         }},
        {QStringLiteral("F5 runs the whole algorithm"),
         [beforeRun, afterRun](Session& s) {
             s.Pause(500);
             *beforeRun = s.Shot(QStringLiteral("05-opened"));
             s.Key(QStringLiteral("F5"));
             s.WaitForSettled(*beforeRun, QRect(40, 100, 920, 730), 2000, 30000);
             *afterRun = s.Shot(QStringLiteral("06-run"));
             return true;
         }},
    };
}

// The model window takes the draft's place, the left part of the main
// window.
const QRect kModelArea(40, 100, 900, 720);
// A point on the model window's caption: a click there makes it the active
// window and gives the main window the keyboard.
constexpr int kModelCaptionX = 600;
constexpr int kModelCaptionY = 62;

// Pixels of a pure colour (red, green or blue strongest by far) inside an
// area: the trio colours of a nest.
int ColourPixels(const QImage& image, const QRect& area, int channel)
{
    int n = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRect inside = area.intersected(rgb.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = line[x];
            const int c[3] = {qRed(p), qGreen(p), qBlue(p)};
            if (c[channel] > 180 && c[(channel + 1) % 3] < 90 && c[(channel + 2) % 3] < 90)
                ++n;
        }
    }
    return n;
}

// The model window drawn with the pieces: a large change inside the model
// area against the picture before, all of it inside.
bool ShowsPieces(Session& s, const QImage& before, const QString& shot)
{
    const QImage model = s.WaitForSettled(before, kModelArea, 3000, 60000);
    s.Shot(shot);
    const kvjourney::Change change = kvjourney::Compare(before, model, kModelArea);
    std::fprintf(stderr, "journey: %s changed %d pixels in %d,%d %dx%d\n", qPrintable(shot), change.pixels,
                 change.box.x(), change.box.y(), change.box.width(), change.box.height());
    return s.IsRunning() && change.pixels > 3000 && kModelArea.contains(change.box) && change.box.width() > 200
           && change.box.height() > 200;
}

// A click at a point of a dialog (offsets from its top left corner).
void ClickIn(Session& s, const QString& dialog, int x, int y)
{
    const QRect at = s.WindowRect(dialog);
    s.Click(at.left() + x, at.top() + y);
}

const QString kGrading = QStringLiteral("^Параметры размножения$");

// Модель → Показать модель ("Создать модель заново" is the first entry).
void ShowModel(Session& s)
{
    OpenMenu(s, 8);
    s.Key(QStringLiteral("Down Return"));
}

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
    return {
        {QStringLiteral("Модель → Показать модель with no model asks for the grading parameters"),
         [](Session& s) {
             ShowModel(s);
             if (!s.WaitForWindow(kGrading, 30000))
                 return false;
             s.Shot(QStringLiteral("11-grading"));
             return true;
         }},
        {QStringLiteral("\"...\" lists the shipped set, which is chosen"),
         [](Session& s) {
             ClickIn(s, kGrading, 603, 22);   // "..." beside the set's name
             if (!s.WaitForWindow(QStringLiteral("^Типовые наборы размерных признаков$"), 30000))
                 return false;
             s.Shot(QStringLiteral("12-sets"));
             s.Key(QStringLiteral("space Return"));   // the set under the cursor, OK
             return s.WaitForWindowGone(QStringLiteral("^Типовые наборы размерных признаков$"), 30000)
                    && s.HasWindow(kGrading);
         }},
        {QStringLiteral("sizes 88 to 96, height 164, fullness 2; \"Перестроить\" builds and shows the model"),
         [](Session& s) {
             // Minimum and maximum of size, height and fullness: the
             // editable combos of the second and the third column, Tab
             // going on through each row's base.
             ClickIn(s, kGrading, 263, 79);
             s.Key(QStringLiteral("ctrl+a"));
             s.Type(QStringLiteral("88\t96\t\t164\t164\t\t2\t2"));
             const QImage before = s.Shot(QStringLiteral("13-range"));
             ClickIn(s, kGrading, 501, 331);   // "Перестроить"
             if (!s.WaitForWindowGone(kGrading, 60000))
                 return false;
             // The base size's pieces drawn inside the model window.
             return ShowsPieces(s, before, QStringLiteral("14-model"));
         }},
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
         }},
    };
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

// Файл → Выход; a save question is answered "Нет" (Tab from the default
// "Да", the space presses it).
bool AnswerNoUntilExit(Session& s)
{
    QElapsedTimer timer;
    timer.start();
    while (s.IsRunning() && timer.elapsed() < 60000) {
        if (s.HasWindow(kBox)) {
            s.Key(QStringLiteral("Tab space"));
            continue;
        }
        s.Pause(300);
    }
    const int code = s.WaitForExit(5000);
    if (code != 0)
        std::fprintf(stderr, "journey: the program ended with %d, running %d\n%s\n", code, int(s.IsRunning()),
                     qPrintable(s.Output().right(3000)));
    return code == 0;
}

Step ExitStep(const QString& name)
{
    return {name, [](Session& s) {
                OpenMenu(s, 0);
                s.Key(QStringLiteral("Up Return"));   // "Выход", the last entry
                return AnswerNoUntilExit(s);
            }};
}

class JourneyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (g_server == nullptr)
            GTEST_SKIP() << "no virtual X display";
    }
};

TEST_F(JourneyTest, FirstStartOpenRunFormulasSettingsGradeSaveAndExit)
{
    Session s(QStringLiteral(KV_BIN_DIR "/devirevorav"));
    ASSERT_TRUE(s.Start());
    QImage beforeRun, afterRun;
    std::vector<Step> steps = FirstStartSteps();
    for (Step& step : OpenAndRunSteps(&beforeRun, &afterRun))
        steps.push_back(std::move(step));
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
