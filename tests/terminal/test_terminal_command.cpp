// The command exchange against a scripted controller on a real pty.
#include "Failure.h"
#include "FailureText.h"
#include "SimulatedLine.h"
#include "TTerminalCommand.h"

#include <QTest>
#include <QTimer>

using Chunks = QList<QByteArray>;

class TestTerminalCommand : public QObject {
    Q_OBJECT

private slots:
    void reply_data();
    void reply();
    void emptyCommandSendsLoneCR();
    void secondStartWhileBusyFails();
    void portClosedDuringCommand();
    void hangUpDuringCommand();
    void portThatCannotOpenRaisesNoDone();
    void chunksWhileIdleChangeNothing();
};

void TestTerminalCommand::reply_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<Chunks>("lines");
    QTest::addColumn<QString>("error");

    const QString ok;
    const QString timeout = QStringLiteral("Таймаут");
    QTest::newRow("echo split over chunks")
        << Chunks{"ve", "r\r", "\r\nA\r\n", ">"} << Chunks{"A"} << ok;
    QTest::newRow("earlier reply before the echo is dropped")
        << Chunks{"old\r\n>", "ver\r\r\nX\r\n>"} << Chunks{"X"} << ok;
    QTest::newRow("chunk ending with the echo, prompt later")
        << Chunks{"ver\r\r\n", ">"} << Chunks{} << ok;
    QTest::newRow("echo directly followed by the prompt") << Chunks{"ver\r\r\n>"} << Chunks{} << ok;
    QTest::newRow("two lines") << Chunks{"ver\r\r\nA\r\nB\r\n>"} << Chunks{"A", "B"} << ok;
    QTest::newRow("line split over chunks, CR inside dropped")
        << Chunks{"ver\r\r\nA", "\rB\n", ">"} << Chunks{"AB"} << ok;
    QTest::newRow("prompt alone after a line end") << Chunks{"ver\r\r\nA\r\n", ">"} << Chunks{"A"} << ok;
    QTest::newRow("line starting with > ending a chunk counts as prompt")
        << Chunks{"ver\r\r\nA\r\n>", "rest\r\n>"} << Chunks{"A"} << ok;
    QTest::newRow("> followed by a byte is text") << Chunks{"ver\r\r\n>x"} << Chunks{} << timeout;
    QTest::newRow("> not at a line start") << Chunks{"ver\r\r\nA>"} << Chunks{} << timeout;
    QTest::newRow("echo without the exact line end") << Chunks{"ver\r\nA\r\n>"} << Chunks{} << timeout;
    QTest::newRow("silence") << Chunks{} << Chunks{} << timeout;

    // Each gap is shorter than the silence time-out, the whole reply much longer.
    Chunks flowing{"ver\r\r\n"};
    for (int i = 0; i < 16; ++i)
        flowing << QByteArray("line\r\n");
    flowing << ">";
    QTest::newRow("a reply that keeps flowing never times out")
        << flowing << Chunks(16, QByteArray("line")) << ok;
}

void TestTerminalCommand::reply()
{
    QFETCH(Chunks, chunks);
    QFETCH(Chunks, lines);
    QFETCH(QString, error);

    SimulatedLine line;
    line.simulator().setResponder([chunks](const QByteArray&) { return chunks; }, 40);
    TTerminalCommand command(&line.terminal(), SimulatedLine::kTestTimeoutMs);
    int done = 0;
    command.OnDone = [&done](TTerminalCommand*) { ++done; };

    const QString raised = failureText([&] { command.Execute("ver"); });
    QCOMPARE(raised, error);
    QCOMPARE(command.ErrorText(), error);
    QCOMPARE(command.Succeeded(), error.isEmpty());
    QCOMPARE(done, 1);
    QVERIFY(!command.Busy());
    if (error.isEmpty())
        QCOMPARE(command.Lines(), lines);
    QCOMPARE(line.simulator().commands(), Chunks{"ver"});
}

