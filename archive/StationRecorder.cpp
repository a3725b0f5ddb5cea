/*
 * Prepares what a session read or wrote for the archive and turns failures into an outcome. Each
 * public call first replaces passwords unless they are kept, then fills in unread tank tables from
 * the newest version, lists the differences and passes all of it to record(). That method alone
 * writes, and it reports a Failure as text in the outcome. The archive is opened once, in the
 * constructor, and stays absent for the object's lifetime if that fails.
 */
#include "archive/StationRecorder.h"

#include "archive/ArchivedPasswords.h"
#include "archive/BackupMigration.h"
#include "archive/RussianCount.h"
#include "config/ConfigDiff.h"

#include <QDir>

namespace {

const QString kReadTitle = QStringLiteral("Считано из контроллера");

} // namespace

StationRecorder::StationRecorder(ArchiveSettings settings, QString backupFolder)
    : FSettings(std::move(settings))
    , FBackupFolder(std::move(backupFolder))
{
    try {
        FArchive.emplace(FSettings.folder, FSettings.author);
        // Must come before the migration, so that versions made from backup files follow the same
        // password setting.
        FArchive->setKeepPasswords(FSettings.keepPasswords);
        const BackupMigration::Result migrated = BackupMigration::run(*FArchive, FBackupFolder);
        // Backups that could not be taken over leave the archive in use, so a problem text does
        // not by itself mean there is no archive.
        if (!migrated.problems.isEmpty())
            FProblem = QStringLiteral("Архив станций: не перенесены резервные копии: %1")
                           .arg(migrated.problems.join(QStringLiteral("; ")));
    } catch (const Failure& failure) {
        // The migration may fail after the archive was opened; dropping it keeps archive() null
        // whenever opening did not finish.
        FArchive.reset();
        FProblem = failure.message();
    }
}

TTerminalConfig StationRecorder::archived(const TTerminalConfig& config) const
{
    // A password left out of the files must not come back in the differences.
    return FSettings.keepPasswords ? config : ArchivedPasswords::withoutPasswords(config);
}

// Gives nothing when there is no archive, no version of the station, or a version that cannot be
// read. Callers then go on as for a first version.
std::optional<StationData> StationRecorder::newest(const TTerminalConfig& config) const
{
    if (!FArchive)
        return std::nullopt;
    try {
        const QString folder = FArchive->folderOf(config);
        if (!folder.isEmpty())
            return FArchive->content(folder, {});
    } catch (const Failure&) {
        // record() reports a broken archive.
    }
    return std::nullopt;
}

// A table is borrowed only for an active tank whose own was not read and whose archived one was.
// Tables just read always win, and an inactive tank's table is never brought back.
TankTables StationRecorder::withKnownTables(const TTerminalConfig& config, const TankTables& tables,
                                            const std::optional<StationData>& newest)
{
    TankTables known = tables;
    for (int i = 0; newest && i < TankTables::Count; ++i) {
        if (config.tanks[i].active != 0 && !known[i].Loaded && newest->tables[i].Loaded) {
            known[i].Volumes = newest->tables[i].Volumes;
            known[i].Loaded = true;
        }
    }
    return known;
}

StationRecorder::Outcome StationRecorder::recordRead(const TTerminalConfig& config, const TankTables& tables)
{
    return recordRead(config, tables, false);
}

StationRecorder::Outcome StationRecorder::recordBeforeWrite(const TTerminalConfig& config, const TankTables& tables)
{
    return recordRead(config, tables, true);
}

StationRecorder::Outcome StationRecorder::recordRead(const TTerminalConfig& controller, const TankTables& tables,
                                                     bool beforeWrite)
{
    const TTerminalConfig config = archived(controller);
    const std::optional<StationData> last = newest(config);
    // Filled in before both the comparison and the recording; otherwise every unread table would
    // show up as a difference.
    const TankTables known = withKnownTables(config, tables, last);
    const QStringList differences = last
                                        ? ConfigDiff::compare(last->config, last->tables, config, known,
                                                              {QStringLiteral("архиве"), QStringLiteral("контроллере")})
                                              .lines
                                        : QStringList();
    // The differences only become the message. Whether a version is added depends on the files,
    // which the archive compares itself.
    return record(config, known, kReadTitle, differences, beforeWrite);
}

StationRecorder::Outcome StationRecorder::recordWrite(const TTerminalConfig& controllerBefore,
                                                      const TankTables& beforeTables,
                                                      const TTerminalConfig& controllerAfter,
                                                      const TankTables& afterTables)
{
    const TTerminalConfig before = archived(controllerBefore);
    const TTerminalConfig after = archived(controllerAfter);
    const QStringList differences =
        ConfigDiff::compare(before, beforeTables, after, afterTables,
                            {QStringLiteral("контроллере"), QStringLiteral("контроллере после записи")})
            .lines;
    // The word follows the last two digits: 21 takes "изменение", 22 "изменения", but 12 and 0
    // "изменений".
    const QString title = QStringLiteral("Запись в контроллер: ")
                          + russianCount(int(differences.size()), QStringLiteral("изменение"),
                                         QStringLiteral("изменения"), QStringLiteral("изменений"));
    // No backup is asked for, because this is the state after the write and nothing is about to
    // overwrite it.
    return record(after, withKnownTables(after, afterTables, newest(after)), title, differences, false);
}

StationRecorder::Outcome StationRecorder::record(const TTerminalConfig& config, const TankTables& tables,
                                                 const QString& title, const QStringList& body, bool backupOnFailure)
{
    Outcome outcome;
    try {
        // Thrown to reach the handler below, so a missing archive and a failed commit take the
        // same path to the backup.
        if (!FArchive)
            throw ArchiveFailure(FProblem);
        const StationArchive::Recorded recorded = FArchive->record(config, tables, title, body);
        outcome.id = recorded.id;
        outcome.shortId = recorded.id.left(StationVersion::ShortId);
        outcome.added = recorded.added;
        return outcome;
    } catch (const Failure& failure) {
        outcome.failure = failure.message();
    }
    if (backupOnFailure) {
        // A failed backup adds its reason to the first one and leaves the backup path unset.
        try {
            outcome.backup = BackupStore(FBackupFolder).save(config, tables);
            outcome.failure += QStringLiteral("; резервная копия: %1").arg(QDir::toNativeSeparators(outcome.backup));
        } catch (const Failure& failure) {
            outcome.failure += QStringLiteral("; %1").arg(failure.message());
        }
    }
    return outcome;
}
