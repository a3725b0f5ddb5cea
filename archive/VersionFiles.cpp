/*
 * Turns a station into the three byte arrays of an archived version and back, and derives a folder
 * name from the station's name. On the way back the ".cfg" is applied first, since it decides
 * which tables count as loaded; the image and the tables file then replace its values with their
 * own bytes.
 */
#include "archive/VersionFiles.h"

#include "base/WindowsText.h"
#include "config/ConfigFile.h"
#include "record/ConfigImage.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace VersionFiles {

Files fromStation(const TTerminalConfig& config, const TankTables& tables)
{
    Files files {ConfigFile::toXml(config, tables), ConfigImage::fromConfig(config), {}};
    files.tables.reserve(TankTable::Bytes * TankTables::Count);
    // Tables lie back to back with no header, so table i starts at TankTable::Bytes * i, where
    // toStation looks for it.
    for (int i = 0; i < TankTables::Count; ++i)
        files.tables += tables[i].toBytes();
    return files;
}

StationData toStation(const Files& files, const QString& sourceName)
{
    StationData station;
    ConfigDocument::fromBytes(files.cfg, sourceName)
        .Apply(station.config, station.tables, ConfigFile::DefaultLegacyOperPsw);
    if (files.image.size() == ConfigLayout::ImageSize)
        ConfigImage::toConfig(files.image, station.config);
    if (files.tables.size() == TankTable::Bytes * TankTables::Count) {
        for (int i = 0; i < TankTables::Count; ++i) {
            if (station.tables[i].Loaded)
                station.tables[i].setBytes(files.tables.mid(TankTable::Bytes * i, TankTable::Bytes));
        }
    }
    return station;
}

QString folderFor(const QByteArray& stationName)
{
    QString folder;
    for (const QChar c : fromWindows1251(stationName).trimmed()) {
        // Unicode letters pass, Cyrillic included; a run of other characters gives one '_', so
        // "АЗС №12" becomes "АЗС_12".
        const QChar safe = c.isLetterOrNumber() || c == QLatin1Char('-') ? c : QLatin1Char('_');
        if (safe != QLatin1Char('_') || !folder.endsWith(QLatin1Char('_')))
            folder += safe;
    }
    while (folder.startsWith(QLatin1Char('_')))
        folder.remove(0, 1);
    while (folder.endsWith(QLatin1Char('_')))
        folder.chop(1);
    // Names that Windows keeps for its devices.
    static const QRegularExpression reserved(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Tested after the trimming, since "con." has only now become "con".
    if (reserved.match(folder).hasMatch())
        return QStringLiteral("АЗС_") + folder;
    if (!folder.isEmpty())
        return folder;
    folder = QStringLiteral("АЗС");
    if (!stationName.isEmpty())
        folder +=
            QLatin1Char('_')
            + QString::fromLatin1(QCryptographicHash::hash(stationName, QCryptographicHash::Sha1).toHex().left(8));
    return folder;
}

} // namespace VersionFiles
