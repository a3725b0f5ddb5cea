/*
 * Reads a calibration table from foreign text and fits it to the fixed level grid of a tank table.
 * readFile limits and decodes the bytes, parse finds the column layout and yields source points
 * with their line numbers, and resample places those points on grid rows, interpolating when the
 * source has its own levels. The line numbers stay with the points so that later failures can
 * still name a source line. Bad input raises a Failure; toCsv goes the other way and writes level
 * and volume pairs that parse can read.
 */
#include "config/TableImport.h"

#include "base/Failure.h"
#include "base/WindowsText.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QStringList>

#include <cmath>
#include <limits>

namespace TableImport {

namespace {

constexpr int LastRow = TankTable::Points - 1;

// Tried from the clearest sign to the weakest: a tab, then a semicolon, then a comma. A null
// result means one column. Without points, a single comma on a line is taken as a decimal one, so
// "10,5" is the value 10.5, while "10.5,200" is two cells.
QChar columnSeparator(const QString& text, const QStringList& lines)
{
    if (text.contains(QLatin1Char('\t')))
        return QLatin1Char('\t');
    if (text.contains(QLatin1Char(';')))
        return QLatin1Char(';');
    // With points for decimals, or more than one comma on a line, commas part the columns.
    if (text.contains(QLatin1Char('.')))
        return QLatin1Char(',');
    for (const QString& line : lines)
        if (line.count(QLatin1Char(',')) > 1)
            return QLatin1Char(',');
    return QChar();
}

std::optional<double> number(QString cell, bool decimalComma)
{
    // Spaces, including the non-breaking and thin ones, group digits: "1 234,5" becomes 1234.5
    // when the comma is decimal.
    for (const QChar blank : {QChar(u' '), QChar(0x00A0), QChar(0x202F), QChar(0x2009)})
        cell.remove(blank);
    if (decimalComma)
        cell.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(cell, &ok);
    // The C locale also parses words such as "inf" and "nan", which cannot be a level or a volume.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Ten significant digits with a decimal comma and no grouping: 1234.5 shows as "1234,5".
QString shown(double value)
{
    QLocale russian(QLocale::Russian);
    russian.setNumberOptions(QLocale::OmitGroupSeparator);
    return russian.toString(value, 'g', 10);
}

} // namespace

QString decode(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error too. One error sends the
    // whole text to Windows-1251; the two encodings are not mixed.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? fromWindows1251(bytes) : text;
}

QString readFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(fileName, file.errorString()));
    const QString name = QFileInfo(fileName).fileName();
    QByteArray bytes;
    // Reading line by line lets the limits stop a huge or binary file before it is all in memory,
    // and gives the messages a line number.
    for (int lineNumber = 1; !file.atEnd(); ++lineNumber) {
        // One byte more than a line may hold tells a line that is too long.
        const QByteArray line = file.readLine(MaxLineBytes + 2);
        if (line.isEmpty() && file.error() != QFileDevice::NoError)
            throw Failure(QStringLiteral("Не удалось прочитать файл \"%1\": %2").arg(fileName, file.errorString()));
        if (line.contains('\0'))
            throw Failure(QStringLiteral("%1, строка %2: двоичные данные - это не таблица градуировки")
                              .arg(name)
                              .arg(lineNumber));
        // A line of exactly MaxLineBytes plus its line feed is longer than the limit but still
        // accepted, hence the test for the ending.
        if (line.size() > MaxLineBytes && !line.endsWith('\n'))
            throw Failure(QStringLiteral("%1, строка %2: длиннее %3 знаков - это не таблица градуировки")
                              .arg(name)
                              .arg(lineNumber)
                              .arg(MaxLineBytes));
        bytes += line;
        if (bytes.size() > MaxFileBytes)
            throw Failure(QStringLiteral("%1: больше %2 МБ - таблица градуировки столько не занимает")
                              .arg(name)
                              .arg(MaxFileBytes / (1024 * 1024)));
    }
    return decode(bytes);
}

