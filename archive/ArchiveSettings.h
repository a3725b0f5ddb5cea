#pragma once
// Section "[archive]" of the settings file:
//   folder=  where the archive lies (default AppPaths::archiveFolder());
//   remote=  the team's repository (ssh, https, or a bare repository on a shared disk);
//            none: the archive stays on this computer;
//   name=, email=  the author of the versions recorded here (default the login name and host);
//   passwords=keep  versions keep the controller's passwords (ArchivedPasswords); by default
//            they do not.

#include "archive/StationArchive.h"
#include "settings/AppPaths.h"

class SettingsFile;

struct ArchiveSettings {
    QString folder;
    QString remote;
    ArchiveAuthor author;
    bool keepPasswords = false;

    static ArchiveSettings from(const SettingsFile& settings, const QString& defaultFolder = AppPaths::archiveFolder());
};
