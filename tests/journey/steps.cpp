#include "tests/journey/steps.h"

#include <QElapsedTimer>
#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdio>
#include <utility>

namespace kvjourney {

XServer* g_server = nullptr;

namespace steps {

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
             // The dialog starts in the algorithms folder. On a loaded
             // machine it may lose keys: the name is typed again if it stays.
             const QString open = QStringLiteral("Открыть");
             const QString name = QStringLiteral("shift+Cyrillic_yu Cyrillic_be Cyrillic_ka Cyrillic_a period c n s t r");
             s.Key(name);
             const QImage before = s.Shot(QStringLiteral("04-typed"));
             s.Key(QStringLiteral("Return"));
             // The draft and the operator list open inside the main window.
             if (!s.WaitForWindowGone(open, 20000)) {
                 s.Shot(QStringLiteral("04-still-open"));
                 // A name cut short is told in a box with the dialog's title.
                 if (s.CountWindows(open) > 1)
                     s.Key(QStringLiteral("Return"));
                 s.Key(QStringLiteral("ctrl+a"));
                 s.Key(name);
                 s.Key(QStringLiteral("Return"));
                 if (!s.WaitForWindowGone(open, 60000))
                     return false;
             }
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

std::vector<Step> FirstStartOpenAndRunSteps(QImage* beforeRun, QImage* afterRun)
{
    std::vector<Step> steps = FirstStartSteps();
    for (Step& step : OpenAndRunSteps(beforeRun, afterRun))
        steps.push_back(std::move(step));
    return steps;
}

// A click at a point of a dialog (offsets from its top left corner).
void ClickIn(Session& s, const QString& dialog, int x, int y)
{
    const QRect at = s.WindowRect(dialog);
    s.Click(at.left() + x, at.top() + y);
}

// Pixels of a pure colour (red, green or blue strongest by far) inside an
// area: the trio colours of a nest.
int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& takes)
{
    int n = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRect inside = area.intersected(rgb.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += takes(line[x]) ? 1 : 0;
    }
    return n;
}

int ColourPixels(const QImage& image, const QRect& area, int channel)
{
    return CountPixels(image, area, [channel](QRgb p) {
        const int c[3] = {qRed(p), qGreen(p), qBlue(p)};
        return c[channel] > 180 && c[(channel + 1) % 3] < 90 && c[(channel + 2) % 3] < 90;
    });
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


// Модель → Показать модель ("Создать модель заново" is the first entry).
void ShowModel(Session& s)
{
    OpenMenu(s, 8);
    s.Key(QStringLiteral("Down Return"));
}

std::vector<Step> GradingRangeSteps(const QString& range, const QString& prefix)
{
    return {
        {QStringLiteral("Модель → Показать модель with no model asks for the grading parameters"),
         [=](Session& s) {
             ShowModel(s);
             if (!s.WaitForWindow(kGrading, 30000))
                 return false;
             s.Shot(prefix + QStringLiteral("1-grading"));
             return true;
         }},
        {QStringLiteral("\"...\" lists the shipped set, which is chosen"),
         [=](Session& s) {
             ClickIn(s, kGrading, 603, 22);   // "..." beside the set's name
             if (!s.WaitForWindow(QStringLiteral("^Типовые наборы размерных признаков$"), 30000))
                 return false;
             s.Shot(prefix + QStringLiteral("2-sets"));
             s.Key(QStringLiteral("space Return"));   // the set under the cursor, OK
             return s.WaitForWindowGone(QStringLiteral("^Типовые наборы размерных признаков$"), 30000)
                    && s.HasWindow(kGrading);
         }},
        {QStringLiteral("sizes 88 to 96, height 164, fullness 2; \"Перестроить\" builds and shows the model"),
         [=](Session& s) {
             // Minimum and maximum of size, height and fullness: the
             // editable combos of the second and the third column, Tab
             // going on through each row's base.
             ClickIn(s, kGrading, 263, 79);
             s.Key(QStringLiteral("ctrl+a"));
             s.Type(range);
             const QImage before = s.Shot(prefix + QStringLiteral("3-range"));
             ClickIn(s, kGrading, 501, 302);   // "Перестроить"
             if (!s.WaitForWindowGone(kGrading, 60000))
                 return false;
             // The base size's pieces drawn inside the model window.
             return ShowsPieces(s, before, prefix + QStringLiteral("4-model"));
         }},
    };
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

} // namespace steps
} // namespace kvjourney
