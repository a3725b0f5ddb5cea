// The differences between two configurations, in the editor's words.
#include "base/WindowsText.h"
#include "config/ConfigDiff.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"

#include <QTest>

#include <functional>

namespace {

using Change = std::function<void(TTerminalConfig&, TankTables&)>;

// Compares two copies of one small station after one has been changed, and checks the report word
// for word. lines() takes the change from its row as a function, applies it to the second copy and
// hands both to differences(), which fixes how the two sides are called. The result holds warnings
// and lines apart, and text() puts the warnings first. The expected texts rest on the numbers
// station() sets, so changing its tanks or volumes means changing the rows too.
struct Station {
    TTerminalConfig config;
    TankTables tables;
};

// A small station: one fuel, two tanks with tables read, one pump, a modem and passwords.
Station station()
{
    Station s;
    TTerminalConfig& c = s.config;
    c.Reset();
    TTerminalConfig::SetShortString(toWindows1251(QStringLiteral("АЗС-7")), c.azsinfo.name);
    c.fuels[0] = {1, 92, {}};
    TTerminalConfig::SetShortString(toWindows1251(QStringLiteral("АИ-92")), c.fuels[0].name);
    // Hmax 2350 makes entries 0 to 235 the used part of this tank's table; the next tank, with
    // Hmax 1000, uses entries 0 to 100. Rows about points above Hmax depend on these two limits.
    c.tanks[0] = {1, 0, 2, 2, 7, -5, 100, 2350};
    c.tanks[1] = {1, 0, 0, 0, 0, 0, 50, 1000};
    c.pumps[0] = {1, 1, 3, 9, 0, 1, ConfigLayout::NoIndex, ConfigLayout::NoIndex, ConfigLayout::NoIndex};
    c.modem = {1, 4, {}, {}, {}};
    TTerminalConfig::SetShortString("internet", c.modem.apn);
    c.printer.baudrate = 9600;
    TTerminalConfig::SetShortString("1234", c.users.admin_psw);
    for (int i = 0; i < 2; ++i) {
        s.tables[i].Loaded = true;
        // Fills the table to its last entry, past Hmax as well, so there is something to lose up
        // there. Entry 12 of tank 1 holds 125, and entry 100 of tank 2 holds 1000 + 1000 + 5 =
        // 2005.
        for (int j = 0; j < TankTable::Points; ++j)
            s.tables[i].Volumes[size_t(j)] = 1000 * i + 10 * j + 5;
    }
    return s;
}

ConfigDifferences differences(const Station& before, const Station& after)
{
    // The side names are in the case that follows "в", because they are put into sentences such as
    // "Конфигурация в редакторе пуста".
    return ConfigDiff::compare(before.config, before.tables, after.config, after.tables,
                               {QStringLiteral("контроллере"), QStringLiteral("редакторе")});
}

} // namespace

class TestConfigDiff : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void emptySideSaidFirst_data();
    void emptySideSaidFirst();
    void fileBeforeKnowsNoHiddenData();
};

