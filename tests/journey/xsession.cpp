/*
 * Drives a program from outside: input and window queries go through short-lived xdotool
 * processes, and results are read back as pictures of the screen. XServer::Start sets DISPLAY,
 * which both this process's Qt application and the program started by Session::Start pick up, so
 * it has to run before either of them. Nothing here is told when the program has reacted, so the
 * waiting methods poll window names or compare successive grabs with Compare until a time limit.
 * Run passes one Session through the steps in order, so a step starts from the screen and home
 * folder the previous one left.
 */
#include "tests/journey/xsession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <cstdio>

namespace kvjourney {

bool XServer::Start()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        m_problem = QStringLiteral("Xvfb or xdotool is not installed (scripts/setup installs them)");
        return false;
    }
    // The server takes a free display itself and tells its number: two
    // journeys started at once (other worktrees, other users of the machine)
    // never share a display and each other's keys. Without auto-repeat a key
    // held long on a loaded machine is still one key.
    m_xvfb.setStandardErrorFile(QProcess::nullDevice());
    // -displayfd 1 makes the server write its display number to standard output, which the loop
    // below reads; standard output must therefore stay a pipe.
    m_xvfb.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                        QStringLiteral("-r")});
    if (m_xvfb.waitForStarted(5000)) {
        QElapsedTimer timer;
        timer.start();
        QByteArray number;
        // The number may arrive in pieces, so only the newline marks it complete: "1" alone could
        // be the start of "12". A server that ends early stops the wait before the 20 s are over.
        while (timer.elapsed() < 20000 && !number.endsWith('\n') && m_xvfb.state() == QProcess::Running) {
            m_xvfb.waitForReadyRead(200);
            number += m_xvfb.readAllStandardOutput();
        }
        bool ok = false;
        const int n = number.trimmed().toInt(&ok);
        // No output at all also ends here, since an empty text does not convert and leaves ok
        // false.
        if (ok && m_xvfb.state() == QProcess::Running) {
            m_display = QStringLiteral(":%1").arg(n);
            // Session::Start copies this process's environment, so this one setting also sends the
            // program to the new display.
            qputenv("DISPLAY", m_display.toLatin1());
            return true;
        }
        Stop();
    }
    m_problem = QStringLiteral("Xvfb did not start");
    return false;
}

// Asks the server to end and kills it after 3 s. It does nothing when the server is not running,
// so the call from the destructor after an explicit Stop is harmless.
void XServer::Stop()
{
    if (m_xvfb.state() != QProcess::NotRunning) {
        m_xvfb.terminate();
        if (!m_xvfb.waitForFinished(3000))
            m_xvfb.kill();
        m_xvfb.waitForFinished(3000);
    }
}

Session::Session(const QString& program) : m_program(program)
{
}

// The program has to be gone before the members are destroyed, because m_home deletes its folder
// then and a live program could still write there.
Session::~Session()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// Can be called again once the program has ended: m_home lives as long as the Session, so the
// second run finds the files and settings the first one left.
bool Session::Start(const QStringList& arguments)
{
    // A fresh machine and user: nothing of the developer's own settings.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("KROVETA_MACHINE_DIR"), m_home.filePath(QStringLiteral("machine")));
    env.remove(QStringLiteral("KROVETA_TEST_EXIT_MS"));
    QDir().mkpath(m_home.filePath(QStringLiteral("run")));
    // The XDG rules want the runtime folder to be accessible to its owner only (mode 0700),
    // whatever the umask gave it.
    QFile::setPermissions(m_home.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_process.setProcessEnvironment(env);
    // Error output joins standard output, so Output returns both in the order they came.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(m_program, arguments);
    return m_process.waitForStarted(30000);
}

bool Session::IsRunning() const
{
    return m_process.state() == QProcess::Running;
}

// Gives -1 both for a program still running after ms and for a crash; only the crash also leaves a
// note in m_output.
int Session::WaitForExit(int ms)
{
    // waitForFinished says false for a program that has ended already.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(ms))
        return -1;
    if (m_process.exitStatus() != QProcess::NormalExit)
        m_output += QStringLiteral("\n[crashed: signal %1]").arg(m_process.exitCode());
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

// Reading empties the process's buffer, so the text is gathered in m_output and a later call still
// returns everything from the start.
QString Session::Output()
{
    m_output += QString::fromLocal8Bit(m_process.readAll());
    return m_output;
}

QString Session::DataFolder(const QString& sub) const
{
    return m_home.filePath(QStringLiteral("data/kroveta/") + sub);
}

// Runs one xdotool command to its end and returns what it printed. Its exit code is not looked at:
// a failed command or a search without a match just gives an empty text, which the callers take as
// "no window". The 10 s limit covers the whole command, delays between keys included.
QString Session::Xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(10000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

void Session::Key(const QString& keys)
{
    // Several keys, blank-separated, are pressed one after the other; a
    // key outside the keyboard's map (Cyrillic letters) is mapped for the
    // moment, which needs a pause between keys.
    QStringList arguments = {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("250")};
    arguments += keys.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    Xdotool(arguments);
    Pause(400);
}

void Session::Type(const QString& text)
{
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
    Pause(300);
}

void Session::Click(int x, int y)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("click"),
             QStringLiteral("1")});
    Pause(300);
}

