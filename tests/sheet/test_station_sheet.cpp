// The station sheet: what it says of a station, and that it comes out as PDF pages.
#include "record/ConfigImage.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"
#include "sheet/SheetContent.h"
#include "sheet/SheetRenderer.h"
#include "sim/StationSeed.h"

#include <QRegularExpression>
#include <QTest>
#include <QtEndian>

namespace {

// A fixed time instead of the current one, so that the heading can be compared as plain text.
const QDateTime kPrinted(QDate(2026, 12, 16), QTime(10, 15));

// Holds the two things a sheet is built from. Each test gets its own from seededStation and may
// change it freely.
struct Station {
    TTerminalConfig config;
    TankTables tables;
};

// The simulator's believable station with every table loaded, passwords set.
Station seededStation()
{
    Station station;
    // The same image goes to toConfig and to tankTables, so the tables are made for the very tanks
    // the record describes.
    const QByteArray image = StationSeed::configImage();
    ConfigImage::toConfig(image, station.config);
    const QByteArray tables = StationSeed::tankTables(image);
    for (int i = 0; i < TankTables::Count; ++i) {
        TTankTable& table = station.tables[i];
        table.Loaded = true;
        // The tables lie one after another, 1600 bytes each, with point j at 4 * j: point 123 of
        // table 2 starts at 2 * 1600 + 492 = 3692.
        for (int j = 0; j < TankTable::Points; ++j)
            table.Volumes[size_t(j)] = qFromLittleEndian<qint32>(tables.constData() + i * TankTable::Bytes + 4 * j);
    }
    // One password is set and the other empty, so that both ways of printing one are covered.
    TTerminalConfig::SetShortString(QByteArray("s3cret"), station.config.users.admin_psw);
    TTerminalConfig::SetShortString(QByteArray(), station.config.users.oper_psw);
    return station;
}

// Finds the first block with exactly this text, or returns null. The pointer leads into the list
// passed in, so the caller has to keep that list alive while using it.
const SheetBlock* blockNamed(const QList<SheetBlock>& blocks, const QString& text)
{
    for (const SheetBlock& block : blocks)
        if (block.text == text)
            return &block;
    return nullptr;
}

// Puts block texts, lines, column headers and table cells into one flat list, so that a search for
// a forbidden word need not know what kind of block it may turn up in.
QStringList everyText(const QList<SheetBlock>& blocks)
{
    QStringList all;
    for (const SheetBlock& block : blocks) {
        all << block.text << block.lines << block.headers;
        for (const QStringList& row : block.rows)
            all << row;
    }
    return all;
}

// Qt's PDF writer puts one "/Type /Page" line in each page object.
int pageCount(const QByteArray& pdf)
{
    // The newline in the pattern matters: without it the "/Type /Pages" entry of the page tree
    // would be counted as a page too.
    return int(pdf.count("/Type /Page\n"));
}

} // namespace

class TestStationSheet : public QObject {
    Q_OBJECT

private slots:
    void headingNamesSourceAndDate();
    void fieldsInTheEditorsWords_data();
    void fieldsInTheEditorsWords();
    void passwordsNeverPrinted();
    void gridsListActiveRowsWithUnits();
    void calibrationTablesOfActiveTanks();
    void tableNotReadIsSaid();
    void pdfPages_data();
    void pdfPages();
};

void TestStationSheet::headingNamesSourceAndDate()
{
    const Station station = seededStation();
    const QList<SheetBlock> blocks =
        SheetContent::build(station.config, station.tables, QStringLiteral("COM7"), kPrinted);
    QCOMPARE(blocks.first().kind, SheetBlock::Kind::Title);
    QVERIFY2(blocks.first().text.startsWith(QStringLiteral("Конфигурация АЗС: ")), qPrintable(blocks.first().text));
    QCOMPARE(blocks.first().lines,
             (QStringList {QStringLiteral("Источник: COM7"), QStringLiteral("Дата: 16.12.2026 10:15")}));
}

