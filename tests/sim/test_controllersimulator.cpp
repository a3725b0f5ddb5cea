// The simulator seen from the slave device, as the tool sees the controller.

#include "sim/ControllerShell.h"
#include "sim/ControllerSimulator.h"
#include "sim/SimConstants.h"
#include "sim/StationSeed.h"
#include "tests/sim/SlavePort.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds the hex lines that a read of these bytes should print, Sim::HexBytesPerLine bytes to a
// line, in upper case. The last line holds what is left: 40 bytes give one line of 64 digits and
// one of 16. No bytes give no lines, because the loop does not run.
QList<QByteArray> hexLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    for (qsizetype at = 0; at < bytes.size(); at += Sim::HexBytesPerLine)
        lines.append(bytes.mid(at, Sim::HexBytesPerLine).toHex().toUpper());
    return lines;
}

// Assembles the whole expected answer: the echoed command with CR CR LF, each line with CR LF,
// then the prompt. With no lines the prompt follows the echo directly, so "reload" gives
// "reload\r\r\n>". Passing echo as false leaves out both the command and its line ending.
QByteArray reply(const QByteArray& command, const QList<QByteArray>& lines, bool echo = true)
{
    QByteArray bytes = echo ? command + "\r\r\n" : QByteArray();
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    return bytes + '>';
}

// The output lines between the echo and the prompt.
QList<QByteArray> outputLines(const QByteArray& reply, const QByteArray& command)
{
    // Skips the echo and its three end bytes, CR CR LF. The caller must know that the echo is
    // there, since nothing here checks it.
    QByteArray body = reply.mid(command.size() + 3);
    body.chop(1);
    QList<QByteArray> lines = body.split('\n');
    // The body ends in LF, so split() leaves an empty item at the end. When there is no output,
    // that item is the only one and the list becomes empty.
    lines.removeLast();
    for (QByteArray& line : lines)
        line.chop(1);
    return lines;
}

// The outcome a single read command should have under a fault; faults() has a case for each one.
enum class Expect { Normal, NoEcho, Silent, Garbled, DigitDropped, Halved, ErrorLine, HungUp, CutAt10Bytes };

} // namespace

Q_DECLARE_METATYPE(SimulatorFaults)
Q_DECLARE_METATYPE(Expect)

class TestControllerSimulator : public QObject {
    Q_OBJECT

private slots:
    // Gives each test function, and each data row, its own state folder, simulator and open port,
    // so nothing written in one reaches the next. start() returns the device path that the port
    // opens.
    void init()
    {
        FState = std::make_unique<QTemporaryDir>();
        QVERIFY(FState->isValid());
        FSimulator = std::make_unique<ControllerSimulator>(SimulatorOptions {FState->path(), false, false, 1, {}});
        FPort = std::make_unique<SlavePort>(FSimulator->start());
        QVERIFY(FPort->isOpen());
    }

    // Tears down from the user of each object to its provider: the port closes before the
    // simulator ends, and the simulator ends before its folder is deleted.
    void cleanup()
    {
        FPort.reset();
        FSimulator.reset();
        FState.reset();
    }

    // A length of 0 reads to the end of the file. The 898 bytes fill 28 lines of 32 bytes and
    // leave 2 over, hence 29 lines, with 64 digits in the first and 4 in the last.
    void wholeConfigIsEchoedHexAndPrompt()
    {
        const QByteArray command = "rdfile config 0 0";
        FPort->send(command + '\r');
        const QByteArray received = FPort->readReply();

        QVERIFY(received.startsWith(command + "\r\r\n"));
        QVERIFY(received.endsWith("\r\n>"));
        const QList<QByteArray> lines = outputLines(received, command);
        QCOMPARE(lines.size(), 29);
        QCOMPARE(lines.first().size(), 64);
        QCOMPARE(lines.last().size(), 4);
        QCOMPARE(QByteArray::fromHex(lines.join()), StationSeed::configImage());
        QCOMPARE(FSimulator->commands(), QList<QByteArray> {command});
    }

    // Each row gives a command and the lines expected between echo and prompt; shellAnswers() adds
    // the framing. None of these commands may change the configuration, as the test compares it
    // before and after.
    void shellAnswers_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QList<QByteArray>>("lines");

