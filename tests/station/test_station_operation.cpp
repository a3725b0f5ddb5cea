// Station operations against the simulated controller: the verified write with its
// read-backs and second tries, its progress, and what a failed write says it left behind.
#include "ConfigImage.h"
#include "SimulatedLine.h"
#include "StationOperation.h"
#include "TTerminalConfig.h"
#include "TankTables.h"

#include <QTest>

namespace {

// The seeded station with table Р#2 changed, ready to be written.
struct ChangedStation {
    TTerminalConfig config;
    TTankTables tables;

    explicit ChangedStation(TTerminal& terminal)
    {
        terminal.ReadConfig(config);
        tables.ReadTankTable(terminal, 1);
        tables[1].Volumes[7] += 5;
        tables[1].Modified = true;
    }
};

} // namespace

class TestStationOperation : public QObject {
    Q_OBJECT

private slots:
    void verifiedWrite();
    void plannedCommandsGrowWithWhatIsRead();
    void refusedChunks_data();
    void refusedChunks();
};

void TestStationOperation::verifiedWrite()
{
    SimulatedLine line;
    ChangedStation station(line.terminal());
    line.simulator().clearCommands();
    QList<Station::Progress> reported;
    TStationOperation write(line.terminal(), [&](const Station::Progress& p) { reported << p; });
    write.addWrite(station.config, station.tables);
    QCOMPARE(write.plannedCommands(), 29 + 1 + 1 + 50 + 1);
    write.run();

    const QList<QByteArray> commands = line.commandsSent();
    QCOMPARE(commands.size(), 82);
    QCOMPARE(startingWith(commands.mid(0, 29), "wrfile config ").size(), 29);
    QCOMPARE(commands.at(29), QByteArray("rdfile config 0 0"));
    QCOMPARE(commands.at(30), QByteArray("reload"));
    QCOMPARE(startingWith(commands.mid(31, 50), "wrfile tanks.tbl ").size(), 50);
    QCOMPARE(commands.at(81), QByteArray("rdfile tanks.tbl 1600 1600"));
    QCOMPARE(line.simulator().file("tanks.tbl").mid(1600, 1600), station.tables[1].toBytes());
    QVERIFY(!station.tables[1].Modified);

    QCOMPARE(reported.last().done, 82);
    for (const Station::Progress& p : reported)
        QCOMPARE(p.total, 82);
    QCOMPARE(reported.last().phase, QStringLiteral("Проверка таблицы Р#2"));
}

void TestStationOperation::plannedCommandsGrowWithWhatIsRead()
{
    SimulatedLine line;
    TTerminalConfig config;
    TTankTables tables;
    QList<int> totals;
    TStationOperation read(line.terminal(), [&](const Station::Progress& p) { totals << p.total; });
    read.addReadConfig(config);
    read.addReadTables(tables, [&] { return Station::activeTablesNotLoaded(config, tables); });
    QCOMPARE(read.plannedCommands(), 1);
    read.run();
    // The seed has four active tanks, known once the configuration is read.
    QCOMPARE(totals.first(), 1);
    QCOMPARE(totals.last(), 5);
    QCOMPARE(read.plannedCommands(), 5);
    QCOMPARE(startingWith(line.commandsSent(), "rdfile tanks.tbl ").size(), 4);
}

void TestStationOperation::refusedChunks_data()
{
    QTest::addColumn<QByteArray>("refused");
    QTest::addColumn<int>("times");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("reloaded");

    QTest::newRow("config chunk, once: mended") << QByteArray("config 256") << 1 << QString() << true;
    QTest::newRow("config chunk, always")
        << QByteArray("config 256") << 0
        << QStringLiteral("config: байты по смещению 279 не совпадают с записанными и после повторной записи; "
                          "reload не выполнен\nДошло до контроллера: config — подтверждено 29 из 29 команд wrfile; "
                          "reload не отправлен. В контроллере: конфигурация записана с расхождениями, reload не "
                          "выполнен; таблицы не записаны.")
        << false;
    QTest::newRow("table chunk, always")
        << QByteArray("tanks.tbl 1632") << 0
        << QStringLiteral("Р#2: байты tanks.tbl по смещению 1632 не совпадают с записанными и после повторной "
                          "записи\nДошло до контроллера: config — подтверждено 29 из 29 команд wrfile, проверено "
                          "чтением; reload выполнен; tanks.tbl (Р#2) — подтверждено 50 из 50 команд wrfile. В "
                          "контроллере: конфигурация записана, reload выполнен; таблица Р#2 записана с "
                          "расхождениями.")
        << true;
}

void TestStationOperation::refusedChunks()
{
    QFETCH(QByteArray, refused);
    QFETCH(int, times);
    QFETCH(QString, failure);
    QFETCH(bool, reloaded);

    SimulatedLine line;
    ChangedStation station(line.terminal());
    // The controller holds other bytes than those to be written, so a refused chunk shows.
    station.config.tanks[0].hmax += 1;
    station.tables[1].Volumes[8] += 1;
    SimulatorFaults faults;
    faults.refuseWrite = refused;
    faults.refuseWriteTimes = times;
    line.simulator().setFaults(faults);
    line.simulator().clearCommands();

    TStationOperation write(line.terminal());
    write.addWrite(station.config, station.tables);
    QString shown;
    try {
        write.run();
    } catch (const TStationFailure& stop) {
        shown = stop.message();
        QVERIFY(!stop.interrupted());
    }
    QCOMPARE(shown, failure);
    const QList<QByteArray> commands = line.commandsSent();
    QCOMPARE(commands.contains("reload"), reloaded);
    // The refused chunk went out once more after the first read-back.
    const QList<QByteArray> rewrites = startingWith(commands, "wrfile " + refused + ' ');
    QCOMPARE(rewrites.size(), 2);
    if (failure.isEmpty()) {
        QCOMPARE(line.simulator().file("config"), ConfigImage::fromConfig(station.config));
        QCOMPARE(startingWith(commands, "rdfile config ").size(), 2);
    }
}

QTEST_GUILESS_MAIN(TestStationOperation)
#include "test_station_operation.moc"
