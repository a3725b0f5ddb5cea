#pragma once
// "tolv-conf-cli report FILE.cfg -o SHEET.pdf": the station sheet the window prints, as a PDF.
// Painting needs Qt Gui's application, so the command runs before the core one is made.

#include <QString>

#include <functional>

namespace ReportCommand {

// The command line asks for a report.
bool requested(int argc, char* argv[]);

// settingsPath names the window's settings file once the application exists; fail prints a
// failure and returns the exit status given.
int run(int argc, char* argv[], const std::function<QString()>& settingsPath,
        const std::function<int(const QString& message, int status)>& fail);

} // namespace ReportCommand
