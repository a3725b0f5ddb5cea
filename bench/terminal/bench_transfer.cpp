// Prints how close the configuration transfer comes to the line's own speed, what the
// verified write costs, and what decoding a whole "tanks.tbl" costs in CPU.
#include "bench/support/BenchLine.h"
#include "record/ConfigImage.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"
#include "station/StationOperation.h"
#include "terminal/TTerminal.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The write of a configuration and one changed table, each read back; prints the whole and
// the table's part (its 50 chunks and its read-back).
void reportVerifiedWrite(BenchLine& line)
{
    TTerminalConfig config;
    TankTables tables;
    StationOperation read(line.terminal);
    read.addReadConfig(config);
    read.addReadTables(tables, [] { return QList<int> {0}; });
    read.run();
    tables[0].Volumes[3] += 1;
    tables[0].Modified = true;

    QElapsedTimer table;
    double tableSeconds = 0;
    StationOperation write(line.terminal, [&](const Station::Progress& progress) {
        if (progress.fileName == TankTable::FileName && !table.isValid())
            table.start();
        if (progress.done == progress.total)
            tableSeconds = table.nsecsElapsed() / 1e9;
    });
    write.addWrite(config, tables);
    reportWireRatio("verified write, config + 1 table:", line, [&] { write.run(); });
    std::printf("%-34s %7.3f s\n", "  of which the table + read-back:", tableSeconds);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    {
        BenchLine paced(true);
        TTerminalConfig config;
        reportWireRatio("read \"config\" at 9600 baud:", paced, [&] { paced.terminal.ReadConfig(config); });
        TankTables unchanged;
        StationOperation unverified(paced.terminal);
        unverified.addWrite(config, unchanged, StationOperation::WriteOptions {false});
        reportWireRatio("write \"config\" + reload at 9600:", paced, [&] { unverified.run(); });
        reportVerifiedWrite(paced);
    }

    BenchLine unpaced(false);
    // The whole file at once is more than any command of the tool receives.
    unpaced.terminal.SetReplyLimitBytes(1 << 20);
    QList<double> cpuMs;
    QByteArray table;
    for (int run = 0; run < 20; ++run) {
        const double start = threadCpuMs();
        unpaced.terminal.ReadFile("tanks.tbl", 0, 0, table);
        cpuMs << threadCpuMs() - start;
    }
    std::sort(cpuMs.begin(), cpuMs.end());
    std::printf("read + decode \"tanks.tbl\" (%lld bytes), CPU of the terminal's thread: median %.3f ms, best %.3f ms "
                "(goal < 5 ms)\n",
                static_cast<long long>(table.size()), cpuMs.at(cpuMs.size() / 2), cpuMs.first());
    return 0;
}
