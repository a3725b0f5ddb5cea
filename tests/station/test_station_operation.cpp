// Station operations against the simulated controller: the verified write with its
// read-backs and second tries, its progress, and what a failed write says it left behind;
// the write without read-backs, its order of commands and where a failure stops it.
#include "record/ConfigImage.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"
#include "station/StationOperation.h"
#include "tests/support/SimulatedLine.h"

#include <QTest>

namespace {

// The seeded station with table Р#2 changed, ready to be written.
struct ChangedStation {
    TTerminalConfig config;
    TankTables tables;

    explicit ChangedStation(TTerminal& terminal)
    {
        // Runs a real read, so config and tables start out equal to what the controller holds.
        // Those commands land in the simulator's log too, which is why the tests clear it before
        // they write.
        StationOperation read(terminal);
        read.addReadConfig(config);
        read.addReadTables(tables, [] { return QList<int> {1}; });
        read.run();
        // Point 7 lies 28 bytes into the table, inside its first 32-byte chunk. The flag is set by
        // hand because changing Volumes directly does not set it, and addWrite() picks its tables
        // by it.
        tables[1].Volumes[7] += 5;
        tables[1].Modified = true;
    }
};

// Offsets of consecutive 32-byte chunks, the step in which wrfile commands go out. The image of
// 898 bytes takes 29 of them, at 0, 32 and so on to 896, the last one carrying 2 bytes.
QList<int> chunkOffsets(int start, int chunks)
{
    QList<int> offsets;
    for (int k = 0; k < chunks; ++k)
        offsets.append(start + 32 * k);
    return offsets;
}

// A table is 1600 bytes, hence 50 chunks by default. A smaller count describes a write cut short:
// table 5 with 11 chunks gives 8000 to 8320.
QList<int> tableChunkOffsets(int table, int chunks = 50)
{
    return chunkOffsets(TankTable::Bytes * table, chunks);
}

// Fills a table without reading it from the controller. Loaded and Modified are both set, as for a
// table that was read and then edited, and each point gets its own value, so shifted or swapped
// chunks show up in the file.
void changeTable(TankTables& tables, int index, qint32 base)
{
    tables[index].Loaded = true;
    tables[index].Modified = true;
    for (int j = 0; j < TankTable::Points; ++j)
        tables[index].Volumes[size_t(j)] = base + j;
}

// The value is given by position, not by name, so a change in what WriteOptions takes first would
// change its meaning here without an error. The tests using it expect no rdfile at all.
const StationOperation::WriteOptions Unverified {false};

} // namespace

class TestStationOperation : public QObject {
    Q_OBJECT

private slots:
    void verifiedWrite();
    void plannedCommandsGrowWithWhatIsRead();
    void refusedChunks_data();
    void refusedChunks();
    void unverifiedWrite_data();
    void unverifiedWrite();
    void failedCommandStopsTheWrite_data();
    void failedCommandStopsTheWrite();
};

void TestStationOperation::verifiedWrite()
{
    SimulatedLine line;
    ChangedStation station(line.terminal());
    line.simulator().clearCommands();
    QList<Station::Progress> reported;
    StationOperation write(line.terminal(), [&](const Station::Progress& p) { reported << p; });
    write.addWrite(station.config, station.tables);
    // The terms follow the order of sending: 29 image chunks, the image's read-back, reload, 50
    // chunks of the one changed table and that table's read-back, 82 in all.
    QCOMPARE(write.plannedCommands(), 29 + 1 + 1 + 50 + 1);
    write.run();

    const QList<QByteArray> commands = line.commandsSent();
    QCOMPARE(commands.size(), 82);
    QCOMPARE(startingWith(commands.mid(0, 29), "wrfile config ").size(), 29);
    // The image is read back before reload, so the controller is not told to take up a
    // configuration that was not confirmed.
    QCOMPARE(commands.at(29), QByteArray("rdfile config 0 0"));
    QCOMPARE(commands.at(30), QByteArray("reload"));
    QCOMPARE(startingWith(commands.mid(31, 50), "wrfile tanks.tbl ").size(), 50);
    QCOMPARE(commands.at(81), QByteArray("rdfile tanks.tbl 1600 1600"));
    QCOMPARE(line.simulator().file("tanks.tbl").mid(1600, 1600), station.tables[1].toBytes());
    QVERIFY(!station.tables[1].Modified);

    QCOMPARE(reported.last().done, 82);
    // Nothing in a write depends on what is read on the way, so the total is known from the first
    // report and must not move.
    for (const Station::Progress& p : reported)
        QCOMPARE(p.total, 82);
    QCOMPARE(reported.last().phase, QStringLiteral("Проверка таблицы Р#2"));
}

