#pragma once
// Calibration tables as they come from a tank's certificate or a spreadsheet: one column of
// volumes, or two columns of level and volume at any level step, resampled to the table's
// 10-unit levels; and the table as CSV, "level;volume" per line.

#include "record/TankTables.h"

#include <QString>
#include <QVector>

#include <optional>

namespace TableImport {

// The numbers of a pasted or imported text, before resampling.
struct Source {
    struct Point {
        double level = 0; // the level column; unused for one column
        // Nothing for an empty cell of one column, which leaves its level empty.
        std::optional<double> volume;
        int line = 0; // 1-based line of the text
    };
    QVector<Point> points;
    bool twoColumns = false;
    // Leading lines without a number, taken for headings.
    int skippedLines = 0;
};

// The text of a CSV file: spreadsheets save it as UTF-8 or in the Windows code page.
QString decode(const QByteArray& bytes);

// A table's source is small: 400 levels, or some thousands of lines at a finer level step.
inline constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;
inline constexpr int MaxLineBytes = 256;

// The text of the file at fileName, read a line at a time: stops with Failure at the first
// line no table holds (longer than MaxLineBytes, or with a zero byte) and past MaxFileBytes,
// so that a wrong file is told before it is read whole. Raises Failure when it cannot be
// opened.
QString readFile(const QString& fileName);

// Columns split by tab, else semicolon, else comma; a comma is a decimal comma unless it
// separates columns. Spaces and non-breaking spaces group thousands. Levels of two columns
// must rise. Raises Failure "строка N: …" for a line that is no number, and for a text with
// no numbers at all.
Source parse(const QString& text);

struct Result {
    // One entry per table row 0..399: the volume to store, or nothing where the source has
    // no value (outside its levels).
    QVector<std::optional<qint32>> volumes;
    // The line of the source each stored volume came from (the lower point of an
    // interpolation); 0 where nothing is stored.
    QVector<int> lines;
    int firstRow = -1;
    int lastRow = -1;
    // Values that were not whole after the factor and interpolation, and the largest change
    // rounding made.
    int rounded = 0;
    double largestRounding = 0;

    // What the preview says: the rows filled, rounding, headings skipped.
    QString summary(const Source& source) const;
};

// One column fills rows from startRow down; two columns are interpolated linearly at every
// 10-unit level inside their first and last level, never beyond. Volumes are multiplied by
// factor (1000 for m³ into litres) and rounded to whole numbers. Raises Failure when a value
// leaves the 32-bit range or the rows pass level 3990.
Result resample(const Source& source, double factor, int startRow = 0);

// Rows 0 up to the last row at or below hmax (at most 399), "level;volume" and CRLF each.
QByteArray toCsv(const TTankTable& table, qint32 hmax);

} // namespace TableImport
