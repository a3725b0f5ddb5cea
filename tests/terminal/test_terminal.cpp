// The serial terminal's open periods, events and links on a real pty.
#include "base/Failure.h"
#include "base/SystemError.h"
#include "terminal/PortNames.h"
#include "tests/support/FailureText.h"
#include "tests/support/SimulatedLine.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

namespace {

// Records every event a receiver sees, tagged with the receiver's name.
struct EventLog {
    // The tests compare this list whole, so a missing, extra or reordered event fails them alike.
    QStringList entries;

    // The handlers capture this log by pointer and the name by value. The returned link can
    // therefore be moved or copied, but the log must stay alive for as long as a terminal can
    // still call it. link("first") records an opening as "first:open", and an error as
    // "first:error " followed by the text.
    TTerminalLink link(const QString& name)
    {
        TTerminalLink link;
        link.OnOpen = [this, name](TTerminal*) { entries << name + QStringLiteral(":open"); };
        link.OnClose = [this, name](TTerminal*) { entries << name + QStringLiteral(":close"); };
        link.OnError = [this, name](TTerminal*, const QString& text) {
            entries << name + QStringLiteral(":error ") + text;
        };
        return link;
    }

    // Copies the three handlers into the terminal's own slots, which are separate from the links
    // added with AddLink. The tag "own" lets a test tell the two apart and check their order.
    // OnData is left alone, so a test may set it itself.
    void attachOwn(TTerminal& terminal)
    {
        const TTerminalLink own = link(QStringLiteral("own"));
        terminal.OnOpen = own.OnOpen;
        terminal.OnClose = own.OnClose;
        terminal.OnError = own.OnError;
    }
};

} // namespace

// Qt Test runs each private slot as a test and calls the slot with the suffix _data first to fill
// its table. The tests build their own terminal and line as locals, so no open port is carried
// from one to the next.
class TestTerminal : public QObject {
    Q_OBJECT

private slots:
    void openAndCloseRaiseOneEventEach();
    void portWithoutDeviceFails_data();
    void portWithoutDeviceFails();
    void portHeldByAnotherIsBusy_data();
    void portHeldByAnotherIsBusy();
    void deviceGivenByPathNamesIt();
    void sendOpensAClosedPort();
    void linksInRegistrationOrder();
    void linkRemovedByAHandlerIsNotCalled();
    void hangUpRaisesErrorThenClose();
    void sendAfterHangUpFails();
    void largeBurstArrivesWhole();
    void destructorLeavesNoPortOpen();
    void defaultDeviceNumbering_data();
    void defaultDeviceNumbering();
};

// Open on an open port and Close on a closed one must do nothing. Four calls therefore leave two
// entries, and a repeated event would make the list longer.
void TestTerminal::openAndCloseRaiseOneEventEach()
{
    EventLog log; // outlives the terminal, whose destructor may still report
    SimulatedLine line;
    log.attachOwn(line.terminal());
    line.terminal().Open();
    line.terminal().Open();
    QVERIFY(line.terminal().Active());
    line.terminal().Close();
    line.terminal().Close();
    QVERIFY(!line.terminal().Active());
    QCOMPARE(log.entries, QStringList({QStringLiteral("own:open"), QStringLiteral("own:close")}));
}

// No resolver is set, so the terminal's default numbering is in use. Both numbers lie outside it,
// one below the first port and one above the last, and the message must still name the number that
// was set.
void TestTerminal::portWithoutDeviceFails_data()
{
    QTest::addColumn<int>("comPort");
    QTest::addColumn<QString>("text");
    QTest::newRow("port 0") << 0 << QStringLiteral("COM0: ") + SystemError::text(ENOENT);
    QTest::newRow("number beyond every device") << 200 << QStringLiteral("COM200: ") + SystemError::text(ENOENT);
}

