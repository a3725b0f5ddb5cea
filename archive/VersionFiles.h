#pragma once
// One version of a station as the files of its folder in the archive:
//   station.cfg  the ".cfg" file the program saves (Windows-1251), for people and other tools;
//   config       the controller's 898-byte image, every byte of the record;
//   tanks.tbl    the controller's tables file, all 400 points of each table, not cut at Hmax.
// The tables a version holds are those of its ".cfg" (active tanks whose table was read);
// their volumes come whole from tanks.tbl.

#include "record/TTerminalConfig.h"
#include "record/TankTables.h"

#include <QByteArray>
#include <QString>

struct StationData {
    TTerminalConfig config;
    TankTables tables;
};

namespace VersionFiles {

inline const QString ConfigFile = QStringLiteral("station.cfg");
inline const QString ImageFile = QStringLiteral("config");
inline const QString TablesFile = QStringLiteral("tanks.tbl");

struct Files {
    QByteArray cfg;
    QByteArray image;
    QByteArray tables;
};

Files fromStation(const TTerminalConfig& config, const TankTables& tables);

// The station a version's files hold, its tables Loaded and Modified as after loading a file,
// so that a write sends them. Raises Failure when station.cfg cannot be read; a missing or
// short image or tables file leaves what the ".cfg" holds.
StationData toStation(const Files& files, const QString& sourceName);

// The station's folder: its name as read (Windows-1251) with every character but letters,
// digits and '-' made '_'. A name with nothing left gets "АЗС", followed, when the name was
// not empty, by a short digest of its bytes, so that two such names keep two folders. A name
// Windows reserves for a device (con, nul, com1...) gets "АЗС_" in front.
QString folderFor(const QByteArray& stationName);

} // namespace VersionFiles
