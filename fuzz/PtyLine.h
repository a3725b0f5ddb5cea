#pragma once
// A terminal opened on a pty whose other end the fuzzer writes to: bytes written to the
// master arrive at the terminal's links exactly as a controller's reply would.

#include "terminal/TTerminal.h"
#include "terminal/TTerminalLink.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

class PtyLine {
public:
    PtyLine()
    {
        int slave = -1;
        char name[256] = {};
        if (openpty(&FMaster, &slave, name, nullptr, nullptr) != 0)
            std::abort();
        // The terminal opens the slave by name; keeping this descriptor open stops a hang-up
        // between its open periods.
        FSlaveKeeper = slave;
        fcntl(FMaster, F_SETFL, fcntl(FMaster, F_GETFL) | O_NONBLOCK);
        const QString device = QString::fromLocal8Bit(name);
        FTerminal.SetDeviceResolver([device](int) { return device; });
        FTerminal.SetComPort(1);
        FCounter.OnData = [this](TTerminal*, const QByteArray& data) { FReceived += data.size(); };
        FTerminal.AddLink(&FCounter);
        FTerminal.Open();
    }

    ~PtyLine()
    {
        FTerminal.RemoveLink(&FCounter);
        FTerminal.Close();
        close(FMaster);
        close(FSlaveKeeper);
    }

    TTerminal& terminal() { return FTerminal; }

    // Writes the bytes to the master; with delivered set, waits until the terminal has handed
    // all of them to its links, so that the next write arrives as a chunk of its own.
    void write(const QByteArray& bytes, bool delivered)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(FMaster, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else if (errno == EAGAIN || errno == EINTR)
                pump();
            else
                harnessFailure("write to the pty master failed");
            discardSent();
        }
        FWritten += bytes.size();
        if (delivered)
            waitDelivered();
    }

    void waitDelivered()
    {
        QDeadlineTimer deadline(10000);
        while (FReceived < FWritten) {
            if (deadline.hasExpired())
                harnessFailure("the terminal did not deliver what was written");
            pump();
        }
    }

    // What the terminal sent is of no interest; reading it keeps the pty from filling up.
    void discardSent()
    {
        char buffer[4096];
        while (read(FMaster, buffer, sizeof buffer) > 0) {}
    }

    // A fault of this harness, told apart from a finding in the code under test.
    [[noreturn]] static void harnessFailure(const char* what)
    {
        std::fprintf(stderr, "fuzz harness: %s (errno %d)\n", what, errno);
        std::abort();
    }

    static void pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 1); }

private:
    int FMaster = -1;
    int FSlaveKeeper = -1;
    TTerminal FTerminal;
    TTerminalLink FCounter;
    qint64 FWritten = 0;
    qint64 FReceived = 0;
};

// libFuzzer calls the targets without arguments; Qt wants an application object.
inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}
