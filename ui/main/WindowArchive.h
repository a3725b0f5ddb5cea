#pragma once
// The station archive as the main window uses it: versions recorded around its reads and
// writes, sent to the team's remote in the background, their state in a label of the status
// bar, and "История станций".

#include "archive/StationRecorder.h"
#include "ui/history/StationHistoryDialog.h"

#include <QObject>

class BackgroundSync;
class MainStatusBar;
class SettingsFile;
class ControllerBaseline;

class WindowArchive : public QObject {
    Q_OBJECT

public:
    // The archive lies beside the backup folder unless the settings name its folder; what
    // is not sent, or why there is no archive, goes to statusBar.
    WindowArchive(const SettingsFile& settings, const QString& backupFolder, MainStatusBar& statusBar, QWidget* window);

    BackgroundSync* sync() const { return FSync; }

    // Each returns the note for the status bar ("версия архива 1a2b3c4d", or the archive's
    // failure) and sends a new version in the background.
    QString recordRead(const TTerminalConfig& config, const TankTables& tables);
    // What the controller held; a backup file when the archive cannot take it.
    QString recordBeforeWrite(const ControllerBaseline& controller);
    QString recordWrite(const ControllerBaseline& before, const ControllerBaseline& after);

    // "История станций", modal; editor gives what the editor holds.
    void showHistory(const StationHistoryDialog::EditorContent& editor);

signals:
    // A version chosen in the dialog, which has closed.
    void openRequested(const StationData& station, const QString& name);
    void writeRequested(const StationData& station, const QString& name);

private:
    QString noted(const StationRecorder::Outcome& outcome);
    void showStatus();

    QWidget* FWindow;
    StationRecorder FRecorder;
    BackgroundSync* FSync = nullptr;
    MainStatusBar& FStatusBar;
};
