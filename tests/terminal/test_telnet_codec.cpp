// The Telnet layer of rfc2217:// without a socket, for what ser2net never sends: sequences cut
// anywhere, 0xFF inside option values, values other than asked; and the addresses themselves.
#include "base/Failure.h"
#include "terminal/LineAddress.h"
#include "terminal/TelnetCodec.h"
#include "tests/support/FailureText.h"

#include <QTest>

namespace {

// Takes int so that values up to 255 and character constants can stand side by side; each is cut
// to one byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int value : values)
        result.append(char(value));
    return result;
}

// A server's answer to the settings, with its NOTIFY messages in between.
QByteArray serverAnswer(const QByteArray& baud)
{
    // DO COM-PORT-OPTION (44) comes first, then text with a doubled 0xFF, which stands for one
    // data byte. Each answer is framed by 255 250 44 and 255 240, and its code is the client's
    // command plus 100: 101 speed, 102 data bits, 103 parity, 104 stop bits, 105 control. 107 and
    // 106 are the modem and line state notices, the first with a doubled 0xFF as its value.
    // Control is answered twice, with 9 for DTR off and then 1 for no flow control.
    return bytes({255, 253, 44}) + "a" + bytes({255, 255}) + "b\r" + bytes({255, 250, 44, 101}) + baud
           + bytes({255, 240}) + bytes({255, 250, 44, 107, 255, 255, 255, 240})
           + bytes({255, 250, 44, 102, 8, 255, 240, 255, 250, 44, 103, 1, 255, 240})
           + bytes({255, 250, 44, 104, 1, 255, 240, 255, 250, 44, 106, 0x60, 255, 240})
           + bytes({255, 250, 44, 105, 9, 255, 240, 255, 250, 44, 105, 1, 255, 240}) + ">";
}

} // namespace

// The codec is fed byte arrays directly: decode() returns the plain data, collects the server's
// confirmed settings and queues replies for takeReplies(). The last four functions check
// LineAddress, which splits a port name into kind, host and port.
class TestTelnetCodec : public QObject {
    Q_OBJECT

private slots:
    void answerCutAnywhere_data();
    void answerCutAnywhere();
    void valueOtherThanAskedIsNamed();
    void outgoingBytes();
    void foreignOptionsDeclined();
    void addresses_data();
    void addresses();
    void badAddresses_data();
    void badAddresses();
};

void TestTelnetCodec::answerCutAnywhere_data()
{
    QTest::addColumn<int>("chunkBytes");
    QTest::newRow("byte by byte") << 1;
    QTest::newRow("pairs") << 2;
    QTest::newRow("threes") << 3;
    // 1000 is more than the length of the answer, so it arrives in one piece.
    QTest::newRow("whole") << 1000;
}

void TestTelnetCodec::answerCutAnywhere()
{
    QFETCH(int, chunkBytes);
    // 0x2580 is 9600, sent as four bytes with the highest first.
    const QByteArray answer = serverAnswer(bytes({0, 0, 0x25, 0x80}));
    TelnetCodec codec;
    QByteArray data;
    // One codec takes all the pieces, because it must remember a sequence cut off at the end of
    // one until the next arrives. mid() shortens the last piece by itself.
    for (qsizetype at = 0; at < answer.size(); at += chunkBytes)
        data += codec.decode(answer.mid(at, chunkBytes));

    // Just the data is left: "a", one 0xFF, "b", the carriage return and the prompt, with nothing
    // of the Telnet sequences between them.
    QCOMPARE(data, QByteArray("a\xFF"
                              "b\r>"));
    QVERIFY(codec.comPortAccepted());
    QVERIFY(codec.confirmed().all());
    QCOMPARE(*codec.confirmed().baudRate, 9600u);
    // DTR off is answered too, but it is not the flow control.
    QCOMPARE(*codec.confirmed().flowControl, 1);
    QCOMPARE(codec.mismatch(), QString());
    // The server's DO agrees to what offer() has already proposed, so it is not answered again.
    QVERIFY(codec.takeReplies().isEmpty());
}

void TestTelnetCodec::valueOtherThanAskedIsNamed()
{
    // 65535 baud: every 0xFF of the value doubled.
    TelnetCodec codec;
    codec.decode(serverAnswer(bytes({0, 0, 255, 255, 255, 255})));
    QCOMPARE(codec.mismatch(), QStringLiteral("скорость 65535 вместо 9600"));
}

