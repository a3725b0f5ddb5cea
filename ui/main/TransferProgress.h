#pragma once
// Status-bar progress of a station operation: its phase and the commands done out of the
// plan's total, as the operation reports them. Hidden while nothing runs.

#include "station/StationOperation.h"

#include <QWidget>

class QLabel;
class QProgressBar;

class TransferProgress : public QWidget {
    Q_OBJECT
public:
    explicit TransferProgress(QWidget* parent = nullptr);

    void report(const Station::Progress& progress);
    void end();

    int done() const;

private:
    QLabel* FFile;
    QProgressBar* FBar;
};
