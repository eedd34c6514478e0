// The walk's answerer leaves a modal window it cannot close reported, but
// lets a progress window the user told to go on work while its bar moves.

#include "tests/walk/harness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A modal progress window whose Прервать goes on (the bar moving one step
// each time when `moves`) until it was pressed `goOnFor` times.
struct Progress
{
    Progress(bool moves, int goOnFor)
    {
        window.setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(&window);
        auto* bar = new QProgressBar(&window);
        bar->setRange(0, 1000);
        auto* stop = new QPushButton(QStringLiteral("Прервать"), &window);
        layout->addWidget(bar);
        layout->addWidget(stop);
        QObject::connect(stop, &QPushButton::clicked, &window, [this, bar, moves, goOnFor] {
            if (++pressed >= goOnFor)
                window.close();
            else if (moves)
                bar->setValue(bar->value() + 1);
        });
        window.show();
    }
    // Events for up to two seconds, or until the window closed.
    void Run()
    {
        QElapsedTimer clock;
        clock.start();
        while (window.isVisible() && clock.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QWidget window;
    int pressed = 0;
};

TEST(WalkAnswererTest, AProgressWindowStaysOpenWhileItsBarMovesAndIsReportedWhenItStandsStill)
{
    {
        walk::Answerer answerer;
        Progress working(true, 40);
        working.Run();
        EXPECT_FALSE(working.window.isVisible());
        EXPECT_EQ(working.pressed, 40);
        EXPECT_TRUE(answerer.TakeFailures().isEmpty());
    }
    {
        walk::Answerer answerer;
        Progress stuck(false, 40);
        stuck.Run();
        EXPECT_FALSE(stuck.window.isVisible());
        const QStringList failures = answerer.TakeFailures();
        ASSERT_EQ(failures.size(), 1);
        EXPECT_TRUE(failures.front().contains(QStringLiteral("stays open after Cancel and Escape"))) << failures.front().toStdString();
    }
}

} // namespace
