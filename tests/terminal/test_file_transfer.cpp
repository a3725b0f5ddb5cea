// rdfile / wrfile: the hex rules and the 32-byte chunking, through the simulator's shell.
#include "base/Failure.h"
#include "tests/support/FailureText.h"
#include "tests/support/SimulatedLine.h"

#include <QTest>

using Chunks = QList<QByteArray>;

namespace {

// Bytes 0, 1, 2 and so on, so a chunk sent from the wrong place shows in its hex text: the byte at
// index 32 is 0x20.
QByteArray countingBytes(int size)
{
    QByteArray data;
    for (int i = 0; i < size; ++i)
        data.append(char(i));
    return data;
}

} // namespace

// ReadFile is tested for how it turns a reply into bytes and for keeping the caller's stream when
// it fails, WriteFile for how it cuts a stream into commands. Each test builds its own
// SimulatedLine, so the list of commands the simulator has received starts afresh.
class TestFileTransfer : public QObject {
    Q_OBJECT

private slots:
    void decodeReply_data();
    void decodeReply();
    void readSendsNameOffsetLength();
    void failedReadLeavesStreamUntouched();
    void writeInChunks_data();
    void writeInChunks();
    void failedChunkStopsTheWrite();
};

void TestFileTransfer::decodeReply_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    // The same text decodeReply() puts in the stream before reading. A row expecting it says that
    // the failed read kept the old content; the other rows expect it replaced, even by nothing.
    const QByteArray untouched("old content");
    QTest::newRow("spaced pairs") << QByteArray("01 02 0A ff\r\n") << QByteArray("\x01\x02\x0a\xff", 4) << QString();
    // "0 10 2" becomes "0102" and then 01 and 02; pairing within the spaced groups would leave a
    // lone "0".
    QTest::newRow("spaces removed before pairing") << QByteArray("0 10 2\r\n") << QByteArray("\x01\x02") << QString();
    QTest::newRow("empty line") << QByteArray("\r\n") << QByteArray() << QString();
    QTest::newRow("no lines") << QByteArray() << QByteArray() << QString();
    QTest::newRow("odd digit count fails")
        << QByteArray("ABC\r\n") << untouched
        << QStringLiteral("ответ контроллера искажён: в строке 1 нечётное число шестнадцатеричных цифр (3)");
    QTest::newRow("no pair across lines")
        << QByteArray("0102\r\nA\r\nBC\r\n") << untouched
        << QStringLiteral("ответ контроллера искажён: в строке 2 нечётное число шестнадцатеричных цифр (1)");
    QTest::newRow("bad pair after good ones")
        << QByteArray("01 0G 02\r\n") << untouched
        << QStringLiteral("ответ контроллера искажён: в строке 1 \"0G\" - не шестнадцатеричное число");
    // An ERROR line is passed on in the controller's words instead of being reported as bad hex.
    QTest::newRow("controller error in place of data") << QByteArray("ERROR: no such file\r\n") << untouched
                                                       << QStringLiteral("контроллер ответил: ERROR: no such file");
    QTest::newRow("controller error after data") << QByteArray("0102\r\nERROR: read failed\r\n") << untouched
                                                 << QStringLiteral("контроллер ответил: ERROR: read failed");
    // The bytes are the Windows-1251 codes of the word the message must show.
    QTest::newRow("Cyrillic text shown as such")
        << QByteArray("\xce\xf8\xe8\xe1\xea\xe0\r\n") << untouched << QStringLiteral("контроллер ответил: Ошибка");
    // A line in trouble sends NUL, XON and XOFF; quoted as they are they would vanish or act
    // on the terminal showing the message.
    QTest::newRow("control bytes before a hex line shown as escapes")
        << QByteArray("\x00\x11\x13"
                      "0A0B\r\n",
                      9)
        << untouched << QStringLiteral("контроллер ответил: \\x00\\x11\\x130A0B");
    // The literal is split because a hex escape takes in all the hex digits after it, so the 1
    // would become part of \x7f. The bad pair is DEL and "1".
    QTest::newRow("control byte in a bad pair shown as an escape")
        << QByteArray("0A\x7f"
                      "1\r\n")
        << untouched << QStringLiteral("ответ контроллера искажён: в строке 1 \"\\x7F1\" - не шестнадцатеричное число");
}

