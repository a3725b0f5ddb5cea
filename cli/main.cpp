// tolv-conf-cli: read, write and show the controller's configuration without a window.

#include "BackupStore.h"
#include "CliArguments.h"
#include "ConfigDiff.h"
#include "ConfigFile.h"
#include "ConfigReport.h"
#include "ControllerBaseline.h"
#include "Failure.h"
#include "InterruptSignals.h"
#include "ReportCommand.h"
#include "PortNames.h"
#include "SettingsFile.h"
#include "StationOperation.h"
#include "SettingsLocation.h"
#include "TTerminal.h"
#include "TTerminalConfig.h"
#include "TankTables.h"
#ifndef Q_OS_WIN
#include "DemoController.h"
#endif

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

enum ExitStatus { Success = 0, Failed = 1, BadUsage = 2, Stopped = 130 };
// diff answers as diff(1) does.
enum DiffStatus { Same = 0, Different = 1, DiffFailed = 2 };

const char kName[] = "tolv-conf-cli";

void printTo(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

int fail(const QString& message, int status = Failed)
{
    printTo(stderr, QStringLiteral("%1: %2\n").arg(QLatin1String(kName), message));
    return status;
}

// The window's settings file, so that both programs share its port and its "ports" section.
QString windowSettingsPath()
{
    const QString window = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tolv_conf"));
    return SettingsLocation::find(SettingsFile::pathForProgram(window));
}

// Live on a terminal; otherwise one line per phase, to keep logs short.
class ProgressPrinter {
public:
    ProgressPrinter() : FLive(isatty(STDERR_FILENO)) {}
    ~ProgressPrinter() { finish(); }

    void operator()(const Station::Progress& progress)
    {
        const QString text = QStringLiteral("%1: команда %2 из %3").arg(progress.phase).arg(progress.done).arg(progress.total);
        if (FLive) {
            printTo(stderr, QLatin1Char('\r') + text + QStringLiteral("\x1b[K"));
            FPending = true;
            return;
        }
        // A phase is printed when its last command has ended.
        if (progress.phase != FPhase && FDone > 0 && !FPrinted)
            printTo(stderr, FLastText + QLatin1Char('\n'));
        if (progress.phase != FPhase)
            FPrinted = false;
        FPhase = progress.phase;
        FLastText = text;
        FDone = progress.done;
        if (progress.done == progress.total && !FPrinted) {
            printTo(stderr, text + QLatin1Char('\n'));
            FPrinted = true;
        }
    }

    void finish()
    {
        if (FPending)
            printTo(stderr, QStringLiteral("\n"));
        FPending = false;
    }

private:
    bool FLive;
    bool FPending = false;
    QString FPhase;
    QString FLastText;
    int FDone = 0;
    bool FPrinted = false;
};

#ifndef Q_OS_WIN
// --demo, or no line given and the window's choice is the demo controller.
bool usesDemo(const CliArguments& arguments, const SettingsFile& settings)
{
    return arguments.demo || (arguments.port == 0 && arguments.device.isEmpty() && settings.isDemoPort());
}
#endif

void connectTerminal(TTerminal& terminal, const CliArguments& arguments, const SettingsFile& settings)
{
    if (!arguments.device.isEmpty()) {
        const QString device = arguments.device;
        terminal.SetComPort(defaultComNumber(device));
        terminal.SetDeviceResolver([device](int) { return device; });
    } else {
        terminal.SetComPort(arguments.port != 0 ? arguments.port : settings.port());
#ifndef Q_OS_WIN
        const QMap<int, QString> mapped = settings.devicePaths();
        terminal.SetDeviceResolver([mapped](int comPort) { return mapped.value(comPort, defaultDevicePath(comPort)); });
#endif
    }
    if (arguments.timeoutMs > 0)
        terminal.SetCommandTimeoutMs(arguments.timeoutMs);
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

QString lineName(const TTerminal& terminal, const CliArguments& arguments)
{
#ifndef Q_OS_WIN
    if (terminal.PortName() == DemoController::portName())
        return terminal.PortName();
#endif
    if (!arguments.device.isEmpty())
        return arguments.device;
    const QString device = terminal.DevicePath();
    return QStringLiteral("COM%1 = %2").arg(terminal.ComPort()).arg(device.isEmpty() ? QStringLiteral("нет устройства") : device);
}

// The record and the tables a ".cfg" file holds.
struct CfgContent {
    TTerminalConfig config;
    TTankTables tables;
};

// Values of the file that did not fit their fields are told on standard error, and returned.
QStringList load(CfgContent& station, const QString& fileName, const SettingsFile& settings)
{
    const QStringList problems =
        TConfigDocument::fromFile(fileName).Apply(station.config, station.tables, settings.legacyOperPassword());
    for (const QString& problem : problems)
        printTo(stderr, QStringLiteral("%1: %2: %3\n").arg(QLatin1String(kName), fileName, problem));
    return problems;
}

QString inFile(const QString& fileName)
{
    return QStringLiteral("файле %1").arg(QFileInfo(fileName).fileName());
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
    } catch (const Failure& failure) {
        return fail(failure.message(), DiffFailed);
    }
    return printDifferences(ConfigDiff::compare(before.config, before.tables, after.config, after.tables,
                                                {inFile(arguments.file), inFile(arguments.secondFile), true}));
}

int run(const CliArguments& arguments)
{
    const SettingsFile settings(windowSettingsPath());
    if (!settings.problem().isEmpty())
        printTo(stderr, QStringLiteral("%1: %2\n").arg(QLatin1String(kName), settings.problem()));
    const bool diff = arguments.command == CliArguments::Command::Diff;
    if (diff && !arguments.secondFile.isEmpty())
        return diffFiles(arguments, settings);
    CfgContent file;
    if (arguments.command != CliArguments::Command::Read) {
        QStringList problems;
        try {
            problems = load(file, arguments.file, settings);
        } catch (const Failure& failure) {
            return fail(failure.message(), diff ? int(DiffFailed) : int(Failed));
        }
        if (arguments.command == CliArguments::Command::Write && !problems.isEmpty() && !arguments.force) {
            return fail(QStringLiteral("в контроллер ничего не отправлено: значения файла %1 не помещаются в свои "
                                       "поля (см. выше); --force - записать как есть")
                            .arg(arguments.file));
        }
    }
    if (arguments.command == CliArguments::Command::Show) {
        printTo(stdout, ConfigReport::text(file.config));
        return Success;
    }

#ifndef Q_OS_WIN
    // Outlives the terminal, which must let go of the line before the simulator stops.
    std::unique_ptr<DemoController> demo;
    QString demoDevice;
    if (usesDemo(arguments, settings)) {
        demo = std::make_unique<DemoController>();
        try {
            demoDevice = demo->start();
        } catch (const std::exception& failure) {
            return fail(QString::fromUtf8(failure.what()));
        }
    }
#endif
    TTerminal terminal;
    connectTerminal(terminal, arguments, settings);
#ifndef Q_OS_WIN
    if (demo) {
        terminal.SetPortName(DemoController::portName());
        terminal.SetDeviceResolver([demoDevice](int) { return demoDevice; });
    }
#endif
    // The signal ends the command that waits for the controller at once; between commands
    // the next progress report sees it.
    const InterruptSignals interruptions([&terminal](const QString& reason) { terminal.Abort(reason); });
    ProgressPrinter progress;
    TStationOperation operation(terminal, [&](const Station::Progress& report) {
        progress(report);
        if (terminal.AbortReason().isEmpty() && !InterruptSignals::reason().isEmpty())
            terminal.Abort(InterruptSignals::reason());
    });
    const bool reading = arguments.command == CliArguments::Command::Read;
    TControllerBaseline controller;
    int status = Success;
    if (reading) {
        operation.addReadConfig(file.config);
        operation.addSaveToFile(arguments.file, file.config, file.tables);
    } else if (diff) {
        controller.addReads(operation, file.tables);
        operation.addStep(QStringLiteral("Сравнение"), [&] {
            progress.finish();
            status = printDifferences(ConfigDiff::compare(file.config, file.tables, controller.config(),
                                                          controller.tables(),
                                                          {inFile(arguments.file), QStringLiteral("контроллере"), true}));
        });
    } else {
        // What the write overwrites is read first: kept as a backup, and compared.
        controller.addReads(operation, file.tables);
        if (!arguments.noBackup && !arguments.dryRun)
            operation.addStep(QStringLiteral("Резервная копия"), [&] {
                progress.finish();
                const QString backup = BackupStore().save(controller.config(), controller.tables());
                printTo(stderr, QStringLiteral("Резервная копия: %1\n").arg(QDir::toNativeSeparators(backup)));
            });
        // What a write changes goes with its progress; only --dry-run asks for it as output.
        operation.addStep(QStringLiteral("Сравнение"), [&] {
            progress.finish();
            printDifferences(ConfigDiff::compare(controller.config(), controller.tables(), file.config, file.tables,
                                                 {QStringLiteral("контроллере"), inFile(arguments.file)}),
                             arguments.dryRun ? stdout : stderr);
        });
        if (!arguments.dryRun)
            operation.addWrite(file.config, file.tables, Station::WriteOptions{arguments.verify});
    }
    const bool writing = arguments.command == CliArguments::Command::Write && !arguments.dryRun;
    const QString what = writing ? QStringLiteral("запись в контроллер") : QStringLiteral("чтение из контроллера");
    try {
        operation.run();
    } catch (const TStationFailure& failure) {
        progress.finish();
        const QString cause = failureText(failure.cause(), terminal, arguments);
        QString text = QStringLiteral("%1 (%2): %3").arg(what, lineName(terminal, arguments), cause);
        if (!failure.written().isEmpty())
            text += QLatin1Char('\n') + failure.written();
        return fail(text, failure.interrupted() ? int(Stopped) : diff ? int(DiffFailed) : int(Failed));
    }
    return status;
}

} // namespace

int main(int argc, char* argv[])
{
    if (ReportCommand::requested(argc, argv))
        return ReportCommand::run(argc, argv, windowSettingsPath, fail);
    QCoreApplication app(argc, argv);
    // The window's name, so that both find the same settings file and demo controller.
    QCoreApplication::setApplicationName(QLatin1String(SettingsLocation::ApplicationName));
    CliArguments arguments;
    try {
        arguments = CliArguments::parse(app.arguments().mid(1));
    } catch (const UsageError& error) {
        return fail(error.message() + QStringLiteral(" (см. %1 --help)").arg(QLatin1String(kName)), BadUsage);
    }
    if (arguments.command == CliArguments::Command::Help) {
        printTo(stdout, CliArguments::helpText(windowSettingsPath()));
        return Success;
    }
    return run(arguments);
}
