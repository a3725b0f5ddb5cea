// The station session against the simulated controller: a read that fails changes nothing,
// tables read on demand, the write that sends only what differs (identical tables left out,
// changed chunks of the configuration, the full write without a fresh image), the write
// refused after the line closed, and the save that asks about tables it cannot read.
#include "config/ConfigFile.h"
#include "record/ConfigImage.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"
#include "station/StationSession.h"
#include "tests/support/FailureText.h"
#include "tests/support/SimulatedLine.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

Q_DECLARE_METATYPE(SimulatorFaults)

namespace {

// Volume j of table i is i * 100000 + j, minus for odd j: recognisable and signed.
qint32 volumeOf(int i, int j)
{
    return (j % 2 ? -1 : 1) * (i * 100000 + j);
}

QByteArray tablesFile(int size = TankTables::Count * TankTable::Bytes)
{
    QByteArray bytes(TankTables::Count * TankTable::Bytes, '\0');
    for (int i = 0; i < TankTables::Count; ++i)
        for (int j = 0; j < TankTable::Points; ++j)
            qToLittleEndian<qint32>(volumeOf(i, j), bytes.data() + i * TankTable::Bytes + 4 * j);
    return bytes.left(size);
}

QList<int> chunkOffsets(const QList<int>& chunks)
{
    QList<int> offsets;
    for (int chunk : chunks)
        offsets.append(32 * chunk);
    return offsets;
}

// The seeded controller on a line, a session on it, and a folder of its own.
struct SimulatedSession {
    SimulatedLine line;
    QTemporaryDir folder;
    StationSession session {line.terminal()};
};

// The seeded image carries firmware leftovers in bytes no record uses; here they are zeros.
void clearLeftovers(ControllerSimulator& simulator)
{
    TTerminalConfig config;
    ConfigImage::toConfig(simulator.file("config"), config);
    simulator.setFile("config", ConfigImage::fromConfig(config));
}

// The edits of the configuration the changed-only write is tried with.
enum class Edit { None, Hmin, HminAndStationName };

void apply(Edit edit, TTerminalConfig& config)
{
    if (edit == Edit::None)
        return;
    config.tanks[0].hmin = 107; // byte 277: chunk 8
    if (edit == Edit::HminAndStationName)
        TTerminalConfig::SetShortString(QByteArrayLiteral("X"), config.azsinfo.organization); // chunk 0
}

} // namespace

Q_DECLARE_METATYPE(Edit)

class TestStationSession : public QObject {
    Q_OBJECT

private slots:
    void failedReadLeavesTheSessionAsItWas();
    void readTable_data();
    void readTable();
    void shortTableFails_data();
    void shortTableFails();
    void identicalTablesAreNotWritten_data();
    void identicalTablesAreNotWritten();
    void changedOnlyWritesTheDifferingChunks_data();
    void changedOnlyWritesTheDifferingChunks();
    void fullWriteWithoutAFreshImage();
    void failedChangedOnlyWriteSaysWhatReachedTheController();
    void writeRefusedOnceTheLineClosed_data();
    void writeRefusedOnceTheLineClosed();
    void editedUntilWrittenOrTakenAgain();
    void saveReadsTheTablesItNeeds();
    void saveAsksAboutTablesItCannotRead_data();
    void saveAsksAboutTablesItCannotRead();
};

void TestStationSession::failedReadLeavesTheSessionAsItWas()
{
    SimulatedSession station;
    StationSession& session = station.session;
    session.read();
    session.ReadTankTable(1);
    session.config().tanks[0].hmin = 107;
    const QByteArray record = ConfigImage::fromConfig(session.config());
    const QByteArray table = session.tables()[1].toBytes();
    const int generation = session.baseline().generation();
    const QByteArray held = session.baseline().image();

    station.line.simulator().setFaults(silentAfter(0));
    QVERIFY_THROWS_EXCEPTION(StationFailure, session.read());

    QCOMPARE(ConfigImage::fromConfig(session.config()), record);
    QVERIFY(session.tables()[1].Loaded);
    QCOMPARE(session.tables()[1].toBytes(), table);
    QVERIFY(session.baseline().valid());
    QCOMPARE(session.baseline().generation(), generation);
    QCOMPARE(session.baseline().image(), held);
    QVERIFY(session.baseline().tables()[1].Loaded);
}

