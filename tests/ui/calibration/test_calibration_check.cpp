// The widget-free rules of the calibration editor: row counts, texts, the check of
// "Сохранить", the curve model and the curve's axes.

#include "config/CalibrationCheck.h"
#include "config/CalibrationText.h"
#include "ui/calibration/CurveAxis.h"

#include <QTest>

#include <climits>
#include <limits>

using namespace Calibration;

namespace {

// The expected texts are written out here, so a change of wording in the checked code shows up as
// a failing test.
const QString InputError = QStringLiteral("Ошибка ввода");
const QString NotIncreasing = QStringLiteral("Значение должно быть больше предыдущего");
const QString NoValue = QStringLiteral("нет значения");
const QChar Nbsp(0x00A0);

// Turns the checked numbers into the list type used in the test tables, so that QCOMPARE can
// compare them and print both sides.
QVariantList stored(const QVector<qint32>& values)
{
    QVariantList result;
    for (qint32 value : values)
        result.append(value);
    return result;
}

// An invalid QVariant marks a level without a volume. It differs from a stored 0, which is a real
// value.
const QVariant Skipped;

} // namespace

// The rules build on one another: the maximum level gives the number of rows, the check reads that
// many lines and stops at the first bad one, and the curve reads the same lines but goes on past
// bad ones. Row n stands for level n * 10 throughout.
class TestCalibrationCheck : public QObject {
    Q_OBJECT

private slots:
    void rowCountFollowsHMax_data();
    void rowCountFollowsHMax();
    void groupedNumbers_data();
    void groupedNumbers();
    void captionCarriesNumber();
    void checkRows_data();
    void checkRows();
    void failureNamesLevelOfRow();
    void curveFollowsLines();
    void axisLabelsNeverRepeat_data();
    void axisLabelsNeverRepeat();
};

// The results fit hMax / 10 + 1 with a ceiling of 400, as level 0 needs a row too. For 19 that is
// 1 + 1 = 2, and for 3990 it is 399 + 1 = 400, the last value below the cap.
void TestCalibrationCheck::rowCountFollowsHMax_data()
{
    QTest::addColumn<qint32>("hMax");
    QTest::addColumn<int>("rows");

    QTest::newRow("0") << 0 << 1;
    QTest::newRow("9") << 9 << 1;
    QTest::newRow("10") << 10 << 2;
    QTest::newRow("19") << 19 << 2;
    QTest::newRow("3990") << 3990 << 400;
    QTest::newRow("4000 capped") << 4000 << 400;
    QTest::newRow("5000 capped") << 5000 << 400;
    // The division has to come before the addition: adding to the largest qint32 first would
    // overflow.
    QTest::newRow("int max") << std::numeric_limits<qint32>::max() << 400;
    // Integer division in C++ rounds toward zero, so -5 / 10 is 0 and one row remains. Rounding
    // down would give none.
    QTest::newRow("-5 one row") << -5 << 1;
    QTest::newRow("-9") << -9 << 1;
    QTest::newRow("-10 no rows") << -10 << 0;
    // -25 / 10 is -2, and the result of -1 is passed on as it is. Code that takes a row count must
    // therefore accept a negative one, as check() does in a row further down.
    QTest::newRow("-25 fewer than none") << -25 << -1;
}

void TestCalibrationCheck::rowCountFollowsHMax()
{
    QFETCH(qint32, hMax);
    QFETCH(int, rows);

    QCOMPARE(rowCount(hMax), rows);
}

void TestCalibrationCheck::groupedNumbers_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << 0 << " "
                       << "0";
    QTest::newRow("990") << 990 << " "
                         << "990";
    QTest::newRow("1000 space") << 1000 << " "
                                << "1 000";
    QTest::newRow("1000 comma") << 1000 << ","
                                << "1,000";
    // The separator is a string supplied by the caller, here the no-break space, which keeps a
    // number from being split at a line end.
    QTest::newRow("3990 no-break space") << 3990 << QString(Nbsp)
                                         << QStringLiteral("3") + QString(Nbsp) + QStringLiteral("990");
    // Six digits behind a sign are the case where counting the minus as a digit would put a
    // separator straight after it.
    QTest::newRow("negative") << -123456 << " "
                              << "-123 456";
}

void TestCalibrationCheck::groupedNumbers()
{
    QFETCH(int, value);
    QFETCH(QString, separator);
    // QTEST compares the result with the column of that name in the current row, so "text" needs
    // no QFETCH.
    QTEST(groupedNumber(value, separator), "text");
}

void TestCalibrationCheck::captionCarriesNumber()
{
    const QString text = caption(1);
    QCOMPARE(text, QStringLiteral("Р#1: Градуировочная таблица"));
    QCOMPARE(text.at(0), QChar(0x0420)); // Cyrillic, not Latin P
}

