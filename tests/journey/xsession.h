#pragma once
// A person at a real X display: a virtual X server (Xvfb) of its own, a
// program of the suite started on it with the xcb platform from a fresh
// home, keys and clicks given through xdotool, and screenshots of the
// screen. The journey tests are lists of such steps.

#include <QImage>
#include <QProcess>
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
    // Waits until a top-level window whose name matches the pattern (a
    // regular expression) is shown; false after ms.
    bool WaitForWindow(const QString& pattern, int ms);
    // Waits until no such window is shown; false after ms.
    bool WaitForWindowGone(const QString& pattern, int ms);
    // Whether such a window is shown now.
    bool HasWindow(const QString& pattern);
    void Pause(int ms);
    // The whole screen; also kept as <folder>/<name>.png when a shot
    // folder is set (KROVETA_JOURNEY_SHOTS).
    QImage Shot(const QString& name);

private:
    QString Xdotool(const QStringList& arguments);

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
