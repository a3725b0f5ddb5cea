#pragma once
// Section "[archive]" of the settings file:
//   folder=  where the archive lies (default StationArchive::defaultFolder());
//   remote=  the team's repository (ssh, https, or a bare repository on a shared disk);
//            none: the archive stays on this computer;
//   name=, email=  the author of the versions recorded here (default the login name and host).

#include "archive/StationArchive.h"

class SettingsFile;

struct ArchiveSettings {
    QString folder;
    QString remote;
    ArchiveAuthor author;

    static ArchiveSettings from(const SettingsFile& settings,
                                const QString& defaultFolder = StationArchive::defaultFolder());
};