// The values column holds what was accepted before the check stopped, so a failing row also fixes
// how far it got. The pass and fail helpers keep the two kinds of row consistent.
void TestCalibrationCheck::checkRows_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("failedRow");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QVariantList>("values");

    const QString nbsp(Nbsp);
    // Success is written as failed row -1 together with an empty message.
    auto pass = [](const char* name, const QStringList& lines, int rows, const QVariantList& values) {
        QTest::newRow(name) << lines << rows << -1 << QString() << values;
    };
    auto fail = [](const char* name, const QStringList& lines, int rows, int row, const QString& reason,
                   const QVariantList& values) {
        // The message names the level and not the row index, so a failure in row 1 begins with
        // "#10: ".
        QTest::newRow(name) << lines << rows << row << QStringLiteral("#%1: %2").arg(row * 10).arg(reason) << values;
    };

    fail("letters", {QStringLiteral("abc")}, 1, 0, InputError, {});
    fail("decimal point", {QStringLiteral("12.5")}, 1, 0, InputError, {});
    fail("decimal comma", {QStringLiteral("12,5")}, 1, 0, InputError, {});
    // Minus one is refused by itself. Other negative numbers are accepted, as the rows with -50
    // and -100 show.
    fail("minus one", {QStringLiteral("-1")}, 1, 0, InputError, {});
    // Spaces are removed before the number is judged, so this is the same -1 and cannot slip
    // through by its spelling.
    fail("minus one spaced", {QStringLiteral(" - 1 ")}, 1, 0, InputError, {});
    // A tab is not among the characters removed, unlike the space and the no-break space.
    fail("tab", {QStringLiteral("1\t0")}, 1, 0, InputError, {});
    // This row and the next two show that numbers are read in base ten, with no prefix for
    // hexadecimal.
    fail("dollar hex", {QStringLiteral("$10")}, 1, 0, InputError, {});
    fail("0x hex", {QStringLiteral("0x10")}, 1, 0, InputError, {});
    fail("x hex", {QStringLiteral("x10")}, 1, 0, InputError, {});
    fail("sign alone", {QStringLiteral("-")}, 1, 0, InputError, {});
    fail("two signs", {QStringLiteral("+-5")}, 1, 0, InputError, {});
    // One past the largest qint32. A conversion that wrapped around would yield a negative number
    // instead of an error.
    fail("above int32", {QStringLiteral("2147483648")}, 1, 0, InputError, {});
    fail("below int32", {QStringLiteral("-2147483649")}, 1, 0, InputError, {});
    // Too large even for 64 bits, so reading into a wider type and testing the range afterwards is
    // not enough unless that conversion reports overflow itself.
    fail("far above int32", {QStringLiteral("99999999999999999999")}, 1, 0, InputError, {});
    // Unicode classes these characters as digits, and QChar::isDigit accepts them, so the check
    // has to ask for 0 to 9.
    fail("non-ASCII digits", {QStringLiteral("١٢")}, 1, 0, InputError, {});
    pass("int32 bounds", {QStringLiteral("-2147483648"), QStringLiteral("2147483647")}, 2, {INT_MIN, INT_MAX});
    pass("plus sign", {QStringLiteral("+7")}, 1, {7});
    pass("leading zeros", {QStringLiteral("007")}, 1, {7});
    pass("thousands with space", {QStringLiteral("1 000")}, 1, {1000});
    pass("thousands with no-break space", {QStringLiteral("1") + nbsp + QStringLiteral("000")}, 1, {1000});
    // Without its spaces of both kinds the text is "123". They are dropped wherever they stand,
    // not just between groups of three.
    pass("spaces anywhere", {QStringLiteral(" ") + nbsp + QStringLiteral("1 2") + nbsp + QStringLiteral("3  ")}, 1,
         {123});

    // Equal is not enough, as a row must be greater than the one before. Row 0 had passed, so its
    // 100 remains in the values.
    fail("equal rows", {QStringLiteral("100"), QStringLiteral("100")}, 2, 1, NotIncreasing, {100});
    fail("falling rows", {QStringLiteral("100"), QStringLiteral("99")}, 2, 1, NotIncreasing, {100});
    pass("negative rising", {QStringLiteral("-50"), QStringLiteral("-20")}, 2, {-50, -20});
    // Row 0 has no predecessor, so a negative first value is not measured against an assumed 0.
    pass("row 0 never compared", {QStringLiteral("-100")}, 1, {-100});
    // Every row is a level up to Hmax: an empty one is refused rather than stored as 0.
    fail("empty row 0", {QStringLiteral(""), QStringLiteral("0")}, 2, 0, NoValue, {});
    // The check stops at the empty row. The 8 after it is not read, although it would be greater
    // than 5.
    fail("empty row between rising ones", {QStringLiteral("5"), QStringLiteral(""), QStringLiteral("8")}, 3, 1, NoValue,
         {5});
    fail("blank row", {QStringLiteral("5"), QStringLiteral(" ") + nbsp, QStringLiteral("8")}, 3, 1, NoValue, {5});
    fail("zeros after a failed read", {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}, 3, 1,
         NotIncreasing, {0});
    // Lines that are not there count as empty, so a short text fails at the first missing row and
    // is not read past its end.
    fail("missing last rows", {QStringLiteral("5")}, 3, 1, NoValue, {5});
    pass("lines beyond the rows ignored",
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("abc"), QStringLiteral("1")}, 2, {1, 2});
    pass("no rows", {QStringLiteral("abc")}, 0, {});
    // A negative count, which rowCount can return, behaves like zero: nothing is read and the
    // check passes without values.
    pass("fewer than no rows", {QStringLiteral("abc")}, -1, {});
}

