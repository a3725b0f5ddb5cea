#include "sim/DemoController.h"

#include "sim/SimConstants.h"
#include "sim/StationSeed.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace {

SimulatorOptions demoOptions(const QString& stateDir)
{
    SimulatorOptions options;
    options.stateDir = stateDir;
    options.paced = true;
    return options;
}

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(QStringLiteral("%1: %2").arg(DemoController::portName(), text).toStdString());
}

} // namespace

QString DemoController::portName()
{
    return QStringLiteral("Демо-контроллер");
}

DemoController::DemoController(QString stateDir)
    : FStateDir(std::move(stateDir))
    // Beside the folder, since every file inside it is a file of the controller.
    , FLock(QDir::cleanPath(FStateDir) + QStringLiteral(".lock"))
    , FSimulator(demoOptions(FStateDir))
{
    // A lock held longer than this is not taken from a program that still runs.
    FLock.setStaleLockTime(0);
}

DemoController::~DemoController()
{
    FSimulator.stop();
}

QString DemoController::start()
{
    const QString device = startLine();
    checkStateFiles();
    return device;
}

QString DemoController::startLine()
{
    if (FStarted)
        return FSimulator.devicePath();
    if (!QDir().mkpath(QFileInfo(FStateDir).absolutePath()))
        fail(QStringLiteral("не удалось создать папку %1").arg(QDir::toNativeSeparators(FStateDir)));
    if (!FLock.tryLock(0)) {
        qint64 pid = 0;
        QString host;
        QString program;
        if (FLock.error() == QLockFile::LockFailedError && FLock.getLockInfo(&pid, &host, &program))
            fail(QStringLiteral("уже открыт другой программой (%1, pid %2)").arg(program).arg(pid));
        fail(QStringLiteral("не удалось занять папку %1").arg(QDir::toNativeSeparators(FStateDir)));
    }
    try {
        FSimulator.start();
    } catch (const std::exception& e) {
        FLock.unlock();
        fail(QString::fromLocal8Bit(e.what()));
    }
    FStarted = true;
    return FSimulator.devicePath();
}

QString DemoController::devicePath() const
{
    return FStarted ? FSimulator.devicePath() : QString();
}

void DemoController::checkStateFiles() const
{
    const struct {
        const char* name;
        qint64 bytes;
    } files[] = {{Sim::ConfigFile, Sim::ConfigImageBytes}, {Sim::TankTablesFile, Sim::TankTablesBytes}};
    for (const auto& file : files) {
        const QFileInfo info(QDir(FStateDir).filePath(QLatin1String(file.name)));
        // A missing file is seeded; one of another size would be served as a station that is none.
        if (info.exists() && info.size() != file.bytes) {
            fail(QStringLiteral("файл %1 повреждён: %2 байт вместо %3. \"Сбросить демо-контроллер\" вернёт "
                                "станцию-пример")
                     .arg(QDir::toNativeSeparators(info.filePath()))
                     .arg(info.size())
                     .arg(file.bytes));
        }
    }
}

void DemoController::reset()
{
    // Held by this program before the files are replaced; the files need not be sound.
    startLine();
    const QByteArray config = StationSeed::configImage();
    FSimulator.setFile(Sim::ConfigFile, config);
    FSimulator.setFile(Sim::TankTablesFile, StationSeed::tankTables(config));
}
