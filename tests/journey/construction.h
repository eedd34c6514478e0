#pragma once
// The construction program's journeys share these: the virtual display the
// test's main started, the window names, the menu bar, the first start of
// a fresh machine and the sample opened and run, and the fixture that
// skips without a display.

#include "tests/journey/xsession.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <vector>

namespace kvjourney::construction {

// Window names (the program's captions).
const QString kMain = QStringLiteral("^Devirevorav  Admin$");
const QString kBox = QStringLiteral("^Devirevorav$");
const QString kPassword = QStringLiteral("nozhnicy-7");
// The menu bar: "Файл" at its left end, the other pop-ups reached from it
// with the arrow keys (menu 129: Файл, Правка, Вид, Масштаб, Выполнение,
// Мастера, Формулы, Алгоритм, Модель, Сервис, Окно, Справка).
constexpr int kFileX = 25;
constexpr int kFileY = 8;

// The display of the test run; null when none started.
XServer* Server();
void SetServer(XServer* server);

// Opens the pop-up of that index; from the second on, its first entry is
// selected.
void OpenMenu(Session& s, int index);
// The first start of a fresh machine up to the logged-in main window.
std::vector<Step> FirstStartSteps();
// Opens the sample through the File menu and runs it with F5.
std::vector<Step> OpenAndRunSteps(QImage* beforeRun, QImage* afterRun);
// Both: a fresh machine up to the sample run, the screen kept before and
// after the run.
std::vector<Step> FirstStartOpenAndRunSteps(QImage* beforeRun, QImage* afterRun);

class JourneyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (Server() == nullptr)
            GTEST_SKIP() << "no virtual X display";
    }
};

} // namespace kvjourney::construction