void TestStationOperation::plannedCommandsGrowWithWhatIsRead()
{
    SimulatedLine line;
    TTerminalConfig config;
    TankTables tables;
    QList<int> totals;
    StationOperation read(line.terminal(), [&](const Station::Progress& p) { totals << p.total; });
    read.addReadConfig(config);
    // The list of tables is a callback because it depends on config, which is filled only when the
    // read before it has run. Until then the plan holds one command; afterwards the four tables
    // raise it to 5.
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
    // How many times the chunk is refused: 1 lets the second try through, 0 refuses it every time.
    QTest::addColumn<int>("times");
    // Length the controller's config is cut to before the write; 898 leaves the image whole, 448
    // keeps its first 14 chunks.
    QTest::addColumn<int>("heldConfigBytes");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("reloaded");

    QTest::newRow("config chunk, once: mended") << QByteArray("config 256") << 1 << 898 << QString() << true;
    QTest::newRow("config chunk, always")
        << QByteArray("config 256") << 0 << 898
        << QStringLiteral("config: байты по смещению 279 не совпадают с записанными и после повторной записи; "
                          "reload не выполнен\nДошло до контроллера: config — подтверждено 29 из 29 команд wrfile; "
                          "reload не отправлен. В контроллере: конфигурация записана с расхождениями, reload не "
                          "выполнен; таблицы не записаны.")
        << false;
    // The bytes it does not return are not stored, however many wrfile it acknowledged.
    QTest::newRow("short config that cannot grow")
        << QByteArray("config 448") << 0 << 448
        << QStringLiteral("config: байты по смещению 448 не совпадают с записанными и после повторной записи; "
                          "reload не выполнен\nДошло до контроллера: config — подтверждено 29 из 29 команд wrfile; "
                          "reload не отправлен. В контроллере: конфигурация записана с расхождениями, reload не "
                          "выполнен; таблицы не записаны.")
        << false;
    // The configuration has been verified and reloaded before the tables start, so this failure
    // comes after reload, unlike the two above.
    QTest::newRow("table chunk, always")
        << QByteArray("tanks.tbl 1632") << 0 << 898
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
    QFETCH(int, heldConfigBytes);
    QFETCH(QString, failure);
    QFETCH(bool, reloaded);

    SimulatedLine line;
    ChangedStation station(line.terminal());
    // The controller holds other bytes than those to be written, so a refused chunk shows.
    station.config.tanks[0].hmax += 1;
    // Point 8 starts at 1600 + 4 * 8 = 1632, the chunk refused in the table row. The change to
    // point 7 alone would leave that chunk equal to the controller's, and the refusal would go
    // unnoticed.
    station.tables[1].Volumes[8] += 1;
    line.simulator().setFile("config", line.simulator().file("config").left(heldConfigBytes));
    SimulatorFaults faults;
    faults.refuseWrite = refused;
    faults.refuseWriteTimes = times;
    line.simulator().setFaults(faults);
    line.simulator().clearCommands();

    StationOperation write(line.terminal());
    write.addWrite(station.config, station.tables);
    // Stays empty when run() does not throw, which is what the row with the mended chunk expects.
    QString shown;
    try {
        write.run();
    } catch (const StationFailure& stop) {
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
        // The first read-back finds the mismatch, the second confirms the chunk sent again.
        QCOMPARE(startingWith(commands, "rdfile config ").size(), 2);
    }
}

void TestStationOperation::unverifiedWrite_data()
{
    QTest::addColumn<QList<int>>("modified");

    QTest::newRow("none: only the configuration") << QList<int> {};
    QTest::newRow("0 and 3") << QList<int> {0, 3};
    QTest::newRow("2, 5 and 15") << QList<int> {2, 5, 15};
}

void TestStationOperation::unverifiedWrite()
{
    QFETCH(QList<int>, modified);

    SimulatedLine line;
    // Kept whole, so that the comparison at the end also covers the tables that must not be
    // touched.
    const QByteArray before = line.simulator().file("tanks.tbl");
    QCOMPARE(before.size(), TankTables::Count * TankTable::Bytes);
    TTerminalConfig config;
    line.terminal().ReadConfig(config);
    line.simulator().clearCommands();
    TankTables tables;
    tables[1].Loaded = true; // loaded, not changed: not written
    // Bases are zero or negative, so signed volumes are written too: table 2 runs from -2000 to
    // -1601.
    for (int index : modified)
        changeTable(tables, index, -1000 * index);
    QList<Station::Progress> reported;
    StationOperation write(line.terminal(), [&](const Station::Progress& p) { reported << p; });
    write.addWrite(config, tables, Unverified);
    write.run();

    const QList<QByteArray> commands = line.commandsSent();
    QCOMPARE(writeOffsets(commands.mid(0, 29), "config"), chunkOffsets(0, 29));
    // With no read-back, reload directly follows the 29 image chunks, at index 29, and the tables
    // begin at 30.
    QCOMPARE(commands.value(29), QByteArray("reload"));
    QList<int> expected;
    for (int index : modified)
        expected += tableChunkOffsets(index);
    QCOMPARE(writeOffsets(commands.mid(30), "tanks.tbl"), expected);
    // The exact count rules out any further command, such as an rdfile: tables 2, 5 and 15 give 30
    // + 150 = 180.
    QCOMPARE(commands.size(), 30 + expected.size());
    QCOMPARE(line.simulator().reloadCount(), 1);
    QCOMPARE(line.simulator().file("config"), ConfigImage::fromConfig(config));

    QByteArray file = before;
    for (int index : modified) {
        // Without read-backs the acknowledged commands are enough to clear the flag.
        QVERIFY(!tables[index].Modified);
        QVERIFY(tables[index].Loaded);
        file.replace(TankTable::Bytes * index, TankTable::Bytes, tables[index].toBytes());
    }
    QCOMPARE(line.simulator().file("tanks.tbl"), file);
    QVERIFY(tables[1].Loaded && !tables[1].Modified);

    QCOMPARE(reported.last().done, commands.size());
    for (const Station::Progress& p : reported)
        QCOMPARE(p.total, commands.size());
}

