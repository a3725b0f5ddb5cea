// A network address as the programs' port choice: kept in [conn], opened and watched by the
// port supervisor, which names the address in the status it tells.
#include "base/Failure.h"
#include "settings/SettingsFile.h"
#include "station/PortChoice.h"
#include "station/PortSupervisor.h"
#include "terminal/TTerminal.h"
#include "tests/support/FailureText.h"
#include "tests/support/Ser2net.h"
#include "tests/support/SimulatedLine.h"

#include <QSignalSpy>
#include <QTest>

// Follows a port choice from the settings file to the terminal and on to the status text.
// PortChoice sets the port on a TTerminal and stores it through save() and load(); PortSupervisor
// then opens that terminal and reports the outcome by signal. The first two tests need no
// connection, only the names the terminal takes on. The data-driven one opens a real network
// connection to a local server, or to a port where none was started.
class TestPortChoice : public QObject {
    Q_OBJECT

private slots:
    void addressKeptInSettings();
    void badAddressChangesNothing();
    void supervisorNamesTheAddress_data();
    void supervisorNamesTheAddress();
};

void TestPortChoice::addressKeptInSettings()
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("tolv_conf.ini"));
    const QString address = QStringLiteral("rfc2217://[::1]:7000");
    {
        // The inner scope destroys the first terminal and choice, so what the second pair shows
        // can only come from the file.
        TTerminal terminal;
        PortChoice choice(terminal);
        choice.chooseAddress(address);
        choice.save(settings);
    }
    TTerminal terminal;
    PortChoice choice(terminal);
    choice.load(SettingsFile(settings), false);
    QCOMPARE(choice.address(), address);
    QCOMPARE(terminal.PortName(), address);
    QCOMPARE(terminal.DevicePath(), address);

    // Back to a number: the address goes.
    choice.choose(false, 3);
    choice.save(settings);
    QCOMPARE(SettingsFile(settings).port(), 3);
    QCOMPARE(SettingsFile(settings).portAddress(), QString());
    QCOMPARE(terminal.PortName(), QStringLiteral("COM3"));
}

void TestPortChoice::badAddressChangesNothing()
{
    TTerminal terminal;
    PortChoice choice(terminal);
    // A valid choice comes first, so that the refused address has something to disturb: COM2 must
    // still be there afterwards.
    choice.choose(false, 2);
    QVERIFY(!failureText([&] { choice.chooseAddress(QStringLiteral("ssh://host:22")); }).isEmpty());
    QCOMPARE(terminal.PortName(), QStringLiteral("COM2"));
    QVERIFY(choice.address().isEmpty());
}

void TestPortChoice::supervisorNamesTheAddress_data()
{
    QTest::addColumn<QString>("accepter");
    QTest::addColumn<QString>("status");
    QTest::newRow("opened") << Ser2net::rfc2217() << QStringLiteral("%1 открыт");
    QTest::newRow("opened with a warning")
        << Ser2net::plainTelnet() << QStringLiteral("%1 открыт — сервер не поддерживает RFC 2217");
    // An empty accepter means no server is started, and the free port then refuses the connection.
    QTest::newRow("nobody listening") << QString() << QStringLiteral("%1: соединение отклонено");
}

void TestPortChoice::supervisorNamesTheAddress()
{
    QFETCH(QString, accepter);
    QFETCH(QString, status);
    SimulatedLine line;
    Ser2net server;
    quint16 port = Ser2net::freePort();
    if (!accepter.isEmpty()) {
        port = server.add(accepter, line.device());
        QVERIFY(server.start());
    }
    // The scheme is rfc2217 in every row, also against the plain Telnet server; that mismatch is
    // what brings out the warning.
    const QString address = Ser2net::address(QStringLiteral("rfc2217"), port);
    TTerminal& terminal = line.terminal();
    terminal.SetTelnetSettleMs(SimulatedLine::kTestTimeoutMs);
    PortChoice choice(terminal);
    choice.chooseAddress(address);
    PortSupervisor supervisor(terminal, choice, 60000);
    // The spy has to be connected before openIfClosed(), because the status is checked right after
    // that call, with no wait in between.
    QSignalSpy told(&supervisor, &PortSupervisor::statusChanged);

    supervisor.openIfClosed();
    QCOMPARE(told.size(), 1);
    const QString shown = told.first().first().toString();
    QVERIFY2(shown.startsWith(status.arg(address)), qPrintable(shown));
    QCOMPARE(terminal.Active(), !accepter.isEmpty());
}

QTEST_GUILESS_MAIN(TestPortChoice)
#include "test_port_choice.moc"
