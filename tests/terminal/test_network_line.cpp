// The terminal on a network address: ser2net in front of the simulator on a pty, in raw and
// in RFC 2217 mode, and a listener that never answers for what ser2net never does.
#include "base/Failure.h"
#include "record/TTerminalConfig.h"
#include "terminal/LineAddress.h"
#include "tests/support/DelayProxy.h"
#include "tests/support/FailureText.h"
#include "tests/support/Ser2net.h"
#include "tests/support/SimulatedLine.h"

#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Any port number resolves to the address, and the Telnet settling time is set to the test value.
// Nothing is opened here: that is left to Open() or to the first command. A test that needs other
// timing must set it after this call. The address is captured by value, since the resolver
// outlives the call.
void pointAt(TTerminal& terminal, const QString& address)
{
    terminal.SetComPort(0);
    terminal.SetDeviceResolver([address](int) { return address; });
    terminal.SetTelnetSettleMs(SimulatedLine::kTestTimeoutMs);
}

} // namespace

// Most tests chain the terminal, a ser2net process and the pty of a SimulatedLine, with pointAt()
// turning the terminal to the server's port. They check that data passes unchanged, that a failed
// opening explains itself and that a dropped connection ends a command. The last two replace
// ser2net with a bare listening socket, to see that the time limits hold when nothing comes back.
class TestNetworkLine : public QObject {
    Q_OBJECT

private slots:
    void readAndWrite_data();
    void readAndWrite();
    void openFails_data();
    void openFails();
    void plainTelnetOpensWithAWarning();
    void addedRoundTrip();
    void droppedConnectionEndsTheCommand_data();
    void droppedConnectionEndsTheCommand();
    void silentServer_data();
    void silentServer();
    void unansweredConnect();
};

void TestNetworkLine::readAndWrite_data()
{
    QTest::addColumn<QString>("accepter");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("host");
    QTest::newRow("raw") << Ser2net::raw() << QStringLiteral("tcp") << QStringLiteral("127.0.0.1");
    QTest::newRow("rfc2217") << Ser2net::rfc2217() << QStringLiteral("rfc2217") << QStringLiteral("127.0.0.1");
    // The host is given without brackets; LineAddress adds them when it writes the address as
    // text.
    QTest::newRow("rfc2217 on ipv6") << Ser2net::rfc2217() << QStringLiteral("rfc2217") << QStringLiteral("::1");
}

void TestNetworkLine::readAndWrite()
{
    QFETCH(QString, accepter);
    QFETCH(QString, scheme);
    QFETCH(QString, host);
    // Declared before the server and so destroyed after it: the pty outlives the process that has
    // it open.
    SimulatedLine line;
    Ser2net server;
    const quint16 port = server.add(accepter, line.device(), host);
    QVERIFY(server.start());
    // Built through LineAddress because the host varies by row, while Ser2net::address() takes
    // just a scheme and a port.
    const QString address = LineAddress {LineAddress::Kind::Tcp, host, port}.withKind(
        scheme == QStringLiteral("tcp") ? LineAddress::Kind::Tcp : LineAddress::Kind::Rfc2217);
    pointAt(line.terminal(), address);

    TTerminalConfig config;
    // No Open() comes first: the command opens the line itself. 898 is the size of the whole
    // configuration image.
    QCOMPARE(line.terminal().ReadConfig(config), 898);
    QVERIFY(line.terminal().LineWarning().isEmpty());
    // Several wrfile commands through the server, then read back.
    QByteArray data;
    // Each byte value once, from 255 down to 0. At 32 bytes a command this makes eight wrfile
    // commands; the values cross the line as hex digits.
    for (int i = 0; i < 256; ++i)
        data.append(char(255 - i));
    line.terminal().WriteFile("config", 0, data);
    QByteArray back;
    line.terminal().ReadFile("config", 0, data.size(), back);
    QCOMPARE(back, data);
    QCOMPARE(line.terminal().PortName(), address);
}

