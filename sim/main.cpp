// tolv-sim: a simulated station controller on a pseudo-terminal, for trying the tool without
// hardware. Prints the device path first, then runs until SIGINT or SIGTERM.

#include "sim/ControllerSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <pthread.h>

namespace {

const char kManual[] = R"(TOLV-SIM(1)                      tolv-conf                      TOLV-SIM(1)

NAME
       tolv-sim - simulated filling-station controller on a pseudo-terminal

SYNOPSIS
       tolv-sim [--state DIR] [--link PATH] [--paced] [--chunks [--seed N]] [--log]
                [--no-echo] [--silent-after N] [--garble-read N] [--drop-digit N]
                [--half-read N] [--error-at N] [--hang-up-after N]
                [--hang-up-after-bytes N] [--refuse-write "FILE OFFSET"
                [--refuse-write-times N]] [--flood-at N [--flood-noise]]
       tolv-sim --help

DESCRIPTION
       tolv-sim opens a pseudo-terminal and answers on it as the controller's
       service shell does: each command line ending in CR is echoed, its output
       lines follow, and the prompt ">" ends the reply. It knows the commands
       "rdfile NAME OFFSET LENGTH", "wrfile NAME OFFSET HEX", "reload" and
       "help", over the controller's files "config" (the 898-byte configuration
       image) and "tanks.tbl" (16 calibration tables of 1600 bytes).

       The first line printed is the device to open (for example /dev/pts/3).
       The simulator runs until it receives SIGINT or SIGTERM.

       tolv_conf and tolv-conf-cli carry the same simulator built in as their
       demo controller; tolv-sim is for trying them, or another program, on a
       line of its own, and for the line faults a tester needs.

OPTIONS
       --state DIR
              Folder with the files "config" and "tanks.tbl"; created, and seeded
              with a believable station (four fuels, tanks, dispensers), where they
              are missing. What is written with wrfile is kept there, so it is
              there on the next start. Default: ./.sim-state.

       --link PATH
              Also make a symbolic link PATH to the device, so that the line has a
              fixed name (for the [ports] section of tolv_conf.ini). Only a link
              left by an earlier run is replaced, never a file.

       --paced
              Send at the speed of a 9600-baud 8N1 line (about 960 bytes a second),
              as a real controller does.

       --chunks
              Cut every reply into random chunks with short gaps.

       --seed N
              Seed of the random choice of --chunks (default 1).

       --log  Print every command line received, one per line.

       --no-echo
              Answer without echoing the command.

       --silent-after N
              Answer N commands, then nothing at all.

       --garble-read N
              Put non-hex characters into one output line of the N-th rdfile.

       --drop-digit N
              Drop one hex digit from one output line of the N-th rdfile.

       --half-read N
              Answer the N-th rdfile with only the first half of its bytes.

       --error-at N
              Answer the N-th command with an error line in place of its output.

       --hang-up-after N
              Hang up the line after answering N commands.

       --hang-up-after-bytes N
              Hang up the line after sending N bytes in all.

       --refuse-write "FILE OFFSET"
              Answer the wrfile to FILE at OFFSET with an error line and store
              nothing, as a controller that did not take the chunk.

       --refuse-write-times N
              Refuse it N times (0: always; default 1).

       --flood-at N
              Answer the N-th command with endless hex lines and never the prompt,
              until the next line arrives.

       --flood-noise
              Make the flood endless bytes without line ends.

       -h, --help
              Show this page.

FILES
       DIR/config, DIR/tanks.tbl
              The controller's files, as bytes.

EXIT STATUS
       0 after SIGINT or SIGTERM, 1 when no pseudo-terminal could be opened or
       an option is unknown, 2 for a wrong option value.

EXAMPLES
       tolv-sim --state ~/azs-sim --link /tmp/azs --paced &
       tolv-conf-cli read --device /tmp/azs -o station.cfg

       With "COM7=/tmp/azs" in the section [ports] of tolv_conf.ini and port 7
       chosen in "Связь", the window works with the simulator.

SEE ALSO
       tolv_conf(1), tolv-conf-cli(1)
)";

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
    parser.addOptions({
        {{"h", "help"}, "Show the manual page."},
        {"state", "Folder with the controller files (created and seeded when missing).", "dir", "./.sim-state"},
        {"link", "Make a symlink to the device here.", "path"},
        {"paced", "Send at the speed of 9600 baud."},
        {"chunks", "Cut replies into random chunks with short gaps."},
        {"seed", "Seed for --chunks.", "n", "1"},
        {"log", "Print every command received."},
        {"no-echo", "Answer without echoing commands."},
        {"silent-after", "Answer nothing after n commands.", "n"},
        {"garble-read", "Garble one hex line of the n-th rdfile.", "n"},
        {"drop-digit", "Drop one hex digit of one line of the n-th rdfile.", "n"},
        {"half-read", "Answer the n-th rdfile with the first half of its bytes.", "n"},
        {"error-at", "Answer the n-th command with an error line.", "n"},
        {"hang-up-after", "Hang up after answering n commands.", "n"},
        {"hang-up-after-bytes", "Hang up after sending n bytes.", "n"},
        {"refuse-write", "Refuse the wrfile to \"FILE OFFSET\" with an error line, storing nothing.", "target"},
        {"refuse-write-times", "Refuse it n times (0 = always; default 1).", "n"},
        {"flood-at", "Answer the n-th command with endless hex lines and no prompt.", "n"},
        {"flood-noise", "Make the flood endless bytes without line ends."},
    });
    parser.process(app);
    if (parser.isSet("help")) {
        std::fputs(kManual, stdout);
        return 0;
    }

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
    faults.dropDigitAtRead = intOption(parser, "drop-digit", -1);
    faults.halfReplyAtRead = intOption(parser, "half-read", -1);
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
