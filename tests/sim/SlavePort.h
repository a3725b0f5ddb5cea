#pragma once
// The program-under-test side of the simulator's line, with plain POSIX calls, so that the
// simulator is checked without any of the tool's own port code.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

class SlavePort {
public:
    explicit SlavePort(const QString& device)
    {
        FDescriptor = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (FDescriptor >= 0) {
            termios tio {};
            tcgetattr(FDescriptor, &tio);
            cfmakeraw(&tio);
            cfsetispeed(&tio, B9600);
            cfsetospeed(&tio, B9600);
            tcsetattr(FDescriptor, TCSANOW, &tio);
        }
    }
    ~SlavePort()
    {
        if (FDescriptor >= 0)
            ::close(FDescriptor);
    }
    SlavePort(const SlavePort&) = delete;
    SlavePort& operator=(const SlavePort&) = delete;

    bool isOpen() const { return FDescriptor >= 0; }
    bool hungUp() const { return FHungUp; }

    bool send(const QByteArray& bytes) { return ::write(FDescriptor, bytes.constData(), bytes.size()) == bytes.size(); }

    // Reads until the prompt is the last byte, the line hangs up, or timeoutMs pass.
    QByteArray readReply(int timeoutMs = 1500)
    {
        QByteArray received;
        QElapsedTimer clock;
        clock.start();
        while (!received.endsWith('>') && !FHungUp && clock.elapsed() < timeoutMs)
            received += readChunk(int(timeoutMs - clock.elapsed()));
        return received;
    }

    // Everything that arrives within `ms`.
    QByteArray readFor(int ms)
    {
        QByteArray received;
        QElapsedTimer clock;
        clock.start();
        while (!FHungUp && clock.elapsed() < ms)
            received += readChunk(int(ms - clock.elapsed()));
        return received;
    }

    // One read() worth of bytes, or nothing after timeoutMs.
    QByteArray readChunk(int timeoutMs)
    {
        pollfd p {FDescriptor, POLLIN, 0};
        if (poll(&p, 1, qMax(timeoutMs, 0)) <= 0)
            return {};
        char buffer[4096];
        const ssize_t n = ::read(FDescriptor, buffer, sizeof buffer);
        if (n > 0)
            return QByteArray(buffer, int(n));
        if (n == 0 || (errno != EAGAIN && errno != EINTR) || (p.revents & POLLHUP))
            FHungUp = true;
        return {};
    }

    // Waits for the simulator to close its end.
    bool waitForHangUp(int timeoutMs)
    {
        readFor(timeoutMs);
        return FHungUp;
    }

private:
    int FDescriptor = -1;
    bool FHungUp = false;
};