void TestTerminalCommand::emptyCommandSendsLoneCR()
{
    SimulatedLine line;
    QByteArray received;
    Chunks reply{"A\r\n>"};
    line.simulator().setResponder([&](const QByteArray& command) {
        received = command;
        return reply;
    });
    TTerminalCommand command(&line.terminal(), SimulatedLine::kTestTimeoutMs);
    command.Execute(QByteArray());
    QCOMPARE(command.Lines(), Chunks{"A"});

    // The first byte counts as output: a lone ">" is the prompt only at a line start that the
    // previous command of this object left behind.
    reply = {">"};
    command.Execute(QByteArray());
    QCOMPARE(command.Lines(), Chunks{});

    TTerminalCommand fresh(&line.terminal(), SimulatedLine::kTestTimeoutMs);
    QVERIFY_THROWS_EXCEPTION(Failure, fresh.Execute(QByteArray()));
    QCOMPARE(fresh.ErrorText(), QStringLiteral("Таймаут"));
}

void TestTerminalCommand::secondStartWhileBusyFails()
{
    SimulatedLine line;
    line.simulator().setResponder([](const QByteArray& command) { return Chunks{command + "\r\r\nok\r\n>"}; });
    TTerminalCommand command(&line.terminal(), 1000);
    command.Start("one");
    try {
        command.Start("two");
        QFAIL("a second command started");
    } catch (const Failure& failure) {
        QCOMPARE(failure.message(), QStringLiteral("Терминал занят"));
    }
    QVERIFY(command.Busy());
    QVERIFY(waitUntil([&] { return !command.Busy(); }));
    QVERIFY(command.Succeeded());
    QCOMPARE(command.Lines(), Chunks{"ok"});
    QCOMPARE(line.simulator().commands(), Chunks{"one"});
}

void TestTerminalCommand::portClosedDuringCommand()
{
    SimulatedLine line;
    line.simulator().setResponder([](const QByteArray&) { return Chunks{}; });
    TTerminalCommand command(&line.terminal(), 5000);
    QTimer::singleShot(50, &line.terminal(), [&] { line.terminal().Close(); });
    QVERIFY_THROWS_EXCEPTION(Failure, command.Execute("ver"));
    QCOMPARE(command.ErrorText(), QStringLiteral("Порт закрыт"));
}

void TestTerminalCommand::hangUpDuringCommand()
{
    SimulatedLine line;
    line.simulator().setResponder([](const QByteArray&) { return Chunks{"ver\r\r\npart"}; });
    TTerminalCommand command(&line.terminal(), 5000);
    QTimer::singleShot(100, &line.terminal(), [&] { line.simulator().hangUp(); });
    QVERIFY_THROWS_EXCEPTION(Failure, command.Execute("ver"));
    // The error comes before the close, so the command carries the port failure text.
    QVERIFY2(command.ErrorText().startsWith(QStringLiteral("COM1: ")), qPrintable(command.ErrorText()));
    QCOMPARE(command.Lines(), Chunks{"part"});
    QVERIFY(!line.terminal().Active());
}

void TestTerminalCommand::portThatCannotOpenRaisesNoDone()
{
    TTerminal terminal;
    terminal.SetDeviceResolver([](int) { return QStringLiteral("/dev/tolv-no-such-device"); });
    terminal.SetComPort(7);
    TTerminalCommand command(&terminal, SimulatedLine::kTestTimeoutMs);
    bool done = false;
    command.OnDone = [&done](TTerminalCommand*) { done = true; };
    try {
        command.Execute("ver");
        QFAIL("no failure");
    } catch (const Failure& failure) {
        QCOMPARE(failure.message(), QStringLiteral("COM7: No such file or directory"));
    }
    QVERIFY(!done);
    QVERIFY(!command.Busy());
    QVERIFY(command.ErrorText().isEmpty());
}

void TestTerminalCommand::chunksWhileIdleChangeNothing()
{
    SimulatedLine line;
    line.simulator().setResponder([](const QByteArray&) { return Chunks{"ver\r\r\nA\r\n>"}; });
    TTerminalCommand command(&line.terminal(), SimulatedLine::kTestTimeoutMs);
    command.Execute("ver");
    int received = 0;
    line.terminal().OnData = [&received](TTerminal*, const QByteArray&) { ++received; };
    line.simulator().sendRaw("junk\r\n>");
    QVERIFY(waitUntil([&] { return received > 0; }));
    QCOMPARE(command.Lines(), Chunks{"A"});
    QVERIFY(command.Succeeded());
}

QTEST_GUILESS_MAIN(TestTerminalCommand)
#include "test_terminal_command.moc"
