/*
 * Joins the station recorder, the background sync and a status label for one window. Each record
 * call goes to the recorder, and its outcome to noted, which starts a send when something was
 * added and returns the text to report. The sync exists only when the recorder has an archive;
 * without one the label shows the recorder's problem. A choice made in the history dialog leaves
 * as a signal.
 */
#include "WindowArchive.h"

#include "BackgroundSync.h"

#include <QLabel>

WindowArchive::WindowArchive(ArchiveSettings settings, QString backupFolder, QWidget* window)
    : QObject(window), FWindow(window), FRecorder(std::move(settings), std::move(backupFolder)), FStatus(new QLabel)
{
    FStatus->setObjectName(QStringLiteral("StatusArchive"));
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
    if (!FSync) {
        FStatus->setText(QStringLiteral("Архив недоступен"));
        FStatus->setToolTip(FRecorder.problem());
        return;
    }
    FStatus->setText(FSync->status());
    FStatus->setToolTip(FSync->failure());
}

QString WindowArchive::noted(const StationRecorder::Outcome& outcome)
{
    if (outcome.added && FSync)
        FSync->send();
    // Without an id there is no version to name, so the failure text is returned in its place.
    if (outcome.id.isEmpty())
        return outcome.failure;
    return QStringLiteral("версия архива %1").arg(outcome.id.left(StationVersion::ShortId));
}

QString WindowArchive::recordRead(const TTerminalConfig& config, const TTankTables& tables)
{
    return noted(FRecorder.recordRead(config, tables));
}

QString WindowArchive::recordBeforeWrite(const TTerminalConfig& config, const TTankTables& tables)
{
    return noted(FRecorder.recordRead(config, tables, true));
}

QString WindowArchive::recordWrite(const TTerminalConfig& before, const TTankTables& beforeTables, const TTerminalConfig& after,
                                   const TTankTables& afterTables)
{
    return noted(FRecorder.recordWrite(before, beforeTables, after, afterTables));
}

void WindowArchive::showHistory(const StationHistoryDialog::EditorContent& editor)
{
    if (!FRecorder.archive()) {
        FStatus->setText(FRecorder.problem());
        return;
    }
    StationHistoryDialog dialog(*FRecorder.archive(), FSync, editor, FWindow);
    StationData chosen;
    QString name;
    bool write = false;
    // One handler serves both signals and copies the choice out before accepting. The flag is
    // captured by value because the parameter is gone when the signal fires; the locals captured
    // by reference outlive the dialog's event loop.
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
    // The signals below go out after the modal loop has ended, so a receiver may open dialogs of
    // its own.
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (write)
        emit writeRequested(chosen, name);
    else
        emit openRequested(chosen, name);
}
