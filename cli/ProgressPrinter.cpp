#include "cli/ProgressPrinter.h"

#include <unistd.h>

void printTo(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

ProgressPrinter::ProgressPrinter()
    : FLive(isatty(STDERR_FILENO))
{
}

void ProgressPrinter::operator()(const Station::Progress& progress)
{
    // "Ход: " first, so that no line a script looks for ("Версия архива: НОМЕР") can be
    // taken for a progress line of the same phase, or the other way round.
    const QString text =
        QStringLiteral("Ход: %1, команда %2 из %3").arg(progress.phase).arg(progress.done).arg(progress.total);
    if (FLive) {
        printTo(stderr, QLatin1Char('\r') + text + QStringLiteral("\x1b[K"));
        FPending = true;
        return;
    }
    // A phase is printed when its last command has ended.
    if (progress.phase != FPhase && FDone > 0 && !FPrinted)
        printTo(stderr, FLastText + QLatin1Char('\n'));
    if (progress.phase != FPhase)
        FPrinted = false;
    FPhase = progress.phase;
    FLastText = text;
    FDone = progress.done;
    if (progress.done == progress.total && !FPrinted) {
        printTo(stderr, text + QLatin1Char('\n'));
        FPrinted = true;
    }
}

void ProgressPrinter::finish()
{
    if (FPending)
        printTo(stderr, QStringLiteral("\n"));
    FPending = false;
}
