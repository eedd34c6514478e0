// "Настройка принтера" chooses on the printer the views print with: the
// orientation chosen there is the one of the next preview, and the setup
// opens again on what it left.

#include "shelltestkit.h"

#include "views/ui/scrollview.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

using namespace kvtest;

class PrintSetupTest : public ShellTest
{
protected:
    // The printer comes from a static call and outlives the fixture, so portrait is put back here.
    // TearDown also runs after a failed ASSERT, which keeps a landscape setting from reaching
    // later tests.
    void TearDown() override
    {
        CICScrollView::ProgramPrinter().setPageOrientation(QPageLayout::Portrait);
        ShellTest::TearDown();
    }
};

TEST_F(PrintSetupTest, SetupChoosesThePrinterOfTheViews)
{
    ASSERT_TRUE(StartWithDialogs());
    CVuredaruzazDoc* doc = m_app->NewDocument();
    ASSERT_NE(doc, nullptr);
    SetRows(doc->m_algorithm, SmoothLineRows());
    doc->m_algorithm.SetCurrentLine(0);
    m_app->RunActive();
    CICTabView* tabs = nullptr;
    for (CChildFrame* frame : m_app->ViewsOf(doc)->Frames())
        if (frame->TabView() != nullptr)
            tabs = frame->TabView();
    ASSERT_NE(tabs, nullptr);

    // Landscape comes first because it differs from the portrait start. Round one is offered
    // portrait and previews landscape; round two must be offered that landscape and previews
    // portrait.
    const QPageLayout::Orientation turns[] = {QPageLayout::Landscape, QPageLayout::Portrait};
    QPageLayout::Orientation before = QPageLayout::Portrait;
    for (QPageLayout::Orientation chosen : turns) {
        SCOPED_TRACE(int(chosen));
        QPageLayout::Orientation offered = QPageLayout::Portrait;
        // Queued before the command because the modal dialog holds the caller: the callback runs
        // inside the dialog's own event loop, while the captured locals are still alive. An ASSERT
        // in it leaves only the lambda.
        QTimer::singleShot(0, [&] {
            auto* setup = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(setup, nullptr);
            offered = setup->printer()->pageLayout().orientation();
            setup->printer()->setPageOrientation(chosen);
            setup->accept();
        });
        EXPECT_TRUE(m_app->OnCommand(57606));
        EXPECT_EQ(offered, before);
        before = chosen;

        QPageLayout::Orientation previewed = QPageLayout::Portrait;
        // The preview is only read and then rejected, so the orientation can have come from
        // nowhere but the setup above.
        QTimer::singleShot(0, [&] {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(preview, nullptr);
            previewed = preview->printer()->pageLayout().orientation();
            preview->reject();
        });
        EXPECT_TRUE(tabs->OnCommand(ID_FILE_PRINT_PREVIEW));
        EXPECT_EQ(previewed, chosen);
    }
}

} // namespace
