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

    // Where a reply is cut is decoded in test_config_image; here the reply crosses the line:
    // it reaches the record, and the count returned is what the controller sent, even past
    // the image.
    QTest::newRow("140: six bytes of fuel 2") << 140 << 100 + 13 * 2 + 6;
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
