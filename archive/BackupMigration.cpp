#include "archive/BackupMigration.h"

#include "archive/GitHandles.h"
#include "config/ConfigFile.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Recorded in the archive's own git configuration, so that each archive takes them once.
const char kDoneKey[] = "tolv.backupsmigrated";

bool done(git_repository* repo)
{
    git_config* config = nullptr;
    Git::check(git_repository_config_snapshot(&config, repo), QStringLiteral("настройки"));
    const Git::Config owned(config);
    int value = 0;
    return git_config_get_bool(&value, config, kDoneKey) == 0 && value;
}

void markDone(git_repository* repo)
{
    git_config* config = nullptr;
    Git::check(git_repository_config(&config, repo), QStringLiteral("настройки"));
    const Git::Config owned(config);
    Git::check(git_config_set_bool(config, kDoneKey, 1), QStringLiteral("настройки"));
}

} // namespace

namespace BackupMigration {

QDateTime dateOf(const QString& fileName)
{
    static const QRegularExpression stamp(
        QStringLiteral("_(\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d)(-\\d+)?\\.cfg$"));
    const QRegularExpressionMatch match = stamp.match(fileName);
    return match.hasMatch() ? QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd_HH-mm-ss"))
                            : QDateTime();
}

Result run(const StationArchive& archive, const QString& backupFolder)
{
    const Git::Repository repo = Git::open(archive.folder());
    Result result;
    if (done(repo.get()))
        return result;
    struct Backup {
        QString path;
        QDateTime when;
    };
    std::vector<Backup> backups;
    for (const QFileInfo& file : QDir(backupFolder).entryInfoList({QStringLiteral("*.cfg")}, QDir::Files)) {
        const QDateTime when = dateOf(file.fileName());
        backups.push_back({file.absoluteFilePath(), when.isValid() ? when : file.lastModified()});
    }
    std::sort(backups.begin(), backups.end(), [](const Backup& a, const Backup& b) { return a.when < b.when; });
    for (const Backup& backup : backups) {
        try {
            StationData station;
            ConfigDocument::fromFile(backup.path)
                .Apply(station.config, station.tables, ConfigFile::DefaultLegacyOperPsw);
            if (archive
                    .record(
                        station.config, station.tables, QStringLiteral("Резервная копия перед записью в контроллер"),
                        {QStringLiteral("Перенесена из файла %1").arg(QFileInfo(backup.path).fileName())}, backup.when)
                    .added)
                ++result.versions;
        } catch (const ArchiveFailure&) {
            throw;
        } catch (const Failure& failure) {
            result.problems.append(failure.message());
        }
    }
    markDone(repo.get());
    return result;
}

} // namespace BackupMigration
