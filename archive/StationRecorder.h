#pragma once
// The station session's journal in the archive: a version after a read that differs from the
// station's newest, one of what the controller held before a write, and one of what it holds
// after a verified write. When the archive cannot be opened or written, the outcome says why,
// and what a write overwrites goes to a backup file as before the archive; whether a write
// may go on without either is the session's to decide.

#include "archive/ArchiveSettings.h"
#include "config/BackupStore.h"
#include "config/StationJournal.h"
#include "settings/AppPaths.h"

#include <memory>
#include <optional>

class StationRecorder : public StationJournal {
public:
    // Opens (or creates) the archive the settings name and takes in the backup files once.
    StationRecorder(ArchiveSettings settings, QString backupFolder = AppPaths::backupsFolder());

    // Null when the archive could not be opened; problem() says why.
    const StationArchive* archive() const { return FArchive ? &*FArchive : nullptr; }
    const QString& problem() const { return FProblem; }
    const ArchiveSettings& settings() const { return FSettings; }

    // "Считано из контроллера", with what changed since the station's newest version. The
    // tables of active tanks that were not read (the window reads them only when needed) are
    // those of the station's newest version, so that a read without tables neither loses them
    // nor makes a version of its own.
    Outcome recordRead(const TTerminalConfig& config, const TankTables& tables) override;
    // As recordRead; a backup file when the archive cannot take it.
    Outcome recordBeforeWrite(const TTerminalConfig& config, const TankTables& tables) override;
    // "Запись в контроллер: N изменений" with the differences: after is what the controller
    // holds after a verified write (its tables read before, with the written ones in place).
    Outcome recordWrite(const TTerminalConfig& before, const TankTables& beforeTables, const TTerminalConfig& after,
                        const TankTables& afterTables) override;

private:
    TTerminalConfig archived(const TTerminalConfig& config) const;
    std::optional<StationData> newest(const TTerminalConfig& config) const;
    static TankTables withKnownTables(const TTerminalConfig& config, const TankTables& tables,
                                      const std::optional<StationData>& newest);
    Outcome recordRead(const TTerminalConfig& config, const TankTables& tables, bool beforeWrite);
    Outcome record(const TTerminalConfig& config, const TankTables& tables, const QString& title,
                   const QStringList& body, bool backupOnFailure);

    ArchiveSettings FSettings;
    QString FBackupFolder;
    std::optional<StationArchive> FArchive;
    QString FProblem;
};
