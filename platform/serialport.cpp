/*
 * Maps port names to device nodes and runs a serial line in raw mode as an unbuffered QIODevice.
 * Open sets up the line completely before it stores the descriptor in m_fd, and the read, write
 * and close calls work on that descriptor. Failures are reported through the device's error
 * string.
 */
#include "platform/serialport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace kv {

// COM ports count from 1 and ttyS nodes from 0, so COM1 and com1: both give /dev/ttyS0. Absolute
// paths pass unchanged. COM0, or a number too large for int, is treated as a plain name. A refused
// name gives an empty string, which Open rejects.
QString SerialPortNode(const QString& portName)
{
    const QString name = portName.trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return name;
    static const QRegularExpression com(QStringLiteral("^COM(\\d+):?$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(name);
    if (m.hasMatch() && m.captured(1).toInt() >= 1)
        return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    // A plain name under /dev only: no separators, no way out of it.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String("..")
        || name == QLatin1String("."))
        return QString();
    return QStringLiteral("/dev/") + name;
}

namespace {

// B0 marks an unsupported speed. Open must stop on it, as termios takes B0 as a request to hang
// up.
speed_t SpeedCode(int speed)
{
    switch (speed) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

} // namespace

SerialPort::~SerialPort()
{
    if (m_fd >= 0)
        close();
}

bool SerialPort::Open(const QString& node, const SerialSettings& settings)
{
    // The old port is closed first, so it is gone even if opening the new one fails.
    if (isOpen())
        close();
    if (node.isEmpty()) {
        setErrorString(QStringLiteral("no port"));
        return false;
    }
    const speed_t speed = SpeedCode(settings.speed);
    if (speed == B0) {
        setErrorString(QStringLiteral("speed %1 is not supported").arg(settings.speed));
        return false;
    }
    // Non-blocking while opening: a port without carrier must not hang us.
    const int fd = ::open(QFile::encodeName(node).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    termios tio {};
    if (::tcgetattr(fd, &tio) != 0) {
        // The error text is taken before ::close, which may overwrite errno.
        setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return false;
    }
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    tio.c_cflag |= CLOCAL | CREAD;
    // The size is a field of several bits, so it is cleared first; adding CS7 to the CS8 set by
    // cfmakeraw would leave CS8.
    tio.c_cflag &= ~CSIZE;
    switch (settings.dataBits) {
    case 5: tio.c_cflag |= CS5; break;
    case 6: tio.c_cflag |= CS6; break;
    case 7: tio.c_cflag |= CS7; break;
    default: tio.c_cflag |= CS8; break;
    }
    tio.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    // 1 is odd, 2 even, 3 mark and 4 space parity; any other value means none.
    switch (settings.parity) {
    case 1: tio.c_cflag |= PARENB | PARODD; break;
    case 2: tio.c_cflag |= PARENB; break;
    case 3: tio.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 4: tio.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    // termios has no 1.5 stop bits: two are sent instead.
    if (settings.stopBits > 0)
        tio.c_cflag |= CSTOPB;
    else
        tio.c_cflag &= ~CSTOPB;
    // With no minimum count, a read returns as soon as bytes arrive, or 0 bytes when the time is
    // up.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 10;   // reads give up after a second
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return false;
    }
    // Back to blocking mode, or reads would return at once instead of waiting for VTIME.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_fd = fd;
    QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    return true;
}

// Waits until the written bytes have been sent, so it can block. Clearing m_fd keeps a second call
// from closing the descriptor again.
void SerialPort::close()
{
    if (m_fd >= 0) {
        ::tcdrain(m_fd);
        ::close(m_fd);
        m_fd = -1;
    }
    QIODevice::close();
}

// 0 means nothing came within the wait, not that the port ended; -1 is an error or a closed port.
qint64 SerialPort::readData(char* data, qint64 maxSize)
{
    if (m_fd < 0)
        return -1;
    for (;;) {
        const ssize_t n = ::read(m_fd, data, size_t(maxSize));
        if (n >= 0)
            return n;
        if (errno != EINTR) {
            setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
            return -1;
        }
    }
}

qint64 SerialPort::writeData(const char* data, qint64 size)
{
    if (m_fd < 0)
        return -1;
    qint64 done = 0;
    // The system may take fewer bytes than offered, so the rest is offered again.
    while (done < size) {
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
            // Bytes already handed over are reported even after an error: if 6 of 10 went out, the
            // result is 6 and the error string is set.
            return done > 0 ? done : -1;
        }
        done += n;
    }
    return done;
}

} // namespace kv