void TestTerminal::portWithoutDeviceFails()
{
    QFETCH(int, comPort);
    QFETCH(QString, text);
    TTerminal terminal;
    EventLog log;
    log.attachOwn(terminal);
    terminal.SetComPort(comPort);
    try {
        terminal.Open();
        // Reached when Open did not throw. QFAIL records the failure and leaves the function, so
        // the checks below do not run.
        QFAIL("opened");
    } catch (const Failure& failure) {
        QCOMPARE(failure.message(), text);
    }
    QVERIFY(!terminal.Active());
    // A port that never opened has no period to report. The exception is the sole notice, with no
    // error or close event beside it.
    QVERIFY(log.entries.isEmpty());
}

void TestTerminal::portHeldByAnotherIsBusy_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("same device") << false;
    // The lock guards the device itself, not the name it was opened by.
    QTest::newRow("through a link") << true;
}

// Two terminals compete for one device. The second must fail without disturbing the first, and
// must succeed once the first lets go.
void TestTerminal::portHeldByAnotherIsBusy()
{
    QFETCH(bool, throughLink);
    // Declared before the line so that it is destroyed after it: the directory holding the link
    // stays in place while the simulator runs.
    QTemporaryDir dir;
    SimulatorOptions options;
    options.linkPath = dir.filePath(QStringLiteral("tty-link"));
    SimulatedLine line(options);
    line.terminal().Open();

    TTerminal other;
    const QString device = throughLink ? options.linkPath : line.device();
    // The resolver ignores its argument, so the number 4 set below serves just to name the port in
    // the message.
    other.SetDeviceResolver([device](int) { return device; });
    other.SetComPort(4);
    try {
        other.Open();
        QFAIL("opened a port held by another");
    } catch (const Failure& failure) {
        QCOMPARE(failure.message(), QStringLiteral("COM4: порт занят другой программой"));
    }
    QVERIFY(!other.Active());
    QVERIFY(line.terminal().Active());

    // Closing must give up the lock at once. Opening the same object again also shows that the
    // refused attempt left it usable.
    line.terminal().Close();
    other.Open();
    QVERIFY(other.Active());
}

// With a device given by its path there is no COM number to name.
void TestTerminal::deviceGivenByPathNamesIt()
{
    TTerminal terminal;
    terminal.SetDeviceResolver([](int) { return QStringLiteral("/nonexistent/tty-tolv"); });
    // Number 0 together with a resolver that yields a path makes both the message and PortName use
    // the path, where "COM0" would mean nothing.
    terminal.SetComPort(0);
    QCOMPARE(failureText([&] { terminal.Open(); }),
             QStringLiteral("/nonexistent/tty-tolv: ") + SystemError::text(ENOENT));
    QCOMPARE(terminal.PortName(), QStringLiteral("/nonexistent/tty-tolv"));
}

void TestTerminal::sendOpensAClosedPort()
{
    EventLog log; // outlives the terminal, whose destructor may still report
    SimulatedLine line;
    log.attachOwn(line.terminal());
    // Send on a closed port opens it first, which raises the ordinary open event before anything
    // else.
    line.terminal().Send("reload\r");
    QCOMPARE(log.entries, QStringList({QStringLiteral("own:open")}));
    // The bytes cross the pty to the simulator, so the command shows up there some time after Send
    // returns and has to be polled for. The CR ends the command and is not part of what the
    // simulator records.
    QVERIFY(waitUntil([&] { return line.simulator().commands() == QList<QByteArray> {"reload"}; }));
}

