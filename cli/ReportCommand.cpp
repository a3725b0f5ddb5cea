/*
 * Prints a station's .cfg file as a PDF sheet. The command line is parsed twice: by requested(),
 * before any application object exists, to choose this path, and by run(), which then reads the
 * settings, loads the file and paints. A Failure in that work goes to fail with status 1.
 */
#include "cli/ReportCommand.h"

#include "base/Failure.h"
#include "cli/CliArguments.h"
#include "config/ConfigFile.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsLocation.h"
#include "sheet/SheetContent.h"
#include "sheet/SheetRenderer.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

QStringList arguments(int argc, char* argv[])
{
    QStringList result;
    for (int i = 1; i < argc; ++i)
        result << QString::fromLocal8Bit(argv[i]);
    return result;
}

} // namespace

namespace ReportCommand {

bool requested(int argc, char* argv[])
{
    try {
        return CliArguments::parse(arguments(argc, argv)).command == CliArguments::Command::Report;
    } catch (const UsageError&) {
        // The usage error isn't told here: main goes on, parses again and reports it with its own
        // exit status.
        return false;
    }
}

int run(int argc, char* argv[], const std::function<QString()>& settingsPath,
        const std::function<int(const QString& message, int status)>& fail)
{
    // Pages are painted without a screen: on a server, over ssh, in a script.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is picked in this constructor, so the variable has to be set before it;
    // a value already in the environment wins.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QLatin1String(SettingsLocation::ApplicationName));
    const CliArguments options = CliArguments::parse(arguments(argc, argv));
    try {
        const SettingsFile settings(settingsPath());
        TTerminalConfig config;
        TankTables tables;
        ConfigDocument::fromFile(options.file).Apply(config, tables, settings.legacyOperPassword());
        SheetRenderer::writePdf(
            options.reportFile,
            SheetContent::build(config, tables, QFileInfo(options.file).fileName(), QDateTime::currentDateTime()));
    } catch (const Failure& failure) {
        return fail(failure.message(), 1);
    }
    return 0;
}

} // namespace ReportCommand
