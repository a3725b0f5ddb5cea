#include "ui/main/WindowArchive.h"

#include "archive/ArchiveSettings.h"
#include "archive/BackgroundSync.h"
#include "settings/AppPaths.h"
#include "settings/SettingsFile.h"
#include "ui/main/MainStatusBar.h"

WindowArchive::WindowArchive(const SettingsFile& settings, const QString& backupFolder, MainStatusBar& statusBar,
                             QWidget* window)
    : QObject(window)
    , FWindow(window)
    // In the data folder of the backups: tests that move one move both.
    , FRecorder(ArchiveSettings::from(settings, AppPaths::archiveFolder(AppPaths::dataFolderOf(backupFolder))),
                backupFolder)
    , FStatusBar(statusBar)
{
    if (const StationArchive* archive = FRecorder.archive()) {
        FSync = new BackgroundSync(*archive, FRecorder.settings().remote, this);
        connect(FSync, &BackgroundSync::statusChanged, this, &WindowArchive::showStatus);
        // What an earlier run left unsent goes now.
        FSync->send();
    }
    showStatus();
}

void WindowArchive::showStatus()
{
    if (!FSync)
        FStatusBar.setArchiveStatus(QStringLiteral("Архив недоступен"), FRecorder.problem());
    else
        FStatusBar.setArchiveStatus(FSync->status(), FSync->failure());
}

void WindowArchive::recorded(StationJournal::Step, const StationJournal::Outcome& outcome)
{
    if (outcome.added && FSync)
        FSync->send();
}

void WindowArchive::showHistory(const StationHistoryDialog::EditorContent& editor)
{
    if (!FRecorder.archive()) {
        FStatusBar.setArchiveStatus(FRecorder.problem(), FRecorder.problem());
        return;
    }
    StationHistoryDialog dialog(*FRecorder.archive(), FSync, editor, FWindow);
    StationData chosen;
    QString name;
    bool write = false;
    auto choose = [&](bool toController) {
        return [&, toController](const StationData& station, const QString& version) {
            chosen = station;
            name = version;
            write = toController;
            dialog.accept();
        };
    };
    connect(&dialog, &StationHistoryDialog::openRequested, &dialog, choose(false));
    connect(&dialog, &StationHistoryDialog::writeRequested, &dialog, choose(true));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (write)
        emit writeRequested(chosen, name);
    else
        emit openRequested(chosen, name);
}
