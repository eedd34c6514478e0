#pragma once
// Serial ports through POSIX termios, as a QIODevice that writes and reads
// raw bytes (no line discipline, no echo, no translation of line ends).

#include <QIODevice>
#include <QString>

namespace kv {

struct SerialSettings
{
    int speed = 9600;       // bits per second: 300 .. 115200
    int parity = 0;         // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int dataBits = 8;       // 5 .. 8
    int stopBits = 0;       // 0 one, 1 one and a half (sent as two), 2 two
};

// The device node of a stored port name: a path stays as it is, "COMn"
// becomes /dev/ttyS(n-1), any other plain name is looked up under /dev.
QString SerialPortNode(const QString& portName);

class SerialPort : public QIODevice
{
public:
    SerialPort() = default;
    ~SerialPort() override;

    // Opens the node for writing (and reading) with the settings; false,
    // with the error string set, when the node is missing, is no terminal
    // or refuses the settings.
    bool Open(const QString& node, const SerialSettings& settings);
    // Waits until every byte written has left, then closes.
    void close() override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    int m_fd = -1;
};

} // namespace kv
