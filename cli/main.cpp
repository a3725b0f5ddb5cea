// tolv-conf-cli: read, write and show the controller's configuration without a window.

#include "CliArguments.h"
#include "ConfigFile.h"
#include "ConfigReport.h"
#include "ControllerSession.h"
#include "Failure.h"
#include "PortNames.h"
#include "SettingsFile.h"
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

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

enum ExitStatus { Success = 0, Failed = 1, BadUsage = 2, Stopped = 130 };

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
#ifndef Q_OS_WIN
    if (terminal.PortName() == DemoController::portName())
        return terminal.PortName();
#endif
    if (!arguments.device.isEmpty())
        return arguments.device;
    const QString device = terminal.DevicePath();
    return QStringLiteral("COM%1 = %2").arg(terminal.ComPort()).arg(device.isEmpty() ? QStringLiteral("нет устройства") : device);
}

int run(const CliArguments& arguments)
{
    const SettingsFile settings(windowSettingsPath());
    TTerminalConfig config;
    TTankTables tables;
    if (arguments.command == CliArguments::Command::Show || arguments.command == CliArguments::Command::Write) {
        try {
            TConfigDocument::fromFile(arguments.file).Apply(config, tables, settings.legacyOperPassword());
        } catch (const Failure& failure) {
            return fail(failure.message());
        }
    }
    if (arguments.command == CliArguments::Command::Show) {
        printTo(stdout, ConfigReport::text(config));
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
    ProgressPrinter progress;
    ControllerSession session(terminal, [&progress](const QByteArray& file, int done, int total) {
        progress(file, done, total);
    });
    const bool reading = arguments.command == CliArguments::Command::Read;
    const QString what = reading ? QStringLiteral("чтение из контроллера") : QStringLiteral("запись в контроллер");
    catchInterrupt();
    try {
        if (reading)
            session.readToFile(arguments.file);
        else
            session.writeToController(config, tables);
    } catch (const Interrupted& stop) {
        progress.finish();
        return fail(QStringLiteral("%1 (%2): %3").arg(what, lineName(terminal, arguments), stop.message()), Stopped);
    } catch (const Failure& failure) {
        progress.finish();
        return fail(QStringLiteral("%1 (%2): %3")
                        .arg(what, lineName(terminal, arguments), failureText(failure.message(), terminal, arguments)));
    }
    return Success;
}

} // namespace

int main(int argc, char* argv[])
{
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
