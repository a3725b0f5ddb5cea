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

// Printed as it stands by --help through fputs, so a percent sign in it needs no escape. In this
// raw string quotes and backslashes are plain text; only a closing parenthesis directly followed
// by a double quote would end it early. The options, their defaults and the exit codes are
// repeated by hand in main and intOption, so a change there needs the same change here.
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

// Gives the option's value as a number of 0 or more, or fallback untouched when the option is
// absent. Since a negative number is refused on the command line, a fallback of -1 can only mean
// "not given": "--silent-after 0" yields 0, leaving the option out yields -1.
int intOption(const QCommandLineParser& parser, const QString& name, int fallback)
{
    // isSet is true only for an option typed on the command line; a default declared in the parser
    // does not count. The default of --seed used here is therefore the fallback passed in by main,
    // and the "1" in the option table must agree with it.
    if (!parser.isSet(name))
        return fallback;
    // toInt clears ok for an empty text, for trailing characters as in "5x" and for a number
    // beyond the int range. Without this check such a value would pass as 0, which is a meaningful
    // setting for several options.
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < 0) {
        std::fprintf(stderr, "tolv-sim: --%s wants a number of 0 or more\n", qPrintable(name));
        // Ends the process without unwinding main. This is harmless while every call comes before
        // the simulator is constructed; a call made after start() would skip its stop().
        std::exit(2);
    }
    return value;
}

} // namespace

