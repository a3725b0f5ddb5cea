// tolv-sim: a simulated station controller on a pseudo-terminal, for trying the tool without
// hardware. Prints the device path first, then runs until SIGINT or SIGTERM.

#include "ControllerSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <exception>
#include <pthread.h>

namespace {

int intOption(const QCommandLineParser& parser, const QString& name, int fallback)
{
    if (!parser.isSet(name))
        return fallback;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < 0) {
        std::fprintf(stderr, "tolv-sim: --%s wants a number of 0 or more\n", qPrintable(name));
        std::exit(2);
    }
    return value;
}

} // namespace

int main(int argc, char* argv[])
{
    // Blocked before the first thread starts, so that only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("tolv-sim");

    QCommandLineParser parser;
    parser.setApplicationDescription("Simulated filling-station controller on a pseudo-terminal.");
    parser.addHelpOption();
    parser.addOptions({
        {"state", "Folder with the controller files (created and seeded when missing).", "dir", "./.sim-state"},
        {"link", "Make a symlink to the device here.", "path"},
        {"paced", "Send at the speed of 9600 baud."},
        {"chunks", "Cut replies into random chunks with short gaps."},
        {"seed", "Seed for --chunks.", "n", "1"},
        {"log", "Print every command received."},
        {"no-echo", "Answer without echoing commands."},
        {"silent-after", "Answer nothing after n commands.", "n"},
        {"garble-read", "Garble one hex line of the n-th rdfile.", "n"},
        {"error-at", "Answer the n-th command with an error line.", "n"},
        {"hang-up-after", "Hang up after answering n commands.", "n"},
        {"hang-up-after-bytes", "Hang up after sending n bytes.", "n"},
        {"refuse-write", "Refuse the wrfile to \"FILE OFFSET\" with an error line, storing nothing.", "target"},
        {"refuse-write-times", "Refuse it n times (0 = always; default 1).", "n"},
        {"flood-at", "Answer the n-th command with endless hex lines and no prompt.", "n"},
        {"flood-noise", "Make the flood endless bytes without line ends."},
    });
    parser.process(app);

    SimulatorOptions options;
    options.stateDir = parser.value("state");
    options.linkPath = parser.value("link");
    options.paced = parser.isSet("paced");
    options.randomChunks = parser.isSet("chunks");
    options.seed = quint32(intOption(parser, "seed", 1));

    SimulatorFaults faults;
    faults.noEcho = parser.isSet("no-echo");
    faults.silentAfterCommands = intOption(parser, "silent-after", -1);
    faults.garbleHexAtCommand = intOption(parser, "garble-read", -1);
    faults.errorLineAtCommand = intOption(parser, "error-at", -1);
    faults.hangUpAfterCommands = intOption(parser, "hang-up-after", -1);
    faults.hangUpAfterBytes = intOption(parser, "hang-up-after-bytes", -1);
    faults.refuseWrite = parser.value("refuse-write").toLatin1();
    faults.refuseWriteTimes = intOption(parser, "refuse-write-times", 1);
    faults.floodAtCommand = intOption(parser, "flood-at", -1);
    faults.floodNoise = parser.isSet("flood-noise");

    ControllerSimulator simulator(options);
    simulator.setFaults(faults);
    if (parser.isSet("log")) {
        simulator.setCommandObserver([](const QByteArray& command) {
            std::printf("%s\n", command.constData());
            std::fflush(stdout);
        });
    }

    try {
        const QString device = simulator.start();
        std::printf("%s\n", qPrintable(device));
        std::fflush(stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tolv-sim: %s\n", e.what());
        return 1;
    }

    int signal = 0;
    sigwait(&stopSignals, &signal);
    simulator.stop();
    return 0;
}
