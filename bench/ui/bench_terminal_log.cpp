// The cost of adding one received chunk to the terminal log, at the start of a run and after
// 10 MB have been received, in 64-byte chunks of controller output (hex lines with CR LF).
// The later cost must stay close to the first, also once the log drops its oldest lines.

#include "bench/ui/ControllerOutput.h"
#include "ui/terminal/TerminalPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kChunkBytes = 64;
constexpr qint64 kFillBytes = 10 * 1024 * 1024;
constexpr int kMeasuredChunks = 4000;

struct Cost {
    double appendUs; // median of AppendLog alone
    double withPaintUs; // median of AppendLog and the repaint the event loop then does
};

double medianUs(std::vector<qint64>& ns)
{
    std::nth_element(ns.begin(), ns.begin() + ns.size() / 2, ns.end());
    return ns[ns.size() / 2] / 1000.0;
}

// Medians, since other programs on the machine make single chunks slow now and then.
Cost measure(TerminalPage& page, const QByteArray& data, qint64& offset)
{
    std::vector<qint64> append;
    std::vector<qint64> withPaint;
    for (int i = 0; i < kMeasuredChunks; ++i, offset += kChunkBytes) {
        QElapsedTimer timer;
        timer.start();
        page.AppendLog(data.mid(offset % data.size(), kChunkBytes));
        append.push_back(timer.nsecsElapsed());
        QCoreApplication::processEvents();
        withPaint.push_back(timer.nsecsElapsed());
    }
    return {medianUs(append), medianUs(withPaint)};
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    TerminalPage page;
    // Each chunk shown as it comes, so that the figures are the cost of one chunk.
    page.setShowIntervalMs(0);
    page.resize(775, 420);
    page.show();
    QCoreApplication::processEvents();

    const QByteArray data = controllerOutput(kFillBytes);
    qint64 offset = 0;

    const Cost first = measure(page, data, offset);
    QElapsedTimer fill;
    fill.start();
    while (offset < kFillBytes) {
        page.AppendLog(data.mid(offset % data.size(), kChunkBytes));
        offset += kChunkBytes;
        if ((offset / kChunkBytes) % 256 == 0)
            QCoreApplication::processEvents();
    }
    const double fillSeconds = fill.elapsed() / 1000.0;
    const qint64 filled = offset;
    const Cost later = measure(page, data, offset);

    const int lines = page.findChild<QPlainTextEdit*>(QStringLiteral("mLog"))->document()->blockCount();
    std::printf("terminal log, %d-byte chunks, median of %d chunks per figure\n", kChunkBytes, kMeasuredChunks);
    std::printf("  at start:          append %7.1f us/chunk, with repaint %7.1f us/chunk\n", first.appendUs,
                first.withPaintUs);
    std::printf("  after %4.1f MB:    append %7.1f us/chunk, with repaint %7.1f us/chunk\n", filled / 1024.0 / 1024.0,
                later.appendUs, later.withPaintUs);
    std::printf("  ratio later/first: append %7.2f,          with repaint %7.2f\n", later.appendUs / first.appendUs,
                later.withPaintUs / first.withPaintUs);
    std::printf("  log lines: %d; filling %.1f MB took %.1f s\n", lines, filled / 1024.0 / 1024.0, fillSeconds);
    return 0;
}
