// ReadConfig against the simulated controller.
#include "record/ConfigImage.h"
#include "tests/support/FailureText.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/SimulatedLine.h"

#include <QTest>

#include <cstring>

using namespace ConfigLayout;

// QTest carries addColumn and QFETCH values in a QVariant, which needs the fault struct declared
// as a metatype.
Q_DECLARE_METATYPE(SimulatorFaults)

namespace {

// A record with each byte set to 0xEE, so that a byte ReadConfig leaves alone can be told from one
// it writes.
TTerminalConfig markedConfig()
{
    TTerminalConfig config;
    std::memset(static_cast<void*>(&config), 0xEE, sizeof config);
    return config;
}

} // namespace

// Both tests give the simulated controller a "config" file, let ReadConfig fetch it into a record
// from markedConfig(), then compare raw record bytes. The first covers replies that fill the
// record, the second replies that must raise an error and change nothing.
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

    // The reply crosses the line: it reaches the record, and the count returned is what the
    // controller sent, even past the image.
    QTest::newRow("whole") << ImageSize << int(sizeof(TTerminalConfig));
    // 1000 bytes exceed the image: the call returns 1000, while the record matches a conversion of
    // the first ImageSize bytes.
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
    // One command fetches everything: with offset 0 and length 0 the whole file comes back,
    // whatever its size.
    QCOMPARE(line.commandsSent(), QList<QByteArray> {"rdfile config 0 0"});
    QCOMPARE(recordBytes(config).left(filledRecordBytes), recordBytes(whole).left(filledRecordBytes));
    QCOMPARE(recordBytes(config).mid(filledRecordBytes), before.mid(filledRecordBytes));
}

void TestConfigTransfer::failedReadLeavesTheRecord_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<SimulatorFaults>("faults");
    QTest::addColumn<QString>("error");

    // Each set holds a single fault, placed at 1 because a read of the configuration is one
    // command.
    SimulatorFaults garbled;
    garbled.garbleHexAtCommand = 1;
    SimulatorFaults digitDropped;
    // A line of 64 digits, 32 bytes, is left with 63, the odd count the message quotes.
    digitDropped.dropDigitAtRead = 1;
    SimulatorFaults errorLine;
    errorLine.errorLineAtCommand = 1;
    SimulatorFaults halfReply;
    // Half of the 898-byte image is 449, the count in the expected message.
    halfReply.halfReplyAtRead = 1;
    QTest::newRow("garbled line") << ImageSize << garbled
                                  << QStringLiteral(
                                         "ответ контроллера искажён: в строке 15 \"ZX\" - не шестнадцатеричное число");
    QTest::newRow("a digit lost")
        << ImageSize << digitDropped
        << QStringLiteral("ответ контроллера искажён: в строке 15 нечётное число шестнадцатеричных цифр (63)");
    QTest::newRow("error line") << ImageSize << errorLine << QStringLiteral("контроллер ответил: ERROR: device busy");
    // A short reply would leave the records past it from another station, or zero.
    QTest::newRow("reply cut short by a prompt")
        << ImageSize << halfReply << QStringLiteral("контроллер вернул 449 байт из 898");
    QTest::newRow("short file") << 100 << SimulatorFaults {} << QStringLiteral("контроллер вернул 100 байт из 898");
    QTest::newRow("only a prompt") << 0 << SimulatorFaults {} << QStringLiteral("контроллер вернул 0 байт из 898");
}

void TestConfigTransfer::failedReadLeavesTheRecord()
{
    QFETCH(int, fileSize);
    QFETCH(SimulatorFaults, faults);
    QFETCH(QString, error);

    SimulatedLine line;
    line.simulator().setFile("config", patternImage(fileSize));
    line.simulator().setFaults(faults);
    TTerminalConfig config = markedConfig();

    QCOMPARE(failureText([&] { line.terminal().ReadConfig(config); }), error);
    // The comparison with a fresh marked record covers all its bytes, so a conversion begun before
    // the reply was checked in full would show up here.
    QCOMPARE(recordBytes(config), recordBytes(markedConfig()));
}

QTEST_GUILESS_MAIN(TestConfigTransfer)
#include "test_config_transfer.moc"