void TestStationSession::readTable_data()
{
    QTest::addColumn<int>("index");

    QTest::newRow("tank 3") << 3;
    QTest::newRow("tank 0") << 0;
    QTest::newRow("tank 15") << 15;
}

void TestStationSession::readTable()
{
    QFETCH(int, index);

    SimulatedSession station;
    station.line.simulator().setFile("tanks.tbl", tablesFile());
    station.session.read();
    station.line.simulator().clearCommands();
    station.session.ReadTankTable(index);

    QCOMPARE(station.line.commandsSent(),
             QList<QByteArray> {"rdfile tanks.tbl " + QByteArray::number(TankTable::Bytes * index) + " 1600"});
    const TTankTable& table = station.session.tables()[index];
    QVERIFY(table.Loaded);
    QVERIFY(!table.Modified);
    for (int j = 0; j < TankTable::Points; ++j)
        QCOMPARE(table.Volumes[size_t(j)], volumeOf(index, j));
    QCOMPARE(station.session.baseline().tables()[index].toBytes(), table.toBytes());
}

// Zeros in place of the volumes the controller did not send would pass for a calibration;
// the table is read again when next asked for.
void TestStationSession::shortTableFails_data()
{
    QTest::addColumn<SimulatorFaults>("faults");
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<QString>("error");

    const int whole = TankTables::Count * TankTable::Bytes;
    SimulatorFaults halfReply;
    halfReply.halfReplyAtRead = 1;
    QTest::newRow("half of the reply") << halfReply << whole
                                       << QStringLiteral("таблица градуировки: контроллер вернул 800 байт из 1600");
    QTest::newRow("file ends inside the table")
        << SimulatorFaults {} << 3 * TankTable::Bytes + 100
        << QStringLiteral("таблица градуировки: контроллер вернул 100 байт из 1600");
    QTest::newRow("file ends before the table")
        << SimulatorFaults {} << 3 * TankTable::Bytes
        << QStringLiteral("таблица градуировки: контроллер вернул 0 байт из 1600");
    QTest::newRow("silence") << silentAfter(0) << whole << QStringLiteral("Таймаут");
}

void TestStationSession::shortTableFails()
{
    QFETCH(SimulatorFaults, faults);
    QFETCH(int, fileSize);
    QFETCH(QString, error);

    SimulatedSession station;
    station.line.simulator().setFile("tanks.tbl", tablesFile(fileSize));
    station.line.simulator().setFaults(faults);
    StationSession& session = station.session;

    QCOMPARE(failureText([&] { session.ReadTankTable(3); }), error);
    QVERIFY(!session.tables()[3].Loaded);
    QCOMPARE(session.tables()[3].Volumes, (std::array<qint32, TankTable::Points> {}));

    station.line.simulator().setFaults(SimulatorFaults {});
    station.line.simulator().setFile("tanks.tbl", tablesFile());
    session.ReadTankTable(3);
    QVERIFY(session.tables()[3].Loaded);
    QCOMPARE(session.tables()[3].Volumes[399], volumeOf(3, 399));
}

// A ".cfg" carries no points above a tank's Hmax; the seeded tables have them.
void clearPointsAboveHmax(ControllerSimulator& simulator)
{
    TTerminalConfig config;
    ConfigImage::toConfig(simulator.file("config"), config);
    QByteArray tables = simulator.file("tanks.tbl");
    for (int i = 0; i < TankTables::Count; ++i)
        for (int j = 0; j < TankTable::Points; ++j)
            if (TankTable::LevelStep * j > config.tanks[i].hmax)
                qToLittleEndian<qint32>(0, tables.data() + i * TankTable::Bytes + 4 * j);
    simulator.setFile("tanks.tbl", tables);
}

