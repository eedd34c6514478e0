// A newcomer's first hour with the construction program, on a real X
// display (Xvfb, the xcb platform): the first user, the login, the sample
// opened through Файл → Открыть, F5, the formula table and the settings
// sheet from the menus, and the exit with the save question. The steps are
// a list; a later journey adds its own after these.

#include "tests/journey/xsession.h"

#include <QDir>
#include <QFile>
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
        {QStringLiteral("the users file is missing (2235)"),
         [](Session& s) {
             if (!s.WaitForWindow(kBox, 90000))
                 return false;
             s.Shot(QStringLiteral("00-no-users"));
             s.Key(QStringLiteral("Return"));
             return true;
         }},
        {QStringLiteral("the first user: Admin and the password twice"),
         [](Session& s) {
             if (!s.WaitForWindow(QStringLiteral("^Первый пользователь$"), 30000))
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
             s.Pause(2000);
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
             s.Key(QStringLiteral("Return"));
             // The draft and the operator list open inside the main window.
             if (!s.WaitForWindowGone(QStringLiteral("Открыть"), 60000))
                 return false;
             s.Pause(3000);
             return s.IsRunning();
         }},
        {QStringLiteral("F5 runs the whole algorithm"),
         [beforeRun, afterRun](Session& s) {
             s.Pause(2000);
             *beforeRun = s.Shot(QStringLiteral("05-opened"));
             s.Key(QStringLiteral("F5"));
             s.Pause(6000);
             *afterRun = s.Shot(QStringLiteral("06-run"));
             return true;
         }},
    };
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

TEST_F(JourneyTest, FirstStartOpenRunFormulasSettingsAndExit)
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
                         s.Pause(3000);
                         const QImage after = s.Shot(QStringLiteral("07-formulas"));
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
                         s.Pause(1500);
                         return s.IsRunning() && !s.HasWindow(QStringLiteral("^Настройки"));
                     }});
    steps.push_back({QStringLiteral("a change: Ctrl+F9 steps back and deletes the last operator"), [](Session& s) {
                         const QImage before = s.Shot(QStringLiteral("09-before-change"));
                         s.Key(QStringLiteral("ctrl+F9"));
                         s.Pause(3000);
                         const QImage after = s.Shot(QStringLiteral("09-changed"));
                         return s.IsRunning() && kvjourney::Compare(before, after, QRect(980, 60, 600, 760)).pixels > 100;
                     }});
    steps.push_back({QStringLiteral("Файл → Выход asks to save; Нет ends the program"), [](Session& s) {
                         OpenMenu(s, 0);
                         s.Key(QStringLiteral("Up Return"));   // "Выход", the last entry
                         if (!s.WaitForWindow(kBox, 30000))
                             return false;
                         s.Shot(QStringLiteral("10-save-question"));
                         // "Да" is the default; Tab goes to "Нет", the space presses it.
                         while (s.HasWindow(kBox)) {
                             s.Key(QStringLiteral("Tab space"));
                             s.Pause(1000);
                         }
                         const int code = s.WaitForExit(60000);
                         if (code != 0)
                             std::fprintf(stderr, "journey: the program ended with %d, running %d\n%s\n", code,
                                          int(s.IsRunning()), qPrintable(s.Output().right(3000)));
                         return code == 0;
                     }});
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
