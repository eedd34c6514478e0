#pragma once
// A person at a real X display: a virtual X server (Xvfb) of its own, a
// program of the suite started on it with the xcb platform from a fresh
// home, keys and clicks given through xdotool, and screenshots of the
// screen. The journey tests are lists of such steps.

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace kvjourney {

// The virtual display: started before the test's own Qt application so
// that the test can take screenshots of it.
class XServer
{
public:
    // Starts Xvfb on a free display (1600 x 1000 x 24) and sets DISPLAY;
    // false when Xvfb or xdotool is missing or the server does not start.
    bool Start();
    void Stop();
    ~XServer() { Stop(); }
    const QString& Display() const { return m_display; }
    const QString& Problem() const { return m_problem; }

private:
    QProcess m_xvfb;
    QString m_display;
    QString m_problem;
};

// One program run with its own home, configuration and data folders.
class Session
{
public:
    explicit Session(const QString& program);
    ~Session();

    bool Start(const QStringList& arguments = {});
    bool IsRunning() const;
    // Waits for the program to end; its exit code, -1 when it did not end
    // or crashed.
    int WaitForExit(int ms);
    QString Output();
    QString DataFolder(const QString& sub) const;

    // xdotool: key names, blank-separated ("Return", "Down Down", "F5",
    // "shift+Cyrillic_yu"), text (Latin letters: the keyboard's own), clicks.
    void Key(const QString& keys);
    void Type(const QString& text);
    void Click(int x, int y);
    // A click of that button (1 left, 2 middle, 3 right) with the keys
    // held ("ctrl", "shift"; empty for none).
    void ClickWith(int x, int y, int button, const QString& keys = QString());
    // A drag with the left button: pressed at the start, moved there in
    // that many steps with a pause between them, released at the end.
    void Drag(int x1, int y1, int x2, int y2, int steps);
    // Mouse wheel clicks at a point: down for positive counts, up for
    // negative ones.
    void Scroll(int x, int y, int clicks);
    // Waits until a top-level window whose name matches the pattern (a
    // regular expression) is shown; false after ms.
    bool WaitForWindow(const QString& pattern, int ms);
    // Waits until no such window is shown; false after ms.
    bool WaitForWindowGone(const QString& pattern, int ms);
    // Whether such a window is shown now; how many are.
    bool HasWindow(const QString& pattern);
    int CountWindows(const QString& pattern);
    // The screen rectangle of the first such window; empty when none.
    QRect WindowRect(const QString& pattern);
    void Pause(int ms);
    // Waits until the screen inside the area differs from before by more
    // than that many pixels and has stopped changing; the last picture
    // taken (check it: it may still be too like before after ms).
    QImage WaitForSettled(const QImage& before, const QRect& area, int pixels, int ms);
    // Waits until the screen inside the area has not changed for still ms;
    // the last picture taken.
    QImage WaitForStill(const QRect& area, int still, int ms);
    // Waits until the screen inside the area differs from the expected
    // picture in at most that many pixels; the last picture taken (check
    // it: after ms it may still differ more).
    QImage WaitForMatch(const QImage& expected, const QRect& area, int pixels, int ms);
    // The whole screen; also kept as <folder>/<name>.png when a shot
    // folder is set (KROVETA_JOURNEY_SHOTS).
    QImage Shot(const QString& name);

private:
    QString Xdotool(const QStringList& arguments);
    // The ids of the shown top-level windows whose name matches.
    QStringList ShownWindows(const QString& pattern);

    QString m_program;
    QTemporaryDir m_home;
    QProcess m_process;
    QString m_output;
};

// A journey: named steps run in order; the first that fails ends it and
// names itself.
struct Step
{
    QString name;
    std::function<bool(Session&)> act;
};
// Empty when every step passed, else the failed step's name and a word.
QString Run(Session& session, const std::vector<Step>& steps);

// How far the picture differs inside a rectangle: the changed pixels and
// their bounding box.
struct Change
{
    int pixels = 0;
    QRect box;
};
Change Compare(const QImage& before, const QImage& after, const QRect& area);

} // namespace kvjourney