// A ".cfg" written back with table Р#3 changed: the session comparing it reads the station
// once, and sends only the tables that differ from the controller's.
void TestStationSession::identicalTablesAreNotWritten_data()
{
    QTest::addColumn<bool>("pointsAboveHmax");
    QTest::addColumn<bool>("skipIdentical");
    QTest::addColumn<QList<int>>("written");
    QTest::addColumn<int>("differences");

    QTest::newRow("identical left out") << false << true << QList<int> {2} << 1;
    QTest::newRow("every table of the file") << false << false << QList<int> {0, 1, 2, 3} << 1;
    // A file has no points there: the controller's stay where the file agrees up to Hmax;
    // Р#3 is written, and the loss of its points above Hmax is said.
    QTest::newRow("points above Hmax differ") << true << true << QList<int> {2} << 2;
}

void TestStationSession::identicalTablesAreNotWritten()
{
    QFETCH(bool, pointsAboveHmax);
    QFETCH(bool, skipIdentical);
    QFETCH(QList<int>, written);
    QFETCH(int, differences);

    SimulatedSession station;
    if (!pointsAboveHmax)
        clearPointsAboveHmax(station.line.simulator());
    const QString path = station.folder.filePath(QStringLiteral("station.cfg"));
    station.session.read();
    QVERIFY(station.session.saveToFile(path, {}));

    StationSession session(station.line.terminal());
    QCOMPARE(session.load(path, ConfigFile::DefaultLegacyOperPsw), QStringList {});
    session.tables()[2].Volumes[5] += 3;
    station.line.simulator().clearCommands();
    Station::WriteOptions options;
    options.skipIdenticalTables = skipIdentical;
    const StationWritePlan plan = session.prepareWrite(options, QStringLiteral("файле station.cfg"));

    QCOMPARE(station.line.commandsSent(),
             (QList<QByteArray> {"rdfile config 0 0", "rdfile tanks.tbl 0 1600", "rdfile tanks.tbl 1600 1600",
                                 "rdfile tanks.tbl 3200 1600", "rdfile tanks.tbl 4800 1600"}));
    QCOMPARE(plan.tables(), written);
    QCOMPARE(plan.differences().lines.size(), differences);
    const QString said = plan.differences().lines.join(QLatin1Char('\n'));
    QVERIFY2(said.contains(QStringLiteral("Р#3")) && !said.contains(QStringLiteral("Р#2")), qPrintable(said));

    station.line.simulator().clearCommands();
    session.write(plan);
    QList<int> expected;
    for (int index : written)
        for (int chunk : Station::chunksOf(TankTable::Bytes))
            expected.append(TankTable::Bytes * index + 32 * chunk);
    QCOMPARE(writeOffsets(station.line.commandsSent(), "tanks.tbl"), expected);
    for (int index : {0, 1, 2, 3}) {
        TTankTable held;
        held.setBytes(station.line.simulator().file("tanks.tbl").mid(index * TankTable::Bytes, TankTable::Bytes));
        QVERIFY(held.holds(session.tables()[index], session.config().tanks[index].hmax));
        QCOMPARE(session.baseline().tables()[index].toBytes(), held.toBytes());
    }
    QCOMPARE(Station::modifiedTables(session.tables()), QList<int> {});
}

void TestStationSession::changedOnlyWritesTheDifferingChunks_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("verify");
    QTest::addColumn<bool>("leftovers");
    QTest::addColumn<QList<int>>("chunks");

    QTest::newRow("one value") << Edit::Hmin << true << false << QList<int> {8};
    QTest::newRow("one value, not verified") << Edit::Hmin << false << false << QList<int> {8};
    QTest::newRow("two chunks apart") << Edit::HminAndStationName << true << false << QList<int> {0, 8};
    QTest::newRow("nothing changed") << Edit::None << true << false << QList<int> {};
    // Bytes 281-285 of chunk 8 go out as zeros; the leftovers of chunks not sent stay.
    QTest::newRow("one value beside firmware leftovers") << Edit::Hmin << true << true << QList<int> {8};
    QTest::newRow("firmware leftovers alone") << Edit::None << true << true << QList<int> {};
}

