// The model build's progress window in the program: caption, modal, the
// trio text, steps, and "Прервать" asking before it stops the build.

#include "vuredaruzaz/ui/appbuildhost.h"
#include "vuredaruzaz/ui/progresswnd.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include "platform/messages.h"
#include "settings/operatorcatalogue.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

TEST(AppBuildHost, ProgressWindowStepsAndAsksBeforeCancelling)
{
    kv::CurrentRecordingService()->Clear();
    CICOperatorDefinitions catalogue;
    catalogue.Build();
    CVuredaruzazDoc::Settings() = CICDocSettings();
    // The settings are shared, not the document's own, so they are reset and given the catalogue
    // before the document is made.
    CVuredaruzazDoc::Settings().catalogue = &catalogue;
    CVuredaruzazDoc doc;
    QWidget frame;
    bool show = false;
    CAppModelBuildHost host(doc, show, &frame);

    host.BeginProgress(25);
    CICProgressWnd* wnd = host.GetProgressWindow();
    ASSERT_NE(wnd, nullptr);
    EXPECT_TRUE(wnd->isVisible());
    EXPECT_EQ(wnd->windowModality(), Qt::ApplicationModal);
    // False from the host's progress calls tells the build to go on, true tells it to stop.
    EXPECT_FALSE(host.ShowProgress(QStringLiteral("Сейчас перестраивается\n\nРазмер  46")));
    EXPECT_EQ(wnd->findChild<QLabel*>()->text(), QStringLiteral("Сейчас перестраивается\n\nРазмер  46"));
    EXPECT_FALSE(host.StepProgress());
    // One step of the 25 announced to BeginProgress is 1/25, shown as 4%.
    EXPECT_EQ(wnd->windowTitle(), QStringLiteral("Перестроение деталей модели [4%]"));
    EXPECT_FALSE(host.PumpProgress());

    // "Нет" goes on, "Да" stops.
    kv::CurrentRecordingService()->answers = {kv::AnsNo};
    wnd->OnCancel();
    // After "Нет" the build goes on, and the question has been asked exactly once.
    EXPECT_FALSE(host.PumpProgress());
    ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
    EXPECT_EQ(kv::CurrentRecordingService()->shown[0].text, QStringLiteral("Прервать создание модели?"));
    EXPECT_EQ(kv::CurrentRecordingService()->shown[0].style & kv::MsgButtonsMask, unsigned(kv::MsgYesNo));
    kv::CurrentRecordingService()->answers = {kv::AnsYes};
    wnd->OnCancel();
    EXPECT_TRUE(host.PumpProgress());
    // Ends the window's life for the host, so wnd is not used after this.
    host.EndProgress();
    EXPECT_EQ(host.GetProgressWindow(), nullptr);
    // The catalogue is a local variable; the shared settings must not keep its address after the
    // test.
    CVuredaruzazDoc::Settings() = CICDocSettings();
}
