// Tables from a certificate: the numbers as spreadsheets write them, resampling to the
// table's levels without going beyond the source, rounding reported, and CSV out.

#include "base/Failure.h"
#include "config/TableImport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace TableImport;

namespace {

// Rows first..last of a result as "level=volume", "level=-" for an empty one.
QStringList rows(const Result& result, int first, int last)
{
    // Levels are the row number times 10, in millimetres. An empty row prints as "-", so a level
    // without a volume can't be taken for a stored 0.
    QStringList text;
    for (int row = first; row <= last; ++row) {
        const auto& volume = result.volumes.at(row);
        text << QStringLiteral("%1=%2").arg(row * 10).arg(volume ? QString::number(*volume) : QStringLiteral("-"));
    }
    return text;
}

// Returns the message of the Failure the action raises, or an empty string when it raises none, so
// a comparison with an expected message also fails if nothing was thrown. Exceptions of other
// types pass through to the test.
QString failure(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Failure& failure) {
        return failure.message();
    }
    return QString();
}

} // namespace

// Qt Test runs the private slots; a slot ending in _data fills the table of rows for the slot of
// the same name. Most tests here chain parse, which turns text into a Source, and resample, which
// takes the factor and fills the table's rows.
class TestTableImport : public QObject {
    Q_OBJECT

private slots:
    void numbersAsSpreadsheetsWrite_data();
    void numbersAsSpreadsheetsWrite();
    void twoColumnsInterpolateInsideOnly();
    void oneColumnFromTheStartRow();
    void roundingIsReported();
    void badTextNamesItsLine_data();
    void badTextNamesItsLine();
    void csvUpToHmax();
    void wrongFileStopsEarly_data();
    void wrongFileStopsEarly();
};

void TestTableImport::numbersAsSpreadsheetsWrite_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("factor");
    // The expected rows 0 to 2, that is levels 0, 10 and 20, after multiplying by the factor and
    // rounding: 0,0153 by 1000 is 15.3 and is stored as 15.
    QTest::addColumn<QStringList>("stored");

    // U+00A0 here and U+202F in the same row are the no-break spaces that can group thousands.
    // Both must be accepted along with the plain space in "1 000".
    const QString nbsp(QChar(0x00A0));
    QTest::newRow("tab, decimal comma, m³")
        << "0\t0,0\n10\t0,0153\n20\t0,0441\n"
        << 1000.0 << QStringList {QStringLiteral("0=0"), QStringLiteral("10=15"), QStringLiteral("20=44")};
    // Halves go up, not to the nearest even number: 0.5 becomes 1 and 15.5 becomes 16.
    QTest::newRow("semicolon, decimal point")
        << "0;0.5\r\n10;15.5\r\n20;44\r\n"
        << 1.0 << QStringList {QStringLiteral("0=1"), QStringLiteral("10=16"), QStringLiteral("20=44")};
    QTest::newRow("comma between columns, points for decimals")
        << "0,0.5\n10,15.25\n20,44.0" << 1.0
        << QStringList {QStringLiteral("0=1"), QStringLiteral("10=15"), QStringLiteral("20=44")};
    QTest::newRow("thousands with spaces")
        << QStringLiteral("0;1 000\n10;2") + nbsp + QStringLiteral("500\n20;12") + QChar(0x202F)
               + QStringLiteral("345,5")
        << 1.0 << QStringList {QStringLiteral("0=1000"), QStringLiteral("10=2500"), QStringLiteral("20=12346")};
    // The heading has commas of its own besides the semicolon, and they must not affect how the
    // lines below it are split.
    QTest::newRow("heading skipped") << "Уровень, мм;Объём, м³\n0;0\n10;1\n20;2" << 1.0
                                     << QStringList {QStringLiteral("0=0"), QStringLiteral("10=1"),
                                                     QStringLiteral("20=2")};
    // Here the comma is the decimal sign. Taken as a column separator, the same text would give
    // levels 0, 1 and 2 with volume 5 each, and level 10 would stay empty.
    QTest::newRow("one column, decimal comma")
        << "0,5\n1,5\n2,5" << 10.0
        << QStringList {QStringLiteral("0=5"), QStringLiteral("10=15"), QStringLiteral("20=25")};
    // A separator with nothing after it is not a third column, and a blank line in two-column text
    // takes no level. In one-column text a blank line does count, see oneColumnFromTheStartRow.
    QTest::newRow("trailing separators and blank lines")
        << "0;1;\n10;2;\n\n20;3;\n\n"
        << 1.0 << QStringList {QStringLiteral("0=1"), QStringLiteral("10=2"), QStringLiteral("20=3")};
}

