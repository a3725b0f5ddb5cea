#pragma once
// A controller simulator on a pty, paced at 9600 baud or not, with an open terminal on it;
// and the time a piece of work takes beside the time its bytes need on the wire.

#include "sim/ControllerSimulator.h"
#include "terminal/LineConstants.h"
#include "terminal/TTerminal.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

inline constexpr double kByteSeconds = 10.0 / Line::BaudRate;

struct BenchLine {
    QTemporaryDir state;
    ControllerSimulator simulator;
    TTerminal terminal;
    qint64 received = 0;

    explicit BenchLine(bool paced)
        : simulator(options(paced, state.path()))
    {
        const QString device = simulator.start();
        terminal.SetDeviceResolver([device](int) { return device; });
        terminal.SetComPort(1);
        terminal.OnData = [this](TTerminal*, const QByteArray& data) { received += data.size(); };
        terminal.Open();
    }

    static SimulatorOptions options(bool paced, const QString& dir)
    {
        SimulatorOptions result;
        result.stateDir = dir;
        result.paced = paced;
        return result;
    }

    qint64 sentBytes() const
    {
        qint64 bytes = 0;
        for (const QByteArray& command : simulator.commands())
            bytes += command.size() + 1;
        return bytes;
    }
};

template <typename Work>
inline void reportWireRatio(const char* what, BenchLine& line, Work work)
{
    line.simulator.clearCommands();
    line.received = 0;
    QElapsedTimer timer;
    timer.start();
    work();
    const double seconds = timer.nsecsElapsed() / 1e9;
    // The simulator paces only what the controller sends; what the PC sends crosses at once.
    const double wire = line.received * kByteSeconds;
    const double bothWays = (line.received + line.sentBytes()) * kByteSeconds;
    std::printf("%-34s %7.3f s, controller sent %6lld bytes (%.3f s on the wire), PC sent %5lld bytes: ratio %.3f, "
                "to all bytes both ways %.3f\n",
                what, seconds, static_cast<long long>(line.received), wire, static_cast<long long>(line.sentBytes()),
                seconds / wire, seconds / bothWays);
}
