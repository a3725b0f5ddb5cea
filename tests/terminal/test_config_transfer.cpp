// ReadConfig and WriteConfig against the simulated controller.
#include "ConfigImage.h"
#include "Failure.h"
#include "FailureText.h"
#include "RecordBytes.h"
#include "SimulatedLine.h"

#include <QTest>

#include <cstring>

using namespace ConfigLayout;

Q_DECLARE_METATYPE(SimulatorFaults)

namespace {

TTerminalConfig markedConfig()
{
    TTerminalConfig config;
    std::memset(static_cast<void*>(&config), 0xEE, sizeof config);
    return config;
}

} // namespace

class TestConfigTransfer : public QObject {
    Q_OBJECT

private slots:
    void readConfig_data();
    void readConfig();
    void failedReadLeavesTheRecord_data();
    void failedReadLeavesTheRecord();
    void writeConfig();
    void failedChunkStopsTheWrite();
    void failedReloadIsRaised();
};

void TestConfigTransfer::readConfig_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<int>("filledRecordBytes");

    QTest::newRow("empty reply") << 0 << 0;
    QTest::newRow("140: six bytes of fuel 2") << 140 << 100 + 13 * 2 + 6;
    QTest::newRow("150: azsinfo and fuels 0 to 2") << 150 << 100 + 13 * 3;
    QTest::newRow("898") << ImageSize << int(sizeof(TTerminalConfig));
    QTest::newRow("longer, the rest ignored") << 1000 << int(sizeof(TTerminalConfig));
}

void TestConfigTransfer::readConfig()
{
    QFETCH(int, fileSize);
    QFETCH(int, filledRecordBytes);

    SimulatedLine line;
    line.simulator().setFile("config", patternImage(fileSize));
    TTerminalConfig config = markedConfig();
    const QByteArray before = recordBytes(config);

    QCOMPARE(line.terminal().ReadConfig(config), fileSize);

    TTerminalConfig whole;
    ConfigImage::toConfig(patternImage(ImageSize), whole);
    QCOMPARE(line.commandsSent(), QList<QByteArray>{"rdfile config 0 0"});
    QCOMPARE(recordBytes(config).left(filledRecordBytes), recordBytes(whole).left(filledRecordBytes));
    QCOMPARE(recordBytes(config).mid(filledRecordBytes), before.mid(filledRecordBytes));
}

void TestConfigTransfer::failedReadLeavesTheRecord_data()
{
    QTest::addColumn<SimulatorFaults>("faults");
    QTest::addColumn<QString>("error");

    SimulatorFaults garbled;
    garbled.garbleHexAtCommand = 1;
    SimulatorFaults digitDropped;
    digitDropped.dropDigitAtRead = 1;
    SimulatorFaults errorLine;
    errorLine.errorLineAtCommand = 1;
    QTest::newRow("garbled line") << garbled
                                  << QStringLiteral("ответ контроллера искажён: в строке 15 \"ZX\" - не шестнадцатеричное число");
    QTest::newRow("a digit lost")
        << digitDropped << QStringLiteral("ответ контроллера искажён: в строке 15 нечётное число шестнадцатеричных цифр (63)");
    QTest::newRow("error line") << errorLine << QStringLiteral("контроллер ответил: ERROR: device busy");
}

void TestConfigTransfer::failedReadLeavesTheRecord()
{
    QFETCH(SimulatorFaults, faults);
    QFETCH(QString, error);

    SimulatedLine line;
    line.simulator().setFile("config", patternImage(ImageSize));
    line.simulator().setFaults(faults);
    TTerminalConfig config = markedConfig();

    QCOMPARE(failureText([&] { line.terminal().ReadConfig(config); }), error);
    QCOMPARE(recordBytes(config), recordBytes(markedConfig()));
}

// Reading an image with non-zero unused bytes and writing the record back changes only those.
void TestConfigTransfer::writeConfig()
{
    SimulatedLine line;
    const QByteArray original = patternImage(ImageSize);
    line.simulator().setFile("config", original);
    TTerminalConfig config;
    line.terminal().ReadConfig(config);
    line.simulator().clearCommands();

    line.terminal().WriteConfig(config);

    const QList<QByteArray> commands = line.commandsSent();
    QCOMPARE(commands.size(), 30);
    for (int k = 0; k < 29; ++k)
        QVERIFY2(commands[k].startsWith("wrfile config " + QByteArray::number(32 * k) + ' '), commands[k]);
    QCOMPARE(commands.last(), QByteArray("reload"));
    QCOMPARE(line.simulator().reloadCount(), 1);
    // Only the unused bytes differ from what was read, and they are now zero.
    const QByteArray written = line.simulator().file("config");
    QCOMPARE(written.size(), ImageSize);
    int zeroed = 0;
    for (int k = 0; k < ImageSize; ++k) {
        if (written[k] != original[k]) {
            QCOMPARE(written[k], '\0');
            ++zeroed;
        }
    }
    QCOMPARE(zeroed, ImageSize - int(sizeof(TTerminalConfig)) - 2); // the pattern has two unused bytes that are zero already
}

void TestConfigTransfer::failedChunkStopsTheWrite()
{
    SimulatedLine line;
    const QByteArray original(ImageSize, 'z');
    line.simulator().setFile("config", original);
    SimulatorFaults faults;
    faults.silentAfterCommands = 9;
    line.simulator().setFaults(faults);

    TTerminalConfig config;
    config.www.port = 80;
    QVERIFY_THROWS_EXCEPTION(Failure, line.terminal().WriteConfig(config));
    // The silent controller swallows the 10th; nothing else may follow it.
    QTest::qWait(200);

    const QList<QByteArray> commands = line.commandsSent();
    QCOMPARE(commands.size(), 10);
    QVERIFY(commands[9].startsWith("wrfile config 288 "));
    QCOMPARE(line.simulator().reloadCount(), 0);
    // The first nine chunks are written; the rest of the file is untouched.
    const QByteArray image = ConfigImage::fromConfig(config);
    QCOMPARE(line.simulator().file("config").left(9 * 32), image.left(9 * 32));
    QCOMPARE(line.simulator().file("config").mid(9 * 32), original.mid(9 * 32));
}

void TestConfigTransfer::failedReloadIsRaised()
{
    SimulatedLine line;
    SimulatorFaults faults;
    faults.silentAfterCommands = 29;
    line.simulator().setFaults(faults);

    const TTerminalConfig config;
    QVERIFY_THROWS_EXCEPTION(Failure, line.terminal().WriteConfig(config));
    const QList<QByteArray> commands = line.commandsSent();
    QCOMPARE(commands.size(), 30);
    QCOMPARE(commands.last(), QByteArray("reload"));
    QCOMPARE(line.simulator().file("config"), ConfigImage::fromConfig(config));
}

QTEST_GUILESS_MAIN(TestConfigTransfer)
#include "test_config_transfer.moc"