void TestConfigDiff::lines_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("no difference") << Change([](TTerminalConfig&, TankTables&) {})
                                   << QStringList {QStringLiteral("нет различий")};
    QTest::newRow("number") << Change([](TTerminalConfig& c, TankTables&) { c.tanks[0].hmax = 2400; })
                            << QStringList {QStringLiteral("Резервуары, Р#1, Hmax: 2350 → 2400")};
    QTest::newRow("choice by the editor's text")
        << Change([](TTerminalConfig& c, TankTables&) { c.tanks[0].adapter_type = 3; })
        << QStringList {QStringLiteral("Резервуары, Р#1, Уровнемер Тип: Гамма → Сенсор")};
    QTest::newRow("nozzle by its tank") << Change([](TTerminalConfig& c, TankTables&) {
        // P2 held index 1, which is shown as tank 2 with the fuel of that tank; no index is shown
        // as a dash.
        c.pumps[0].P2 = ConfigLayout::NoIndex;
    }) << QStringList {QStringLiteral("ТРК, №1, Пистолет->Резервуар 2: 2 [АИ-92] → -")};
    QTest::newRow("text quoted") << Change([](TTerminalConfig& c, TankTables&) {
        TTerminalConfig::SetShortString("inet.mts", c.modem.apn);
    }) << QStringList {QStringLiteral("Модем, APN: \"internet\" → \"inet.mts\"")};
    QTest::newRow("printer speed") << Change([](TTerminalConfig& c, TankTables&) { c.printer.baudrate = 19200; })
                                   << QStringList {QStringLiteral("Принтер, Скорость: 9600 → 19200")};
    // The line must carry neither the old nor the new password.
    QTest::newRow("password only said to change")
        << Change([](TTerminalConfig& c, TankTables&) { TTerminalConfig::SetShortString("9999", c.users.admin_psw); })
        << QStringList {QStringLiteral("Пользователи, Администратор: изменён")};
    QTest::newRow("table values") << Change([](TTerminalConfig&, TankTables& t) {
        for (int j = 12; j <= 14; ++j)
            t[0].Volumes[size_t(j)] += 1;
    })
                                  << QStringList {QStringLiteral("Резервуары, Р#1, 120 мм: 125 → 126"),
                                                  QStringLiteral("Резервуары, Р#1, 130 мм: 135 → 136"),
                                                  QStringLiteral("Резервуары, Р#1, 140 мм: 145 → 146")};
    QTest::newRow("one table value with its volumes")
        << Change([](TTerminalConfig&, TankTables& t) { t[1].Volumes[0] = 7; })
        << QStringList {QStringLiteral("Резервуары, Р#2, 0 мм: 1005 → 7")};
    QTest::newRow("table levels beyond the first few") << Change([](TTerminalConfig&, TankTables& t) {
        // Seven levels change. The first five, 10 to 200 mm, get a line each, and the last two,
        // 210 and 300 mm, are only counted.
        for (int j : {1, 3, 4, 8, 20, 21, 30})
            t[0].Volumes[size_t(j)] = -1;
    }) << QStringList {QStringLiteral("Резервуары, Р#1, 10 мм: 15 → -1"),
                       QStringLiteral("Резервуары, Р#1, 30 мм: 35 → -1"),
                       QStringLiteral("Резервуары, Р#1, 40 мм: 45 → -1"),
                       QStringLiteral("Резервуары, Р#1, 80 мм: 85 → -1"),
                       QStringLiteral("Резервуары, Р#1, 200 мм: 205 → -1"),
                       QStringLiteral("Резервуары, Р#1, Град. табл.: и ещё 2 уровня")};
    // One Enter too many once moved every volume a level down and said only how many changed.
    QTest::newRow("a table shifted one level down")
        << Change([](TTerminalConfig&, TankTables& t) {
               // Goes from the top down so that each entry takes its neighbour's value before that
               // one is overwritten; going up would copy entry 100 into all the rest. Entries 101
               // to 235 then differ within Hmax, 135 levels: five are listed and 130 counted.
               // Entries 236 to 399 are the 164 values above Hmax.
               for (int j = TankTable::Points - 1; j > 100; --j)
                   t[0].Volumes[size_t(j)] = t[0].Volumes[size_t(j - 1)];
           })
        << QStringList {
               QStringLiteral("Резервуары, Р#1, 1010 мм: 1015 → 1005"),
               QStringLiteral("Резервуары, Р#1, 1020 мм: 1025 → 1015"),
               QStringLiteral("Резервуары, Р#1, 1030 мм: 1035 → 1025"),
               QStringLiteral("Резервуары, Р#1, 1040 мм: 1045 → 1035"),
               QStringLiteral("Резервуары, Р#1, 1050 мм: 1055 → 1045"),
               QStringLiteral("Резервуары, Р#1, Град. табл.: и ещё 130 уровней"),
               QStringLiteral(
                   "Резервуары, Р#1, Град. табл.: будут потеряны 164 значения выше Hmax, уровни 2360–3990 мм")};
    // A file has no points above Hmax: its zeros there change nothing until the table is written.
    QTest::newRow("points above Hmax kept") << Change([](TTerminalConfig&, TankTables& t) {
        for (int j = 101; j < TankTable::Points; ++j)
            t[1].Volumes[size_t(j)] = 0;
    }) << QStringList {QStringLiteral("нет различий")};
    QTest::newRow("points above Hmax lost")
        << Change([](TTerminalConfig&, TankTables& t) {
               // One real change within Hmax is what makes the loss worth reporting, as the row
               // before has the same zeros and expects no difference. Entries 101 to 399 are 299
               // values.
               t[1].Volumes[100] += 1;
               for (int j = 101; j < TankTable::Points; ++j)
                   t[1].Volumes[size_t(j)] = 0;
           })
        << QStringList {
               QStringLiteral("Резервуары, Р#2, 1000 мм: 2005 → 2006"),
               QStringLiteral(
                   "Резервуары, Р#2, Град. табл.: будут потеряны 299 значений выше Hmax, уровни 1010–3990 мм")};
    QTest::newRow("switched-off item loses its data")
        << Change([](TTerminalConfig& c, TankTables&) { c.tanks[1] = {}; })
        << QStringList {QStringLiteral("Резервуары, Р#2: вкл → выкл"),
                        QStringLiteral("Резервуары, Р#2: выключен, будут потеряны Hmin 50, Hmax 1000")};
    QTest::newRow("table not read before")
        << Change([](TTerminalConfig&, TankTables& t) {
               // Only the second copy has this table loaded. Its volumes are not compared with the
               // zeros of an unread table; one line says there is nothing to compare with.
               t[2].Loaded = true;
               t[2].Volumes[0] = 1;
           })
        << QStringList {
               QStringLiteral("Резервуары, Р#3, Град. табл.: не с чем сравнить, таблица не считана в контроллере")};
}

