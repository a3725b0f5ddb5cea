#pragma once
// Copies of what a controller held before a write overwrote it: one ".cfg" file each, in the
// user's data folder, named by the station, the date and the time. Old copies go only when
// there are more than KeepNewest and they are older than KeepDays.

#include <QDateTime>
#include <QString>

class TankTables;
class TTerminalConfig;

class BackupStore {
public:
    static constexpr int KeepNewest = 100;
    static constexpr int KeepDays = 30;

    // The folder is AppPaths::backupsFolder() in both programs.
    explicit BackupStore(QString folder);

    const QString& folder() const { return FFolder; }

    // Writes the record and its Loaded tables as "save to file" does, then prunes; returns
    // the new file's path. Raises Failure when the folder or the file cannot be written.
    QString save(const TTerminalConfig& config, const TankTables& tables,
                 const QDateTime& when = QDateTime::currentDateTime()) const;

    // Deletes the copies beyond the newest KeepNewest that are older than KeepDays.
    void prune(const QDateTime& now) const;

    // The station name made fit for a file name on any system; "АЗС" when it is empty.
    static QString fileNameFor(const QString& stationName, const QDateTime& when);

private:
    QString FFolder;
};