void Session::ClickWith(int x, int y, int button, const QString& keys)
{
    // The press, the click and the release are separate commands; the X server keeps the key down
    // between them. The keyup must follow, or the key would stay held for all later input.
    Xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
    if (!keys.isEmpty())
        Xdotool({QStringLiteral("keydown"), keys});
    Xdotool({QStringLiteral("click"), QString::number(button)});
    if (!keys.isEmpty())
        Xdotool({QStringLiteral("keyup"), keys});
    Pause(300);
}

void Session::Drag(int x1, int y1, int x2, int y2, int steps)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(x1), QString::number(y1)});
    Pause(200);
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    Pause(200);
    // At least one move is made, and the division below never meets a zero.
    const int n = std::max(1, steps);
    for (int i = 1; i <= n; ++i) {
        // Multiplying before dividing makes the last move land exactly on the end point: from 100
        // to 110 in 3 steps gives 103, 106, 110.
        Xdotool({QStringLiteral("mousemove"), QString::number(x1 + (x2 - x1) * i / n),
                 QString::number(y1 + (y2 - y1) * i / n)});
        Pause(100);
    }
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    Pause(300);
}

void Session::Scroll(int x, int y, int clicks)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
    // X reports the wheel as buttons: 5 is down, 4 is up. A count of -12 presses button 4 twelve
    // times; 0 only moves the pointer.
    const QString button = clicks > 0 ? QStringLiteral("5") : QStringLiteral("4");
    for (int i = 0; i < std::abs(clicks); ++i)
        Xdotool({QStringLiteral("click"), button});
    Pause(300);
}

bool Session::HasWindow(const QString& pattern)
{
    return CountWindows(pattern) > 0;
}

QStringList Session::ShownWindows(const QString& pattern)
{
    return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int Session::CountWindows(const QString& pattern)
{
    return int(ShownWindows(pattern).size());
}

// "%1" is xdotool's name for the first window the search found. Without a match neither expression
// fits and the rectangle is null.
QRect Session::WindowRect(const QString& pattern)
{
    // "Position: X,Y (screen: 0)" and "Geometry: WxH".
    const QString text = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                  pattern, QStringLiteral("getwindowgeometry"), QStringLiteral("%1")});
    const QRegularExpressionMatch at = QRegularExpression(QStringLiteral("Position: (-?\\d+),(-?\\d+)")).match(text);
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(text);
    if (!at.hasMatch() || !size.hasMatch())
        return QRect();
    return QRect(at.captured(1).toInt(), at.captured(2).toInt(), size.captured(1).toInt(), size.captured(2).toInt());
}

// True means the window is shown, not that it has the focus. The focus wait and the paint pause
// come on top of ms, so a call can take some 3.5 s longer than asked.
bool Session::WaitForWindow(const QString& pattern, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (HasWindow(pattern)) {
            // Keys go to the active window: a loaded machine maps a new one
            // well before it takes the focus. One that never takes it (a
            // window behind a dialog) is waited for no longer than that.
            QElapsedTimer focus;
            focus.start();
            while (focus.elapsed() < 3000 && IsRunning()) {
                const QString active = Xdotool({QStringLiteral("getactivewindow")}).trimmed();
                // Both commands print window ids in decimal, so they can be compared as text. An
                // empty answer counts as not active yet.
                if (!active.isEmpty() && ShownWindows(pattern).contains(active))
                    break;
                QThread::msleep(100);
            }
            Pause(500);   // let it paint
            return true;
        }
        if (!IsRunning())
            return false;
        QThread::msleep(200);
    }
    return false;
}

// Also true when the program has ended, since its windows go with it; callers that need it alive
// check IsRunning themselves.
bool Session::WaitForWindowGone(const QString& pattern, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (!HasWindow(pattern))
            return true;
        QThread::msleep(200);
    }
    return false;
}