Source parse(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // Blank lines at the end must go first: in a one-column source they would otherwise count as
    // empty levels.
    while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty())
        lines.removeLast();

    const QChar separator = columnSeparator(text, lines);
    // A comma cannot both part the columns and mark decimals; with a tab, a semicolon or one
    // column it is decimal.
    const bool decimalComma = separator != QLatin1Char(',');
    Source source;
    // Stays 0 until the first numeric line, which then fixes the layout for the rest of the text.
    int columns = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNumber = i + 1;
        QStringList cells = separator.isNull() ? QStringList {lines.at(i)} : lines.at(i).split(separator);
        // Empty cells at the end are dropped, so "10;200;" has two columns. One at the start
        // stays, because it shifts the meaning of the next.
        while (!cells.isEmpty() && cells.constLast().trimmed().isEmpty())
            cells.removeLast();
        if (cells.isEmpty()) {
            // An empty cell in one column is a level left empty; elsewhere, nothing.
            if (columns == 1)
                source.points.append({0, std::nullopt, lineNumber});
            continue;
        }
        if (cells.size() > 2)
            throw Failure(QStringLiteral("строка %1: больше двух столбцов").arg(lineNumber));
        std::optional<double> values[2];
        for (int c = 0; c < cells.size(); ++c)
            values[c] = number(cells.at(c), decimalComma);
        const bool numeric = values[0] && (cells.size() == 1 || values[1]);
        // Until a number has been seen, a line that does not parse is a heading and is counted.
        // After that the same line is an error.
        if (!numeric && columns == 0) {
            ++source.skippedLines;
            continue;
        }
        if (!numeric) {
            const QString cell = cells.at(values[0] ? 1 : 0).trimmed();
            throw Failure(QStringLiteral("строка %1: \"%2\" - не число").arg(lineNumber).arg(cell));
        }
        if (columns == 0)
            columns = int(cells.size());
        if (cells.size() != columns)
            throw Failure(QStringLiteral("строка %1: %2 столбца, а выше %3")
                              .arg(lineNumber)
                              .arg(cells.size() == 1 ? QStringLiteral("один") : QStringLiteral("два"))
                              .arg(columns == 1 ? QStringLiteral("один") : QStringLiteral("два")));
        if (columns == 1) {
            source.points.append({0, values[0], lineNumber});
            continue;
        }
        // Levels have to rise strictly: resample walks the points forward once and divides by the
        // difference of neighbouring levels.
        if (!source.points.isEmpty() && *values[0] <= source.points.constLast().level)
            throw Failure(QStringLiteral("строка %1: уровень %2 не больше предыдущего %3")
                              .arg(lineNumber)
                              .arg(shown(*values[0]), shown(source.points.constLast().level)));
        source.points.append({*values[0], values[1], lineNumber});
    }
    if (columns == 0)
        throw Failure(QStringLiteral("в тексте нет ни одного числа"));
    source.twoColumns = columns == 2;
    return source;
}

