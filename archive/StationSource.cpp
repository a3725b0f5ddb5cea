/*
 * Loads a station from a source the user names: a configuration file or an archived version
 * written as station@id. isVersion() picks the path, and both fill the same Opened. Only a version
 * gets the text saying whose it is.
 */
#include "archive/StationSource.h"

#include "archive/StationRecorder.h"
#include "base/WindowsText.h"
#include "config/ConfigFile.h"
#include "settings/SettingsFile.h"

#include <QFileInfo>

namespace StationSource {

// An existing file wins even with @ in its name.
bool isVersion(const QString& source)
{
    return source.contains(QLatin1Char('@')) && !QFileInfo::exists(source);
}

QString inWords(const QString& source)
{
    if (isVersion(source))
        return QStringLiteral("версии %1").arg(source);
    return QStringLiteral("файле %1").arg(QFileInfo(source).fileName());
}

Opened open(const QString& source, const SettingsFile& settings)
{
    Opened opened;
    if (!isVersion(source)) {
        opened.problems = ConfigDocument::fromFile(source).Apply(opened.station.config, opened.station.tables,
                                                                 settings.legacyOperPassword());
        return opened;
    }
    // The last @ splits the text, as a station's name may hold one too: A@B@3f gives A@B and 3f.
    const qsizetype at = source.lastIndexOf(QLatin1Char('@'));
    // Opening the recorder may create the archive and take in backups, even for a mere read.
    const StationRecorder recorder(ArchiveSettings::from(settings));
    if (!recorder.archive())
        throw Failure(recorder.problem());
    const StationArchive& archive = *recorder.archive();
    const QString station = source.left(at);
    const QString folder = archive.findStation(station);
    if (folder.isEmpty())
        throw Failure(QStringLiteral("в архиве нет станции \"%1\" (см. tolv-conf-cli history)").arg(station));
    // Empty after a trailing @, which means the newest version.
    const QString id = source.mid(at + 1);
    opened.station = archive.content(folder, id);
    const auto text = [](const QByteArray& bytes) { return fromWindows1251(bytes).trimmed(); };
    opened.whose = QStringLiteral("Версия %1@%2: станция \"%3\", %4")
                       .arg(folder, id, text(TTerminalConfig::GetShortString(opened.station.config.azsinfo.name)),
                            text(TTerminalConfig::GetShortString(opened.station.config.azsinfo.organization)));
    return opened;
}

} // namespace StationSource
