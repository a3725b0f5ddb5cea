// The calibration table cache against the simulated controller, and saving a ".cfg" that
// needs tables from it.
#include "ConfigFile.h"
#include "Failure.h"
#include "FailureText.h"
#include "SimulatedLine.h"
#include "TankTables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

// Lets the faults travel through QVariant as a column of test data. It has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(SimulatorFaults)

namespace {

// Volume j of table i is i * 100000 + j, minus for odd j: recognisable and signed.
qint32 volumeOf(int i, int j)
{
    // With j below 100000 no two entries of different tables match, so a read from a wrong offset
    // shows up: volumeOf(2, 399) is -200399.
    return (j % 2 ? -1 : 1) * (i * 100000 + j);
}

// The controller's file: the tables one after another, each volume a little-endian 32-bit number
// whatever the host's byte order. Entry 2 of table 3 lies at 3 * 1600 + 4 * 2 = 4808. A smaller
// size cuts the finished file, which gives the tests a table that ends early.
QByteArray tablesFile(int size = TTankTables::Count * TankTable::Bytes)
{
    QByteArray bytes(TTankTables::Count * TankTable::Bytes, '\0');
    for (int i = 0; i < TTankTables::Count; ++i)
        for (int j = 0; j < TankTable::Points; ++j)
            qToLittleEndian<qint32>(volumeOf(i, j), bytes.data() + i * TankTable::Bytes + 4 * j);
    return bytes.left(size);
}

// Puts a table in the state of one edited here: its volumes count up from base, and Loaded keeps
// it from being read over from the controller.
void modify(TTankTables& tables, int index, qint32 base)
{
    tables[index].Loaded = true;
    tables[index].Modified = true;
    for (int j = 0; j < TankTable::Points; ++j)
        tables[index].Volumes[size_t(j)] = base + j;
}

} // namespace

// Each test builds its own tables and, where it needs one, its own simulated line, so no cached
// table or recorded command passes from one test to another.
class TestTankTables : public QObject {
    Q_OBJECT

private slots:
    void reset();
    void readTankTable_data();
    void readTankTable();
    void shortTableFails_data();
    void shortTableFails();
    void failedReadIsRaisedAndReadAgain();
    void saveReadsTheTablesItNeeds();
    void saveFailsOnATableThatCannotBeRead();
};

void TestTankTables::reset()
{
    TTankTables tables;
    for (int i = 0; i < TTankTables::Count; ++i) {
        QCOMPARE(tables[i].Number, i + 1);
        QVERIFY(!tables[i].Loaded && !tables[i].Modified);
    }
    // Table 4 is changed in every field first, so that the checks after Reset tell restored fields
    // from untouched ones.
    modify(tables, 4, 7);
    tables[4].HMax = 900;
    tables[4].Number = 0;
    tables.Reset();
    QCOMPARE(tables[4].Number, 5);
    QVERIFY(!tables[4].Loaded && !tables[4].Modified);
    QCOMPARE(tables[4].Volumes, (std::array<qint32, TankTable::Points>{}));
    // HMax is the one field that Reset leaves as it was.
    QCOMPARE(tables[4].HMax, 900);
}

void TestTankTables::readTankTable_data()
{
    QTest::addColumn<int>("index");

    QTest::newRow("tank 3") << 3;
    QTest::newRow("tank 0") << 0;
    QTest::newRow("tank 15") << 15;
}

void TestTankTables::readTankTable()
{
    QFETCH(int, index);

    SimulatedLine line;
    line.simulator().setFile("tanks.tbl", tablesFile());
    TTankTables tables;
    tables.ReadTankTable(line.terminal(), index);

    // A table is fetched whole by a single command, with its byte offset in decimal: index 3 gives
    // "rdfile tanks.tbl 4800 1600".
    QCOMPARE(line.commandsSent(),
             QList<QByteArray>{"rdfile tanks.tbl " + QByteArray::number(TankTable::Bytes * index) + " 1600"});
    QVERIFY(tables[index].Loaded);
    // Volumes that came from the controller are not an edit.
    QVERIFY(!tables[index].Modified);
    for (int j = 0; j < TankTable::Points; ++j)
        QCOMPARE(tables[index].Volumes[size_t(j)], volumeOf(index, j));
}

// Zeros in place of the volumes the controller did not send would pass for a calibration.
void TestTankTables::shortTableFails_data()
{
    QTest::addColumn<SimulatorFaults>("faults");
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<QString>("error");

    // The sizes below fit table 3, the one the test reads, which starts at byte 4800.
    const int whole = TTankTables::Count * TankTable::Bytes;
    SimulatorFaults halfReply;
    halfReply.halfReplyAtRead = 1;
    QTest::newRow("half of the reply")
        << halfReply << whole << QStringLiteral("таблица градуировки: контроллер вернул 800 байт из 1600");
    // The file is 4900 bytes long, so 100 remain from offset 4800. In the next row it ends exactly
    // there and nothing remains.
    QTest::newRow("file ends inside the table")
        << SimulatorFaults{} << 3 * TankTable::Bytes + 100
        << QStringLiteral("таблица градуировки: контроллер вернул 100 байт из 1600");
    QTest::newRow("file ends before the table")
        << SimulatorFaults{} << 3 * TankTable::Bytes << QStringLiteral("таблица градуировки: контроллер вернул 0 байт из 1600");
}

