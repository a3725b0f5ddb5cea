#pragma once
// The CLI's output: text in the terminal's encoding, and the progress of a station operation.

#include "station/StationOperation.h"

#include <QString>

#include <cstdio>

void printTo(FILE* stream, const QString& text);

// "Ход: <phase>, команда N из M": live on a terminal; otherwise one line per phase, to keep
// logs short.
class ProgressPrinter {
public:
    ProgressPrinter();
    ~ProgressPrinter() { finish(); }

    void operator()(const Station::Progress& progress);
    void finish();

private:
    bool FLive;
    bool FPending = false;
    QString FPhase;
    QString FLastText;
    int FDone = 0;
    bool FPrinted = false;
};
