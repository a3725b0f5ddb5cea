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

QList<QByteArray> hexLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    for (qsizetype at = 0; at < bytes.size(); at += Sim::HexBytesPerLine)
        lines.append(bytes.mid(at, Sim::HexBytesPerLine).toHex().toUpper());
    return lines;
}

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
    QByteArray body = reply.mid(command.size() + 3);
    body.chop(1);
    QList<QByteArray> lines = body.split('\n');
    lines.removeLast();
    for (QByteArray& line : lines)
        line.chop(1);
    return lines;
}

enum class Expect { Normal, NoEcho, Silent, Garbled, DigitDropped, Halved, ErrorLine, HungUp, CutAt10Bytes };

} // namespace

Q_DECLARE_METATYPE(SimulatorFaults)
Q_DECLARE_METATYPE(Expect)

class TestControllerSimulator : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_state = std::make_unique<QTemporaryDir>();
        QVERIFY(m_state->isValid());
        m_sim = std::make_unique<ControllerSimulator>(SimulatorOptions {m_state->path(), false, false, 1, {}});
        m_port = std::make_unique<SlavePort>(m_sim->start());
        QVERIFY(m_port->isOpen());
    }

    void cleanup()
    {
        m_port.reset();
        m_sim.reset();
        m_state.reset();
    }

    void wholeConfigIsEchoedHexAndPrompt()
    {
        const QByteArray command = "rdfile config 0 0";
        m_port->send(command + '\r');
        const QByteArray received = m_port->readReply();

        QVERIFY(received.startsWith(command + "\r\r\n"));
        QVERIFY(received.endsWith("\r\n>"));
        const QList<QByteArray> lines = outputLines(received, command);
        QCOMPARE(lines.size(), 29);
        QCOMPARE(lines.first().size(), 64);
        QCOMPARE(lines.last().size(), 4);
        QCOMPARE(QByteArray::fromHex(lines.join()), StationSeed::configImage());
        QCOMPARE(m_sim->commands(), QList<QByteArray> {command});
    }

    void shellAnswers_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QList<QByteArray>>("lines");

        const QByteArray config = StationSeed::configImage();
        const QByteArray tables = StationSeed::tankTables(config);
        QTest::newRow("tail to the end") << QByteArray("rdfile config 890 0") << hexLines(config.mid(890));
        QTest::newRow("length clipped at the end") << QByteArray("rdfile config 890 100") << hexLines(config.mid(890));
        QTest::newRow("range over two lines")
            << QByteArray("rdfile tanks.tbl 3200 40") << hexLines(tables.mid(3200, 40));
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
        const QByteArray configBefore = m_sim->file(Sim::ConfigFile);

        m_port->send(command + '\r');
        QCOMPARE(m_port->readReply(), reply(command, lines));
        QCOMPARE(m_port->readFor(50), QByteArray());
        QCOMPARE(m_sim->file(Sim::ConfigFile), configBefore);
    }

    void writtenBytesReadBack()
    {
        const QByteArray data = QByteArray::fromHex("00FF7F80C4D2");
        m_port->send("wrfile tanks.tbl 1640 " + data.toHex().toUpper() + '\r');
        QVERIFY(m_port->readReply().endsWith("\r\r\n>"));
        // Past the end: the file grows.
        m_port->send("wrfile tanks.tbl 25600 0a0B\r");
        QVERIFY(m_port->readReply().endsWith("\r\r\n>"));

        m_port->send("rdfile tanks.tbl 1640 6\r");
        QCOMPARE(m_port->readReply(), reply("rdfile tanks.tbl 1640 6", {"00FF7F80C4D2"}));
        const QByteArray tables = m_sim->file(Sim::TankTablesFile);
        QCOMPARE(tables.size(), Sim::TankTablesBytes + 2);
        QCOMPARE(tables.mid(1640, 6), data);
        QCOMPARE(tables.right(2), QByteArray("\x0a\x0b"));
    }

    void writeItCannotKeepIsRefused()
    {
        const QByteArray before = m_sim->file(Sim::ConfigFile);
        // A folder in the file's place: no write of the state folder can land (even for root).
        QVERIFY(QFile::remove(m_state->filePath(QLatin1String(Sim::ConfigFile))));
        QVERIFY(QDir(m_state->path()).mkdir(QLatin1String(Sim::ConfigFile)));

        m_port->send("wrfile config 40 03414243\r");
        QCOMPARE(m_port->readReply(), reply("wrfile config 40 03414243", {"ERROR: cannot store file"}));
        m_port->send("rdfile config 40 4\r");
        QCOMPARE(m_port->readReply(), reply("rdfile config 40 4", {before.mid(40, 4).toHex().toUpper()}));
        QCOMPARE(m_sim->file(Sim::ConfigFile), before);
    }

    void stateSurvivesRestart()
    {
        m_port->send("wrfile config 40 03414243\r");
        QVERIFY(m_port->readReply().endsWith('>'));
        m_sim->setFile("extra.bin", "\x01\x02");
        const QByteArray written = m_sim->file(Sim::ConfigFile);
        QCOMPARE(written.mid(40, 4), QByteArray("\x03"
                                                "ABC"));
        m_port.reset();
        m_sim.reset();

        QFile onDisk(m_state->filePath(QLatin1String(Sim::ConfigFile)));
        QVERIFY(onDisk.open(QIODevice::ReadOnly));
        QCOMPARE(onDisk.readAll(), written);

        ControllerSimulator again(SimulatorOptions {m_state->path(), false, false, 1, {}});
        SlavePort port(again.start());
        port.send("rdfile config 40 4\r");
        QCOMPARE(port.readReply(), reply("rdfile config 40 4", {"03414243"}));
        QCOMPARE(again.file("extra.bin"), QByteArray("\x01\x02"));
        QCOMPARE(again.file(Sim::TankTablesFile), StationSeed::tankTables(StationSeed::configImage()));
    }

    void humanLineEndings()
    {
        // screen sends CR, socat LF, a terminal program CR LF: each is one line.
        m_port->send("reload\r\nhelp\nreload\r\r");
        QByteArray received;
        QDeadlineTimer deadline(2000);
        while (received.count('>') < 4 && !deadline.hasExpired())
            received += m_port->readChunk(100);
        QCOMPARE(received.count('>'), 4);
        QVERIFY(received.endsWith("\r\r\n>"));
        QCOMPARE(m_sim->commands(), (QList<QByteArray> {"reload", "help", "reload", ""}));
        QCOMPARE(m_sim->reloadCount(), 2);
    }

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
        QTest::newRow("hang up after 10 bytes")
            << faults([](auto& f) { f.hangUpAfterBytes = 10; }) << Expect::CutAt10Bytes << Expect::HungUp;
    }

    void faults()
    {
        QFETCH(SimulatorFaults, faults);
        QFETCH(Expect, first);
        QFETCH(Expect, second);

        // Traffic before setFaults must not count.
        m_port->send("help\r");
        QVERIFY(m_port->readReply().endsWith('>'));
        m_sim->setFaults(faults);

        const QByteArray command = "rdfile config 0 64";
        const QList<QByteArray> lines = hexLines(StationSeed::configImage().left(64));
        const QByteArray normal = reply(command, lines);
        for (const Expect expect : {first, second}) {
            m_port->send(command + '\r');
            const QByteArray received = expect == Expect::Silent ? m_port->readFor(300) : m_port->readReply(1000);
            switch (expect) {
            case Expect::Normal:
                QCOMPARE(received, normal);
                break;
            case Expect::NoEcho:
                QCOMPARE(received, reply(command, lines, false));
                break;
            case Expect::Silent:
                QCOMPARE(received, QByteArray());
                QVERIFY(!m_port->hungUp());
                break;
            case Expect::Garbled: {
                QCOMPARE(received.size(), normal.size());
                QVERIFY(received.startsWith(command + "\r\r\n"));
                QVERIFY(received.endsWith("\r\n>"));
                const QByteArray hex = outputLines(received, command).join();
                QVERIFY(std::any_of(hex.begin(), hex.end(), [](char c) { return !std::isxdigit(uchar(c)); }));
                break;
            }
            case Expect::DigitDropped: {
                const QList<QByteArray> output = outputLines(received, command);
                QCOMPARE(output.size(), lines.size());
                QCOMPARE(output.join().size(), lines.join().size() - 1);
                QVERIFY(received.endsWith("\r\n>"));
                break;
            }
            case Expect::Halved:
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
                QVERIFY(m_port->waitForHangUp(1000));
                break;
            case Expect::CutAt10Bytes:
                QCOMPARE(received, normal.left(10));
                QVERIFY(m_port->waitForHangUp(1000));
                break;
            }
        }
        QVERIFY(m_sim->isHungUp() == m_port->hungUp());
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
        ControllerSimulator sim(SimulatorOptions {m_state->path(), paced, randomChunks, 7, {}});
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
        if (paced)
            QVERIFY2(clock.elapsed() >= expected.size() * 9 / 10, qPrintable(QString::number(clock.elapsed())));
        if (randomChunks)
            QVERIFY(reads > 3);
    }

    void responderChunksArriveSeparately()
    {
        m_sim->setResponder(
            [](const QByteArray& command) {
                return QList<QByteArray> {command + "\r\r", "\nA\r\n", ">"};
            },
            150);
        m_port->send("ping\r");
        QCOMPARE(m_port->readChunk(1000), QByteArray("ping\r\r"));
        QCOMPARE(m_port->readChunk(1000), QByteArray("\nA\r\n"));
        QCOMPARE(m_port->readChunk(1000), QByteArray(">"));
        QCOMPARE(m_sim->commands(), QList<QByteArray> {"ping"});

        m_sim->sendRaw("unsolicited\r\n");
        QCOMPARE(m_port->readChunk(1000), QByteArray("unsolicited\r\n"));

        m_sim->setResponder({});
        m_port->send("reload\r");
        QCOMPARE(m_port->readReply(), QByteArray("reload\r\r\n>"));
    }

    void hangUpThenRestartWithLink()
    {
        const QString link = m_state->filePath(QStringLiteral("ttyCONTROLLER"));
        ControllerSimulator sim(SimulatorOptions {m_state->path(), false, false, 1, link});
        const QString device = sim.start();
        QCOMPARE(QFileInfo(link).symLinkTarget(), device);
        {
            SlavePort port(link);
            sim.hangUp();
            QVERIFY(port.waitForHangUp(1000));
        }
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
        m_port.reset();
        QTest::qWait(50);
        m_port = std::make_unique<SlavePort>(m_sim->devicePath());
        m_port->send("reload\r");
        QCOMPARE(m_port->readReply(), QByteArray("reload\r\r\n>"));
        QVERIFY(!m_sim->isHungUp());
    }

private:
    std::unique_ptr<QTemporaryDir> m_state;
    std::unique_ptr<ControllerSimulator> m_sim;
    std::unique_ptr<SlavePort> m_port;
};

QTEST_GUILESS_MAIN(TestControllerSimulator)
#include "test_controllersimulator.moc"
