#pragma once
// A controller simulator with a state folder of its own, and a window settings file whose
// COM7 is its pty: what a window test starts before it opens the window.

#include "sim/ControllerSimulator.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

// A window settings file whose port is COM7 and COM7 the device; connLines (each ending in a
// line break) join its section [conn].
inline void writeWindowSettings(const QString& settingsPath, const QString& device, const QByteArray& connLines = {})
{
    writeFile(settingsPath, "[conn]\nport=7\n" + connLines + "[ports]\nCOM7=" + QFile::encodeName(device) + "\n");
}

class SimulatedStation {
public:
    // Writes settingsPath with writeWindowSettings.
    explicit SimulatedStation(const QString& settingsPath, const QByteArray& connLines = {})
        : FSimulator(SimulatorOptions {FState.path()})
    {
        writeWindowSettings(settingsPath, FSimulator.start(), connLines);
    }

    ControllerSimulator& simulator() { return FSimulator; }

private:
    QTemporaryDir FState;
    ControllerSimulator FSimulator;
};