void TestStationOperation::failedCommandStopsTheWrite_data()
{
    // Commands answered before the silence; the next one is sent but gets no reply. With 9
    // answered, that is the tenth chunk, at 9 * 32 = 288.
    QTest::addColumn<int>("answered");
    QTest::addColumn<QByteArray>("lastSent");
    QTest::addColumn<int>("reloads");
    // Includes the chunk left unanswered, since it was sent.
    QTest::addColumn<QList<int>>("tableChunksSent");
    // A table loses its flag only once all its chunks are answered, so one stopped halfway counts
    // as modified along with those not begun.
    QTest::addColumn<QList<int>>("stillModified");

    // Tables 2, 5 and 9 are changed; the controller answers that many commands, then falls silent.
    QTest::newRow("the image's 10th chunk")
        << 9 << QByteArray("wrfile config 288 ") << 0 << QList<int> {} << QList<int> {2, 5, 9};
    QTest::newRow("reload") << 29 << QByteArray("reload") << 0 << QList<int> {} << QList<int> {2, 5, 9};
    // The image and reload take 30 commands, table 2 takes 50, and 10 more belong to table 5. The
    // one that gets no answer is at 8000 + 10 * 32 = 8320.
    QTest::newRow("table 5's 11th chunk, after table 2")
        << 30 + 50 + 10 << QByteArray("wrfile tanks.tbl 8320 ") << 1 << tableChunkOffsets(2) + tableChunkOffsets(5, 11)
        << QList<int> {5, 9};
}

void TestStationOperation::failedCommandStopsTheWrite()
{
    QFETCH(int, answered);
    QFETCH(QByteArray, lastSent);
    QFETCH(int, reloads);
    QFETCH(QList<int>, tableChunksSent);
    QFETCH(QList<int>, stillModified);

    SimulatedLine line;
    // A uniform filler in place of the seeded image makes it visible how far the write got.
    const QByteArray original(ConfigLayout::ImageSize, 'z');
    line.simulator().setFile("config", original);
    line.simulator().setFaults(silentAfter(answered));
    TTerminalConfig config;
    config.www.port = 80;
    TankTables tables;
    for (int index : {2, 5, 9})
        changeTable(tables, index, 100 * index);
    QList<int> done;
    StationOperation write(line.terminal(), [&](const Station::Progress& p) { done << p.done; });
    write.addWrite(config, tables, Unverified);

    QVERIFY_THROWS_EXCEPTION(StationFailure, write.run());
    // The silent controller swallows the next command; nothing else may follow it.
    QTest::qWait(200);

    const QList<QByteArray> commands = line.commandsSent();
    QCOMPARE(commands.size(), answered + 1);
    QVERIFY2(commands.last().startsWith(lastSent), commands.last());
    // Progress counts answered commands, so the one that timed out is not in it.
    QCOMPARE(done.last(), answered);
    QCOMPARE(line.simulator().reloadCount(), reloads);
    QCOMPARE(writeOffsets(commands, "tanks.tbl"), tableChunksSent);
    for (int index : {2, 5, 9})
        QCOMPARE(tables[index].Modified, stillModified.contains(index));
    // The chunks answered are written; the rest of the image is untouched.
    const int imageBytes = qMin(answered, 29) * 32;
    const QByteArray image = ConfigImage::fromConfig(config);
    QCOMPARE(line.simulator().file("config").left(imageBytes), image.left(imageBytes));
    QCOMPARE(line.simulator().file("config").mid(imageBytes), original.mid(imageBytes));
}

QTEST_GUILESS_MAIN(TestStationOperation)
#include "test_station_operation.moc"
