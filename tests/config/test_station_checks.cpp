// Checks across fields: a sane station raises nothing, each kind of slip is found once and
// points at the field the editor shows it in.

#include "config/ConfigFields.h"
#include "config/StationChecks.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"
#include "tests/support/DemoStation.h"

#include <QTest>

#include <functional>

using Station = DemoStation;

using Change = std::function<void(Station&)>;
// QTest keeps column values by meta-type, so the std::function must be declared as one before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(Change)

class TestStationChecks : public QObject {
    Q_OBJECT

private slots:
    void demoStationIsSane();
    void findings_data();
    void findings();
    void tableUnreadIsNotChecked();
};

// This is the baseline for the findings rows: because the untouched station raises nothing,
// whatever a row finds comes from its own change.
void TestStationChecks::demoStationIsSane()
{
    Station station;
    QCOMPARE(StationChecks::lines(StationChecks::check(station.config, station.tables)), QStringList());
    // Taller than the table holds: the table is checked up to its last level only.
    station.config.tanks[0].hmax = 5000;
    QCOMPARE(StationChecks::lines(StationChecks::check(station.config, station.tables)), QStringList());
}

// Each row holds one change to a demo station and the single finding it must cause. Item is a
// zero-based index while the text counts from 1, so item 0 reads as "Р#1". A tableRow of -1 means
// the finding is not about a calibration row. An empty line means no finding is expected, and the
// columns after it are then only fillers that findings() does not compare.
void TestStationChecks::findings_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("tableRow");

    using namespace ConfigTitles;
    QTest::newRow("hmin above hmax") << Change([](Station& s) { s.config.tanks[0].hmin = 5000; })
                                     << "Ошибка: Резервуары, Р#1, Hmin: 5000 мм не меньше Hmax 2500 мм" << TankPage << 0
                                     << Hmin << -1;
    // Hmin must be strictly below Hmax, so equality is an error too.
    QTest::newRow("hmin equal to hmax") << Change([](Station& s) { s.config.tanks[2].hmin = 1234; })
                                        << "Ошибка: Резервуары, Р#3, Hmin: 1234 мм не меньше Hmax 1234 мм" << TankPage
                                        << 2 << Hmin << -1;
    QTest::newRow("table falls") << Change([](Station& s) {
        // A repeated volume is enough to fail, since each row must exceed the one before. Rows are
        // 10 mm apart, so index 123 is reported as level 1230.
        s.tables[1].Volumes[123] = s.tables[1].Volumes[122];
    }) << "Ошибка: Резервуары, Р#2, Град. табл.: #1230: Значение должно быть больше предыдущего"
                                 << TankPage << 1 << Calibration << 123;
    // This tank's Hmax is 2500 mm, which is row 250: the last row within the height is still
    // checked.
    QTest::newRow("table falls at its top level")
        << Change([](Station& s) { s.tables[0].Volumes[250] = 0; })
        << "Ошибка: Резервуары, Р#1, Град. табл.: #2500: Значение должно быть больше предыдущего" << TankPage << 0
        << Calibration << 250;
    // Row 251 stands for 2510 mm, just above the Hmax of 2500, so the same zero goes unreported
    // there.
    QTest::newRow("table falls above hmax")
        << Change([](Station& s) { s.tables[0].Volumes[251] = 0; }) << QString() << QString() << 0 << QString() << -1;
    // SetNozzle takes the nozzle counted from 1 but the tank as a zero-based index: 4 and 7 mean
    // nozzle 4 on tank Р#8.
    QTest::newRow("nozzle on switched-off tank") << Change([](Station& s) { s.config.pumps[1].SetNozzle(4, 7); })
                                                 << "Ошибка: ТРК, №2, Пистолет->Резервуар 4: резервуар Р#8 выключен"
                                                 << PumpPage << 1 << "Пистолет->Резервуар 4" << -1;
    QTest::newRow("nozzle on no tank") << Change([](Station& s) { s.config.pumps[0].SetNozzle(5, 40); })
                                       << "Ошибка: ТРК, №1, Пистолет->Резервуар 5: нет резервуара 41" << PumpPage << 0
                                       << "Пистолет->Резервуар 5" << -1;
    // The nozzle points at the same switched-off tank index 7 as above, but the pump itself is
    // off, so its nozzles are skipped.
    QTest::newRow("switched-off pump not checked") << Change([](Station& s) { s.config.pumps[5].SetNozzle(1, 7); })
                                                   << QString() << QString() << 0 << QString() << -1;
    QTest::newRow("tank without fuel") << Change([](Station& s) { s.config.tanks[3].fuel_idx = -1; })
                                       << "Предупреждение: Резервуары, Р#4, Вид топлива: не выбран" << TankPage << 3
                                       << Fuel << -1;
    // Fuel index 1 appears in the text as fuel 2. The finding is placed on the tank that uses the
    // fuel, not on the fuel that was switched off.
    QTest::newRow("tank on switched-off fuel")
        << Change([](Station& s) { s.config.fuels[1].active = 0; })
        << "Предупреждение: Резервуары, Р#2, Вид топлива: АИ-95 (топливо 2) выключено" << TankPage << 1 << Fuel << -1;
    // Only the later of the two devices gets a finding, and its text names the earlier one: tank 4
    // is reported, tank 2 is mentioned.
    QTest::newRow("two gauges, one address") << Change([](Station& s) { s.config.tanks[3].adapter_adr = 2; })
                                             << "Предупреждение: Резервуары, Р#4, Уровнемер Адрес: уровнемер на линии "
                                                "RS485-1 с тем же адресом 2, что и Резервуары, Р#2"
                                             << TankPage << 3 << "Уровнемер Адрес" << -1;
    // Port number 2 is the line shown as RS485-1, where the third tank's gauge already has address
    // 3. Gauges and dispensers are therefore compared with each other, not just among themselves.
    QTest::newRow("gauge and dispenser, one address")
        << Change([](Station& s) { s.config.pumps[2].adapter_comport_no = 2; })
        << "Предупреждение: ТРК, №3, Контроллер Адрес: контроллер ТРК на линии RS485-1 с тем же адресом 3, что и "
           "Резервуары, Р#3"
        << PumpPage << 2 << "Контроллер Адрес" << -1;
    // The demo's gauges and dispensers share addresses 1 to 4, each group on a line of its own.
    QTest::newRow("gauge moved to the dispensers' line")
        << Change([](Station& s) { s.config.tanks[3].adapter_comport_no = 3; })
        << "Предупреждение: ТРК, №4, Контроллер Адрес: контроллер ТРК на линии RS485-2 с тем же адресом 4, что и "
           "Резервуары, Р#4"
        << PumpPage << 3 << "Контроллер Адрес" << -1;
    // Both gauges end up on port 1 with address 1. That port is RS232, where a shared address
    // raises nothing, unlike on the RS485 lines.
    QTest::newRow("one address on RS232") << Change([](Station& s) {
        s.config.tanks[0].adapter_comport_no = 1;
        s.config.tanks[1].adapter_comport_no = 1;
        s.config.tanks[1].adapter_adr = 1;
    }) << QString() << QString() << 0 << QString()
                                          << -1;
    // The address clash is the one from "two gauges, one address", but type 0 means no gauge is
    // fitted, so the address is left out of the comparison.
    QTest::newRow("gauge without a type") << Change([](Station& s) {
        s.config.tanks[3].adapter_adr = 2;
        s.config.tanks[3].adapter_type = 0;
    }) << QString() << QString() << 0 << QString()
                                          << -1;
}