void TestFileTransfer::decodeReply()
{
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);

    SimulatedLine line;
    // The reply is laid out as the shell sends it: the echoed command, a line end, the output
    // under test, then the prompt that ends the reply.
    line.simulator().setResponder(
        [output](const QByteArray& command) { return Chunks {command + "\r\r\n" + output + ">"}; }, 0);
    QByteArray stream("old content");
    const QString raised = failureText([&] { line.terminal().ReadFile("config", 0, 0, stream); });
    // failureText() gives an empty string when nothing was raised, which is what the rows for good
    // replies expect.
    QCOMPARE(raised, error);
    QCOMPARE(stream, bytes);
}

void TestFileTransfer::readSendsNameOffsetLength()
{
    SimulatedLine line;
    QByteArray table;
    line.terminal().ReadFile("tanks.tbl", 3200, 1600, table);
    QCOMPARE(line.simulator().commands(), Chunks {"rdfile tanks.tbl 3200 1600"});
    QCOMPARE(table, line.simulator().file("tanks.tbl").mid(3200, 1600));
}

void TestFileTransfer::failedReadLeavesStreamUntouched()
{
    SimulatedLine line;
    // No command gets an answer, so the read must end by its timeout.
    line.simulator().setFaults(silentAfter(0));
    QByteArray stream("kept");
    try {
        line.terminal().ReadFile("config", 0, 0, stream);
        QFAIL("read succeeded");
    } catch (const Failure& failure) {
        QCOMPARE(failure.message(), QStringLiteral("Таймаут"));
    }
    QCOMPARE(stream, QByteArray("kept"));
}

void TestFileTransfer::writeInChunks_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<Chunks>("commands");
    const QByteArray data = countingBytes(64);
    // A full chunk is 32 bytes in upper-case hex, written at the offset the caller gave; the next
    // one goes to 100 + 32 = 132.
    const QByteArray first = "wrfile f.bin 100 " + data.left(32).toHex().toUpper();
    QTest::newRow("empty stream sends nothing") << 0 << Chunks {};
    QTest::newRow("33 bytes") << 33 << Chunks {first, "wrfile f.bin 132 20"};
    // 64 is exactly two chunks, the size at which a loop counting one chunk too many would send an
    // empty command.
    QTest::newRow("64 bytes, no empty third command")
        << 64 << Chunks {first, "wrfile f.bin 132 " + data.mid(32).toHex().toUpper()};
}

void TestFileTransfer::writeInChunks()
{
    QFETCH(int, size);
    QFETCH(Chunks, commands);
    SimulatedLine line;
    const QByteArray data = countingBytes(size);
    // 200 bytes hold the longest write, which ends at 100 + 64 = 164.
    line.simulator().setFile("f.bin", QByteArray(200, '\0'));
    line.terminal().WriteFile("f.bin", 100, data);

    QCOMPARE(line.simulator().commands(), commands);
    QCOMPARE(line.simulator().file("f.bin").mid(100, size), data);
}

void TestFileTransfer::failedChunkStopsTheWrite()
{
    SimulatedLine line;
    line.simulator().setFaults(silentAfter(2));
    // 160 bytes need five chunks. Two are answered and the third meets silence, so three commands
    // are sent and the last two are not.
    QVERIFY_THROWS_EXCEPTION(Failure, line.terminal().WriteFile("f.bin", 0, QByteArray(160, 'x')));
    QCOMPARE(line.simulator().commands().size(), 3);
}

QTEST_GUILESS_MAIN(TestFileTransfer)
#include "test_file_transfer.moc"
