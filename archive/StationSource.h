#pragma once
// Where a station to show, compare or write comes from: a ".cfg" file, or a version of the
// archive written STATION@ID (STATION@: the newest). One place for both front ends.

#include "archive/VersionFiles.h"

#include <QString>
#include <QStringList>

class SettingsFile;

namespace StationSource {

// STATION@ID and no file of that name.
bool isVersion(const QString& source);
// As it reads after "в": "файле a.cfg", "версии АЗС_12@1a2b".
QString inWords(const QString& source);

struct Opened {
    StationData station;
    // The values of a file that did not fit their fields (ConfigDocument::Apply).
    QStringList problems;
    // A version's folder alone does not say whose station it is: "Версия F@ID: станция "…",
    // organization", for a version to be shown or written; empty for a file.
    QString whose;
};
// The file, read and checked whole, or the version of the archive the settings name.
// Raises Failure when either cannot be read.
Opened open(const QString& source, const SettingsFile& settings);

} // namespace StationSource
