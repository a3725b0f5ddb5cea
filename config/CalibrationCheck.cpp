/*
 * Turns the editor's calibration rows into numbers and decides whether they form a strictly rising
 * table of volumes. Both check() overloads go through checkRows() with a row getter, one parsing
 * text and the other reading stored numbers, so the rule and the messages are the same for both.
 * calibrationCurve() parses every row itself and takes only the failing row from check().
 */
#include "config/CalibrationCheck.h"

#include "record/TankTables.h"

#include <limits>

namespace Calibration {

namespace {

const QString InputError = QStringLiteral("Ошибка ввода");
const QString NotIncreasing = QStringLiteral("Значение должно быть больше предыдущего");
const QString NoValue = QStringLiteral("нет значения");

QString lineAt(const QStringList& lines, int row)
{
    // Rows past the end of the list read as empty, so a short list fails with NoValue instead of
    // indexing out of range.
    return row < lines.size() ? lines.at(row) : QString();
}

} // namespace

ParsedLine parseLine(const QString& line)
{
    QString text = line;
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x00A0));
    if (text.isEmpty())
        return {};

    const ParsedLine invalid {ParsedLine::Invalid, 0};
    int i = 0;
    bool negative = false;
    if (text.at(0) == QLatin1Char('+') || text.at(0) == QLatin1Char('-')) {
        negative = text.at(0) == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return invalid;

    // One past the largest magnitude, so that the int32 minimum is accepted.
    const qint64 limit = qint64(std::numeric_limits<qint32>::max()) + (negative ? 1 : 0);
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return invalid;
        // qint64 cannot overflow here: the limit is tested after each digit, so magnitude never
        // gets past about 21 thousand million.
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > limit)
            return invalid;
    }
    const qint32 value = qint32(negative ? -magnitude : magnitude);
    // The check knows -1 only as a failed conversion, so a row that holds -1 is rejected too.
    if (value == -1)
        return invalid;
    return {ParsedLine::Number, value};
}

// The first failure returns at once, so by row 1 the value of the row before has been appended and
// constLast() has something to read.
template <typename RowAt>
static CalibrationCheck checkRows(int rowCount, RowAt rowAt)
{
    CalibrationCheck result;
    for (int row = 0; row < rowCount; ++row) {
        const ParsedLine parsed = rowAt(row);
        QString reason;
        if (parsed.kind == ParsedLine::Empty)
            reason = NoValue;
        else if (parsed.kind == ParsedLine::Invalid)
            reason = InputError;
        else if (row > 0 && parsed.value <= result.values.constLast())
            reason = NotIncreasing;

        if (!reason.isEmpty()) {
            result.failedRow = row;
            // The row is named by its level: with a step of 10, row 12 gives "#120: ".
            result.message = QStringLiteral("#%1: %2").arg(row * TankTable::LevelStep).arg(reason);
            return result;
        }
        result.values.append(parsed.value);
    }
    return result;
}

CalibrationCheck check(const QStringList& lines, int rowCount)
{
    return checkRows(rowCount, [&](int row) { return parseLine(lineAt(lines, row)); });
}

CalibrationCheck check(const qint32* volumes, int rowCount)
{
    // The cap keeps the reads within a table of Points values. A stored -1 counts as a number
    // here, because nothing is parsed.
    return checkRows(qMin(rowCount, TankTable::Points), [volumes](int row) {
        return ParsedLine {ParsedLine::Number, volumes[row]};
    });
}

CalibrationCurve calibrationCurve(const QStringList& lines, int rowCount)
{
    CalibrationCurve curve;
    for (int row = 0; row < rowCount; ++row) {
        CurvePoint point;
        point.level = row * TankTable::LevelStep;
        const ParsedLine parsed = parseLine(lineAt(lines, row));
        // An empty or invalid row keeps its level without a volume, and the later rows are still
        // added.
        if (parsed.kind == ParsedLine::Number)
            point.volume = parsed.value;
        curve.points.append(point);
    }
    curve.failedRow = check(lines, rowCount).failedRow;
    return curve;
}

} // namespace Calibration
