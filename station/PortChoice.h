#pragma once
// The line a program's terminal uses: a COM number (on Linux mapped to a device by the
// settings file's section "ports"), a network address ("tcp://host:7000",
// "rfc2217://host:7000") or the demo line the program brings along, and how the choice is
// kept in the settings file the window and the command-line program share. Owns the demo
// line while it is the choice; no widgets.

#include "terminal/LineProvider.h"

#include <QMap>
#include <QString>

#include <memory>

class SettingsFile;
class TTerminal;

class PortChoice {
public:
    // The terminal must let go of its line before the choice goes (a demo line stops with
    // it). Without demoLine there is no demo to choose.
    explicit PortChoice(TTerminal& terminal, LineProviderFactory demoLine = {});
    ~PortChoice();

    // The settings' port and device map; startOnDemo chooses the demo whatever they say.
    void load(const SettingsFile& settings, bool startOnDemo);
    // Writes the choice as the "port" of the settings file; raises Failure.
    void save(const QString& settingsPath) const;

    // Makes the terminal's line the demo controller or comPort and closes the terminal, so
    // that its owner opens the new line; a demo controller left stops only after that.
    void choose(bool demo, int comPort);
    // The same for a network address; raises Failure, choosing nothing, for one that is not.
    void chooseAddress(const QString& address);
    bool onDemo() const;
    bool demoAvailable() const { return bool(FDemoFactory); }
    // The network address chosen; empty for a serial port or the demo.
    const QString& address() const { return FAddress; }
    QString devicePathFor(int comPort) const;

    // Starts the demo controller when it is the choice, before the terminal opens its line;
    // raises Failure with the reason.
    void prepareOpen();
    // Puts the seeded station back into the demo controller; raises Failure.
    void resetDemo();

private:
    void useComPort(int comPort);
    void useAddress(const QString& address);
    void useDemo();

    TTerminal& FTerminal;
    LineProviderFactory FDemoFactory;
    // Empty on Windows, where numbers name the ports.
    QMap<int, QString> FDevicePaths;
    QString FAddress;
    std::unique_ptr<LineProvider> FDemo;
};
