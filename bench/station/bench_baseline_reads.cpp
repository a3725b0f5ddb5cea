// Prints what reading the controller before a write costs at the line's real speed: the
// configuration alone (a write after the port was reopened), and with the tables the write
// overwrites; beside it, the verified write of the configuration that follows.
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"
#include "sim/ControllerSimulator.h"
#include "station/ControllerBaseline.h"
#include "station/StationOperation.h"
#include "terminal/TTerminal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct PacedLine {
    QTemporaryDir state;
    ControllerSimulator simulator;
    TTerminal terminal;

    PacedLine()
        : simulator(options(state.path()))
    {
        const QString device = simulator.start();
        terminal.SetDeviceResolver([device](int) { return device; });
        terminal.SetComPort(1);
        terminal.Open();
    }

    static SimulatorOptions options(const QString& dir)
    {
        SimulatorOptions result;
        result.stateDir = dir;
        result.paced = true;
        return result;
    }
};

double seconds(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e9;
}

// The reads that complete a baseline that is not valid, for a write of that many tables.
double baselineReads(TTerminal& terminal, int tables)
{
    TankTables toWrite;
    for (int i = 0; i < tables; ++i) {
        toWrite[i].Loaded = true;
        toWrite[i].Modified = true;
    }
    ControllerBaseline baseline;
    return seconds([&] {
        StationOperation operation(terminal);
        baseline.addReads(operation, toWrite);
        operation.run();
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PacedLine line;
    const double configOnly = baselineReads(line.terminal, 0);
    const double oneTable = baselineReads(line.terminal, 1);
    const double fourTables = baselineReads(line.terminal, 4);

    TTerminalConfig config;
    TankTables tables;
    line.terminal.ReadConfig(config);
    const double write = seconds([&] {
        StationOperation operation(line.terminal);
        operation.addWrite(config, tables);
        operation.run();
    });

    std::printf("paced simulator, 9600 baud\n");
    std::printf("verified write of the configuration:      %6.2f s\n", write);
    std::printf("baseline reads, configuration only:       %6.2f s (%+.0f%% of that write)\n", configOnly,
                100 * configOnly / write);
    std::printf("baseline reads, configuration + 1 table:  %6.2f s\n", oneTable);
    std::printf("baseline reads, configuration + 4 tables: %6.2f s\n", fourTables);
    return 0;
}