void TestStationSheet::fieldsInTheEditorsWords_data()
{
    QTest::addColumn<QString>("section");
    // A line holds the field's name and its value with a tab between them, and the rows compare
    // both at once.
    QTest::addColumn<QString>("line");
    QTest::newRow("parity in Russian") << QStringLiteral("Принтер") << QStringLiteral("Четность\tнет");
    QTest::newRow("port by name") << QStringLiteral("Модем") << QStringLiteral("Порт\tUART");
    QTest::newRow("unit of the exchange period") << QStringLiteral("WWW") << QStringLiteral("Период обмена, мин\t15");
    QTest::newRow("texts without quotes")
        << QStringLiteral("Регистрационная информация") << QStringLiteral("Организация\tООО \"Нефтесервис\"");
}

void TestStationSheet::fieldsInTheEditorsWords()
{
    QFETCH(QString, section);
    QFETCH(QString, line);
    const Station station = seededStation();
    const QList<SheetBlock> blocks = SheetContent::build(station.config, station.tables, QString(), kPrinted);
    const SheetBlock* block = blockNamed(blocks, section);
    QVERIFY(block);
    QCOMPARE(block->kind, SheetBlock::Kind::Fields);
    // On a failure the lines of the section are printed with '|' between them, which shows what
    // the field looks like instead.
    QVERIFY2(block->lines.contains(line), qPrintable(block->lines.join(QLatin1Char('|'))));
}

void TestStationSheet::passwordsNeverPrinted()
{
    const Station station = seededStation();
    const QList<SheetBlock> blocks = SheetContent::build(station.config, station.tables, QString(), kPrinted);
    const SheetBlock* users = blockNamed(blocks, QStringLiteral("Пользователи"));
    QVERIFY(users);
    // The password has six characters and prints as four stars, so the sheet does not give away
    // its length. An empty one is named as empty.
    QCOMPARE(users->lines, (QStringList {QStringLiteral("Администратор\t****"), QStringLiteral("Оператор\t(пусто)")}));
    for (const QString& text : everyText(blocks))
        QVERIFY2(!text.contains(QStringLiteral("s3cret")), qPrintable(text));
}

void TestStationSheet::gridsListActiveRowsWithUnits()
{
    Station station = seededStation();
    // Index 1 is the tank printed as Р#2. The rows keep their own numbers when it drops out: 1, 3,
    // 4, not 1, 2, 3.
    station.config.tanks[1].active = 0;
    const QList<SheetBlock> blocks = SheetContent::build(station.config, station.tables, QString(), kPrinted);
    const SheetBlock* tanks = blockNamed(blocks, QStringLiteral("Резервуары"));
    QVERIFY(tanks);
    QCOMPARE(tanks->headers.mid(0, 4), (QStringList {QStringLiteral("№"), QStringLiteral("Вид топлива"),
                                                     QStringLiteral("Hmin, мм"), QStringLiteral("Hmax, мм")}));
    QCOMPARE(tanks->headers.last(), QStringLiteral("H0, мм"));
    // The upper headers name groups of columns: H0 is the last column of the level gauge group.
    QCOMPARE(tanks->upperHeaders.last(), QStringLiteral("Уровнемер"));
    QStringList names;
    for (const QStringList& row : tanks->rows)
        names << row.first();
    QCOMPARE(names, (QStringList {QStringLiteral("Р#1"), QStringLiteral("Р#3"), QStringLiteral("Р#4")}));

    const SheetBlock* pumps = blockNamed(blocks, QStringLiteral("ТРК"));
    QVERIFY(pumps);
    // The group name is repeated over each of its columns, once for each of the five nozzles,
    // whose own headers are just their numbers.
    QCOMPARE(pumps->upperHeaders.count(QStringLiteral("Пистолет->Резервуар")), 5);
    QCOMPARE(pumps->headers.last(), QStringLiteral("5"));

    // With no active row left the section stays on the sheet, with a line of text in place of an
    // empty grid.
    for (int i = 0; i < ConfigLayout::FuelCount; ++i)
        station.config.fuels[i].active = 0;
    const QList<SheetBlock> noFuels = SheetContent::build(station.config, station.tables, QString(), kPrinted);
    QCOMPARE(blockNamed(noFuels, QStringLiteral("Виды топлива"))->lines, QStringList {QStringLiteral("Нет активных")});
}