// Whatever was sent, all 898 bytes are read back before "reload".
void TestStationSession::changedOnlyWritesTheDifferingChunks()
{
    QFETCH(Edit, edit);
    QFETCH(bool, verify);
    QFETCH(bool, leftovers);
    QFETCH(QList<int>, chunks);

    SimulatedSession station;
    if (!leftovers)
        clearLeftovers(station.line.simulator());
    StationSession& session = station.session;
    session.read();
    apply(edit, session.config());
    // What the controller holds, with the record's bytes in the chunks sent.
    QByteArray expected = station.line.simulator().file("config");
    const QByteArray record = ConfigImage::fromConfig(session.config());
    for (int chunk : chunks)
        expected.replace(32 * chunk, 32, record.mid(32 * chunk, 32));
    station.line.simulator().clearCommands();
    Station::WriteOptions options;
    options.changedOnly = true;
    options.verify = verify;
    const StationWritePlan plan = session.prepareWrite(options);
    QCOMPARE(plan.configChunks(), chunks);
    QCOMPARE(station.line.commandsSent(), QList<QByteArray> {}); // the read just now is fresh

    session.write(plan);
    const QList<QByteArray> commands = station.line.commandsSent();
    QCOMPARE(writeOffsets(commands, "config"), chunkOffsets(chunks));
    QCOMPARE(commands.mid(chunks.size()), (QList<QByteArray> {"rdfile config 0 0", "reload"}));
    QCOMPARE(station.line.simulator().file("config"), expected);
    QCOMPARE(session.baseline().image(), expected);
}

// After a write that was not read back, the controller's image is not known.
void TestStationSession::fullWriteWithoutAFreshImage()
{
    SimulatedSession station;
    StationSession& session = station.session;
    session.read();
    Station::WriteOptions unverified;
    unverified.verify = false;
    session.write(session.prepareWrite(unverified));
    apply(Edit::Hmin, session.config());
    station.line.simulator().clearCommands();
    Station::WriteOptions options;
    options.changedOnly = true;
    const StationWritePlan plan = session.prepareWrite(options);
    QCOMPARE(plan.configChunks(), Station::chunksOf(ConfigLayout::ImageSize));
    session.write(plan);

    const QList<QByteArray> commands = station.line.commandsSent();
    QCOMPARE(writeOffsets(commands, "config"), chunkOffsets(Station::chunksOf(ConfigLayout::ImageSize)));
    QCOMPARE(commands.mid(29), (QList<QByteArray> {"rdfile config 0 0", "reload"}));
    QCOMPARE(station.line.simulator().file("config").left(ConfigLayout::ImageSize),
             ConfigImage::fromConfig(session.config()));
}

// The statement of what reached the controller counts the chunks the write planned.
void TestStationSession::failedChangedOnlyWriteSaysWhatReachedTheController()
{
    SimulatedSession station;
    StationSession& session = station.session;
    session.read();
    apply(Edit::HminAndStationName, session.config());
    Station::WriteOptions options;
    options.changedOnly = true;
    const StationWritePlan plan = session.prepareWrite(options);
    station.line.simulator().setFaults(silentAfter(1));

    try {
        session.write(plan);
        QFAIL("the write went through a silent controller");
    } catch (const StationFailure& failure) {
        QCOMPARE(failure.cause(), QStringLiteral("Таймаут"));
        QCOMPARE(failure.written(), QStringLiteral("Дошло до контроллера: config — подтверждено 1 из 2 команд wrfile; "
                                                   "reload не отправлен. В контроллере: конфигурация записана "
                                                   "частично, reload не выполнен."));
    }
    // Half a write: the controller holds neither what was read nor the record.
    QVERIFY(!session.baseline().valid());
}

// The question before a write may stay open while the line closes and opens on another
// controller: the write prepared before then sends nothing.
void TestStationSession::writeRefusedOnceTheLineClosed_data()
{
    QTest::addColumn<bool>("readAgain");

    QTest::newRow("closed") << false;
    QTest::newRow("closed, then read again") << true;
}

void TestStationSession::writeRefusedOnceTheLineClosed()
{
    QFETCH(bool, readAgain);

    SimulatedSession station;
    StationSession& session = station.session;
    session.read();
    apply(Edit::Hmin, session.config());
    const StationWritePlan plan = session.prepareWrite();
    station.line.terminal().Close();
    if (readAgain) {
        session.read();
        apply(Edit::Hmin, session.config());
    }
    station.line.simulator().clearCommands();

    QCOMPARE(failureText([&] { session.write(plan); }),
             QStringLiteral("Связь с контроллером прерывалась, запись не выполнена. Повторите запись, чтобы сравнить "
                            "с тем, что в нём сейчас.\nВ контроллер ничего не записано."));
    QCOMPARE(station.line.commandsSent(), QList<QByteArray> {});
}

