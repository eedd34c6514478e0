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
const QString kMain = QStringLiteral("^Devirevorav  Мастер");
const QString kPassword = QStringLiteral("ножницы-7");

// The first start of a fresh machine up to the logged-in main window.
std::vector<Step> FirstStartSteps()
{
    return {
        {QStringLiteral("the users file is missing (2235)"),
         [](Session& s) {
             if (!s.WaitForWindow(QStringLiteral("^Devirevorav$"), 60000))
                 return false;
             s.Key(QStringLiteral("Return"));
             return true;
         }},
        {QStringLiteral("the first user"),
         [](Session& s) {
             if (!s.WaitForWindow(QStringLiteral("^Первый пользователь$"), 30000))
                 return false;
             s.Shot(QStringLiteral("01-first-user"));
             // The name field holds "Admin": a name of one's own.
             s.Key(QStringLiteral("shift+Tab"));
             s.Key(QStringLiteral("ctrl+a"));
             s.Type(QStringLiteral("Мастер"));
             s.Key(QStringLiteral("Tab"));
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
             s.Pause(1500);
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
             s.Key(QStringLiteral("alt+Cyrillic_ef"));   // "&Файл"
             s.Shot(QStringLiteral("03-file-menu"));
             s.Key(QStringLiteral("Cyrillic_o"));         // "&Открыть..."
             if (!s.WaitForWindow(QStringLiteral("Открыть"), 20000))
                 return false;
             s.Shot(QStringLiteral("04-open-dialog"));
             s.Type(s.DataFolder(QStringLiteral("algorithms/Юбка.cnstr")));
             s.Key(QStringLiteral("Return"));
             return s.WaitForWindow(QStringLiteral("Юбка.cnstr"), 30000);
         }},
        {QStringLiteral("F5 runs the whole algorithm"),
         [beforeRun, afterRun](Session& s) {
             s.Pause(1500);
             *beforeRun = s.Shot(QStringLiteral("05-opened"));
             s.Key(QStringLiteral("F5"));
             s.Pause(4000);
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
                         // The draft window is on the left of the main window.
                         const QRect draft(10, 120, 900, 650);
                         const kvjourney::Change change = kvjourney::Compare(beforeRun, afterRun, draft);
                         return change.pixels > 2000 && draft.adjusted(2, 2, -2, -2).contains(change.box);
                     }});
    steps.push_back({QStringLiteral("Окно → Окно формул"), [](Session& s) {
                         s.Key(QStringLiteral("alt+Cyrillic_o"));   // "&Окно"
                         s.Key(QStringLiteral("Cyrillic_ef"));      // "Окно &формул"
                         s.Pause(2000);
                         s.Shot(QStringLiteral("07-formulas"));
                         return s.IsRunning();
                     }});
    steps.push_back({QStringLiteral("Сервис → Настройки"), [](Session& s) {
                         s.Key(QStringLiteral("alt+Cyrillic_es"));   // "&Сервис"
                         s.Key(QStringLiteral("Cyrillic_en"));       // "&Настройки"
                         if (!s.WaitForWindow(QStringLiteral("Настройки"), 20000))
                             return false;
                         s.Shot(QStringLiteral("08-settings"));
                         s.Key(QStringLiteral("Escape"));
                         s.Pause(1000);
                         return s.IsRunning();
                     }});
    steps.push_back({QStringLiteral("Файл → Выход asks to save; No ends the program"), [](Session& s) {
                         s.Key(QStringLiteral("alt+Cyrillic_ef"));
                         s.Key(QStringLiteral("Cyrillic_ha"));   // "Вы&ход"
                         s.Pause(1500);
                         s.Shot(QStringLiteral("09-exit"));
                         if (!s.HasWindow(QStringLiteral("^Devirevorav$")))
                             return false;
                         // Yes is the default; Tab goes to "Нет", the space presses it.
                         s.Key(QStringLiteral("Tab"));
                         s.Key(QStringLiteral("space"));
                         return s.WaitForExit(30000) == 0;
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
