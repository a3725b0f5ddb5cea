#pragma once
// Which settings file the programs use: the one beside the window program when it exists
// there (a portable copy), otherwise the user's own, which the user can always write.

#include <QString>

namespace SettingsLocation {

// The name both programs run under, so that they share the user's folders.
inline constexpr char ApplicationName[] = "tolv-conf";
inline constexpr char FileName[] = "tolv_conf.ini";

// QStandardPaths::AppConfigLocation + "/tolv_conf.ini" (~/.config/tolv-conf/tolv_conf.ini).
QString userFile();

// besideProgram when that file exists, otherwise userFile().
QString find(const QString& besideProgram);

} // namespace SettingsLocation
