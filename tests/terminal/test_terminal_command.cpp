// The command exchange against a scripted controller on a real pty.
#include "base/Failure.h"
#include "base/SystemError.h"
#include "terminal/TTerminalCommand.h"
#include "tests/support/FailureText.h"
#include "tests/support/SimulatedLine.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <cerrno>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own count; GCC ships the library without its header.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

using Chunks = QList<QByteArray>;

// A command is sent, its echo is searched for, the text after it is cut into lines, and a ">" at a
// line start ends it. The tests script the controller's side byte by byte and look at the three
// ways a caller learns the outcome: the exception from Execute, the ErrorText and Lines left in
// the object, and OnDone.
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
    void endlessReplyEndsAtItsLimit_data();
    void endlessReplyEndsAtItsLimit();
    void slowReplyIsNotCut_data();
    void slowReplyIsNotCut();
    void abortEndsTheCommandAtOnce();
};

namespace {

// Bytes the program holds in live allocations; the resident size would count what the
// allocator keeps for reuse, and AddressSanitizer's quarantine of freed blocks.
qint64 allocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    // The fields of mallinfo2 are size_t, where those of the older mallinfo are int and wrap on
    // large heaps.
    const struct mallinfo2 info = mallinfo2();
    // uordblks covers blocks in use within the arenas, while hblkhd covers large blocks that
    // malloc maps separately. Without the second, one big buffer would go unseen.
    return qint64(info.uordblks + info.hblkhd);
#endif
}

} // namespace

// Each row gives the pieces the controller sends, the lines expected from them and the error text,
// empty for success. The time-out rows list no lines because reply() does not compare them after a
// failure.
void TestTerminalCommand::reply_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<Chunks>("lines");
    QTest::addColumn<QString>("error");

    const QString ok;
    const QString timeout = QStringLiteral("Таймаут");
    // Joined, the pieces read "ver\r\r\nA\r\n>". The echo is the command with its CR, followed by
    // a CR LF, and it has to be recognised although it is cut in two places.
    QTest::newRow("echo split over chunks") << Chunks {"ve", "r\r", "\r\nA\r\n", ">"} << Chunks {"A"} << ok;
    // The old ">" stands at a line start and ends a chunk, yet it must not finish the command,
    // because the echo of "ver" has not been seen.
    QTest::newRow("earlier reply before the echo is dropped")
        << Chunks {"old\r\n>", "ver\r\r\nX\r\n>"} << Chunks {"X"} << ok;
    QTest::newRow("chunk ending with the echo, prompt later") << Chunks {"ver\r\r\n", ">"} << Chunks {} << ok;
    QTest::newRow("echo directly followed by the prompt") << Chunks {"ver\r\r\n>"} << Chunks {} << ok;
    QTest::newRow("two lines") << Chunks {"ver\r\r\nA\r\nB\r\n>"} << Chunks {"A", "B"} << ok;
    // LF alone ends a line and CR is dropped wherever it stands, so "A", "\rB\n" makes one line,
    // "AB".
    QTest::newRow("line split over chunks, CR inside dropped")
        << Chunks {"ver\r\r\nA", "\rB\n", ">"} << Chunks {"AB"} << ok;
    QTest::newRow("prompt alone after a line end") << Chunks {"ver\r\r\nA\r\n", ">"} << Chunks {"A"} << ok;
    // When ">" is the last byte received so far, nothing shows whether more will follow, so it is
    // taken as the prompt. The later "rest" does not join the lines.
    QTest::newRow("line starting with > ending a chunk counts as prompt")
        << Chunks {"ver\r\r\nA\r\n>", "rest\r\n>"} << Chunks {"A"} << ok;
    // Here the "x" arrives in the same chunk, which proves the ">" to be ordinary text. No prompt
    // follows and the silence runs out.
    QTest::newRow("> followed by a byte is text") << Chunks {"ver\r\r\n>x"} << Chunks {} << timeout;
    QTest::newRow("> not at a line start") << Chunks {"ver\r\r\nA>"} << Chunks {} << timeout;
    // One CR is missing, so the echo is never found, and the text and prompt behind it do not
    // count.
    QTest::newRow("echo without the exact line end") << Chunks {"ver\r\nA\r\n>"} << Chunks {} << timeout;
    QTest::newRow("silence") << Chunks {} << Chunks {} << timeout;

    // Each gap is shorter than the silence time-out, the whole reply much longer.
    Chunks flowing {"ver\r\r\n"};
    for (int i = 0; i < 16; ++i)
        flowing << QByteArray("line\r\n");
    flowing << ">";
    QTest::newRow("a reply that keeps flowing never times out") << flowing << Chunks(16, QByteArray("line")) << ok;
}

