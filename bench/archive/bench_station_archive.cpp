// Prints what the station archive costs: a version added after a write (goal < 50 ms), the
// history of a station with 1,000 versions (goal < 0.2 s), and the disk taken by 100 versions
// of the demo station (goal < 2 MB).
#include "archive/ArchivePacking.h"
#include "archive/StationRecorder.h"
#include "tests/support/DemoStation.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <vector>

namespace {

const ArchiveAuthor kAuthor {QStringLiteral("bench"), QStringLiteral("bench@example.org")};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The write of one changed value, as the program records it: the station's newest version
// read back for the tables the write did not touch, the differences, then the commit.
double addVersion(StationRecorder& recorder, DemoStation& station, int step)
{
    const DemoStation before = station;
    station.config.tanks[step % 4].hmin = qint16(step % 30000 + 1);
    QElapsedTimer timer;
    timer.start();
    recorder.recordWrite(before.config, before.tables, station.config, station.tables);
    return double(timer.nsecsElapsed()) / 1e6;
}

struct DiskUse {
    qint64 bytes = 0; // the files' sizes
    qint64 allocated = 0; // the blocks they take
};

DiskUse diskUse(const QString& folder)
{
    DiskUse use;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        struct stat info {};
        if (stat(QFile::encodeName(it.next()).constData(), &info) == 0) {
            use.bytes += info.st_size;
            use.allocated += qint64(info.st_blocks) * 512;
        }
    }
    return use;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;

    const QString small = dir.filePath(QStringLiteral("hundred"));
    {
        StationRecorder recorder(ArchiveSettings {small, QString(), kAuthor},
                                 dir.filePath(QStringLiteral("no-backups")));
        DemoStation station;
        for (int i = 0; i < 100; ++i) {
            addVersion(recorder, station, i);
            recorder.archive()->pack();
        }
    }
    const DiskUse use = diskUse(small);

    StationRecorder recorder(ArchiveSettings {dir.filePath(QStringLiteral("thousand")), QString(), kAuthor},
                             dir.filePath(QStringLiteral("no-backups")));
    const StationArchive& archive = *recorder.archive();
    DemoStation station;
    std::vector<double> adds;
    std::vector<double> packs;
    for (int i = 0; i < 1050; ++i) {
        const double add = addVersion(recorder, station, i);
        if (i >= 1000)
            adds.push_back(add);
        QElapsedTimer timer;
        timer.start();
        archive.pack();
        if ((i + 1) % ArchivePacking::PackEvery == 0)
            packs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::vector<double> lists;
    int listed = 0;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer timer;
        timer.start();
        listed = int(archive.history(QStringLiteral("АЗС_12")).size());
        lists.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    std::printf("version added after a write (median of 50, 1,000 versions before): %.1f ms, the slowest %.1f ms "
                "(goal < 50 ms)\n",
                median(adds), *std::max_element(adds.begin(), adds.end()));
    std::printf("packing %d versions, off the write's path: %.1f ms\n", ArchivePacking::PackEvery, median(packs));
    std::printf("history of a station with %d versions: %.1f ms (median of 7; goal < 200 ms)\n", listed, median(lists));
    std::printf("100 versions of the demo station: %.2f MB in files, %.2f MB in disk blocks (goal < 2 MB)\n",
                double(use.bytes) / 1048576.0, double(use.allocated) / 1048576.0);
    return 0;
}