void TestStationChecks::findings()
{
    QFETCH(Change, change);
    QFETCH(QString, line);
    Station station;
    change(station);
    const QList<StationFinding> found = StationChecks::check(station.config, station.tables);
    if (line.isEmpty()) {
        QCOMPARE(StationChecks::lines(found), QStringList());
        return;
    }
    // Comparing the whole list also proves that the change caused no second finding. QCOMPARE
    // leaves the function on a mismatch, so the first() calls below run only once the one expected
    // line is there.
    QCOMPARE(StationChecks::lines(found), QStringList {line});
    // The expected severity is read from the line's own prefix: a row that starts as a warning
    // must leave hasErrors false.
    QCOMPARE(StationChecks::hasErrors(found), line.startsWith(QStringLiteral("Ошибка")));
    QTEST(found.first().page, "page");
    QTEST(found.first().item, "item");
    QTEST(found.first().field, "field");
    QTEST(found.first().tableRow, "tableRow");
}

void TestStationChecks::tableUnreadIsNotChecked()
{
    Station station;
    // With the tables reset, the tanks keep their heights but have no calibration to compare, and
    // that alone must not count as a finding.
    station.tables.Reset();
    QCOMPARE(StationChecks::lines(StationChecks::check(station.config, station.tables)), QStringList());

    // Errors come before warnings whatever their order in the editor.
    station.config.tanks[0].fuel_idx = -1;
    // This puts an error on the fourth tank while the first has only a warning, so sorting by tank
    // alone would give the opposite order to the one expected below.
    station.config.tanks[3].hmin = 3000;
    const QStringList lines = StationChecks::lines(StationChecks::check(station.config, station.tables));
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).startsWith(QStringLiteral("Ошибка: Резервуары, Р#4")));
    QVERIFY(lines.at(1).startsWith(QStringLiteral("Предупреждение: Резервуары, Р#1")));
}

QTEST_GUILESS_MAIN(TestStationChecks)
#include "test_station_checks.moc"
