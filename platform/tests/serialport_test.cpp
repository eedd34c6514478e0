/*
 * Checks how stored port names become device nodes and how a serial port is opened, set up and
 * written to. A pseudo terminal takes the place of real hardware: the port opens the slave by
 * name, and the test reads the sent bytes from the master. Refused opens are tried on a missing
 * node and on /dev/null.
 */
#include "platform/serialport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

TEST(SerialPort, StoredPortNamesBecomeDeviceNodes)
{
    EXPECT_EQ(kv::SerialPortNode(QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
    // COM ports count from 1 and ttyS nodes from 0, so com3: gives ttyS2; letter case and the
    // trailing colon do not matter.
    EXPECT_EQ(kv::SerialPortNode(QStringLiteral("com3:")), QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(kv::SerialPortNode(QStringLiteral("ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(kv::SerialPortNode(QStringLiteral(" /dev/ttyACM1 ")), QStringLiteral("/dev/ttyACM1"));
    // Nothing outside /dev from a plain name.
    EXPECT_EQ(kv::SerialPortNode(QStringLiteral("../etc/passwd")), QString());
    EXPECT_EQ(kv::SerialPortNode(QStringLiteral("..")), QString());
    EXPECT_EQ(kv::SerialPortNode(QString()), QString());
}

TEST(SerialPort, WritesRawBytesWithTheSettings)
{
    int master = -1, slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        GTEST_SKIP() << "no pseudo terminal";
    kv::SerialPort port;
    kv::SerialSettings settings;
    settings.speed = 2400;
    settings.parity = 2;
    settings.dataBits = 7;
    settings.stopBits = 2;
    ASSERT_TRUE(port.Open(QString::fromLocal8Bit(name), settings)) << port.errorString().toStdString();
    termios tio {};
    ASSERT_EQ(tcgetattr(slave, &tio), 0);
    // A pseudo terminal keeps eight data bits without parity whatever is
    // asked; the speed and the stop bits it keeps.
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B2400));
    EXPECT_NE(tio.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);   // line ends go out as they are

    // The line feed would come out changed if the terminal still processed output, and the last
    // two bytes are no printable text.
    const QByteArray data("PU;PA0,0;\r\nPD;\x1b\xff", 16);
    EXPECT_EQ(port.write(data), data.size());
    port.close();
    // The test still holds the slave open, so a blocking read on the drained master would never
    // return; now it gives -1 and ends the loop.
    fcntl(master, F_SETFL, O_NONBLOCK);
    QByteArray got;
    char buffer[64];
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;)
        got.append(buffer, n);
    EXPECT_EQ(got, data);
    close(slave);
    close(master);
}

TEST(SerialPort, MissingNodeOrOddSpeedIsRefused)
{
    kv::SerialPort port;
    EXPECT_FALSE(port.Open(QStringLiteral("/dev/kroveta-no-such-port"), {}));
    EXPECT_FALSE(port.errorString().isEmpty());
    kv::SerialSettings odd;
    odd.speed = 1234;
    EXPECT_FALSE(port.Open(QStringLiteral("/dev/null"), odd));
    // Not a terminal.
    EXPECT_FALSE(port.Open(QStringLiteral("/dev/null"), {}));
    EXPECT_FALSE(port.isOpen());
}

} // namespace