// The factor scales volumes, not levels. startRow matters for a one-column source alone, where
// position stands in for the level. Rows that receive no value stay empty in the result.
Result resample(const Source& source, double factor, int startRow)
{
    Result result;
    result.volumes.resize(TankTable::Points);
    result.lines.resize(TankTable::Points);
    auto store = [&](int row, double exact, int line) {
        // Halves round away from zero: 1234.5 is stored as 1235 with a change of 0.5. The range is
        // tested before the cast, since converting a double that does not fit into qint32 is
        // undefined.
        const double whole = std::round(exact);
        if (whole < std::numeric_limits<qint32>::min() || whole > std::numeric_limits<qint32>::max())
            throw Failure(QStringLiteral("строка %1: объём %2 не помещается в таблицу").arg(line).arg(shown(exact)));
        const double change = std::abs(whole - exact);
        // Below this, the difference is the binary fraction of a decimal, not a rounding.
        if (change > 1e-6) {
            ++result.rounded;
            result.largestRounding = std::max(result.largestRounding, change);
        }
        result.volumes[row] = qint32(whole);
        result.lines[row] = line;
        if (result.firstRow < 0)
            result.firstRow = row;
        result.lastRow = row;
    };

    if (!source.twoColumns) {
        for (int k = 0; k < source.points.size(); ++k) {
            const Source::Point& point = source.points.at(k);
            // Empty points take up a row as well: from startRow 10, a value, a gap and a value
            // land on rows 10, 11 and 12, with 11 left empty.
            const int row = startRow + k;
            if (row > LastRow)
                throw Failure(QStringLiteral("строка %1: уровень %2 мм выше последнего уровня таблицы %3 мм")
                                  .arg(point.line)
                                  .arg(row * TankTable::LevelStep)
                                  .arg(LastRow * TankTable::LevelStep));
            // A gap stores nothing but extends the range once a first value exists.
            if (point.volume)
                store(row, *point.volume * factor, point.line);
            else if (result.firstRow >= 0)
                result.lastRow = row;
        }
        return result;
    }

    const QVector<Source::Point>& points = source.points;
    // Needs at least one point, which parse ensures by refusing text without numbers.
    const double first = points.constFirst().level;
    const double last = points.constLast().level;
    // Rounding inwards avoids extrapolation: a source from 1.5 to 4.2 steps fills rows 2 to 4. If
    // no grid level lies between the ends, from exceeds to and the loop does not run.
    const int from = std::max(0, int(std::ceil(first / TankTable::LevelStep)));
    const int to = std::min(LastRow, int(std::floor(last / TankTable::LevelStep)));
    qsizetype k = 0;
    for (int row = from; row <= to; ++row) {
        const double level = double(row) * TankTable::LevelStep;
        // Stops where the next point is at or above the level, so low and high enclose it. k does
        // not go back, as both rows and points rise.
        while (k + 1 < points.size() && points.at(k + 1).level < level)
            ++k;
        const Source::Point& low = points.at(k);
        const Source::Point& high = points.at(std::min(k + 1, points.size() - 1));
        if (!low.volume || !high.volume)
            continue;
        double volume = *low.volume;
        // Between 100 mm with 1000 and 200 mm with 3000, level 150 gives 1000 + 2000 * 50 / 100 =
        // 2000. At the first point, or with a single point, the low volume is used as it is and
        // nothing is divided by zero.
        if (high.level > low.level && level > low.level)
            volume += (*high.volume - *low.volume) * (level - low.level) / (high.level - low.level);
        // The factor is applied after interpolation, so rounding happens once, in store. A row
        // exactly on the upper point cites that point's line.
        store(row, volume * factor, level == high.level ? high.line : low.line);
    }
    if (result.firstRow < 0)
        throw Failure(QStringLiteral("между уровнями %1 и %2 нет ни одного уровня таблицы, кратного %3")
                          .arg(shown(first), shown(last))
                          .arg(TankTable::LevelStep));
    return result;
}

QString Result::summary(const Source& source) const
{
    QStringList parts;
    int filled = 0;
    for (const auto& volume : volumes)
        filled += volume ? 1 : 0;
    parts << QStringLiteral("Уровни %1–%2 мм, значений: %3")
                 .arg(firstRow * TankTable::LevelStep)
                 .arg(lastRow * TankTable::LevelStep)
                 .arg(filled);
    // More values than source points means that some rows were computed between points.
    if (source.twoColumns && filled > source.points.size())
        parts << QStringLiteral("между точками источника (%1) - линейная интерполяция").arg(source.points.size());
    if (rounded > 0)
        parts << QStringLiteral("округлено до целых: %1, наибольшая поправка %2")
                     .arg(rounded)
                     .arg(shown(largestRounding));
    else
        parts << QStringLiteral("округлять не пришлось");
    if (source.skippedLines > 0)
        parts << QStringLiteral("пропущено строк заголовка: %1").arg(source.skippedLines);
    return parts.join(QStringLiteral("; "));
}

QByteArray toCsv(const TTankTable& table, qint32 hmax)
{
    QByteArray csv;
    // The product is taken in qint64 so that the comparison cannot overflow. Rows end at the last
    // level not above hmax, and a negative hmax gives empty text.
    for (int row = 0; row < TankTable::Points && qint64(row) * TankTable::LevelStep <= hmax; ++row)
        csv += QByteArray::number(row * TankTable::LevelStep) + ';' + QByteArray::number(table.Volumes[size_t(row)])
               + "\r\n";
    return csv;
}

} // namespace TableImport