void TestTerminalCommand::reply()
{
    QFETCH(Chunks, chunks);
    QFETCH(Chunks, lines);
    QFETCH(QString, error);

    SimulatedLine line;
    // The pieces go out 40 ms apart, so that they reach the command as separate chunks.
    line.simulator().setResponder([chunks](const QByteArray&) { return chunks; }, 40);
    TTerminalCommand command(&line.terminal(), SimulatedLine::kTestTimeoutMs);
    int done = 0;
    command.OnDone = [&done](TTerminalCommand*) { ++done; };

    const QString raised = failureText([&] { command.Execute("ver"); });
    QCOMPARE(raised, error);
    QCOMPARE(command.ErrorText(), error);
    QCOMPARE(command.Succeeded(), error.isEmpty());
    // OnDone comes once per command, after a time-out just as after success.
    QCOMPARE(done, 1);
    QVERIFY(!command.Busy());
    if (error.isEmpty())
        QCOMPARE(command.Lines(), lines);
    // A single entry shows that a command that timed out is not sent again.
    QCOMPARE(line.simulator().commands(), Chunks {"ver"});
}

void TestTerminalCommand::emptyCommandSendsLoneCR()
{
    SimulatedLine line;
    QByteArray received;
    Chunks reply {"A\r\n>"};
    // The responder captures reply by reference, so assigning to it further down changes what the
    // next command gets.
    line.simulator().setResponder([&](const QByteArray& command) {
        received = command;
        return reply;
    });
    TTerminalCommand command(&line.terminal(), SimulatedLine::kTestTimeoutMs);
    // An empty command has no echo to wait for, so the output counts from its first byte and "A"
    // becomes a line.
    command.Execute(QByteArray());
    QCOMPARE(command.Lines(), Chunks {"A"});

    // The first byte counts as output: a lone ">" is the prompt only at a line start that the
    // previous command of this object left behind.
    reply = {">"};
    command.Execute(QByteArray());
    QCOMPARE(command.Lines(), Chunks {});

    // A new object has no earlier prompt behind it and so does not know that it stands at a line
    // start. The same lone ">" is text for it, and the command times out.
    TTerminalCommand fresh(&line.terminal(), SimulatedLine::kTestTimeoutMs);
    QVERIFY_THROWS_EXCEPTION(Failure, fresh.Execute(QByteArray()));
    QCOMPARE(fresh.ErrorText(), QStringLiteral("Таймаут"));
}

void TestTerminalCommand::secondStartWhileBusyFails()
{
    SimulatedLine line;
    line.simulator().setResponder([](const QByteArray& command) { return Chunks {command + "\r\r\nok\r\n>"}; });
    TTerminalCommand command(&line.terminal(), 1000);
    // Start returns without waiting for the reply. No events are processed before the second
    // Start, so the first command is certain to be still running.
    command.Start("one");
    try {
        command.Start("two");
        QFAIL("a second command started");
    } catch (const Failure& failure) {
        QCOMPARE(failure.message(), QStringLiteral("Терминал занят"));
    }
    // The refused start must leave the running command untouched: it goes on to finish with its
    // own line, and "two" does not reach the controller.
    QVERIFY(command.Busy());
    QVERIFY(waitUntil([&] { return !command.Busy(); }));
    QVERIFY(command.Succeeded());
    QCOMPARE(command.Lines(), Chunks {"ok"});
    QCOMPARE(line.simulator().commands(), Chunks {"one"});
}

