// ReadConfig against the simulated controller.
#include "ConfigImage.h"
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

QTEST_GUILESS_MAIN(TestConfigTransfer)
#include "test_config_transfer.moc"
