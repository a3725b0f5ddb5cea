// Prints the time to save and to load a ".cfg" with 16 active tanks of 400 points each,
// against pugixml's bare parse of the same file. Goal: each under 5 ms, load within 3x.
#include "config/ConfigFile.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <pugixml.hpp>
#include <vector>

namespace {

constexpr int Runs = 200;

qint64 threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Medians of Runs timings in milliseconds: wall clock, and this thread's CPU time, which a
// busy machine disturbs less.
struct Timing {
    double wallMs;
    double cpuMs;
};

Timing measure(const std::function<void()>& run)
{
    std::vector<qint64> wall, cpu;
    for (int k = 0; k < Runs; ++k) {
        QElapsedTimer timer;
        const qint64 cpuStart = threadCpuNs();
        timer.start();
        run();
        wall.push_back(timer.nsecsElapsed());
        cpu.push_back(threadCpuNs() - cpuStart);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {double(wall[wall.size() / 2]) / 1e6, double(cpu[cpu.size() / 2]) / 1e6};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Keep freed memory in the process: on a VM where a page fault costs tens of microseconds,
    // re-faulting the same megabyte each run would swamp the figures (cold run printed apart).
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);

    TTerminalConfig config;
    config.Reset();
    TTerminalConfig::SetShortString("\xCE\xCE\xCE \xD0\xEE\xEC\xE0\xF8\xEA\xE0", config.azsinfo.organization);
    TankTables tables;
    for (int i = 0; i < ConfigLayout::TankCount; ++i) {
        config.tanks[i].active = 1;
        config.tanks[i].hmax = 3990;
        tables[i].Loaded = true;
        for (int j = 0; j < TankTable::Points; ++j)
            tables[i].Volumes[size_t(j)] = 1000 * i + 25 * j;
    }
    for (int i = 0; i < ConfigLayout::FuelCount; ++i)
        config.fuels[i].active = 1;
    for (int i = 0; i < ConfigLayout::PumpCount; ++i)
        config.pumps[i].active = 1;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.cfg"));

    QElapsedTimer cold;
    cold.start();
    ConfigFile::WriteToFile(path, config, tables);
    const double coldSaveMs = double(cold.nsecsElapsed()) / 1e6;
    {
        TTerminalConfig loaded;
        TankTables loadedTables;
        cold.restart();
        ConfigDocument::fromFile(path).Apply(loaded, loadedTables, ConfigFile::DefaultLegacyOperPsw);
    }
    const double coldLoadMs = double(cold.nsecsElapsed()) / 1e6;

    const Timing save = measure([&] { ConfigFile::WriteToFile(path, config, tables); });
    const Timing build = measure([&] { ConfigFile::toXml(config, tables); });

    TTerminalConfig loaded;
    TankTables loadedTables;
    const Timing load =
        measure([&] { ConfigDocument::fromFile(path).Apply(loaded, loadedTables, ConfigFile::DefaultLegacyOperPsw); });
    const QByteArray pathBytes = QFile::encodeName(path);
    const Timing bareParse = measure([&] {
        pugi::xml_document document;
        document.load_file(pathBytes.constData(), pugi::parse_default, pugi::encoding_utf8);
    });

    std::printf("file: %lld bytes, 16 tanks x 400 points; medians of %d runs, wall / thread CPU\n",
                static_cast<long long>(QFile(path).size()), Runs);
    const auto line = [](const char* what, Timing t) {
        std::printf("%-42s %8.3f ms %8.3f ms\n", what, t.wallMs, t.cpuMs);
    };
    line("save (document + write through QSaveFile)", save);
    line("  of which the document bytes", build);
    line("load (read + parse + apply)", load);
    line("pugixml bare parse (load_file)", bareParse);
    std::printf("first run (cold): save %.3f ms, load %.3f ms\n", coldSaveMs, coldLoadMs);
    std::printf("load / bare parse: %.2fx wall, %.2fx CPU\n", load.wallMs / bareParse.wallMs,
                load.cpuMs / bareParse.cpuMs);
    return 0;
}
