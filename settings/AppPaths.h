#pragma once
// Where the window and the command-line program keep their files, decided here once so that
// both find the same settings, archive, backups and demo controller.

#include <QString>

namespace AppPaths {

// tolv_conf.ini beside the programs when it is there (a portable copy), else the user's own.
QString settingsFile();

// GenericDataLocation + "/tolv-conf" (~/.local/share/tolv-conf), whichever program asks.
QString dataFolder();
// The data folder's "archive" and "backups".
QString archiveFolder(const QString& dataFolder = AppPaths::dataFolder());
QString backupsFolder(const QString& dataFolder = AppPaths::dataFolder());
// The data folder that holds backupsFolder: the archive moves with the backups.
QString dataFolderOf(const QString& backupsFolder);

// AppDataLocation + "/demo": the demo controller's files.
QString demoState();

} // namespace AppPaths