void TestTableImport::numbersAsSpreadsheetsWrite()
{
    QFETCH(QString, text);
    QFETCH(double, factor);
    QTEST(rows(resample(parse(text), factor), 0, 2), "stored");
}

void TestTableImport::twoColumnsInterpolateInsideOnly()
{
    // A certificate every 50 mm from 25 to 175 mm, in m³.
    const Source source = parse(QStringLiteral("25\t1,000\n75\t2,000\n125\t4,000\n175\t4,500\n"));
    QVERIFY(source.twoColumns);
    const Result result = resample(source, 1000);
    // The first multiple of 10 not below 25 is 30, row 3; the last not above 175 is 170, row 17.
    QCOMPARE(result.firstRow, 3);
    QCOMPARE(result.lastRow, 17);
    // Levels under the first source point stay empty instead of being extrapolated. Level 30 is 5
    // mm into a 50 mm step from 1000 to 2000: 1000 + 1000 * 5 / 50 = 1100.
    QCOMPARE(rows(result, 0, 3), (QStringList {QStringLiteral("0=-"), QStringLiteral("10=-"), QStringLiteral("20=-"),
                                               QStringLiteral("30=1100")}));
    // The rows on either side of the source point at 75 use different segments: 70 gives 1000 +
    // 1000 * 45 / 50 = 1900, and 80 gives 2000 + 2000 * 5 / 50 = 2200.
    QCOMPARE(rows(result, 7, 8), (QStringList {QStringLiteral("70=1900"), QStringLiteral("80=2200")}));
    QCOMPARE(rows(result, 12, 13), (QStringList {QStringLiteral("120=3800"), QStringLiteral("130=4050")}));
    QCOMPARE(rows(result, 17, 18), (QStringList {QStringLiteral("170=4450"), QStringLiteral("180=-")}));
    QCOMPARE(result.rounded, 0);

    // The source's own levels stored as given; levels past 3990 are not the table's.
    const Result exact = resample(parse(QStringLiteral("3980;7\n4000;9\n")), 1);
    // The point at 4000 has no row, yet it still serves as the upper end for 3990, which lies
    // halfway between 7 and 9.
    QCOMPARE(rows(exact, 398, 399), (QStringList {QStringLiteral("3980=7"), QStringLiteral("3990=8")}));
}

void TestTableImport::oneColumnFromTheStartRow()
{
    // Each line takes the next row from 123 on, so the blank line keeps its place and leaves 1240
    // empty. The final line break adds no row.
    const Result result = resample(parse(QStringLiteral("5\n\n8\n")), 1, 123);
    QCOMPARE(rows(result, 122, 126),
             (QStringList {QStringLiteral("1220=-"), QStringLiteral("1230=5"), QStringLiteral("1240=-"),
                           QStringLiteral("1250=8"), QStringLiteral("1260=-")}));
    QCOMPARE(result.firstRow, 123);
    QCOMPARE(result.lastRow, 125);
    // Three lines from row 398 need 3980, 3990 and 4000. With one column a level past the table is
    // a failure, while a two-column source may run beyond it.
    QCOMPARE(failure([] { resample(parse(QStringLiteral("1\n2\n3")), 1, 398); }),
             QStringLiteral("строка 3: уровень 4000 мм выше последнего уровня таблицы 3990 мм"));
}

void TestTableImport::roundingIsReported()
{
    // Times 1000 these are 10.4, 20.6 and 30.1, so every value changes when rounded and the
    // corrections are 0.4, 0.4 and 0.1.
    const Source source = parse(QStringLiteral("0;0,0104\n10;0,0206\n20;0,0301"));
    const Result result = resample(source, 1000);
    QCOMPARE(rows(result, 0, 2),
             (QStringList {QStringLiteral("0=10"), QStringLiteral("10=21"), QStringLiteral("20=30")}));
    QCOMPARE(result.rounded, 3);
    // Compared with a tolerance, since 0.4 has no exact binary form.
    QVERIFY(qAbs(result.largestRounding - 0.4) < 1e-9);
    QCOMPARE(result.summary(source),
             QStringLiteral("Уровни 0–20 мм, значений: 3; округлено до целых: 3, наибольшая поправка 0,4"));
    // Decimal fractions that are whole after the factor are not roundings.
    QCOMPARE(resample(parse(QStringLiteral("0,001\n0,003\n0,007")), 1000).rounded, 0);
}