// The terminal's own handlers come first, then the links in the order they were added. The same
// order holds for closing; it is not reversed.
void TestTerminal::linksInRegistrationOrder()
{
    EventLog log; // outlives the terminal, whose destructor may still report
    SimulatedLine line;
    log.attachOwn(line.terminal());
    TTerminalLink first = log.link(QStringLiteral("first"));
    TTerminalLink second = log.link(QStringLiteral("second"));
    TTerminalLink silent; // no handlers: passed over
    TTerminalLink removed = log.link(QStringLiteral("removed"));
    line.terminal().AddLink(&first);
    line.terminal().AddLink(&silent);
    line.terminal().AddLink(&second);
    // Adding a link a second time neither moves it nor makes it be called twice: the expected list
    // has first:open once, still ahead of second:open.
    line.terminal().AddLink(&first);
    line.terminal().AddLink(&removed);
    line.terminal().RemoveLink(&removed);
    TTerminalLink neverAdded;
    // Removing a link that was never registered must be harmless and leave the others in place.
    line.terminal().RemoveLink(&neverAdded);

    line.terminal().Open();
    line.terminal().Close();
    QCOMPARE(log.entries,
             QStringList({QStringLiteral("own:open"), QStringLiteral("first:open"), QStringLiteral("second:open"),
                          QStringLiteral("own:close"), QStringLiteral("first:close"), QStringLiteral("second:close")}));
}

// A command object that ends (unregisters and is deleted) inside another link's handler must
// not shift the list so that the link after it is skipped, nor be touched once it has gone.
void TestTerminal::linkRemovedByAHandlerIsNotCalled()
{
    EventLog log;
    SimulatedLine line;
    // Kept on the heap so that reset() inside the handler really frees it. A later call through
    // the old pointer would then touch freed memory.
    auto second = std::make_unique<TTerminalLink>(log.link(QStringLiteral("second")));
    TTerminalLink third = log.link(QStringLiteral("third"));
    TTerminalLink first = log.link(QStringLiteral("first"));
    // Replaces the logging handler of this link with one that edits the terminal's list while the
    // terminal is walking it.
    first.OnOpen = [&](TTerminal* terminal) {
        log.entries << QStringLiteral("first:open");
        // With the list first, second, third, removing two entries moves third from index 2 to
        // index 0. A plain loop that went on to index 1 would end without calling it.
        terminal->RemoveLink(&first);
        terminal->RemoveLink(second.get());
        // Freed after it is unregistered, so the terminal's list does not hold a pointer to a
        // deleted link.
        second.reset();
    };
    line.terminal().AddLink(&first);
    line.terminal().AddLink(second.get());
    line.terminal().AddLink(&third);

    line.terminal().Open();
    QCOMPARE(log.entries, QStringList({QStringLiteral("first:open"), QStringLiteral("third:open")}));
    // The port is still open and this link is destroyed before the terminal, being declared later.
    // Left registered, it could be called by the terminal's destructor after it had gone.
    line.terminal().RemoveLink(&third);
}

void TestTerminal::hangUpRaisesErrorThenClose()
{
    EventLog log; // outlives the terminal, whose destructor may still report
    SimulatedLine line;
    log.attachOwn(line.terminal());
    TTerminalLink link = log.link(QStringLiteral("link"));
    line.terminal().AddLink(&link);
    line.terminal().Open();
    line.simulator().hangUp();
    // The terminal notices the hang-up while events are being processed, so the test waits for the
    // port to become inactive.
    QVERIFY(waitUntil([&] { return !line.terminal().Active(); }));
    const QString error = QStringLiteral(":error COM1: ") + SystemError::text(EIO);
    // The error reaches all receivers before the close reaches the first of them. A receiver can
    // thus rely on knowing the reason when its close handler runs.
    QCOMPARE(log.entries,
             QStringList({QStringLiteral("own:open"), QStringLiteral("link:open"), QStringLiteral("own") + error,
                          QStringLiteral("link") + error, QStringLiteral("own:close"), QStringLiteral("link:close")}));

    // The terminal never reopens by itself, and later failures of that period are not reported.
    QTest::qWait(100);
    QVERIFY(!line.terminal().Active());
    QCOMPARE(log.entries.size(), 6);
}

