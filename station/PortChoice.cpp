/*
 * Points one terminal at a numbered port, a network address or a demo line. Each switch sets the
 * terminal's port name and device resolver together, while the stored address and demo object
 * record which kind is chosen. Switching closes the terminal but opens nothing; the owner calls
 * prepareOpen before opening, so that a demo line is running by then.
 */
#include "station/PortChoice.h"

#include "settings/SettingsFile.h"
#include "terminal/LineAddress.h"
#include "terminal/PortNames.h"
#include "terminal/TTerminal.h"

PortChoice::PortChoice(TTerminal& terminal, LineProviderFactory demoLine)
    : FTerminal(terminal)
    , FDemoFactory(std::move(demoLine))
{
}

PortChoice::~PortChoice() = default;

void PortChoice::load(const SettingsFile& settings, bool startOnDemo)
{
#ifndef Q_OS_WIN
    FDevicePaths = settings.devicePaths();
#endif
    // Later choices override earlier ones: the port number first, then a stored address, then the
    // demo.
    useComPort(settings.port());
    const QString address = settings.portAddress();
    if (!address.isEmpty())
        useAddress(address);
    if (startOnDemo || settings.isDemoPort())
        useDemo();
}

void PortChoice::save(const QString& settingsPath) const
{
    if (onDemo())
        SettingsFile(settingsPath).writeDemoPort();
    else if (!FAddress.isEmpty())
        SettingsFile(settingsPath).writePortAddress(FAddress);
    else
        SettingsFile(settingsPath).writePort(FTerminal.ComPort());
}

void PortChoice::choose(bool demo, int comPort)
{
    std::unique_ptr<LineProvider> left;
    if (demo) {
        useDemo();
    } else {
        useComPort(comPort);
        // Held until the function returns, so the demo line is destroyed after Close below.
        left = std::move(FDemo);
    }
    FTerminal.Close();
}

void PortChoice::chooseAddress(const QString& address)
{
    // Called only for its exception; a bad address leaves the current choice untouched.
    LineAddress::parse(address);
    std::unique_ptr<LineProvider> left = std::move(FDemo);
    useAddress(address);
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
    if (FDemo)
        FDemo->start();
}

void PortChoice::resetDemo()
{
    if (FDemo)
        FDemo->reset();
}

void PortChoice::useComPort(int comPort)
{
    FAddress.clear();
    FTerminal.SetComPort(comPort);
    FTerminal.SetPortName(QString());
#ifndef Q_OS_WIN
    FTerminal.SetDeviceResolver([this](int number) { return devicePathFor(number); });
#else
    FTerminal.SetDeviceResolver({});
#endif
}

void PortChoice::useAddress(const QString& address)
{
    FAddress = address;
    // No number opens an address: the window and the messages name the address itself.
    FTerminal.SetComPort(0);
    FTerminal.SetPortName(address);
    FTerminal.SetDeviceResolver([address](int) { return address; });
}

void PortChoice::useDemo()
{
    // Without a factory the previous choice simply stays.
    if (!FDemoFactory)
        return;
    FAddress.clear();
    // Choosing the demo again keeps the existing one and its state.
    if (!FDemo)
        FDemo = FDemoFactory();
    FTerminal.SetPortName(FDemo->portName());
    FTerminal.SetDeviceResolver([this](int) { return FDemo->devicePath(); });
}