void TestTankTables::shortTableFails()
{
    QFETCH(SimulatorFaults, faults);
    QFETCH(int, fileSize);
    QFETCH(QString, error);

    SimulatedLine line;
    line.simulator().setFile("tanks.tbl", tablesFile(fileSize));
    line.simulator().setFaults(faults);
    TTankTables tables;

    QCOMPARE(failureText([&] { tables.ReadTankTable(line.terminal(), 3); }), error);
    QVERIFY(!tables[3].Loaded);
    // The 800 or 100 bytes that did arrive are not stored either; the table stays as it was before
    // the read.
    QCOMPARE(tables[3].Volumes, (std::array<qint32, TankTable::Points>{}));
}

// A failed read must not pass for a calibration of zeros.
void TestTankTables::failedReadIsRaisedAndReadAgain()
{
    SimulatedLine line;
    line.simulator().setFile("tanks.tbl", tablesFile());
    // The argument is the number of commands answered before the controller goes silent, here
    // none.
    line.simulator().setFaults(silentAfter(0));
    TTankTables tables;

    QVERIFY_THROWS_EXCEPTION(Failure, tables.EnsureLoaded(line.terminal(), 2));
    QVERIFY(!tables[2].Loaded);
    QCOMPARE(tables[2].Volumes, (std::array<qint32, TankTable::Points>{}));

    line.simulator().setFaults(SimulatorFaults{});
    line.simulator().clearCommands();
    // The failed read left Loaded false, and that is what makes this call ask again.
    tables.EnsureLoaded(line.terminal(), 2);
    QVERIFY(tables[2].Loaded);
    QCOMPARE(tables[2].Volumes[399], volumeOf(2, 399));

    // Loaded: not asked again.
    line.simulator().clearCommands();
    tables.EnsureLoaded(line.terminal(), 2);
    QCOMPARE(line.commandsSent(), QList<QByteArray>{});
}

void TestTankTables::saveReadsTheTablesItNeeds()
{
    SimulatedLine line;
    line.simulator().setFile("tanks.tbl", tablesFile());
    TTerminalConfig config;
    config.Reset();
    // Three active tanks: 1 and 6 have to be read, while 4 is already in the cache.
    for (int index : {1, 4, 6}) {
        config.tanks[index].active = 1;
        config.tanks[index].hmax = 30;
    }
    TTankTables tables;
    modify(tables, 4, 0); // already Loaded: its own volumes, not the controller's

    QTemporaryDir dir;
    const QString path = dir.filePath("station.cfg");
    ConfigFile::SaveToFile(path, config, tables, line.terminal());

    // Offsets 1600 and 9600 are tables 1 and 6. Neither the loaded table 4 nor the inactive tanks
    // cost a command.
    QCOMPARE(line.commandsSent(),
             (QList<QByteArray>{"rdfile tanks.tbl 1600 1600", "rdfile tanks.tbl 9600 1600"}));
    QVERIFY(tables[1].Loaded && tables[6].Loaded);
    // Being read for a save must not mark the table as edited.
    QVERIFY(!tables[1].Modified);

    TTerminalConfig loaded;
    TTankTables loadedTables;
    // Read back into fresh objects with no controller involved, so the volumes checked next can
    // only come from the file.
    TConfigDocument::fromFile(path).Apply(loaded, loadedTables, {});
    QCOMPARE(loadedTables[1].Volumes[3], volumeOf(1, 3));
    QCOMPARE(loadedTables[6].Volumes[2], volumeOf(6, 2));
    // Entry 3 of the edited table is 0 + 3; the controller's own value would be -400003.
    QCOMPARE(loadedTables[4].Volumes[3], 3);
}

void TestTankTables::saveFailsOnATableThatCannotBeRead()
{
    SimulatedLine line;
    line.simulator().setFile("tanks.tbl", tablesFile());
    // The table of tank 0 is answered, the one of tank 2 is not.
    line.simulator().setFaults(silentAfter(1));
    TTerminalConfig config;
    config.Reset();
    config.tanks[0].active = 1;
    config.tanks[2].active = 1;
    TTankTables tables;

    QTemporaryDir dir;
    const QString path = dir.filePath("station.cfg");
    const QString raised = failureText([&] { ConfigFile::SaveToFile(path, config, tables, line.terminal()); });
    // The prefix gives the tank's number, which is its index plus one, ahead of the cause.
    QCOMPARE(raised, QStringLiteral("Р#3: Таймаут"));
    QVERIFY(tables[0].Loaded); // read before the failure, kept
    QVERIFY(!tables[2].Loaded);
    // Nothing is left at the path when a table is missing, and the listing below also rules out a
    // partial file under another name.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{});
}

QTEST_GUILESS_MAIN(TestTankTables)
#include "test_tank_tables.moc"