void TestTerminalCommand::portClosedDuringCommand()
{
    SimulatedLine line;
    line.simulator().setResponder([](const QByteArray&) { return Chunks {}; });
    // The time-out of 5 s is far beyond the 50 ms after which the port closes, so the close and
    // not the silence has to end the command.
    TTerminalCommand command(&line.terminal(), 5000);
    // The timer can fire because Execute processes events while it waits.
    QTimer::singleShot(50, &line.terminal(), [&] { line.terminal().Close(); });
    QVERIFY_THROWS_EXCEPTION(Failure, command.Execute("ver"));
    QCOMPARE(command.ErrorText(), QStringLiteral("Порт закрыт"));
}

void TestTerminalCommand::hangUpDuringCommand()
{
    SimulatedLine line;
    line.simulator().setResponder([](const QByteArray&) { return Chunks {"ver\r\r\npart"}; });
    TTerminalCommand command(&line.terminal(), 5000);
    // The delay of 100 ms lets the echo and "part" arrive before the line drops.
    QTimer::singleShot(100, &line.terminal(), [&] { line.simulator().hangUp(); });
    QVERIFY_THROWS_EXCEPTION(Failure, command.Execute("ver"));
    // The error comes before the close, so the command carries the port failure text.
    QVERIFY2(command.ErrorText().startsWith(QStringLiteral("COM1: ")), qPrintable(command.ErrorText()));
    // The line had no end yet when the port failed. It is kept all the same, so the caller can see
    // how far the reply got.
    QCOMPARE(command.Lines(), Chunks {"part"});
    QVERIFY(!line.terminal().Active());
}

// When the port cannot be opened, no command has begun. The exception from Execute is the whole
// report: OnDone is not raised, ErrorText stays empty and the object is free for another try.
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
        QCOMPARE(failure.message(), QStringLiteral("COM7: ") + SystemError::text(ENOENT));
    }
    QVERIFY(!done);
    QVERIFY(!command.Busy());
    QVERIFY(command.ErrorText().isEmpty());
}

void TestTerminalCommand::chunksWhileIdleChangeNothing()
{
    SimulatedLine line;
    line.simulator().setResponder([](const QByteArray&) { return Chunks {"ver\r\r\nA\r\n>"}; });
    TTerminalCommand command(&line.terminal(), SimulatedLine::kTestTimeoutMs);
    command.Execute("ver");
    int received = 0;
    // Counts arrivals, so that the checks below run after the terminal has really received the
    // stray bytes and not before.
    line.terminal().OnData = [&received](TTerminal*, const QByteArray&) { ++received; };
    // Shaped like the tail of a real reply, with a line and a prompt, so a command that still
    // listened would change its lines.
    line.simulator().sendRaw("junk\r\n>");
    QVERIFY(waitUntil([&] { return received > 0; }));
    QCOMPARE(command.Lines(), Chunks {"A"});
    QVERIFY(command.Succeeded());
}

// The two rows fill different stores: finished lines pile up in one, and a single unfinished line
// grows in the other. The limit has to hold for both.
void TestTerminalCommand::endlessReplyEndsAtItsLimit_data()
{
    QTest::addColumn<bool>("noise");
    QTest::newRow("endless hex lines") << false;
    QTest::newRow("endless bytes without a line end") << true;
}

