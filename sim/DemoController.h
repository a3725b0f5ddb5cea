#pragma once
// The demo controller built into the programs: the simulator on a pty of its own, paced as a
// real 9600-baud line, its files kept in the user's data folder so that what a trainee writes
// is there on the next run. One program at a time runs it: two would each hold their own copy
// of the files, and the later write would silently undo the other's.

#include "sim/ControllerSimulator.h"

#include <QLockFile>
#include <QString>

class DemoController {
public:
    // How the programs name it where they would name a serial port.
    static QString portName();

    explicit DemoController(QString stateDir);
    ~DemoController();
    DemoController(const DemoController&) = delete;
    DemoController& operator=(const DemoController&) = delete;

    // Starts the simulator unless it runs; returns the device to open. Throws
    // std::runtime_error with a text for the user (UTF-8) when another program runs the demo
    // controller, no pty can be had, or a file of the state folder has a size the
    // controller's file cannot have (reset mends it).
    QString start();
    // Empty until started.
    QString devicePath() const;
    const QString& stateDir() const { return FStateDir; }

    // The seeded station's files in place of whatever was written; the line stays up.
    void reset();

private:
    QString startLine();
    void checkStateFiles() const;

    QString FStateDir;
    QLockFile FLock;
    ControllerSimulator FSimulator;
    bool FStarted = false;
};