void TestNetworkLine::openFails_data()
{
    QTest::addColumn<QString>("accepter");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("deviceMissing");
    QTest::addColumn<bool>("portHeld");
    // %1 is the port.
    QTest::addColumn<QString>("expected");
    QTest::newRow("port busy") << Ser2net::raw() << QStringLiteral("tcp") << false << true
                               << QStringLiteral("сервер закрыл соединение: «Port already in use»");
    // The closing quotation mark is left out of the expected text, so the server's message may
    // continue after these words.
    QTest::newRow("device missing") << Ser2net::raw() << QStringLiteral("tcp") << true << false
                                    << QStringLiteral("сервер закрыл соединение: «Device open failure");
    // When the scheme does not suit the port, the message must offer the address with the other
    // scheme, ready to use; the next row checks the opposite case.
    QTest::newRow("rfc2217 on a raw port") << Ser2net::raw() << QStringLiteral("rfc2217") << false << false
                                           << QStringLiteral("укажите адрес tcp://127.0.0.1:%1");
    QTest::newRow("raw on a telnet port") << Ser2net::rfc2217() << QStringLiteral("tcp") << false << false
                                          << QStringLiteral("укажите адрес rfc2217://127.0.0.1:%1");
    // An empty accepter means that no server is started at all.
    QTest::newRow("nobody listening") << QString() << QStringLiteral("tcp") << false << false
                                      << QStringLiteral("соединение отклонено: на порту %1");
}

// Each row prepares one obstacle, then Open() must fail with a message that starts with the
// address and contains the expected text, and must leave the terminal inactive.
void TestNetworkLine::openFails()
{
    QFETCH(QString, accepter);
    QFETCH(QString, scheme);
    QFETCH(bool, deviceMissing);
    QFETCH(bool, portHeld);
    QFETCH(QString, expected);
    SimulatedLine line;
    QTemporaryDir dir;
    Ser2net server;
    // Used as it is when no server is started: a port where nothing listens. Otherwise the
    // server's own port replaces it.
    quint16 port = Ser2net::freePort();
    if (!accepter.isEmpty()) {
        // The name lies in a fresh temporary directory where nothing creates it, so the server
        // starts but cannot open its device.
        port = server.add(accepter, deviceMissing ? dir.filePath(QStringLiteral("ttyGone")) : line.device());
        QVERIFY(server.start());
    }
    QTcpSocket holder;
    // Another client takes the port first. Being connected means just that the system accepted the
    // connection; the wait gives ser2net time to take it up and mark the port as busy.
    if (portHeld) {
        holder.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(holder.waitForConnected(2000));
        QTest::qWait(200);
    }
    const QString address = Ser2net::address(scheme, port);
    pointAt(line.terminal(), address);

    const QString raised = failureText([&] { line.terminal().Open(); });
    QVERIFY2(raised.startsWith(address + QStringLiteral(": ")), qPrintable(raised));
    // replace() changes the string it is called on, hence the copy of the fetched text.
    QVERIFY2(raised.contains(QString(expected).replace(QStringLiteral("%1"), QString::number(port))),
             qPrintable(raised));
    QVERIFY(!line.terminal().Active());
}

// A Telnet server without the serial port option cannot confirm the line settings. The terminal
// still opens and reads the whole configuration, and tells the user through LineWarning() instead
// of failing.
void TestNetworkLine::plainTelnetOpensWithAWarning()
{
    SimulatedLine line;
    Ser2net server;
    const quint16 port = server.add(Ser2net::plainTelnet(), line.device());
    QVERIFY(server.start());
    pointAt(line.terminal(), Ser2net::address(QStringLiteral("rfc2217"), port));

    TTerminalConfig config;
    QCOMPARE(line.terminal().ReadConfig(config), 898);
    QVERIFY2(line.terminal().LineWarning().contains(QStringLiteral("RFC 2217")),
             qPrintable(line.terminal().LineWarning()));
}

void TestNetworkLine::addedRoundTrip()
{
    // Far enough that Telnet answers and replies come in many pieces and late.
    SimulatedLine line;
    Ser2net server;
    const quint16 port = server.add(Ser2net::rfc2217(), line.device());
    QVERIFY(server.start());
    // The terminal connects to the proxy's port and the proxy to the server's, so the address must
    // use far.port().
    DelayProxy far(port, 200);
    pointAt(line.terminal(), Ser2net::address(QStringLiteral("rfc2217"), far.port()));
    // The program's own settling time must be enough for a slow route, so it replaces the test
    // value and has to be set after pointAt().
    line.terminal().SetTelnetSettleMs(Line::TelnetSettleMs);

    TTerminalConfig config;
    QCOMPARE(line.terminal().ReadConfig(config), 898);
    QVERIFY(line.terminal().LineWarning().isEmpty());
    // 40 bytes make two wrfile commands, of 32 and 8 bytes, so the second has to wait for a late
    // answer to the first.
    const QByteArray data(40, 'z');
    line.terminal().WriteFile("config", 0, data);
    QByteArray back;
    line.terminal().ReadFile("config", 0, data.size(), back);
    QCOMPARE(back, data);
}

