#pragma once
// The axes of the calibration curve: where the ticks go and what they read. No widgets here.

#include <QString>
#include <QVector>

namespace Calibration {

// Ticks from low to high, step apart.
struct CurveAxis {
    double low = 0;
    double high = 0;
    double step = 1;

    // Ticks at 1, 2 or 5 times a power of ten, covering low..high; an empty range gets a few
    // steps above low. Levels and volumes are whole numbers, so the step is never below 1 and
    // no two ticks carry the same label.
    static CurveAxis covering(double low, double high);
    // Every tick, low first.
    QVector<double> ticks() const;
};

// The label of a tick: the whole number, grouped by thousands with the system locale's separator.
QString tickLabel(double value);

} // namespace Calibration