void TestStationSheet::calibrationTablesOfActiveTanks()
{
    Station station = seededStation();
    station.config.tanks[1].active = 0;
    // Not a multiple of 10 on purpose: the points are 10 mm apart, so the last one at or under
    // 1234 is 1230, which is not one of the 100 mm steps either.
    station.config.tanks[2].hmax = 1234;
    const QList<SheetBlock> blocks = SheetContent::build(station.config, station.tables, QString(), kPrinted);
    QStringList captions;
    for (const SheetBlock& block : blocks)
        if (block.kind == SheetBlock::Kind::Calibration)
            captions << block.text;
    QCOMPARE(captions,
             (QStringList {QStringLiteral("Р#1: Градуировочная таблица"), QStringLiteral("Р#3: Градуировочная таблица"),
                           QStringLiteral("Р#4: Градуировочная таблица")}));

    // Every 100 mm up to Hmax, and the last point at or under Hmax.
    const SheetBlock* third = blockNamed(blocks, QStringLiteral("Р#3: Градуировочная таблица"));
    QCOMPARE(third->headers, (QStringList {QStringLiteral("Уровень, мм"), QStringLiteral("Объём, л")}));
    // The steps 0, 100 and so on to 1200 make 13 rows, and 1230 is the fourteenth.
    QCOMPARE(third->rows.size(), 14);
    QCOMPARE(third->rows.at(1).first(), QStringLiteral("100"));
    QCOMPARE(third->rows.last().first(), QStringLiteral("1230"));
    // Point 123 is the level 123 * 10 = 1230 mm.
    const qint32 last = station.tables[2].Volumes[123];
    QCOMPARE(third->rows.last().last(), QLocale(QLocale::Russian).toString(last));
    // The curve takes each point, not just the printed ones: 0 to 1230 mm in steps of 10 is 124
    // points.
    QCOMPARE(third->curve.size(), 124);
    QCOMPARE(third->curve.last(), QPointF(1230, last));

    // A tank taller than the table prints all of it.
    station.config.tanks[2].hmax = 5000;
    // The table ends at point 399, which is 3990 mm, so a greater Hmax must not lead to reading
    // past it.
    const QList<SheetBlock> tall = SheetContent::build(station.config, station.tables, QString(), kPrinted);
    QCOMPARE(blockNamed(tall, QStringLiteral("Р#3: Градуировочная таблица"))->rows.last().first(),
             QStringLiteral("3990"));
}

void TestStationSheet::tableNotReadIsSaid()
{
    Station station = seededStation();
    // The volumes are still in memory; only the flag says they did not come from the controller.
    // The sheet has to go by the flag and print neither rows nor curve.
    station.tables[0].Loaded = false;
    const QList<SheetBlock> blocks = SheetContent::build(station.config, station.tables, QString(), kPrinted);
    const SheetBlock* first = blockNamed(blocks, QStringLiteral("Р#1: Градуировочная таблица"));
    QVERIFY(first->rows.isEmpty());
    QVERIFY(first->curve.isEmpty());
    QCOMPARE(first->lines, QStringList {QStringLiteral("Таблица не считана из контроллера.")});
}

void TestStationSheet::pdfPages_data()
{
    QTest::addColumn<int>("activeTanks");
    QTest::addColumn<int>("pages");
    // The settings on the first page, three calibration tables a page after it.
    QTest::newRow("seeded station") << 4 << 3;
    // Sixteen tables at three a page need six pages, the last with one table, and the settings
    // page makes seven. The four tables of the row above need two, so three in all.
    QTest::newRow("every tank") << 16 << 7;
}

void TestStationSheet::pdfPages()
{
    QFETCH(int, activeTanks);
    QFETCH(int, pages);
    Station station = seededStation();
    // The same Hmax for each of these tanks gives tables of equal length, 26 rows from 0 to 2500
    // mm, so the number of pages depends only on the number of tanks.
    for (int i = 0; i < activeTanks; ++i) {
        station.config.tanks[i].active = 1;
        station.config.tanks[i].hmax = 2500;
    }
    const QByteArray pdf = SheetRenderer::pdf(SheetContent::build(station.config, station.tables, QString(), kPrinted));
    QVERIFY(pdf.startsWith("%PDF-"));
    QCOMPARE(pageCount(pdf), pages);
}

// Drawing the PDF uses fonts, which need a GUI application object, so the main function without
// one is not enough here.
QTEST_MAIN(TestStationSheet)
#include "test_station_sheet.moc"