void TestConfigDiff::lines()
{
    QFETCH(Change, change);
    QFETCH(QStringList, expected);
    const Station before = station();
    Station after = station();
    change(after.config, after.tables);
    const ConfigDifferences found = differences(before, after);
    // Both copies have active entries, so no row here may bring up the warning about an empty
    // side.
    QVERIFY(found.warnings.isEmpty());
    QCOMPARE(found.text(), expected);
}

void TestConfigDiff::emptySideSaidFirst_data()
{
    QTest::addColumn<bool>("editorEmpty");
    QTest::addColumn<QString>("warning");
    QTest::newRow("editor") << true << QStringLiteral("Конфигурация в редакторе пуста");
    QTest::newRow("baseline") << false << QStringLiteral("Конфигурация в контроллере пуста");
}

void TestConfigDiff::emptySideSaidFirst()
{
    QFETCH(bool, editorEmpty);
    QFETCH(QString, warning);
    Station full = station();
    Station empty;
    empty.config.Reset();
    // Gives both sides the same printer settings; the side must count as empty although its
    // printer has a speed.
    empty.config.printer = full.config.printer;
    const ConfigDifferences found = editorEmpty ? differences(full, empty) : differences(empty, full);
    QCOMPARE(found.warnings, QStringList {warning});
    QCOMPARE(found.text().constFirst(), warning);
    // The empty side is "after" in one row and "before" in the other, so the switch of tank 1 is
    // reported in opposite directions.
    QVERIFY(found.lines.contains(QStringLiteral("Резервуары, Р#1: %1")
                                     .arg(editorEmpty ? QStringLiteral("вкл → выкл") : QStringLiteral("выкл → вкл"))));
}

void TestConfigDiff::fileBeforeKnowsNoHiddenData()
{
    // A file read from a controller that keeps data in a switched-off tank and points above Hmax.
    Station file = station();
    Station controller = station();
    // Switched off in both records, but here with limits 10 and 900 left in it.
    controller.config.tanks[5] = {0, 0, 0, 0, 0, 0, 10, 900};
    // Entry 300 is level 3000 mm, far above this tank's Hmax of 1000, where the first side holds
    // 4005.
    controller.tables[1].Volumes[300] = 1;
    // The third member is set here and left out in differences(). With it, neither the leftover
    // limits nor the point above Hmax may show up as a difference.
    const ConfigDiff::Sides sides {QStringLiteral("файле a.cfg"), QStringLiteral("контроллере"), true};
    const ConfigDifferences found =
        ConfigDiff::compare(file.config, file.tables, controller.config, controller.tables, sides);
    QCOMPARE(found.text(), QStringList {QStringLiteral("нет различий")});
}

QTEST_GUILESS_MAIN(TestConfigDiff)
#include "test_config_diff.moc"
