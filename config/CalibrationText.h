#pragma once
// How a calibration table reads in the editor: its number of rows, the level labels and
// the caption. No widgets here.

#include <QString>
#include <QtGlobal>

namespace Calibration {

// Rows shown for a tank of maximum level hMax: hMax / 10 + 1, at most 400. Negative
// levels give 1 row down to -9, then 0 or fewer (an empty editor).
int rowCount(qint32 hMax);

// A whole number with its digits grouped by thousands with groupSeparator.
QString groupedNumber(qint64 value, const QString& groupSeparator);

// The label of a level: whole number grouped by thousands with groupSeparator,
// left-padded to 5 characters.
QString levelLabel(int level, const QString& groupSeparator);
// The same with the system locale's group separator.
QString levelLabel(int level);

// "Р#<number>: Градуировочная таблица".
QString caption(qint32 number);

} // namespace Calibration
