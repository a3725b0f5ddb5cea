/*
 * Chooses a round tick spacing for a range, widens the range to whole steps, and lists and labels
 * the ticks that result.
 */
#include "ui/calibration/CurveAxis.h"

#include "config/CalibrationText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace Calibration {

namespace {

constexpr int WantedTicks = 5;

} // namespace

CurveAxis CurveAxis::covering(double low, double high)
{
    if (high <= low)
        high = low + WantedTicks;
    const double rough = std::max(1.0, (high - low) / WantedTicks);
    // For 0..2300 the rough step is 460 and the power 100; factors 1 and 2 give 100 and 200, 5
    // gives 500, so the axis runs 0..2500.
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= rough)
            break;
    }
    return {std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

QVector<double> CurveAxis::ticks() const
{
    QVector<double> result;
    const qint64 steps = std::llround((high - low) / step);
    for (qint64 i = 0; i <= steps; ++i)
        result.append(low + double(i) * step);
    return result;
}

QString tickLabel(double value)
{
    return groupedNumber(qint64(std::llround(value)), QLocale::system().groupSeparator());
}

} // namespace Calibration
