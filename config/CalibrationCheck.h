#pragma once
// The check that "Сохранить" runs over the editor's rows, the same check over a stored
// table, and the parsed rows the calibration curve is drawn from.

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace Calibration {

struct ParsedLine {
    enum Kind { Empty, Number, Invalid };
    Kind kind = Empty;
    qint32 value = 0; // meaningful for Number only
};

// A line with every ordinary and non-breaking space removed: nothing left is Empty; an
// optional sign and decimal digits within 32 bits are a Number, except -1, which stands
// for "not a number"; anything else (hex, letters, a decimal point, a tab) is Invalid.
ParsedLine parseLine(const QString& line);

struct CalibrationCheck {
    // One entry per row checked: the value stored for it. On a failure it ends just
    // before the failing row.
    QVector<qint32> values;
    int failedRow = -1;
    // "#<level>: <reason>" for the failing row.
    QString message;

    bool passed() const { return failedRow < 0; }
};

// Rows 0 to rowCount - 1 of lines (missing lines count as empty): every row is up to the
// tank's Hmax, so none may be empty ("нет значения"), and each must be a number greater
// than the one before; row 0 is not compared. Stops at the first failing row.
CalibrationCheck check(const QStringList& lines, int rowCount);
// The same over rows 0 to rowCount - 1 of a stored table, whose values are all numbers.
CalibrationCheck check(const qint32* volumes, int rowCount);

struct CurvePoint {
    int level = 0;
    std::optional<qint32> volume; // nothing for an empty or invalid row
};

struct CalibrationCurve {
    QVector<CurvePoint> points; // one per row, in level order
    int failedRow = -1; // as check() finds it
};

CalibrationCurve calibrationCurve(const QStringList& lines, int rowCount);

} // namespace Calibration
