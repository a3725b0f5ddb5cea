/*
 * Builds each path from the program's folder or a standard user location; nothing is created here.
 */
#include "settings/AppPaths.h"

#include "settings/SettingsLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppPaths {

QString settingsFile()
{
    return SettingsLocation::find(
        QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(SettingsLocation::FileName)));
}

QString dataFolder()
{
    // The generic location carries no application name, so the folder name is added by hand.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tolv-conf");
}

QString archiveFolder(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("archive"));
}

QString backupsFolder(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("backups"));
}

QString dataFolderOf(const QString& backupsFolder)
{
    // "/x/backups" gives "/x"; a path with a trailing slash would give itself back.
    return QFileInfo(backupsFolder).dir().path();
}

QString demoState()
{
    // Unlike dataFolder(), this location depends on the application name set in Qt.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/demo");
}

} // namespace AppPaths