        const QByteArray config = StationSeed::configImage();
        const QByteArray tables = StationSeed::tankTables(config);
        // Offset 890 leaves 8 of the 898 bytes, so this row and the next, which asks for 100,
        // expect the same 16 digits.
        QTest::newRow("tail to the end") << QByteArray("rdfile config 890 0") << hexLines(config.mid(890));
        QTest::newRow("length clipped at the end") << QByteArray("rdfile config 890 100") << hexLines(config.mid(890));
        // 40 bytes make a full line of 32 and a second line of 8.
        QTest::newRow("range over two lines")
            << QByteArray("rdfile tanks.tbl 3200 40") << hexLines(tables.mid(3200, 40));
        // An offset equal to the size is still valid and gives no output, not an error.
        QTest::newRow("offset at the end") << QByteArray("rdfile config 898 0") << QList<QByteArray> {};
        QTest::newRow("extra spaces") << QByteArray("rdfile  config   0 2") << hexLines(config.left(2));
        QTest::newRow("unknown file") << QByteArray("rdfile nosuch 0 0")
                                      << QList<QByteArray> {ControllerShell::NoSuchFile};
        QTest::newRow("read missing length")
            << QByteArray("rdfile config 0") << QList<QByteArray> {ControllerShell::BadArguments};
        QTest::newRow("negative offset") << QByteArray("rdfile config -1 0")
                                         << QList<QByteArray> {ControllerShell::BadArguments};
        QTest::newRow("odd hex") << QByteArray("wrfile config 0 ABC") << QList<QByteArray> {ControllerShell::BadHex};
        QTest::newRow("non-hex") << QByteArray("wrfile config 0 zz") << QList<QByteArray> {ControllerShell::BadHex};
        QTest::newRow("write unknown file")
            << QByteArray("wrfile nosuch 0 00") << QList<QByteArray> {ControllerShell::NoSuchFile};
        QTest::newRow("reload") << QByteArray("reload") << QList<QByteArray> {};
        QTest::newRow("unknown command") << QByteArray("format c:")
                                         << QList<QByteArray> {ControllerShell::UnknownCommand};
        QTest::newRow("empty line") << QByteArray() << QList<QByteArray> {};
    }

    void shellAnswers()
    {
        QFETCH(QByteArray, command);
        QFETCH(QList<QByteArray>, lines);
        const QByteArray configBefore = FSimulator->file(Sim::ConfigFile);

        FPort->send(command + '\r');
        QCOMPARE(FPort->readReply(), reply(command, lines));
        // The prompt must be the last thing sent: another 50 ms of listening has to bring nothing.
        QCOMPARE(FPort->readFor(50), QByteArray());
        QCOMPARE(FSimulator->file(Sim::ConfigFile), configBefore);
    }

    void writtenBytesReadBack()
    {
        // The bytes include 00, FF and both sides of the signed limit, 7F and 80, which text or
        // sign handling would damage.
        const QByteArray data = QByteArray::fromHex("00FF7F80C4D2");
        FPort->send("wrfile tanks.tbl 1640 " + data.toHex().toUpper() + '\r');
        QVERIFY(FPort->readReply().endsWith("\r\r\n>"));
        // Past the end: the file grows.
        FPort->send("wrfile tanks.tbl 25600 0a0B\r");
        QVERIFY(FPort->readReply().endsWith("\r\r\n>"));

        FPort->send("rdfile tanks.tbl 1640 6\r");
        QCOMPARE(FPort->readReply(), reply("rdfile tanks.tbl 1640 6", {"00FF7F80C4D2"}));
        const QByteArray tables = FSimulator->file(Sim::TankTablesFile);
        QCOMPARE(tables.size(), Sim::TankTablesBytes + 2);
        QCOMPARE(tables.mid(1640, 6), data);
        QCOMPARE(tables.right(2), QByteArray("\x0a\x0b"));
    }

    // A write that cannot reach the disk must leave the contents being served as they were: both
    // the read over the line and file() still give the old bytes.
    void writeItCannotKeepIsRefused()
    {
        const QByteArray before = FSimulator->file(Sim::ConfigFile);
        // A folder in the file's place: no write of the state folder can land (even for root).
        QVERIFY(QFile::remove(FState->filePath(QLatin1String(Sim::ConfigFile))));
        QVERIFY(QDir(FState->path()).mkdir(QLatin1String(Sim::ConfigFile)));

        FPort->send("wrfile config 40 03414243\r");
        QCOMPARE(FPort->readReply(), reply("wrfile config 40 03414243", {"ERROR: cannot store file"}));
        FPort->send("rdfile config 40 4\r");
        QCOMPARE(FPort->readReply(), reply("rdfile config 40 4", {before.mid(40, 4).toHex().toUpper()}));
        QCOMPARE(FSimulator->file(Sim::ConfigFile), before);
    }

    void stateSurvivesRestart()
    {
        FPort->send("wrfile config 40 03414243\r");
        QVERIFY(FPort->readReply().endsWith('>'));
        FSimulator->setFile("extra.bin", "\x01\x02");
        const QByteArray written = FSimulator->file(Sim::ConfigFile);
        // The literal is split because a hex escape takes in every hex digit after it, and A, B
        // and C are hex digits.
        QCOMPARE(written.mid(40, 4), QByteArray("\x03"
                                                "ABC"));
        // The first simulator is gone before the file is read and the second one starts, so the
        // bytes can come only from the folder.
        FPort.reset();
        FSimulator.reset();

        QFile onDisk(FState->filePath(QLatin1String(Sim::ConfigFile)));
        QVERIFY(onDisk.open(QIODevice::ReadOnly));
        QCOMPARE(onDisk.readAll(), written);

        ControllerSimulator again(SimulatorOptions {FState->path(), false, false, 1, {}});
        SlavePort port(again.start());
        port.send("rdfile config 40 4\r");
        QCOMPARE(port.readReply(), reply("rdfile config 40 4", {"03414243"}));
        QCOMPARE(again.file("extra.bin"), QByteArray("\x01\x02"));
        QCOMPARE(again.file(Sim::TankTablesFile), StationSeed::tankTables(StationSeed::configImage()));
    }

    void humanLineEndings()
    {
        // screen sends CR, socat LF, a terminal program CR LF: each is one line.
        FPort->send("reload\r\nhelp\nreload\r\r");
        QByteArray received;
        QDeadlineTimer deadline(2000);
        // readReply() could stop at the first of several prompts, so this loop counts them. Four
        // line ends count: CR LF, LF, CR, and the last CR, which makes an empty command.
        while (received.count('>') < 4 && !deadline.hasExpired())
            received += FPort->readChunk(100);
        QCOMPARE(received.count('>'), 4);
        QVERIFY(received.endsWith("\r\r\n>"));
        QCOMPARE(FSimulator->commands(), (QList<QByteArray> {"reload", "help", "reload", ""}));
        QCOMPARE(FSimulator->reloadCount(), 2);
    }

    // Each row sets one fault and names the outcome of two identical reads sent in a row. Counting
    // starts at 1, so a fault at 2 leaves the first read normal, while a limit of 0 acts before
    // the first answer.
    void faults_data()
    {
        QTest::addColumn<SimulatorFaults>("faults");
        QTest::addColumn<Expect>("first");
        QTest::addColumn<Expect>("second");

        auto faults = [](auto set) {
            SimulatorFaults f;
            set(f);
            return f;
        };
        QTest::newRow("no echo") << faults([](auto& f) { f.noEcho = true; }) << Expect::NoEcho << Expect::NoEcho;
        QTest::newRow("silent after 1") << faults([](auto& f) { f.silentAfterCommands = 1; }) << Expect::Normal
                                        << Expect::Silent;
        QTest::newRow("silent from the start")
            << faults([](auto& f) { f.silentAfterCommands = 0; }) << Expect::Silent << Expect::Silent;
        QTest::newRow("garble 2nd read") << faults([](auto& f) { f.garbleHexAtCommand = 2; }) << Expect::Normal
                                         << Expect::Garbled;
        QTest::newRow("digit dropped 2nd read")
            << faults([](auto& f) { f.dropDigitAtRead = 2; }) << Expect::Normal << Expect::DigitDropped;
        QTest::newRow("half of 1st read")
            << faults([](auto& f) { f.halfReplyAtRead = 1; }) << Expect::Halved << Expect::Normal;
        QTest::newRow("error line 1st") << faults([](auto& f) { f.errorLineAtCommand = 1; }) << Expect::ErrorLine
                                        << Expect::Normal;
        QTest::newRow("error line 2nd") << faults([](auto& f) { f.errorLineAtCommand = 2; }) << Expect::Normal
                                        << Expect::ErrorLine;
        QTest::newRow("hang up after 1") << faults([](auto& f) { f.hangUpAfterCommands = 1; }) << Expect::Normal
                                         << Expect::HungUp;
        QTest::newRow("hang up at once") << faults([](auto& f) { f.hangUpAfterCommands = 0; }) << Expect::HungUp
                                         << Expect::HungUp;
        // Ten bytes end inside the first echo, so the line is gone before the second command.
        QTest::newRow("hang up after 10 bytes")
            << faults([](auto& f) { f.hangUpAfterBytes = 10; }) << Expect::CutAt10Bytes << Expect::HungUp;
    }

    void faults()
    {
        QFETCH(SimulatorFaults, faults);
        QFETCH(Expect, first);
        QFETCH(Expect, second);

        // Traffic before setFaults must not count.
        FPort->send("help\r");
        QVERIFY(FPort->readReply().endsWith('>'));
        FSimulator->setFaults(faults);

        const QByteArray command = "rdfile config 0 64";
        const QList<QByteArray> lines = hexLines(StationSeed::configImage().left(64));
        const QByteArray normal = reply(command, lines);
        for (const Expect expect : {first, second}) {
            FPort->send(command + '\r');
            // For silence the whole 300 ms must pass, as there is no prompt to stop at. The other
            // outcomes end on a prompt or a hang-up, and once the port has seen a hang-up,
            // readReply() returns at once with nothing.
            const QByteArray received = expect == Expect::Silent ? FPort->readFor(300) : FPort->readReply(1000);
            switch (expect) {
            case Expect::Normal:
                QCOMPARE(received, normal);
                break;
            case Expect::NoEcho:
                QCOMPARE(received, reply(command, lines, false));
                break;
            case Expect::Silent:
                QCOMPARE(received, QByteArray());
                // Silence and a closed line both give no bytes; this tells them apart.
                QVERIFY(!FPort->hungUp());
                break;
            case Expect::Garbled: {
                QCOMPARE(received.size(), normal.size());
                QVERIFY(received.startsWith(command + "\r\r\n"));
                QVERIFY(received.endsWith("\r\n>"));
                const QByteArray hex = outputLines(received, command).join();
                QVERIFY(std::any_of(hex.begin(), hex.end(), [](char c) { return !std::isxdigit(uchar(c)); }));
                break;
            }
            // 64 bytes give 128 digits over two lines; one lost digit leaves 127 in the same two
            // lines.
            case Expect::DigitDropped: {
                const QList<QByteArray> output = outputLines(received, command);
                QCOMPARE(output.size(), lines.size());
                QCOMPARE(output.join().size(), lines.join().size() - 1);
                QVERIFY(received.endsWith("\r\n>"));
                break;
            }
            case Expect::Halved:
                // Half of the 64 bytes is 32, so one full line comes with a normal echo and
                // prompt, and nothing marks the reply as short.
                QCOMPARE(received, reply(command, hexLines(StationSeed::configImage().left(32))));
                break;
            case Expect::ErrorLine: {
                QVERIFY(received.startsWith(command + "\r\r\n"));
                const QList<QByteArray> output = outputLines(received, command);
                QCOMPARE(output.size(), 1);
                QVERIFY(output.first().startsWith("ERROR"));
                QVERIFY(received.endsWith("\r\n>"));
                break;
            }
            case Expect::HungUp:
                QVERIFY(FPort->waitForHangUp(1000));
                break;
            case Expect::CutAt10Bytes:
                // The first ten bytes are "rdfile con", with no prompt among them, so readReply()
                // ends on the hang-up or its timeout.
                QCOMPARE(received, normal.left(10));
                QVERIFY(FPort->waitForHangUp(1000));
                break;
            }
        }
        // Both ends must agree on whether the line is up, also for the rows without a hang-up.
        QVERIFY(FSimulator->isHungUp() == FPort->hungUp());
    }

    void deliveryModes_data()
    {
        QTest::addColumn<bool>("paced");
        QTest::addColumn<bool>("randomChunks");
        QTest::newRow("paced") << true << false;
        QTest::newRow("random chunks") << false << true;
        QTest::newRow("both") << true << true;
    }

    void deliveryModes()
    {
        QFETCH(bool, paced);
        QFETCH(bool, randomChunks);
        // This second simulator shares the state folder with the one from init(); the test only
        // reads, so neither changes the other's files.
        ControllerSimulator sim(SimulatorOptions {FState->path(), paced, randomChunks, 7, {}});
        SlavePort port(sim.start());

        const QByteArray command = "rdfile config 0 128";
        const QByteArray expected = reply(command, hexLines(StationSeed::configImage().left(128)));
        QElapsedTimer clock;
        clock.start();
        port.send(command + '\r');
        QByteArray received;
        int reads = 0;
        while (!received.endsWith('>') && clock.elapsed() < 2000) {
            received += port.readChunk(200);
            ++reads;
        }
        QCOMPARE(received, expected);
        // The answer is 287 bytes: 22 of echo, four lines of 66 and the prompt. At 9600 baud with
        // ten bits to a byte that takes about 299 ms, and the check asks for at least 258.
        if (paced)
            QVERIFY2(clock.elapsed() >= expected.size() * 9 / 10, qPrintable(QString::number(clock.elapsed())));
        if (randomChunks)
            QVERIFY(reads > 3);
    }

    void responderChunksArriveSeparately()
    {
        // A responder takes over the whole answer, echo and prompt included, while the command is
        // still logged. The gap of 150 between chunks lets each readChunk() see just one; chunks
        // already waiting together would be joined into one read.
        FSimulator->setResponder(
            [](const QByteArray& command) {
                return QList<QByteArray> {command + "\r\r", "\nA\r\n", ">"};
            },
            150);
        FPort->send("ping\r");
        QCOMPARE(FPort->readChunk(1000), QByteArray("ping\r\r"));
        QCOMPARE(FPort->readChunk(1000), QByteArray("\nA\r\n"));
        QCOMPARE(FPort->readChunk(1000), QByteArray(">"));
        QCOMPARE(FSimulator->commands(), QList<QByteArray> {"ping"});

        FSimulator->sendRaw("unsolicited\r\n");
        QCOMPARE(FPort->readChunk(1000), QByteArray("unsolicited\r\n"));

        FSimulator->setResponder({});
        FPort->send("reload\r");
        QCOMPARE(FPort->readReply(), QByteArray("reload\r\r\n>"));
    }

    void hangUpThenRestartWithLink()
    {
        const QString link = FState->filePath(QStringLiteral("ttyCONTROLLER"));
        ControllerSimulator sim(SimulatorOptions {FState->path(), false, false, 1, link});
        const QString device = sim.start();
        QCOMPARE(QFileInfo(link).symLinkTarget(), device);
        {
            SlavePort port(link);
            sim.hangUp();
            QVERIFY(port.waitForHangUp(1000));
        }
        // stop() takes the link away, and the next start() has to clear the hung-up state.
        sim.stop();
        QVERIFY(!QFileInfo::exists(link));

        SlavePort port(sim.start());
        QVERIFY(!sim.isHungUp());
        port.send("reload\r");
        QCOMPARE(port.readReply(), QByteArray("reload\r\r\n>"));
    }

    void slaveClosedAndReopened()
    {
        // The tool closes and reopens the port; the simulator must not notice.
        FPort.reset();
        // The pause leaves the device without this port for a while, a state that must not pass
        // for a hang-up.
        QTest::qWait(50);
        FPort = std::make_unique<SlavePort>(FSimulator->devicePath());
        FPort->send("reload\r");
        QCOMPARE(FPort->readReply(), QByteArray("reload\r\r\n>"));
        QVERIFY(!FSimulator->isHungUp());
    }

private:
    // Declared in order of need: members are destroyed in reverse, so the port and the simulator
    // go before the folder here too.
    std::unique_ptr<QTemporaryDir> FState;
    std::unique_ptr<ControllerSimulator> FSimulator;
    std::unique_ptr<SlavePort> FPort;
};

QTEST_GUILESS_MAIN(TestControllerSimulator)
#include "test_controllersimulator.moc"
