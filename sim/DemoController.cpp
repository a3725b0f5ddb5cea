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
    : m_stateDir(std::move(stateDir))
    // Beside the folder, since every file inside it is a file of the controller.
    , m_lock(QDir::cleanPath(m_stateDir) + QStringLiteral(".lock"))
    , m_simulator(demoOptions(m_stateDir))
{
    // A lock held longer than this is not taken from a program that still runs.
    m_lock.setStaleLockTime(0);
}

DemoController::~DemoController()
{
    m_simulator.stop();
}

QString DemoController::start()
{
    const QString device = startLine();
    checkStateFiles();
    return device;
}

QString DemoController::startLine()
{
    if (m_started)
        return m_simulator.devicePath();
    if (!QDir().mkpath(QFileInfo(m_stateDir).absolutePath()))
        fail(QStringLiteral("не удалось создать папку %1").arg(QDir::toNativeSeparators(m_stateDir)));
    if (!m_lock.tryLock(0)) {
        qint64 pid = 0;
        QString host;
        QString program;
        if (m_lock.error() == QLockFile::LockFailedError && m_lock.getLockInfo(&pid, &host, &program))
            fail(QStringLiteral("уже открыт другой программой (%1, pid %2)").arg(program).arg(pid));
        fail(QStringLiteral("не удалось занять папку %1").arg(QDir::toNativeSeparators(m_stateDir)));
    }
    try {
        m_simulator.start();
    } catch (const std::exception& e) {
        m_lock.unlock();
        fail(QString::fromLocal8Bit(e.what()));
    }
    m_started = true;
    return m_simulator.devicePath();
}

QString DemoController::devicePath() const
{
    return m_started ? m_simulator.devicePath() : QString();
}

void DemoController::checkStateFiles() const
{
    const struct {
        const char* name;
        qint64 bytes;
    } files[] = {{Sim::ConfigFile, Sim::ConfigImageBytes}, {Sim::TankTablesFile, Sim::TankTablesBytes}};
    for (const auto& file : files) {
        const QFileInfo info(QDir(m_stateDir).filePath(QLatin1String(file.name)));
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
    m_simulator.setFile(Sim::ConfigFile, config);
    m_simulator.setFile(Sim::TankTablesFile, StationSeed::tankTables(config));
}