int main(int argc, char* argv[])
{
    // Blocked before the first thread starts, so that only sigwait below receives them.
    sigset_t stopSignals;
    // One set serves both the block below and the sigwait at the end; a signal waited for there
    // must also be blocked here.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads created later inherit this mask. A signal that arrives during start-up stays pending
    // until sigwait takes it, so an early Ctrl+C still ends through stop().
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Needed for the command line that the parser processes. Its event loop is never run, because
    // main blocks in sigwait instead: a timer or queued call belonging to this thread would not
    // fire.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tolv-sim"));

    QCommandLineParser parser;
    // An entry with a value name, such as "n" or "dir", requires a value; the others are plain
    // switches. "help" is declared as an ordinary option rather than with addHelpOption, so that
    // process() does not print Qt's generated text and exit before the manual can be shown.
    parser.addOptions({
        {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show the manual page.")},
        {QStringLiteral("state"), QStringLiteral("Folder with the controller files (created and seeded when missing)."),
         QStringLiteral("dir"), QStringLiteral("./.sim-state")},
        {QStringLiteral("link"), QStringLiteral("Make a symlink to the device here."), QStringLiteral("path")},
        {QStringLiteral("paced"), QStringLiteral("Send at the speed of 9600 baud.")},
        {QStringLiteral("chunks"), QStringLiteral("Cut replies into random chunks with short gaps.")},
        {QStringLiteral("seed"), QStringLiteral("Seed for --chunks."), QStringLiteral("n"), QStringLiteral("1")},
        {QStringLiteral("log"), QStringLiteral("Print every command received.")},
        {QStringLiteral("no-echo"), QStringLiteral("Answer without echoing commands.")},
        {QStringLiteral("silent-after"), QStringLiteral("Answer nothing after n commands."), QStringLiteral("n")},
        {QStringLiteral("garble-read"), QStringLiteral("Garble one hex line of the n-th rdfile."), QStringLiteral("n")},
        {QStringLiteral("drop-digit"), QStringLiteral("Drop one hex digit of one line of the n-th rdfile."),
         QStringLiteral("n")},
        {QStringLiteral("half-read"), QStringLiteral("Answer the n-th rdfile with the first half of its bytes."),
         QStringLiteral("n")},
        {QStringLiteral("error-at"), QStringLiteral("Answer the n-th command with an error line."),
         QStringLiteral("n")},
        {QStringLiteral("hang-up-after"), QStringLiteral("Hang up after answering n commands."), QStringLiteral("n")},
        {QStringLiteral("hang-up-after-bytes"), QStringLiteral("Hang up after sending n bytes."), QStringLiteral("n")},
        {QStringLiteral("refuse-write"),
         QStringLiteral("Refuse the wrfile to \"FILE OFFSET\" with an error line, storing nothing."),
         QStringLiteral("target")},
        {QStringLiteral("refuse-write-times"), QStringLiteral("Refuse it n times (0 = always; default 1)."),
         QStringLiteral("n")},
        {QStringLiteral("flood-at"), QStringLiteral("Answer the n-th command with endless hex lines and no prompt."),
         QStringLiteral("n")},
        {QStringLiteral("flood-noise"), QStringLiteral("Make the flood endless bytes without line ends.")},
    });
    // On an unknown option or a missing value this prints a message and exits with status 1, so
    // the code below sees only declared options.
    parser.process(app);
    // Tested before any number is converted: "--help --seed x" shows the manual and returns 0
    // instead of failing with status 2.
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(kManual, stdout);
        return 0;
    }

    SimulatorOptions options;
    // Without --state this is the declared default, a folder relative to the directory the program
    // was started in.
    options.stateDir = parser.value(QStringLiteral("state"));
    options.linkPath = parser.value(QStringLiteral("link"));
    options.paced = parser.isSet(QStringLiteral("paced"));
    options.randomChunks = parser.isSet(QStringLiteral("chunks"));
    // intOption never returns a negative number here, so the conversion to unsigned keeps the
    // value.
    options.seed = quint32(intOption(parser, QStringLiteral("seed"), 1));

    SimulatorFaults faults;
    faults.noEcho = parser.isSet(QStringLiteral("no-echo"));
    // The counters below share the fallback -1, which keeps an absent option apart from an
    // explicit 0.
    faults.silentAfterCommands = intOption(parser, QStringLiteral("silent-after"), -1);
    faults.garbleHexAtCommand = intOption(parser, QStringLiteral("garble-read"), -1);
    faults.dropDigitAtRead = intOption(parser, QStringLiteral("drop-digit"), -1);
    faults.halfReplyAtRead = intOption(parser, QStringLiteral("half-read"), -1);
    faults.errorLineAtCommand = intOption(parser, QStringLiteral("error-at"), -1);
    faults.hangUpAfterCommands = intOption(parser, QStringLiteral("hang-up-after"), -1);
    faults.hangUpAfterBytes = intOption(parser, QStringLiteral("hang-up-after-bytes"), -1);
    // File name and offset arrive as one argument, hence the quotes in the manual. The text is
    // empty when the option is absent, and characters outside Latin-1 cannot survive the
    // conversion to bytes.
    faults.refuseWrite = parser.value(QStringLiteral("refuse-write")).toLatin1();
    // The fallback is 1 and not -1, because 0 already means "always": --refuse-write alone refuses
    // one time.
    faults.refuseWriteTimes = intOption(parser, QStringLiteral("refuse-write-times"), 1);
    faults.floodAtCommand = intOption(parser, QStringLiteral("flood-at"), -1);
    faults.floodNoise = parser.isSet(QStringLiteral("flood-noise"));

    ControllerSimulator simulator(options);
    // Faults and observer are both set before start(), so they are in place for the very first
    // command.
    simulator.setFaults(faults);
    if (parser.isSet(QStringLiteral("log"))) {
        simulator.setCommandObserver([](const QByteArray& command) {
            std::printf("%s\n", command.constData());
            // Stdout is fully buffered when it goes to a pipe or a file; without the flush a log
            // watched by another program would lag behind the commands.
            std::fflush(stdout);
        });
    }

    try {
        const QString device = simulator.start();
        // Printed only once start() has returned, so a script that reads this line never gets a
        // path from a failed start. The flush matters because main blocks next, and a piped reader
        // would otherwise wait for the path until exit.
        std::printf("%s\n", qPrintable(device));
        std::fflush(stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tolv-sim: %s\n", e.what());
        return 1;
    }

    int signal = 0;
    // Blocks the main thread until one of the two signals comes. Which one it was makes no
    // difference to the exit.
    sigwait(&stopSignals, &signal);
    // Runs as ordinary code, not inside a signal handler, so it is not limited to
    // async-signal-safe calls.
    simulator.stop();
    return 0;
}