// The window's title follows this: "*" from the first edit until the record is the
// controller's again, or a file's, or a version's.
void TestStationSession::editedUntilWrittenOrTakenAgain()
{
    SimulatedSession station;
    StationSession& session = station.session;
    QSignalSpy changes(&session, &StationSession::editedChanged);
    session.read();
    QVERIFY(!session.edited());
    QCOMPARE(changes.size(), 0);

    apply(Edit::Hmin, session.config());
    session.markEdited();
    session.markEdited();
    QVERIFY(session.edited());
    session.write(session.prepareWrite());
    QVERIFY(!session.edited());

    session.markEdited();
    session.take(TTerminalConfig(), TankTables());
    QVERIFY(!session.edited());
    // Each change once; a failed read changes nothing.
    QCOMPARE(changes.size(), 4);
    session.markEdited();
    station.line.simulator().setFaults(silentAfter(0));
    QVERIFY(!failureText([&] { session.read(); }).isEmpty());
    QVERIFY(session.edited());
}

void TestStationSession::saveReadsTheTablesItNeeds()
{
    SimulatedSession station;
    station.line.simulator().setFile("tanks.tbl", tablesFile());
    StationSession& session = station.session;
    TTerminalConfig& config = session.config();
    config.Reset();
    for (int index : {1, 4, 6}) {
        config.tanks[index].active = 1;
        config.tanks[index].hmax = 30;
    }
    // Already Loaded: its own volumes, not the controller's.
    TTankTable& own = session.tables()[4];
    own.Loaded = true;
    own.Modified = true;
    for (int j = 0; j < TankTable::Points; ++j)
        own.Volumes[size_t(j)] = j;

    const QString path = station.folder.filePath(QStringLiteral("station.cfg"));
    QVERIFY(session.saveToFile(path, [](const QStringList&, const QString&) {
        qWarning("asked about tables that were read");
        return false;
    }));

    QCOMPARE(station.line.commandsSent(),
             (QList<QByteArray> {"rdfile tanks.tbl 1600 1600", "rdfile tanks.tbl 9600 1600"}));
    StationSession loaded(station.line.terminal());
    loaded.load(path, {});
    QCOMPARE(loaded.tables()[1].Volumes[3], volumeOf(1, 3));
    QCOMPARE(loaded.tables()[6].Volumes[2], volumeOf(6, 2));
    QCOMPARE(loaded.tables()[4].Volumes[3], 3);
}

void TestStationSession::saveAsksAboutTablesItCannotRead_data()
{
    QTest::addColumn<bool>("answer");

    QTest::newRow("saved without them") << true;
    QTest::newRow("not saved") << false;
}

void TestStationSession::saveAsksAboutTablesItCannotRead()
{
    QFETCH(bool, answer);

    SimulatedSession station;
    StationSession& session = station.session;
    session.config().Reset();
    for (int index : {0, 2, 3})
        session.config().tanks[index].active = 1;
    station.line.simulator().setFaults(silentAfter(1));
    const QString path = station.folder.filePath(QStringLiteral("station.cfg"));
    QStringList asked;
    QString cause;

    const bool saved = session.saveToFile(path, [&](const QStringList& tanks, const QString& why) {
        asked = tanks;
        cause = why;
        return answer;
    });

    QCOMPARE(saved, answer);
    // The controller is taken as out of reach after the first table it does not send.
    QCOMPARE(asked, (QStringList {QStringLiteral("Р#3"), QStringLiteral("Р#4")}));
    QCOMPARE(cause, QStringLiteral("Таймаут"));
    QVERIFY(session.tables()[0].Loaded);
    QCOMPARE(QFile::exists(path), answer);
    if (answer) {
        StationSession loaded(station.line.terminal());
        loaded.load(path, {});
        QVERIFY(loaded.tables()[0].Loaded);
        QVERIFY(!loaded.tables()[2].Loaded);
    }
}

QTEST_GUILESS_MAIN(TestStationSession)
#include "test_station_session.moc"
