// Prints what a device server in front of the controller costs: the whole-station read over
// tcp:// and rfc2217:// through ser2net beside the same read on the pty, a one-value
// changed-only write likewise, and both again with 100 ms of round trip added. The simulator
// is paced at 9600 baud, as the controller's line is.
#include "sim/ControllerSimulator.h"
#include "station/StationSession.h"
#include "terminal/TTerminal.h"
#include "tests/support/DelayProxy.h"
#include "tests/support/Ser2net.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

struct Figures {
    double read = 0;
    double write = 0;
};

double seconds(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e9;
}

// A paced simulator with a fresh station, so every line reads and writes the same bytes.
struct PacedStation {
    QTemporaryDir state;
    ControllerSimulator simulator {options(state.path())};
    QString device = simulator.start();

    static SimulatorOptions options(const QString& dir)
    {
        SimulatorOptions result;
        result.stateDir = dir;
        result.paced = true;
        return result;
    }
};

Figures measure(const QString& line)
{
    TTerminal terminal;
    terminal.SetComPort(0);
    terminal.SetDeviceResolver([line](int) { return line; });
    terminal.Open();
    StationSession session(terminal);
    Figures figures;
    figures.read = seconds([&] { session.read(); });
    session.config().tanks[0].hmin = 107;
    Station::WriteOptions changedOnly;
    changedOnly.changedOnly = true;
    figures.write = seconds([&] { session.write(session.prepareWrite(changedOnly)); });
    return figures;
}

// The figures through ser2net in front of a fresh station, with roundTripMs added by a relay.
Figures throughServer(const QString& accepter, const QString& scheme, int roundTripMs)
{
    PacedStation station;
    Ser2net server;
    const quint16 port = server.add(accepter, station.device);
    if (!server.start()) {
        std::fprintf(stderr, "ser2net did not start\n");
        std::exit(1);
    }
    if (roundTripMs == 0)
        return measure(Ser2net::address(scheme, port));
    DelayProxy proxy(port, roundTripMs);
    return measure(Ser2net::address(scheme, proxy.port()));
}

void printRatio(const char* what, double spent, double against, double goal)
{
    std::printf("%-52s %6.2f s / %6.2f s = %.3f", what, spent, against, spent / against);
    if (goal > 0)
        std::printf(" (goal <= %.2f)", goal);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Figures pty;
    {
        PacedStation station;
        pty = measure(station.device);
    }
    const QString tcp = QStringLiteral("tcp");
    const QString rfc2217 = QStringLiteral("rfc2217");
    const Figures raw = throughServer(Ser2net::raw(), tcp, 0);
    const Figures telnet = throughServer(Ser2net::rfc2217(), rfc2217, 0);
    const Figures far = throughServer(Ser2net::rfc2217(), rfc2217, 100);

    printRatio("station read, tcp:// / pty:", raw.read, pty.read, 1.03);
    printRatio("station read, rfc2217:// / pty:", telnet.read, pty.read, 1.03);
    printRatio("one-value changed-only write, rfc2217:// / pty:", telnet.write, pty.write, 1.05);
    printRatio("one-value changed-only write, tcp:// / pty:", raw.write, pty.write, 0);
    std::printf("with 100 ms of round trip added:\n");
    printRatio("  station read, rfc2217:// / pty:", far.read, pty.read, 1.15);
    printRatio("  one-value changed-only write, rfc2217:// / pty:", far.write, pty.write, 0);
    return 0;
}
