#include "station/PortChoice.h"

#ifndef Q_OS_WIN
#include "settings/AppPaths.h"
#include "sim/DemoController.h"
#endif
#include "base/Failure.h"
#include "settings/SettingsFile.h"
#include "terminal/PortNames.h"
#include "terminal/TTerminal.h"

#include <exception>

#ifdef Q_OS_WIN
// No demo controller without pseudo-terminals; the pointer stays empty.
class DemoController {};
#endif

namespace {

// The simulator raises plain exceptions; the window shows Failures.
template <typename Work>
void asFailure(const Work& work)
{
    try {
        work();
    } catch (const Failure&) {
        throw;
    } catch (const std::exception& failure) {
        throw Failure(QString::fromUtf8(failure.what()));
    }
}

} // namespace

PortChoice::PortChoice(TTerminal& terminal)
    : FTerminal(terminal)
{
}

PortChoice::~PortChoice() = default;

void PortChoice::load(const SettingsFile& settings, bool startOnDemo)
{
#ifndef Q_OS_WIN
    FDevicePaths = settings.devicePaths();
#endif
    useComPort(settings.port());
    if (startOnDemo || settings.isDemoPort())
        useDemo();
}

void PortChoice::save(const QString& settingsPath) const
{
    if (onDemo())
        SettingsFile(settingsPath).writeDemoPort();
    else
        SettingsFile(settingsPath).writePort(FTerminal.ComPort());
}

void PortChoice::choose(bool demo, int comPort)
{
    std::unique_ptr<DemoController> left;
    if (demo) {
        useDemo();
    } else {
        useComPort(comPort);
        left = std::move(FDemo);
    }
    FTerminal.Close();
}

bool PortChoice::onDemo() const
{
    return FDemo != nullptr;
}

QString PortChoice::devicePathFor(int comPort) const
{
    return FDevicePaths.value(comPort, defaultDevicePath(comPort));
}

void PortChoice::prepareOpen()
{
#ifndef Q_OS_WIN
    if (FDemo)
        asFailure([this] { FDemo->start(); });
#endif
}

void PortChoice::resetDemo()
{
#ifndef Q_OS_WIN
    if (FDemo)
        asFailure([this] { FDemo->reset(); });
#endif
}

void PortChoice::useComPort(int comPort)
{
    FTerminal.SetComPort(comPort);
    FTerminal.SetPortName(QString());
#ifndef Q_OS_WIN
    FTerminal.SetDeviceResolver([this](int number) { return devicePathFor(number); });
#endif
}

void PortChoice::useDemo()
{
#ifndef Q_OS_WIN
    if (!FDemo)
        FDemo = std::make_unique<DemoController>(AppPaths::demoState());
    FTerminal.SetPortName(DemoController::portName());
    FTerminal.SetDeviceResolver([this](int) { return FDemo->devicePath(); });
#endif
}