void TestTableImport::badTextNamesItsLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("letters in a value") << "0;1\n10;abc\n"
                                        << "строка 2: \"abc\" - не число";
    QTest::newRow("levels fall") << "0;1\n20;2\n10;3"
                                 << "строка 3: уровень 10 не больше предыдущего 20";
    // Levels must rise strictly: two points at one level leave no interval to interpolate over.
    QTest::newRow("levels repeat") << "0;1\n0;2"
                                   << "строка 2: уровень 0 не больше предыдущего 0";
    QTest::newRow("three columns") << "0;1;2"
                                   << "строка 1: больше двух столбцов";
    QTest::newRow("columns change") << "0;1\n5\n"
                                    << "строка 2: один столбца, а выше два";
    // The heading is skipped as in a good table, which leaves nothing to read.
    QTest::newRow("nothing") << "Уровень\n\n"
                             << "в тексте нет ни одного числа";
    // The first multiple of 10 from 3 upwards is 10, already past 7, so no row would be filled.
    QTest::newRow("no level of the table") << "3;1\n7;2"
                                           << "между уровнями 3 и 7 нет ни одного уровня таблицы, кратного 10";
    // The limit applies after the factor: 3000000 * 1000 exceeds 2147483647, the largest signed
    // 32-bit value. Only resample knows the factor, so the line number has to travel with the
    // parsed values.
    QTest::newRow("beyond 32 bits") << "0;1\n10;3000000"
                                    << "строка 2: объём 3000000000 не помещается в таблицу";
}

void TestTableImport::badTextNamesItsLine()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    // Both calls run inside the lambda, as either may raise the failure. Only the 32-bit row uses
    // factor 1000; the others keep their numbers as written.
    QCOMPARE(failure([&] { resample(parse(text), text.contains(QLatin1String("3000000")) ? 1000 : 1); }), message);
}

void TestTableImport::csvUpToHmax()
{
    TTankTable table;
    // Volume 0 is -5, so the sign is covered too.
    for (int j = 0; j < TankTable::Points; ++j)
        table.Volumes[size_t(j)] = 100 * j - 5;
    // The last line is the highest level not above the limit, 20 for 25. A limit past the table
    // stops at its last point, and a negative one gives no lines at all.
    QCOMPARE(toCsv(table, 25), QByteArray("0;-5\r\n10;95\r\n20;195\r\n"));
    QCOMPARE(toCsv(table, 5000).count('\n'), TankTable::Points);
    QCOMPARE(toCsv(table, -1), QByteArray());
    // What export writes, import reads back unchanged.
    const Result back = resample(parse(QString::fromLatin1(toCsv(table, 3990))), 1);
    // Export up to 3990 writes a line for every point, so each row read back holds a volume and
    // can be dereferenced.
    for (int j = 0; j < TankTable::Points; ++j)
        QCOMPARE(*back.volumes.at(j), table.Volumes[size_t(j)]);
}

void TestTableImport::wrongFileStopsEarly_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("message");
    // The rest of the file is zeros, as a disk image or a database would have them.
    QTest::newRow("200 MB, no text after the heading")
        << QByteArray("Уровень;Объём\n") << qint64(200) * 1024 * 1024 << QStringLiteral("строка 2: двоичные");
    // A size of 0 leaves the file at just the start bytes.
    QTest::newRow("one endless line") << QByteArray(100000, '1') << qint64(0) << QStringLiteral("строка 1: длиннее");
    // A line is 7 bytes and the division rounds down, so one more repeat goes past the limit: for
    // a limit of 20, 20 / 7 + 1 = 3 lines make 21 bytes. The lines are short and plain text, so
    // that neither of the other two checks stops the reading first.
    QTest::newRow("lines past a table's size")
        << QByteArray("10;100\n").repeated(int(MaxFileBytes / 7) + 1) << qint64(0) << QStringLiteral("больше 4 МБ");
}

void TestTableImport::wrongFileStopsEarly()
{
    QFETCH(QByteArray, start);
    QFETCH(qint64, size);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("table.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(start), start.size());
    if (size > 0)
        QVERIFY(file.resize(size)); // sparse: costs the disk nothing
    // Closed before reading, so that the buffered bytes are in the file.
    file.close();
    const QString text = failure([&] { readFile(file.fileName()); });
    // The message opens with the bare file name, not the path in the temporary directory.
    QVERIFY2(text.startsWith(QStringLiteral("table.csv")) && text.contains(message), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestTableImport)
#include "test_table_import.moc"
