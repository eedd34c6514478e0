/*
 * Builds the mouse and keyboard steps that take the construction program from a missing users file
 * to a finished run of the sample. The steps depend on their order, since each starts from the
 * window the one before it left open. A step gives up with false when a window it waits for does
 * not come or go in time. The display pointer is kept apart from the steps, behind its own getter
 * and setter.
 */
#include "tests/journey/construction.h"

#include <QImage>
#include <QRect>

#include <utility>

namespace kvjourney::construction {

namespace {

// Not owned: nothing here deletes the server, so it must outlive its use through this pointer.
XServer* g_server = nullptr;

} // namespace

XServer* Server()
{
    return g_server;
}

void SetServer(XServer* server)
{
    g_server = server;
}

void OpenMenu(Session& s, int index)
{
    // The count starts at the clicked pop-up: index 8 sends "Right " eight times in one Key call,
    // index 0 sends no key and leaves the pop-up as the click opened it.
    s.Click(kFileX, kFileY);
    QString rights;
    for (int i = 0; i < index; ++i)
        rights += QStringLiteral("Right ");
    if (!rights.isEmpty())
        s.Key(rights);
}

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
             // No user name is typed, so the keyboard must already be in the first password field.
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

// The lambdas keep the two pointers and write through them only when the second step runs, so both
// images must be non-null and outlive the run.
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
             // Taken before Return, with the dialog still up, as the picture the later wait
             // compares against.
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
             // The wait's result is not tested; the two pictures are left for the caller to judge.
             s.WaitForSettled(*beforeRun, QRect(40, 100, 920, 730), 2000, 30000);
             *afterRun = s.Shot(QStringLiteral("06-run"));
             return true;
         }},
    };
}

std::vector<Step> FirstStartOpenAndRunSteps(QImage* beforeRun, QImage* afterRun)
{
    std::vector<Step> steps = FirstStartSteps();
    for (Step& step : OpenAndRunSteps(beforeRun, afterRun))
        steps.push_back(std::move(step));
    return steps;
}

} // namespace kvjourney::construction