void TestTelnetCodec::outgoingBytes()
{
    // 0xFF is doubled, while a carriage return goes out alone, with no NUL after it.
    QCOMPARE(TelnetCodec::encode(bytes({'a', 255, '\r', 'b'})), bytes({'a', 255, 255, '\r', 'b'}));
    // WILL COM-PORT-OPTION, then WILL and DO for both BINARY (0) and SUPPRESS-GO-AHEAD (3).
    QCOMPARE(TelnetCodec::offer(), bytes({255, 251, 44, 255, 251, 0, 255, 253, 0, 255, 251, 3, 255, 253, 3}));
    const QByteArray settings = TelnetCodec::lineSettings();
    // The speed comes first, command 1 with the four bytes of 9600; the last two are control
    // commands 9 and 12, DTR off and RTS off.
    QVERIFY(settings.startsWith(bytes({255, 250, 44, 1, 0, 0, 0x25, 0x80, 255, 240})));
    QVERIFY(settings.endsWith(bytes({255, 250, 44, 5, 9, 255, 240, 255, 250, 44, 5, 12, 255, 240})));
}

void TestTelnetCodec::foreignOptionsDeclined()
{
    TelnetCodec codec;
    // ECHO asked both ways, BINARY agreed, COM-PORT-OPTION refused.
    QCOMPARE(codec.decode(bytes({255, 253, 1, 255, 251, 1, 255, 251, 0, 255, 254, 44})), QByteArray());
    // DO ECHO is declined with WONT (252) and WILL ECHO with DONT (254). The other two concern
    // options the codec offered itself and need no reply.
    QCOMPARE(codec.takeReplies(), bytes({255, 252, 1, 255, 254, 1}));
    QVERIFY(codec.comPortRefused());
    QVERIFY(codec.sawCommand());
}

void TestTelnetCodec::addresses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    // A name without a scheme is a device path: it is kept whole as the host, and the port is 0.
    QTest::newRow("serial") << QStringLiteral("/dev/ttyUSB0") << int(LineAddress::Kind::Serial)
                            << QStringLiteral("/dev/ttyUSB0") << 0;
    QTest::newRow("raw by name") << QStringLiteral("tcp://moxa.station-7:4001") << int(LineAddress::Kind::Tcp)
                                 << QStringLiteral("moxa.station-7") << 4001;
    QTest::newRow("rfc2217 ipv4") << QStringLiteral("rfc2217://10.0.0.5:7000") << int(LineAddress::Kind::Rfc2217)
                                  << QStringLiteral("10.0.0.5") << 7000;
    QTest::newRow("ipv6") << QStringLiteral("rfc2217://[::1]:7000") << int(LineAddress::Kind::Rfc2217)
                          << QStringLiteral("::1") << 7000;
}

void TestTelnetCodec::addresses()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, host);
    QFETCH(int, port);
    const LineAddress address = LineAddress::parse(name);
    QCOMPARE(int(address.kind), kind);
    QCOMPARE(address.host, host);
    QCOMPARE(int(address.port), port);
    // Writing the address out again must give the same name, including the IPv6 brackets that the
    // host field leaves out.
    QCOMPARE(address.text(), name);
}

void TestTelnetCodec::badAddresses_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("unknown scheme") << QStringLiteral("telnet://host:23");
    QTest::newRow("no port") << QStringLiteral("tcp://host");
    // A port must lie within 1 to 65535; this row and the next are beyond either end.
    QTest::newRow("port too high") << QStringLiteral("tcp://host:70000");
    QTest::newRow("port zero") << QStringLiteral("tcp://host:0");
    QTest::newRow("shell text") << QStringLiteral("tcp://host;rm -rf ~:7000");
    // Without brackets the colons of the address cannot be told from the one before the port.
    QTest::newRow("unbracketed ipv6") << QStringLiteral("tcp://::1:7000");
}

void TestTelnetCodec::badAddresses()
{
    QFETCH(QString, name);
    const QString raised = failureText([&] { LineAddress::parse(name); });
    // Whatever is wrong with the name, the message must show the user the form expected.
    QVERIFY2(raised.contains(QStringLiteral("tcp://ХОСТ:ПОРТ")), qPrintable(raised));
}

QTEST_GUILESS_MAIN(TestTelnetCodec)
#include "test_telnet_codec.moc"
