/*
 * Chooses between two candidate paths by a plain existence test, without opening either file.
 */
#include "settings/SettingsLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace SettingsLocation {

QString userFile()
{
    // The folder depends on the application name set in Qt.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(QLatin1String(FileName));
}

QString find(const QString& besideProgram)
{
    return QFileInfo::exists(besideProgram) ? besideProgram : userFile();
}

} // namespace SettingsLocation
