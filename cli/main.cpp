// tolv-conf-cli: read, write and show the controller's configuration without a window.

#include "archive/ArchivedPasswords.h"
#include "archive/StationSource.h"
#include "base/Failure.h"
#include "cli/CliArguments.h"
#include "cli/CliOutput.h"
#include "cli/ConfigReport.h"
#include "cli/HistoryCommands.h"
#include "cli/InterruptSignals.h"
#include "cli/ProgressPrinter.h"
#include "cli/ReportCommand.h"
#include "cli/TableCommands.h"
#include "config/ConfigDiff.h"
#include "config/ConfigFile.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"
#include "settings/AppPaths.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsLocation.h"
#include "station/PortChoice.h"
#ifndef Q_OS_WIN
#include "sim/DemoLineProvider.h"
#endif
#include "station/StationSession.h"
#include "terminal/PortNames.h"
#include "terminal/TTerminal.h"

#include <QCoreApplication>

#include <cstdio>
#include <optional>

namespace {

enum ExitStatus { Success = 0, Failed = 1, BadUsage = 2, Stopped = 130 };
// diff answers as diff(1) does.
enum DiffStatus { Same = 0, Different = 1, DiffFailed = 2 };

const char* const kName = CliOutput::ProgramName;

int fail(const QString& message, int status = Failed)
{
    return CliOutput::fail(message, status);
}

// --device names the line itself; otherwise --port, --demo or the window's choice does.
void connectTerminal(PortChoice& ports, TTerminal& terminal, const CliArguments& arguments,
                     const SettingsFile& settings)
{
    if (!arguments.device.isEmpty()) {
        const QString device = arguments.device;
        terminal.SetComPort(defaultComNumber(device));
        terminal.SetDeviceResolver([device](int) { return device; });
    } else {
        ports.load(settings, arguments.demo);
        if (arguments.port != 0)
            ports.choose(false, arguments.port);
    }
    if (arguments.timeoutMs > 0)
        terminal.SetCommandTimeoutMs(arguments.timeoutMs);
    // A line that opened with a reservation (a Telnet server that cannot set the line) says so.
    terminal.OnOpen = [](TTerminal* sender) {
        if (!sender->LineWarning().isEmpty())
            printTo(
                stderr,
                QStringLiteral("%1: %2: %3\n").arg(QLatin1String(kName), sender->PortName(), sender->LineWarning()));
    };
}

// A device given by its path stands beside the text already; the port failure text need not
// name it again.
QString failureText(const QString& message, const TTerminal& terminal, const CliArguments& arguments)
{
    const QString portPrefix = terminal.PortName() + QStringLiteral(": ");
    if (!arguments.device.isEmpty() && message.startsWith(portPrefix))
        return message.mid(portPrefix.size());
    return message;
}

QString lineName(const TTerminal& terminal, const PortChoice& ports, const CliArguments& arguments)
{
    if (ports.onDemo())
        return terminal.PortName();
    if (!arguments.device.isEmpty())
        return arguments.device;
    const QString device = terminal.DevicePath();
    return QStringLiteral("COM%1 = %2")
        .arg(terminal.ComPort())
        .arg(device.isEmpty() ? QStringLiteral("нет устройства") : device);
}

// The record and the tables a ".cfg" file holds.
struct CfgContent {
    TTerminalConfig config;
    TankTables tables;
};

// Values of the file that did not fit their fields are told on standard error, and returned.
QStringList tellProblems(const QString& fileName, const QStringList& problems)
{
    for (const QString& problem : problems)
        printTo(stderr, QStringLiteral("%1: %2: %3\n").arg(QLatin1String(kName), fileName, problem));
    return problems;
}

// A ".cfg" file or a version STATION@ID.
QStringList load(CfgContent& station, const QString& source, const SettingsFile& settings)
{
    StationSource::Opened opened = StationSource::open(source, settings);
    if (!opened.whose.isEmpty())
        printTo(stderr, opened.whose + QLatin1Char('\n'));
    station.config = opened.station.config;
    station.tables = opened.station.tables;
    return tellProblems(source, opened.problems);
}

// One line per difference; whether there is any tells diff's exit status.
int printDifferences(const ConfigDifferences& differences, FILE* stream = stdout)
{
    printTo(stream, differences.text().join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return differences.none() ? Same : Different;
}

int diffFiles(const CliArguments& arguments, const SettingsFile& settings)
{
    CfgContent before;
    CfgContent after;
    try {
        load(before, arguments.file, settings);
        load(after, arguments.secondFile, settings);
        ArchivedPasswords::matchForComparison(before.config, after.config);
    } catch (const Failure& failure) {
        return fail(failure.message(), DiffFailed);
    }
    return printDifferences(
        ConfigDiff::compare(before.config, before.tables, after.config, after.tables,
                            {StationSource::inWords(arguments.file), StationSource::inWords(arguments.secondFile),
                             !StationSource::isVersion(arguments.file)}));
}

// read, write and diff against the controller, through one station session.
int runOnController(const CliArguments& arguments, const SettingsFile& settings)
{
    const bool diff = arguments.command == CliArguments::Command::Diff;
    // The terminal lets go of the line before a demo controller stops with the port choice.
    std::optional<PortChoice> ports;
    TTerminal terminal;
#ifndef Q_OS_WIN
    ports.emplace(terminal, DemoLineProvider::factory(AppPaths::demoState()));
#else
    ports.emplace(terminal);
#endif
    // The signal ends the command that waits for the controller at once; between commands
    // the next progress report sees it.
    const InterruptSignals interruptions([&terminal](const QString& reason) { terminal.Abort(reason); });
    ProgressPrinter progress;
    StationSession session(terminal, [&](const Station::Progress& report) {
        progress(report);
        if (terminal.AbortReason().isEmpty() && !InterruptSignals::reason().isEmpty())
            terminal.Abort(InterruptSignals::reason());
    });
    if (arguments.command != CliArguments::Command::Read) {
        QStringList problems;
        try {
            CfgContent content;
            problems = load(content, arguments.file, settings);
            session.take(content.config, content.tables);
        } catch (const Failure& failure) {
            return fail(failure.message(), diff ? int(DiffFailed) : int(Failed));
        }
        if (arguments.command == CliArguments::Command::Write && !problems.isEmpty() && !arguments.force) {
            return fail(QStringLiteral("в контроллер ничего не отправлено: значения файла %1 не помещаются в свои "
                                       "поля (см. выше); --force - записать как есть")
                            .arg(arguments.file));
        }
        if (arguments.command == CliArguments::Command::Write
            && !TableCommands::allowsWrite(session.config(), session.tables(), arguments.force || arguments.dryRun))
            return Failed;
    }
    try {
        connectTerminal(*ports, terminal, arguments, settings);
        ports->prepareOpen();
    } catch (const Failure& failure) {
        return fail(failure.message());
    }

    // The archive is opened only when the session keeps a version: not for diff or --dry-run.
    CliArchive archive(settings);
    session.setJournal([&archive] { return archive.journal(); });
    QObject::connect(
        &session, &StationSession::recorded,
        [&archive](StationJournal::Step step, const StationJournal::Outcome& outcome) { archive.tell(step, outcome); });

    const bool writing = arguments.command == CliArguments::Command::Write && !arguments.dryRun;
    const QString what = writing ? QStringLiteral("запись в контроллер") : QStringLiteral("чтение из контроллера");
    const auto failed = [&](const QString& cause, const QString& written) {
        progress.finish();
        QString text = QStringLiteral("%1 (%2): %3")
                           .arg(what, lineName(terminal, *ports, arguments), failureText(cause, terminal, arguments));
        if (!written.isEmpty())
            text += QLatin1Char('\n') + written;
        // A signal during a file's open or write ends it without the terminal's abort.
        const bool interrupted = !terminal.AbortReason().isEmpty() || !InterruptSignals::reason().isEmpty();
        return fail(text, interrupted ? int(Stopped) : diff ? int(DiffFailed) : int(Failed));
    };
    try {
        if (arguments.command == CliArguments::Command::Read) {
            // The file needs every active tank's table: one that cannot be read fails the read.
            session.readWithTables();
            session.saveToFile(arguments.file, {});
            archive.send();
            return Success;
        }
        if (diff) {
            session.readBaseline();
            progress.finish();
            TTerminalConfig controller = session.baseline().config();
            ArchivedPasswords::matchForComparison(session.config(), controller);
            return printDifferences(
                ConfigDiff::compare(session.config(), session.tables(), controller, session.baseline().tables(),
                                    {StationSource::inWords(arguments.file), QStringLiteral("контроллере"), true}));
        }
        Station::WriteOptions options;
        options.verify = arguments.verify;
        options.changedOnly = arguments.changedOnly;
        const StationWritePlan plan = session.prepareWrite(options, StationSource::inWords(arguments.file));
        progress.finish();
        // What a write changes goes with its progress; only --dry-run asks for it as output.
        printDifferences(plan.differences(), arguments.dryRun ? stdout : stderr);
        if (!arguments.dryRun) {
            session.write(plan, arguments.noBackup ? Station::HeldCopy::Skipped : Station::HeldCopy::Required);
            archive.send();
        }
    } catch (const HeldCopyFailure& failure) {
        progress.finish();
        return fail(failure.message() + QStringLiteral("; --no-backup - записать без копии"));
    } catch (const StationFailure& failure) {
        return failed(failure.cause(), failure.written());
    } catch (const Failure& failure) {
        // The file could not be written (the archive fails no read, nor a write once the
        // controller's copy is kept).
        return failed(failure.message(), QString());
    }
    return Success;
}

int run(const CliArguments& arguments)
{
    const SettingsFile settings(AppPaths::settingsFile());
    if (!settings.problem().isEmpty())
        printTo(stderr, QStringLiteral("%1: %2\n").arg(QLatin1String(kName), settings.problem()));
    if (arguments.command == CliArguments::Command::History || arguments.command == CliArguments::Command::ArchiveSync)
        return HistoryCommands::run(arguments, settings);
    const bool diff = arguments.command == CliArguments::Command::Diff;
    if (diff && !arguments.secondFile.isEmpty())
        return diffFiles(arguments, settings);
    if (arguments.command == CliArguments::Command::TableExport
        || arguments.command == CliArguments::Command::TableImport)
        return TableCommands::run(arguments, [&](const QString& name, TTerminalConfig& config, TankTables& tables) {
            CfgContent content;
            load(content, name, settings);
            config = content.config;
            tables = content.tables;
        });
    if (arguments.command == CliArguments::Command::Show) {
        CfgContent file;
        try {
            load(file, arguments.file, settings);
        } catch (const Failure& failure) {
            return fail(failure.message());
        }
        printTo(stdout, ConfigReport::text(file.config) + TableCommands::checksReport(file.config, file.tables));
        return Success;
    }
    return runOnController(arguments, settings);
}

} // namespace

int main(int argc, char* argv[])
{
    if (ReportCommand::requested(argc, argv))
        return ReportCommand::run(argc, argv, AppPaths::settingsFile, fail);
    QCoreApplication app(argc, argv);
    // The window's name, so that both find the same settings file and demo controller.
    QCoreApplication::setApplicationName(QLatin1String(SettingsLocation::ApplicationName));
    CliArguments arguments;
    try {
        arguments = CliArguments::parse(CliArguments::fromArgv(argc, argv));
    } catch (const UsageError& error) {
        return fail(error.message() + QStringLiteral(" (см. %1 --help)").arg(QLatin1String(kName)), BadUsage);
    }
    if (arguments.command == CliArguments::Command::Help) {
        printTo(stdout, CliArguments::helpText(AppPaths::settingsFile()));
        return Success;
    }
    return run(arguments);
}
