#pragma once
// The backup files of earlier versions of the program (BackupStore's folder) become versions
// of the archive once, each dated by its name; the files stay where they are.

#include "archive/StationArchive.h"

namespace BackupMigration {

struct Result {
    int versions = 0;
    // One line per file that could not be taken, naming it.
    QStringList problems;
};

// Does nothing when this archive has taken the folder's files before.
Result run(const StationArchive& archive, const QString& backupFolder);

// The date and time a backup file's name carries; invalid when it carries none.
QDateTime dateOf(const QString& fileName);

} // namespace BackupMigration