void TestCalibrationCheck::checkRows()
{
    QFETCH(QStringList, lines);
    QFETCH(int, rows);
    QFETCH(int, failedRow);
    QFETCH(QString, message);
    QFETCH(QVariantList, values);

    const CalibrationCheck result = check(lines, rows);
    QCOMPARE(result.failedRow, failedRow);
    QCOMPARE(result.passed(), failedRow < 0);
    QCOMPARE(result.message, message);
    QCOMPARE(stored(result.values), values);
}

void TestCalibrationCheck::failureNamesLevelOfRow()
{
    QStringList lines;
    // Row n holds n + 1, a rising table in which row 11 has the value 12.
    for (int row = 0; row < 20; ++row)
        lines.append(QString::number(row + 1));
    // Read as 11 once the space is gone, which is less than the 12 of row 11. Row 12 fails, and
    // its level is 120.
    lines[12] = QStringLiteral("1 1");
    QCOMPARE(check(lines, 20).message, QStringLiteral("#120: Значение должно быть больше предыдущего"));
    // An exponent is not accepted, so this is an input error and not the number 1000.
    lines[12] = QStringLiteral("1e3");
    QCOMPARE(check(lines, 20).message, QStringLiteral("#120: Ошибка ввода"));
}

// Unlike the check, the curve does not stop at a bad line: it keeps a point for each row and
// leaves the volume out where the line gives none. The 5 after 10 breaks the rising order but
// still has a volume, so it can be drawn. Five lines for six rows leave the last point without
// one.
void TestCalibrationCheck::curveFollowsLines()
{
    const CalibrationCurve curve = calibrationCurve(
        {QStringLiteral("10"), QStringLiteral(""), QStringLiteral("abc"), QStringLiteral("5"), QStringLiteral("20")},
        6);

    QCOMPARE(curve.points.size(), 6);
    QVariantList volumes;
    for (int row = 0; row < curve.points.size(); ++row) {
        QCOMPARE(curve.points.at(row).level, row * 10);
        volumes.append(curve.points.at(row).volume ? QVariant(*curve.points.at(row).volume) : QVariant());
    }
    QCOMPARE(volumes, (QVariantList {10, Skipped, Skipped, 5, 20, Skipped}));
    // The failed row is the first one the check would refuse, here the empty row 1, although row 3
    // falls below row 0 as well.
    QCOMPARE(curve.failedRow, 1);

    QCOMPARE(calibrationCurve({QStringLiteral("10"), QStringLiteral(""), QStringLiteral("5")}, 3).failedRow, 1);
    QCOMPARE(calibrationCurve({QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("15")}, 3).failedRow, -1);
    QVERIFY(calibrationCurve({QStringLiteral("10")}, 0).points.isEmpty());
}

// A flat or nearly flat table once gave a step below 1 and labels such as "0 0 0 1 1 1".
void TestCalibrationCheck::axisLabelsNeverRepeat_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");

    // Low and high are equal, so a step derived from their distance would be 0 and the ticks would
    // not advance.
    QTest::newRow("flat at zero") << 0.0 << 0.0;
    QTest::newRow("volumes up to 1") << 0.0 << 1.0;
    QTest::newRow("volumes up to 2") << 0.0 << 2.0;
    QTest::newRow("volumes up to 4") << 0.0 << 4.0;
    QTest::newRow("volumes down to -1") << -1.0 << 0.0;
    // Flat but far from zero, so the axis has to be widened around the value itself.
    QTest::newRow("flat at 1000") << 1000.0 << 1000.0;
    QTest::newRow("1000 to 1003") << 1000.0 << 1003.0;
    QTest::newRow("a full table") << -500.0 << 123456.0;
}

void TestCalibrationCheck::axisLabelsNeverRepeat()
{
    QFETCH(double, low);
    QFETCH(double, high);

    const CurveAxis axis = CurveAxis::covering(low, high);
    const QVector<double> ticks = axis.ticks();
    // Even a flat table needs two ticks, or the axis would have no length to scale by.
    QVERIFY(ticks.size() >= 2);
    // The first and last ticks must enclose the data, so that no point of the curve falls outside
    // the axis.
    QVERIFY(ticks.first() <= low);
    QVERIFY(ticks.last() >= high);
    QStringList labels;
    for (double tick : ticks)
        labels << tickLabel(tick);
    QStringList distinct = labels;
    distinct.removeDuplicates();
    // removeDuplicates keeps the first of equal labels, so the lists match just when no label
    // occurs twice. Labels are compared and not ticks, because different ticks such as 0.2 and 0.4
    // could round to the same text.
    QVERIFY2(distinct == labels, qPrintable(labels.join(QLatin1Char(' '))));
}

// Runs without an application object: these rules need neither an event loop nor a display.
QTEST_APPLESS_MAIN(TestCalibrationCheck)
#include "test_calibration_check.moc"
