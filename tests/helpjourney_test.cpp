// F1 in the draft window of the construction program opens the help
// window at the draft window's page, on a real X display.

#include "tests/journey/steps.h"
#include "tests/journey/xsession.h"

#include <QImage>
#include <QRect>
#include <gtest/gtest.h>

#include <vector>

namespace {

using kvjourney::Session;
using kvjourney::Step;
using kvjourney::JourneyTest;
using namespace kvjourney::steps;

TEST_F(JourneyTest, F1InTheDraftWindowOpensItsHelpPage)
{
    Session s(QStringLiteral(KV_BIN_DIR "/devirevorav"));
    ASSERT_TRUE(s.Start());
    QImage beforeRun, afterRun;
    std::vector<Step> steps = FirstStartOpenAndRunSteps(&beforeRun, &afterRun);
    steps.push_back({QStringLiteral("F1 with the draft window active"), [](Session& s) {
                         // A click on the draft (left part of the main window)
                         // gives it the keyboard.
                         s.Click(500, 450);
                         s.Pause(300);
                         s.Key(QStringLiteral("F1"));
                         if (!s.WaitForWindow(QStringLiteral("^Справка: Окно чертежа$"), 30000))
                             return false;
                         s.Pause(500);
                         s.Shot(QStringLiteral("help-01-draft"));
                         return s.IsRunning();
                     }});
    steps.push_back({QStringLiteral("the page's link to the contents works"), [](Session& s) {
                         // The help window is the active one: Tab reaches the
                         // first link ("Содержание справки"), Return follows it.
                         s.Key(QStringLiteral("Tab Return"));
                         if (!s.WaitForWindow(QStringLiteral("^Справка: Содержание справки$"), 30000))
                             return false;
                         s.Shot(QStringLiteral("help-02-contents"));
                         return s.IsRunning();
                     }});
    const QString fault = kvjourney::Run(s, steps);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
}

} // namespace
