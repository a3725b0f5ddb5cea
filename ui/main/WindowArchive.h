#pragma once
// The station archive as the main window uses it: the station session's journal, its new
// versions sent to the team's remote in the background, their state in a label of the status
// bar, and "История станций".

#include "archive/StationRecorder.h"
#include "ui/history/StationHistoryDialog.h"

#include <QObject>

class BackgroundSync;
class MainStatusBar;
class SettingsFile;

class WindowArchive : public QObject {
    Q_OBJECT

public:
    // The archive lies beside the backup folder unless the settings name its folder; what
    // is not sent, or why there is no archive, goes to statusBar.
    WindowArchive(const SettingsFile& settings, const QString& backupFolder, MainStatusBar& statusBar, QWidget* window);

    BackgroundSync* sync() const { return FSync; }

    StationJournal& journal() { return FRecorder; }
    // A step the session kept: a new version goes to the remote in the background.
    void recorded(StationJournal::Step step, const StationJournal::Outcome& outcome);

    // "История станций", modal; editor gives what the editor holds.
    void showHistory(const StationHistoryDialog::EditorContent& editor);

signals:
    // A version chosen in the dialog, which has closed.
    void openRequested(const StationData& station, const QString& name);
    void writeRequested(const StationData& station, const QString& name);

private:
    void showStatus();

    QWidget* FWindow;
    StationRecorder FRecorder;
    BackgroundSync* FSync = nullptr;
    MainStatusBar& FStatusBar;
};
