#pragma once
// Waiting in a test for what another process or the event loop brings
// about: the condition is asked again and again until it holds, so a busy
// machine only makes the test slower. The limit stops a test whose
// condition never comes, it does not time anything.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace kv::test {

inline bool WaitUntil(const std::function<bool()>& done, int limitMs = 120000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return done();
        if (QCoreApplication::instance() != nullptr)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return true;
}

} // namespace kv::test
