#pragma once
// A controller simulator on a fresh pty with its own state folder, and a terminal pointed at it.

#include "sim/ControllerSimulator.h"
#include "terminal/TTerminal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <functional>

class SimulatedLine {
public:
    explicit SimulatedLine(SimulatorOptions options = {})
        : FSimulator(withStateDir(std::move(options), FState.path()))
    {
        FDevice = FSimulator.start();
        const QString device = FDevice;
        FTerminal.SetDeviceResolver([device](int) { return device; });
        FTerminal.SetComPort(1);
        FTerminal.SetCommandTimeoutMs(kTestTimeoutMs);
    }

    ControllerSimulator& simulator() { return FSimulator; }
    TTerminal& terminal() { return FTerminal; }
    const QString& device() const { return FDevice; }

    // The command lines the controller received, without the bare Enters.
    QList<QByteArray> commandsSent()
    {
        QList<QByteArray> result;
        for (const QByteArray& line : FSimulator.commands())
            if (!line.isEmpty())
                result.append(line);
        return result;
    }

    // Short enough for a silent controller not to slow the tests down, long enough for a
    // loaded machine not to fail a reply that comes.
    static constexpr int kTestTimeoutMs = 1000;

private:
    static SimulatorOptions withStateDir(SimulatorOptions options, const QString& dir)
    {
        if (options.stateDir.isEmpty())
            options.stateDir = dir;
        return options;
    }

    QTemporaryDir FState;
    ControllerSimulator FSimulator;
    QString FDevice;
    TTerminal FTerminal;
};

// A controller that answers the first commands, then falls silent.
inline SimulatorFaults silentAfter(int commands)
{
    SimulatorFaults faults;
    faults.silentAfterCommands = commands;
    return faults;
}

// The commands that begin with prefix, in order.
inline QList<QByteArray> startingWith(const QList<QByteArray>& commands, const QByteArray& prefix)
{
    QList<QByteArray> result;
    for (const QByteArray& command : commands)
        if (command.startsWith(prefix))
            result << command;
    return result;
}

// The offsets of the "wrfile <fileName>" commands, in order.
inline QList<int> writeOffsets(const QList<QByteArray>& commands, const QByteArray& fileName)
{
    QList<int> offsets;
    for (const QByteArray& command : startingWith(commands, "wrfile " + fileName + ' '))
        offsets.append(command.split(' ').value(2).toInt());
    return offsets;
}

// Runs the event loop until the condition holds or the time is up; says which.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 2000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
