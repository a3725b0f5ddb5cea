/*
 * Builds the archive's settings from one section of the settings file, filling what is missing or
 * blank from the given folder and the system's author.
 */
#include "archive/ArchiveSettings.h"

#include "settings/SettingsFile.h"

#include <QDir>

namespace {

const QByteArray kSection = QByteArrayLiteral("archive");

QString text(const SettingsFile& settings, const char* key)
{
    // A missing key and a blank value both come out as an empty string.
    return QString::fromUtf8(settings.entry(kSection, key).value_or(QByteArray())).trimmed();
}

} // namespace

ArchiveSettings ArchiveSettings::from(const SettingsFile& settings, const QString& defaultFolder)
{
    ArchiveSettings result;
    result.folder = text(settings, "folder");
    if (result.folder.isEmpty())
        result.folder = defaultFolder;
    else if (result.folder.startsWith(QLatin1String("~/")))
        result.folder = QDir::home().filePath(result.folder.mid(2));
    result.remote = text(settings, "remote");
    result.author = ArchiveAuthor::fromSystem();
    if (const QString name = text(settings, "name"); !name.isEmpty())
        result.author.name = name;
    if (const QString email = text(settings, "email"); !email.isEmpty())
        result.author.email = email;
    // Any other value, a misspelt one included, leaves passwords out.
    result.keepPasswords = text(settings, "passwords").compare(QLatin1String("keep"), Qt::CaseInsensitive) == 0;
    return result;
}
