#include "StationRecorder.h"

#include "BackupMigration.h"
#include "ConfigDiff.h"
#include "RussianCount.h"

#include <QDir>

namespace {

const QString kReadTitle = QStringLiteral("Считано из контроллера");

} // namespace

QString StationRecorder::Outcome::text() const
{
    return id.isEmpty() ? failure : QStringLiteral("Версия архива: %1").arg(id.left(StationVersion::ShortId));
}

StationRecorder::StationRecorder(ArchiveSettings settings, QString backupFolder)
    : FSettings(std::move(settings)), FBackupFolder(std::move(backupFolder))
{
    try {
        FArchive.emplace(FSettings.folder, FSettings.author);
        const BackupMigration::Result migrated = BackupMigration::run(*FArchive, FBackupFolder);
        if (!migrated.problems.isEmpty())
            FProblem = QStringLiteral("Архив станций: не перенесены резервные копии: %1").arg(migrated.problems.join(QStringLiteral("; ")));
    } catch (const Failure& failure) {
        FArchive.reset();
        FProblem = failure.message();
    }
}

StationRecorder::Outcome StationRecorder::recordRead(const TTerminalConfig& config, const TTankTables& tables, bool beforeWrite)
{
    QStringList differences;
    if (FArchive) {
        try {
            const QString folder = StationFiles::folderFor(TTerminalConfig::GetShortString(config.azsinfo.name));
            if (!FArchive->history(folder).isEmpty()) {
                const StationData newest = FArchive->content(folder, {});
                differences = ConfigDiff::compare(newest.config, newest.tables, config, tables,
                                                  {QStringLiteral("архиве"), QStringLiteral("контроллере")})
                                  .lines;
            }
        } catch (const Failure&) {
            // The version goes in without its differences; record() reports a broken archive.
        }
    }
    return record(config, tables, kReadTitle, differences, beforeWrite);
}

StationRecorder::Outcome StationRecorder::recordWrite(const TTerminalConfig& before, const TTankTables& beforeTables,
                                                      const TTerminalConfig& after, const TTankTables& afterTables)
{
    const QStringList differences = ConfigDiff::compare(before, beforeTables, after, afterTables,
                                                        {QStringLiteral("контроллере"), QStringLiteral("контроллере после записи")})
                                        .lines;
    const QString title = QStringLiteral("Запись в контроллер: ")
                          + russianCount(int(differences.size()), QStringLiteral("изменение"), QStringLiteral("изменения"),
                                         QStringLiteral("изменений"));
    return record(after, afterTables, title, differences, false);
}

StationRecorder::Outcome StationRecorder::record(const TTerminalConfig& config, const TTankTables& tables, const QString& title,
                                                 const QStringList& body, bool backupOnFailure)
{
    Outcome outcome;
    try {
        if (!FArchive)
            throw ArchiveFailure(FProblem);
        const StationArchive::Recorded recorded = FArchive->record(config, tables, title, body);
        outcome.id = recorded.id;
        outcome.added = recorded.added;
        return outcome;
    } catch (const Failure& failure) {
        outcome.failure = failure.message();
    }
    if (backupOnFailure) {
        try {
            const QString backup = BackupStore(FBackupFolder).save(config, tables);
            outcome.failure += QStringLiteral("; резервная копия: %1").arg(QDir::toNativeSeparators(backup));
        } catch (const Failure& failure) {
            outcome.failure += QStringLiteral("; %1").arg(failure.message());
        }
    }
    return outcome;
}
