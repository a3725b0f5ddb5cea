#pragma once
// The main window as the window tests open it: on the settings file given, with FakePrompts
// for every question and dialog, a backup folder of its own, and transfers that give up after
// the tests' short silence.

#include "station/PortSupervisor.h"
#include "terminal/TTerminal.h"
#include "tests/support/FakePrompts.h"
#include "tests/support/SimulatedLine.h"
#include "ui/main/TfmMain.h"

#include <QTemporaryDir>
#include <QTest>

// Made before the window, which refers to them.
struct TestWindowParts {
    FakePrompts fakePrompts;
    QTemporaryDir backups;
};

class TestWindow : private TestWindowParts, public TfmMain {
public:
    explicit TestWindow(const QString& settingsPath, StartPort startPort = StartPort::FromSettings,
                        int portRetryMs = PortSupervisor::IntervalMs)
        : TfmMain(options(settingsPath, startPort, portRetryMs))
    {
        terminal().SetCommandTimeoutMs(SimulatedLine::kTestTimeoutMs);
    }

    FakePrompts& prompts() { return fakePrompts; }

    // Shown and active, so that keys reach it.
    bool showActive()
    {
        show();
        activateWindow();
        return QTest::qWaitForWindowActive(this);
    }

private:
    Options options(const QString& settingsPath, StartPort startPort, int portRetryMs)
    {
        Options result;
        result.settingsPath = settingsPath;
        result.startPort = startPort;
        result.portRetryMs = portRetryMs;
        result.backupFolder = backups.filePath(QStringLiteral("backups"));
        result.prompts = &fakePrompts;
        return result;
    }
};
