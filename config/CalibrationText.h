#pragma once
// How a calibration table reads in the editor: its number of rows, grouped numbers and the
// caption. No widgets here.

#include <QString>
#include <QtGlobal>

namespace Calibration {

// Rows shown for a tank of maximum level hMax: hMax / 10 + 1, at most 400. Negative
// levels give 1 row down to -9, then 0 or fewer (an empty editor).
int rowCount(qint32 hMax);

// A whole number with its digits grouped by thousands with groupSeparator.
QString groupedNumber(qint64 value, const QString& groupSeparator);

// "Р#<number>: Градуировочная таблица".
QString caption(qint32 number);

} // namespace Calibration