// Keeps this process's own Qt events moving while it waits, which a plain sleep would not.
void Session::Pause(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
}

namespace {
// The whole screen as it is now; null when there is no screen.
QImage GrabScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->grabWindow(0).toImage() : QImage();
}
} // namespace

QImage Session::Shot(const QString& name)
{
    const QImage image = GrabScreen();
    const QString folder = qEnvironmentVariable("KROVETA_JOURNEY_SHOTS");
    if (!folder.isEmpty() && !image.isNull()) {
        QDir().mkpath(folder);
        image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
    return image;
}

// Takes two looks at least, about 800 ms, as the first has nothing to be compared with. With
// pixels 100, looks that differ from before by 40, 5000 and 5000 pixels return the third, provided
// it equals the second. The result is null if the program had ended before the first look.
QImage Session::WaitForSettled(const QImage& before, const QRect& area, int pixels, int ms)
{
    // Polled: the first picture that differs enough from before and no
    // longer changes between two looks.
    QElapsedTimer timer;
    timer.start();
    QImage last;
    while (timer.elapsed() < ms && IsRunning()) {
        Pause(400);
        const QImage now = GrabScreen();
        if (!last.isNull() && Compare(before, now, area).pixels > pixels && Compare(last, now, area).pixels == 0)
            return now;
        last = now;
    }
    std::fprintf(stderr, "journey: the screen did not settle in %d ms\n", ms);
    return last;
}

// Needs no earlier picture, so a screen that is already at rest passes too. Each changed pixel
// inside the area restarts the count: with still 1000, a change seen at 600 ms means a return no
// earlier than about 1600 ms.
QImage Session::WaitForStill(const QRect& area, int still, int ms)
{
    QElapsedTimer timer, unchanged;
    timer.start();
    unchanged.start();
    QImage last;
    while (timer.elapsed() < ms && IsRunning()) {
        Pause(200);
        const QImage now = GrabScreen();
        if (last.isNull() || Compare(last, now, area).pixels > 0)
            unchanged.restart();
        else if (unchanged.elapsed() >= still)
            return now;
        last = now;
    }
    std::fprintf(stderr, "journey: the screen did not stay still in %d ms\n", ms);
    return last;
}

// Returns at the first look that is close enough, even if the screen is still changing. The
// expected picture must not be null: Compare finds no changed pixels against a null picture, which
// would pass as a match.
QImage Session::WaitForMatch(const QImage& expected, const QRect& area, int pixels, int ms)
{
    QElapsedTimer timer;
    timer.start();
    QImage last;
    while (timer.elapsed() < ms && IsRunning()) {
        Pause(400);
        last = GrabScreen();
        if (Compare(expected, last, area).pixels <= pixels)
            return last;
    }
    return last;
}

QString Run(Session& session, const std::vector<Step>& steps)
{
    QElapsedTimer timer;
    timer.start();
    for (const Step& step : steps) {
        const qint64 started = timer.elapsed();
        const bool passed = step.act(session);
        // The time of each step, to see where a slow journey spends it.
        std::fprintf(stderr, "journey: %6.1f s  %s\n", double(timer.elapsed() - started) / 1000.0,
                     qPrintable(step.name));
        if (!passed) {
            // Taken before anything else happens, so the picture shows the screen the step failed
            // on.
            session.Shot(QStringLiteral("failed"));
            return step.name + QStringLiteral(": failed; the program said:\n") + session.Output();
        }
    }
    return QString();
}

// Only the part of the area that lies in both pictures is compared. If there is none, as with a
// null picture, the result is 0 pixels and a null box, the same as for equal pictures.
Change Compare(const QImage& before, const QImage& after, const QRect& area)
{
    Change change;
    const QRect inside = area.intersected(before.rect()).intersected(after.rect());
    // One common format with 32 bits a pixel lets the rows be read as QRgb and compared as plain
    // numbers.
    const QImage a = before.convertToFormat(QImage::Format_RGB32);
    const QImage b = after.convertToFormat(QImage::Format_RGB32);
    // The edges start outside the area on the opposite side, so the first changed pixel sets all
    // four. Changes at (50,120) and (60,110) give left 50, right 60, top 110, bottom 120.
    int left = inside.right() + 1, right = -1, top = inside.bottom() + 1, bottom = -1;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (pa[x] != pb[x]) {
                ++change.pixels;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    // A QRect made from two points includes both, so the box of that example is 11 by 11 pixels.
    if (change.pixels > 0)
        change.box = QRect(QPoint(left, top), QPoint(right, bottom));
    return change;
}

} // namespace kvjourney