void TestNetworkLine::droppedConnectionEndsTheCommand_data()
{
    QTest::addColumn<QString>("accepter");
    QTest::addColumn<QString>("scheme");
    QTest::newRow("raw") << Ser2net::raw() << QStringLiteral("tcp");
    QTest::newRow("rfc2217") << Ser2net::rfc2217() << QStringLiteral("rfc2217");
}

void TestNetworkLine::droppedConnectionEndsTheCommand()
{
    QFETCH(QString, accepter);
    QFETCH(QString, scheme);
    SimulatedLine line;
    Ser2net server;
    const quint16 port = server.add(accepter, line.device());
    QVERIFY(server.start());
    const QString address = Ser2net::address(scheme, port);
    pointAt(line.terminal(), address);
    // Opened while the simulator still answers, so that the failure falls in the read and not in
    // the opening.
    line.terminal().Open();
    // The drop, not the silence, must end the command.
    line.terminal().SetCommandTimeoutMs(10000);
    // The simulator now stays silent, which keeps the read waiting until the server is killed.
    line.simulator().setFaults(silentAfter(0));
    QStringList errors;
    line.terminal().OnError = [&errors](TTerminal*, const QString& text) { errors << text; };

    // The timer fires from the event loop, so the kill happens while ReadFile waits, and ReadFile
    // must process events as it does.
    QTimer::singleShot(300, [&server] { server.kill(); });
    QElapsedTimer clock;
    clock.start();
    QByteArray table;
    const QString raised = failureText([&] { line.terminal().ReadFile("tanks.tbl", 0, 1600, table); });
    // The kill comes after 300 ms and the command limit is 10000 ms. Ending within 5000 ms
    // therefore shows that the drop was noticed.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(raised));
    QVERIFY(!raised.isEmpty());
    // One failure is reported once through OnError, besides being raised to the caller; the line
    // is closed and the caller's table stays empty.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(address + QStringLiteral(": ")), qPrintable(errors.first()));
    QVERIFY(!line.terminal().Active());
    QVERIFY(table.isEmpty());
}

void TestNetworkLine::silentServer_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("raw") << QStringLiteral("tcp");
    QTest::newRow("rfc2217") << QStringLiteral("rfc2217");
}

void TestNetworkLine::silentServer()
{
    QFETCH(QString, scheme);
    // The system accepts the connection for a listener that never takes it up or speaks.
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    TTerminal terminal;
    const QString address = Ser2net::address(scheme, listener.serverPort());
    pointAt(terminal, address);
    terminal.SetCommandTimeoutMs(500);
    // Replaces the value set by pointAt(), so these two limits must come after it.
    terminal.SetTelnetSettleMs(200);

    const QString raised = failureText([&] { terminal.Open(); });
    // Connecting succeeds here, so the message is about the missing prompt, the same for both
    // schemes. The limit of 500 ms is shown as a whole second.
    QCOMPARE(raised, address + QStringLiteral(": контроллер не ответил приглашением «>» за 1 с"));
}

void TestNetworkLine::unansweredConnect()
{
    // A listener whose queue is full drops further connection requests unanswered, as a
    // server behind a dead route does.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof local;
    // Port 0 lets the system choose a free one; getsockname() below reads back which it was.
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&local), size) == 0);
    QVERIFY(::listen(listener, 0) == 0);
    QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr*>(&local), &size) == 0);
    const quint16 port = ntohs(local.sin_port);
    std::vector<std::unique_ptr<QTcpSocket>> queued;
    // These connections fill the queue and are kept open in the vector. The results of the waits
    // are not checked, because once the queue is full the later ones get no answer either.
    for (int i = 0; i < 4; ++i) {
        queued.push_back(std::make_unique<QTcpSocket>());
        queued.back()->connectToHost(QHostAddress::LocalHost, port);
        queued.back()->waitForConnected(300);
    }
    TTerminal terminal;
    const QString address = Ser2net::address(QStringLiteral("tcp"), port);
    pointAt(terminal, address);
    terminal.SetCommandTimeoutMs(500);

    const QString raised = failureText([&] { terminal.Open(); });
    // The queue has to stay full until Open() has returned. The sockets are released before the
    // comparison, since a failing QCOMPARE leaves the function at once.
    queued.clear();
    ::close(listener);
    QCOMPARE(raised, address + QStringLiteral(": нет ответа за 1 с"));
}

QTEST_GUILESS_MAIN(TestNetworkLine)
#include "test_network_line.moc"
