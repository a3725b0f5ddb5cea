#pragma once
// The line a program's terminal uses: a COM number (on Linux mapped to a device by the
// settings file's section "ports") or the built-in demo controller, and how the choice is
// kept in the settings file the window and the command-line program share. Owns the demo
// controller while it is the choice; no widgets.

#include <QMap>
#include <QString>

#include <memory>

class DemoController;
class SettingsFile;
class TTerminal;

class PortChoice {
public:
    // The terminal must let go of its line before the choice goes (a demo controller stops
    // with it).
    explicit PortChoice(TTerminal& terminal);
    ~PortChoice();

    // The settings' port and device map; startOnDemo chooses the demo whatever they say.
    void load(const SettingsFile& settings, bool startOnDemo);
    // Writes the choice as the "port" of the settings file; raises Failure.
    void save(const QString& settingsPath) const;

    // Makes the terminal's line the demo controller or comPort and closes the terminal, so
    // that its owner opens the new line; a demo controller left stops only after that.
    void choose(bool demo, int comPort);
    bool onDemo() const;
    QString devicePathFor(int comPort) const;

    // Starts the demo controller when it is the choice, before the terminal opens its line;
    // raises Failure with the reason.
    void prepareOpen();
    // Puts the seeded station back into the demo controller; raises Failure.
    void resetDemo();

private:
    void useComPort(int comPort);
    void useDemo();

    TTerminal& FTerminal;
    // Empty on Windows, where numbers name the ports.
    QMap<int, QString> FDevicePaths;
    std::unique_ptr<DemoController> FDemo;
};
