#pragma once
// A controller simulator with a state folder of its own, and a window settings file whose
// COM7 is its pty: what a window test starts before it opens the window.

#include "ControllerSimulator.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

class SimulatedStation {
public:
    // Writes settingsPath; connLines (each ending in a line break) join its section [conn].
    explicit SimulatedStation(const QString& settingsPath, const QByteArray& connLines = {})
        : FSimulator(SimulatorOptions{FState.path()})
    {
        const QByteArray device = QFile::encodeName(FSimulator.start());
        writeFile(settingsPath, "[conn]\nport=7\n" + connLines + "[ports]\nCOM7=" + device + "\n");
    }

    ControllerSimulator& simulator() { return FSimulator; }

private:
    QTemporaryDir FState;
    ControllerSimulator FSimulator;
};
