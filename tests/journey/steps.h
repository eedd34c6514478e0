#pragma once
// The steps the journeys share: the first start up to the logged-in main
// window, the sample opened and run, the grading range set and the model
// built, the menus, the exit; the display the journeys run on, set by the
// journey executable's main.

#include "tests/journey/xsession.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace kvjourney {

// Null when there is no virtual X display: the journeys are skipped.
extern XServer* g_server;

class JourneyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (g_server == nullptr)
            GTEST_SKIP() << "no virtual X display";
    }
};

namespace steps {

// Window names (the program's captions).
inline const QString kMain = QStringLiteral("^Devirevorav  Admin$");
inline const QString kBox = QStringLiteral("^Devirevorav$");
inline const QString kGrading = QStringLiteral("^Параметры размножения$");
inline const QString kPassword = QStringLiteral("nozhnicy-7");
// The menu bar: "Файл" at its left end, the other pop-ups reached from it
// with the arrow keys (menu 129: Файл, Правка, Вид, Масштаб, Выполнение,
// Мастера, Формулы, Алгоритм, Модель, Сервис, Окно, Справка).
inline constexpr int kFileX = 25;
inline constexpr int kFileY = 8;
// The model window takes the draft's place, the left part of the main
// window.
inline const QRect kModelArea(40, 100, 900, 720);
// The draft window of a document, the left part of the main window.
inline const QRect kDraftArea(40, 100, 920, 730);
// A point on the model window's caption: a click there makes it the active
// window and gives the main window the keyboard.
inline constexpr int kModelCaptionX = 600;
inline constexpr int kModelCaptionY = 62;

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
// A click at a point of a dialog (offsets from its top left corner).
void ClickIn(Session& s, const QString& dialog, int x, int y);
// The pixels inside an area that the test takes.
int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& takes);
// Pixels of a pure colour (red, green or blue strongest by far) inside an
// area: the trio colours of a nest.
int ColourPixels(const QImage& image, const QRect& area, int channel);
// The model window drawn with the pieces: a large change inside the model
// area against the picture before, all of it inside.
bool ShowsPieces(Session& s, const QImage& before, const QString& shot);
// Модель → Показать модель ("Создать модель заново" is the first entry).
void ShowModel(Session& s);
// The sample graded over the shipped standard set: the set chosen with the
// grading dialog's "...", the range typed into its minimum and maximum
// combos (size, height, fullness; Tab between them and past each base),
// "Перестроить" building and showing the model. Screenshots are named from
// the prefix.
std::vector<Step> GradingRangeSteps(const QString& range, const QString& prefix);
// Файл → Выход; a save question is answered "Нет".
bool AnswerNoUntilExit(Session& s);
Step ExitStep(const QString& name);

} // namespace steps
} // namespace kvjourney
