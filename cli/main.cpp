// tolv-conf-cli: read, write and show the controller's configuration without a window.

#include "BackupStore.h"
#include "CliArguments.h"
#include "ConfigDiff.h"
#include "ConfigFile.h"
#include "ConfigReport.h"
#include "ControllerBaseline.h"
#include "ControllerSession.h"
#include "Failure.h"
#include "PortNames.h"
#include "SettingsFile.h"
#include "TTerminal.h"
#include "TTerminalConfig.h"
#include "TankTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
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
SettingsFile windowSettings()
{
    const QString dir = QCoreApplication::applicationDirPath();
    return SettingsFile(SettingsFile::pathForProgram(QDir(dir).filePath(QStringLiteral("tolv_conf"))));
}

void onInterrupt(int)
{
    ControllerSession::requestStop();
    static const char note[] = "\nостановка после текущей команды (ещё Ctrl-C - прервать сразу)\n";
    (void)!write(STDERR_FILENO, note, sizeof note - 1);
}

void catchInterrupt()
{
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    // A second Ctrl-C ends the program at once.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

// Live on a terminal; otherwise one line per file transferred, to keep logs short.
class ProgressPrinter {
public:
    ProgressPrinter() : FLive(isatty(STDERR_FILENO)) {}
    ~ProgressPrinter() { finish(); }

    void operator()(const QByteArray& fileName, int done, int total)
    {
        const QString text = QStringLiteral("%1: команда %2 из %3").arg(QString::fromLatin1(fileName)).arg(done).arg(total);
        if (FLive) {
            printTo(stderr, QLatin1Char('\r') + text + QStringLiteral("\x1b[K"));
            FPending = true;
        } else if (fileName != FLastFile || done == total) {
            printTo(stderr, text + QLatin1Char('\n'));
        }
        FLastFile = fileName;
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
    QByteArray FLastFile;
};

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

// The port failure text names the port by its COM number; a device given by its path has
// none worth showing, and the path stands beside the text already.
QString failureText(const QString& message, const TTerminal& terminal, const CliArguments& arguments)
{
    const QString portPrefix = QStringLiteral("COM%1: ").arg(terminal.ComPort());
    if (!arguments.device.isEmpty() && message.startsWith(portPrefix))
        return message.mid(portPrefix.size());
    return message;
}

QString lineName(const TTerminal& terminal, const CliArguments& arguments)
{
    if (!arguments.device.isEmpty())
        return arguments.device;
    const QString device = terminal.DevicePath();
    return QStringLiteral("COM%1 = %2").arg(terminal.ComPort()).arg(device.isEmpty() ? QStringLiteral("нет устройства") : device);
}

struct Station {
    TTerminalConfig config;
    TTankTables tables;
};

void load(Station& station, const QString& fileName, const SettingsFile& settings)
{
    TConfigDocument::fromFile(fileName).Apply(station.config, station.tables, settings.legacyOperPassword());
}

QString inFile(const QString& fileName)
{
    return QStringLiteral("файле %1").arg(QFileInfo(fileName).fileName());
}

// One line per difference; the count of lines tells diff's exit status.
int printDifferences(const ConfigDifferences& differences, FILE* stream = stdout)
{
    printTo(stream, differences.text().join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return differences.none() ? Same : Different;
}

int diffFiles(const CliArguments& arguments, const SettingsFile& settings)
{
    Station before;
    Station after;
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
    const SettingsFile settings = windowSettings();
    const bool diff = arguments.command == CliArguments::Command::Diff;
    if (diff && !arguments.secondFile.isEmpty())
        return diffFiles(arguments, settings);
    Station file;
    if (arguments.command != CliArguments::Command::Read) {
        try {
            load(file, arguments.file, settings);
        } catch (const Failure& failure) {
            return fail(failure.message(), diff ? int(DiffFailed) : int(Failed));
        }
    }
    if (arguments.command == CliArguments::Command::Show) {
        printTo(stdout, ConfigReport::text(file.config));
        return Success;
    }

    TTerminal terminal;
    connectTerminal(terminal, arguments, settings);
    ProgressPrinter progress;
    ControllerSession session(terminal, [&progress](const QByteArray& file, int done, int total) {
        progress(file, done, total);
    });
    const bool reading = arguments.command == CliArguments::Command::Read || diff;
    const QString what = reading ? QStringLiteral("чтение из контроллера") : QStringLiteral("запись в контроллер");
    const int failed = diff ? int(DiffFailed) : int(Failed);
    catchInterrupt();
    try {
        if (arguments.command == CliArguments::Command::Read) {
            session.readToFile(arguments.file);
            return Success;
        }
        TControllerBaseline controller;
        session.readBaseline(controller, file.tables);
        progress.finish();
        if (diff)
            return printDifferences(ConfigDiff::compare(file.config, file.tables, controller.config(),
                                                        controller.tables(), {inFile(arguments.file), QStringLiteral("контроллере"), true}));
        if (!arguments.noBackup && !arguments.dryRun)
            printTo(stderr, QStringLiteral("Резервная копия: %1\n")
                                .arg(QDir::toNativeSeparators(BackupStore().save(controller.config(), controller.tables()))));
        // What a write changes goes with its progress; only --dry-run asks for it as output.
        printDifferences(ConfigDiff::compare(controller.config(), controller.tables(), file.config, file.tables,
                                             {QStringLiteral("контроллере"), inFile(arguments.file)}),
                         arguments.dryRun ? stdout : stderr);
        if (!arguments.dryRun)
            session.writeToController(file.config, file.tables);
    } catch (const Interrupted& stop) {
        progress.finish();
        return fail(QStringLiteral("%1 (%2): %3").arg(what, lineName(terminal, arguments), stop.message()), Stopped);
    } catch (const Failure& failure) {
        progress.finish();
        return fail(QStringLiteral("%1 (%2): %3")
                        .arg(what, lineName(terminal, arguments), failureText(failure.message(), terminal, arguments)),
                    failed);
    }
    return Success;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    CliArguments arguments;
    try {
        arguments = CliArguments::parse(app.arguments().mid(1));
    } catch (const UsageError& error) {
        return fail(error.message() + QStringLiteral(" (см. %1 --help)").arg(QLatin1String(kName)), BadUsage);
    }
    if (arguments.command == CliArguments::Command::Help) {
        printTo(stdout, CliArguments::helpText());
        return Success;
    }
    return run(arguments);
}