void TestTerminalCommand::endlessReplyEndsAtItsLimit()
{
    QFETCH(bool, noise);
    SimulatedLine line;
    SimulatorFaults faults;
    faults.floodAtCommand = 1;
    faults.floodNoise = noise;
    line.simulator().setFaults(faults);
    line.terminal().SetReplyLimitBytes(4096);
    TTerminalCommand command(&line.terminal(), SimulatedLine::kTestTimeoutMs);
    // Taken after the set-up, so the growth measured later comes from the command and from the
    // flood that goes on behind it.
    const qint64 before = allocatedBytes();
    QElapsedTimer clock;
    clock.start();

    const QString raised = failureText([&] { command.Execute("rdfile config 0 0"); });
    QCOMPARE(raised, QStringLiteral("Контроллер прислал больше 4096 байт без приглашения \">\": команда прервана"));
    // The flood leaves no silence, so the byte count must be what stops the command, and it must
    // do so before one silence period has passed.
    QVERIFY2(clock.elapsed() < SimulatedLine::kTestTimeoutMs, qPrintable(QString::number(clock.elapsed())));
    // The flood goes on after the command gave up; nothing of it is kept.
    waitUntil([] { return false; }, 300);
    const qint64 grown = allocatedBytes() - before;
    // The bound of 1 MiB is wide compared with the 4096 bytes of the limit, leaving room for
    // buffers that have nothing to do with the reply.
    QVERIFY2(grown < 1024 * 1024, qPrintable(QString::number(grown)));
    qint64 kept = 0;
    for (const QByteArray& reply : command.Lines())
        kept += reply.size();
    QVERIFY(kept <= 4096);
}

void TestTerminalCommand::slowReplyIsNotCut_data()
{
    QTest::addColumn<Chunks>("reply");
    QTest::addColumn<QString>("failure");
    // A byte every 25 ms never lets the 1 s of silence run out; 60 bytes take 1.5 s, longer
    // than the 100 bytes of the limit take at 9600 baud plus the silence.
    QTest::newRow("slow reply that ends") << Chunks(60, "a") + Chunks {"\r\n>"} << QString();
    // With 200 bytes and no prompt the count passes 100 while data still flows, so the limit ends
    // the command and not a time-out.
    QTest::newRow("slow reply without end")
        << Chunks(200, "a")
        << QStringLiteral("Контроллер прислал больше 100 байт без приглашения \">\": команда прервана");
}

void TestTerminalCommand::slowReplyIsNotCut()
{
    QFETCH(Chunks, reply);
    QFETCH(QString, failure);
    SimulatedLine line;
    // The echo goes first, since without it the bytes that follow would not be taken as the reply.
    line.simulator().setResponder([reply](const QByteArray&) { return Chunks {"ver\r\r\n"} + reply; }, 25);
    line.terminal().SetReplyLimitBytes(100);
    TTerminalCommand command(&line.terminal(), SimulatedLine::kTestTimeoutMs);
    QCOMPARE(failureText([&] { command.Execute("ver"); }), failure);
    if (failure.isEmpty())
        QCOMPARE(command.Lines(), Chunks {QByteArray(60, 'a')});
}

void TestTerminalCommand::abortEndsTheCommandAtOnce()
{
    SimulatedLine line;
    line.simulator().setResponder([](const QByteArray&) { return Chunks {}; });
    TTerminalCommand command(&line.terminal(), 5000);
    // Abort is called from the event loop inside Execute, and its text becomes the failure message
    // unchanged.
    QTimer::singleShot(50, &line.terminal(), [&] { line.terminal().Abort(QStringLiteral("прервано по Ctrl-C")); });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(failureText([&] { command.Execute("ver"); }), QStringLiteral("прервано по Ctrl-C"));
    // Well below the 5 s time-out, which shows that the abort and not the silence ended the wait.
    QVERIFY(clock.elapsed() < 1000);
    // Nothing more goes out until the abort is reset.
    QCOMPARE(failureText([&] { command.Execute("two"); }), QStringLiteral("прервано по Ctrl-C"));
    // The second command failed before anything was sent, so the controller knows of "ver" alone.
    QCOMPARE(line.simulator().commands(), Chunks {"ver"});
    line.terminal().ResetAbort();
    line.simulator().setResponder([](const QByteArray&) { return Chunks {"three\r\r\n>"}; });
    // There is no check after this call because a failure would leave Execute as an exception and
    // fail the test.
    command.Execute("three");
}

// The timers and the waiting inside Execute need an event loop, which this macro's
// QCoreApplication provides.
QTEST_GUILESS_MAIN(TestTerminalCommand)
#include "test_terminal_command.moc"
