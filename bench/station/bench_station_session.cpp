// Prints what a small change costs on the paced simulator, through the station session as
// both programs drive it: a ".cfg" with one value changed (Hmin of Р#1, 100 → 107) written as
// tolv-conf-cli write does, beside reading the whole station; the same edit written after a
// read, as in the window, beside reading the configuration; and the full verified write
// beside its bytes' time on the wire.
#include "bench/support/BenchLine.h"
#include "config/ConfigFile.h"
#include "station/StationSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

double seconds(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e9;
}

void editHmin(StationSession& session)
{
    session.config().tanks[0].hmin = 107;
}

void printRatio(const char* what, double spent, double against, double goal)
{
    std::printf("%-58s %6.2f s / %6.2f s = %.2f (goal <= %.2f)\n", what, spent, against, spent / against, goal);
}

// tolv-conf-cli write of the file on the seeded station; with heldFile, on one that was
// written that file first (so it holds the file's tables, nothing above their Hmax).
double cliWrite(const QString& file, bool changedOnly, const QString& heldFile = QString())
{
    BenchLine line(true);
    if (!heldFile.isEmpty()) {
        StationSession before(line.terminal);
        before.load(heldFile, ConfigFile::DefaultLegacyOperPsw);
        before.write(before.prepareWrite());
    }
    StationSession session(line.terminal);
    Station::WriteOptions options;
    options.changedOnly = changedOnly;
    return seconds([&] {
        session.load(file, ConfigFile::DefaultLegacyOperPsw);
        session.write(session.prepareWrite(options, QStringLiteral("файле edited.cfg")));
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir files;
    const QString saved = files.filePath(QStringLiteral("station.cfg"));
    const QString edited = files.filePath(QStringLiteral("edited.cfg"));

    double stationRead = 0;
    {
        BenchLine line(true);
        StationSession session(line.terminal);
        // tolv-conf-cli read: the configuration, then every active tank's table into the file.
        stationRead = seconds([&] {
            session.read();
            session.saveToFile(saved, {});
        });
        editHmin(session);
        ConfigFile::WriteToFile(edited, session.config(), session.tables());
    }
    printRatio("one-value \".cfg\" write / whole-station read:", cliWrite(edited, false), stationRead, 1.35);
    printRatio("the same, --changed-only:", cliWrite(edited, true), stationRead, 1.2);
    // The seeded tables go on above Hmax, where the file has no points: three of them differ.
    std::printf("on a station that holds the file's tables:\n");
    printRatio("  one-value \".cfg\" write / whole-station read:", cliWrite(edited, false, saved), stationRead, 1.35);
    printRatio("  the same, --changed-only:", cliWrite(edited, true, saved), stationRead, 1.2);

    BenchLine line(true);
    StationSession session(line.terminal);
    const double configRead = seconds([&] { session.read(); });
    editHmin(session);
    Station::WriteOptions changedOnly;
    changedOnly.changedOnly = true;
    const double edit = seconds([&] { session.write(session.prepareWrite(changedOnly)); });
    printRatio("one-value edit after a read, changed only / config read:", edit, configRead, 1.3);

    // The baseline is fresh: the write reads nothing before it.
    session.config().tanks[0].hmin = 100;
    reportWireRatio("full verified write of the image:", line, [&] { session.write(session.prepareWrite()); });
    std::printf("(goal for the full verified write: ratio <= 1.05)\n");
    return 0;
}