// Two paths can discover the hang-up: a Send that throws, or the terminal's own event handling
// between sends. The test accepts either and checks that both end in the same events.
void TestTerminal::sendAfterHangUpFails()
{
    EventLog log; // outlives the terminal, whose destructor may still report
    SimulatedLine line;
    log.attachOwn(line.terminal());
    line.terminal().Open();
    line.simulator().hangUp();
    try {
        // Active is tested before each Send because Send opens a closed port, which would start a
        // new period. The bound of 50 turns of 10 ms stops the loop after about half a second if
        // the hang-up goes unnoticed.
        for (int i = 0; i < 50 && line.terminal().Active(); ++i) {
            line.terminal().Send("x");
            QTest::qWait(10);
        }
    } catch (const Failure& failure) {
        QVERIFY2(failure.message().startsWith(QStringLiteral("COM1: ")), qPrintable(failure.message()));
    }
    QVERIFY(!line.terminal().Active());
    // Whichever side noticed first, the error comes once and before the close.
    QCOMPARE(log.entries.size(), 3);
    // Entry 0 is the opening, so the error has to be entry 1 and the close entry 2.
    QVERIFY(log.entries.at(1).startsWith(QStringLiteral("own:error COM1: ")));
    QCOMPARE(log.entries.at(2), QStringLiteral("own:close"));
}

void TestTerminal::largeBurstArrivesWhole()
{
    SimulatedLine line;
    QByteArray received;
    // Data comes in pieces of no fixed size, so they are joined and judged as a whole.
    line.terminal().OnData = [&received](TTerminal*, const QByteArray& data) { received += data; };
    line.terminal().Open();
    QByteArray burst;
    // The values run from 0 to 250 and so include CR, LF and other control bytes that a tty
    // outside raw mode would alter. A period of 251 also exposes lost blocks: dropping 256 bytes
    // would shift the pattern by 5.
    for (int i = 0; i < 5000; ++i)
        burst.append(char(i % 251));
    line.simulator().sendRaw(burst);
    // Waiting for "at least" ends the wait on surplus bytes too, and the comparison below then
    // reports them.
    QVERIFY(waitUntil([&] { return received.size() >= burst.size(); }));
    QCOMPARE(received, burst);
}

void TestTerminal::destructorLeavesNoPortOpen()
{
    SimulatedLine line;
    {
        TTerminal terminal;
        const QString device = line.device();
        terminal.SetDeviceResolver([device](int) { return device; });
        terminal.Open();
        // Set after Open, so it first runs when the destructor closes the port. Its attempt to
        // reopen from there must not leave the device held.
        terminal.OnClose = [](TTerminal* sender) { sender->Open(); };
    }
    // The device is opened exclusively, so a second open succeeds only if nothing holds it.
    line.terminal().Open();
    QVERIFY(line.terminal().Active());
}

// Three families of 32 ports follow one another, and the rows take the first and last of each.
// COM33 is the first USB port, so its index is 33 - 33 = 0, and COM64 gives 31. Numbers outside 1
// to 96 give an empty path.
void TestTerminal::defaultDeviceNumbering_data()
{
    QTest::addColumn<int>("comPort");
    QTest::addColumn<QString>("device");
    QTest::newRow("COM1") << 1 << "/dev/ttyS0";
    QTest::newRow("COM32") << 32 << "/dev/ttyS31";
    QTest::newRow("COM33") << 33 << "/dev/ttyUSB0";
    QTest::newRow("COM64") << 64 << "/dev/ttyUSB31";
    QTest::newRow("COM65") << 65 << "/dev/ttyACM0";
    QTest::newRow("COM96") << 96 << "/dev/ttyACM31";
    QTest::newRow("COM97") << 97 << "";
    QTest::newRow("COM0") << 0 << "";
}

void TestTerminal::defaultDeviceNumbering()
{
    QFETCH(int, comPort);
    QFETCH(QString, device);
    QCOMPARE(defaultDevicePath(comPort), device);
    // The reverse mapping must return the number that was started from. An empty path belongs to
    // no port and gives 0, so COM97 does not come back as 97.
    QCOMPARE(defaultComNumber(device), device.isEmpty() ? 0 : comPort);
}

// Creates a QCoreApplication, which the waits and pty notifications need for their event loop,
// without needing a display.
QTEST_GUILESS_MAIN(TestTerminal)
#include "test_terminal.moc"
