// The record: Reset and the short-string field.
#include "record/TTerminalConfig.h"

#include <QTest>

#include <cstring>

namespace {

// Every byte set, so that Reset must touch each field it clears.
TTerminalConfig filledConfig()
{
    TTerminalConfig config;
    // 0x5A is neither of the values Reset leaves behind, 0 and -1, so a field that Reset forgets
    // cannot pass by accident.
    std::memset(static_cast<void*>(&config), 0x5A, sizeof config);
    return config;
}

// Copies the raw bytes, so that one comparison covers a whole record, fields added later included,
// and a failure prints the bytes.
QByteArray bytesOf(const void* data, size_t size)
{
    return QByteArray(static_cast<const char*>(data), qsizetype(size));
}

} // namespace

class TestConfigRecord : public QObject {
    Q_OBJECT

private slots:
    void newRecordIsAllZero();
    void reset();
    void setShortString_data();
    void setShortString();
    void setShortStringKeepsTheBytesAfterTheText();
    void getShortString_data();
    void getShortString();
    void nozzles();
};

void TestConfigRecord::newRecordIsAllZero()
{
    const TTerminalConfig config;
    // All zero includes fuel_idx and the nozzles, so a new record is not the same as one after
    // Reset, which puts -1 there.
    QCOMPARE(bytesOf(&config, sizeof config), QByteArray(sizeof config, '\0'));
}

void TestConfigRecord::reset()
{
    TTerminalConfig config = filledConfig();
    // Taken before Reset, since the sections that Reset must keep are compared with their earlier
    // bytes.
    const TTerminalConfig before = config;
    config.Reset();

    // Reset leaves the station information and the printer settings as they were; the sections
    // checked further down are cleared.
    QCOMPARE(bytesOf(&config.azsinfo, sizeof config.azsinfo), bytesOf(&before.azsinfo, sizeof before.azsinfo));
    QCOMPARE(bytesOf(&config.printer, sizeof config.printer), bytesOf(&before.printer, sizeof before.printer));

    for (const TFuelRec& fuel : config.fuels)
        QCOMPARE(bytesOf(&fuel, sizeof fuel), QByteArray(sizeof fuel, '\0'));
    for (const TTankRec& tank : config.tanks) {
        QCOMPARE(tank.fuel_idx, qint8(-1));
        // With the one field that is not zero set to 0 in a copy, the rest of the tank can be
        // checked as a single run of zero bytes.
        TTankRec rest = tank;
        rest.fuel_idx = 0;
        QCOMPARE(bytesOf(&rest, sizeof rest), QByteArray(sizeof rest, '\0'));
    }
    for (const TPumpRec& pump : config.pumps) {
        // The first four bytes come before the nozzles and are cleared to 0. The nozzles get -1,
        // because 0 is a tank index like the others.
        QCOMPARE(bytesOf(&pump, 4), QByteArray(4, '\0'));
        for (int n = 1; n <= ConfigLayout::NozzleCount; ++n)
            QCOMPARE(pump.Nozzle(n), qint8(-1));
    }
    QCOMPARE(bytesOf(&config.modem, sizeof config.modem), QByteArray(sizeof config.modem, '\0'));
    QCOMPARE(bytesOf(&config.www, sizeof config.www), QByteArray(sizeof config.www, '\0'));
    QCOMPARE(bytesOf(&config.host, sizeof config.host), QByteArray(sizeof config.host, '\0'));
    QCOMPARE(bytesOf(&config.users, sizeof config.users), QByteArray(sizeof config.users, '\0'));
}

void TestConfigRecord::setShortString_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("stored");

    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("fits") << QByteArray("\xCE\xCE\xCE") << QByteArray("\xCE\xCE\xCE");
    QTest::newRow("exactly 39") << QByteArray(39, 'x') << QByteArray(39, 'x');
    // The text is 40 + 5 = 45 bytes and the field holds 39, so the last 'a' goes as well as
    // "bcdef".
    QTest::newRow("45 cut to 39") << QByteArray(40, 'a') + QByteArray("bcdef") << QByteArray(39, 'a');
    QTest::newRow("Windows-1251 bytes kept") << QByteArray("\xC4\xD2") << QByteArray("\xC4\xD2");
}

void TestConfigRecord::setShortString()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, stored);

    TTerminalConfig config;
    TTerminalConfig::SetShortString(text, config.azsinfo.organization);
    // The length byte must hold the number of bytes stored, not the length of the text given: 39
    // for the 45-byte text.
    QCOMPARE(int(config.azsinfo.organization.length), stored.size());
    QCOMPARE(QByteArray(config.azsinfo.organization.chars, stored.size()), stored);
    QCOMPARE(TTerminalConfig::GetShortString(config.azsinfo.organization), stored);
}

void TestConfigRecord::setShortStringKeepsTheBytesAfterTheText()
{
    TTerminalConfig config;
    // The longer text goes in first, so that its last three bytes are there to be seen behind the
    // shorter one.
    TTerminalConfig::SetShortString("\xC4\xD2\xC4\xD2\xC4", config.fuels[0].name);
    TTerminalConfig::SetShortString("\xC4\xD2", config.fuels[0].name);
    // The fuel name "ДТ": length 2, then its Windows-1251 bytes; the old tail stays.
    QCOMPARE(bytesOf(&config.fuels[0].name, 6), QByteArray("\x02\xC4\xD2\xC4\xD2\xC4"));
    // The neighbouring fuel is still empty, so neither write ran past the name it was given.
    QCOMPARE(config.fuels[1].name.length, quint8(0));
}

void TestConfigRecord::getShortString_data()
{
    QTest::addColumn<int>("lengthByte");
    QTest::addColumn<int>("expected");

    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("capacity") << 9 << 9;
    // The password field holds 9 characters; a length byte of 10 is cut to 9 on reading.
    QTest::newRow("above capacity") << 10 << 9;
    QTest::newRow("255") << 255 << 9;
}

// A length byte from the controller above the capacity must not read the next field.
void TestConfigRecord::getShortString()
{
    QFETCH(int, lengthByte);
    QFETCH(int, expected);

    TTerminalConfig config;
    // The two fields lie next to each other and get different letters, so reading even one byte
    // too many would bring something other than 'a' into the result. The second fill also covers
    // the length byte of oper_psw, which is the first byte past the end.
    std::memset(config.users.admin_psw.chars, 'a', sizeof config.users.admin_psw.chars);
    std::memset(static_cast<void*>(&config.users.oper_psw), 'b', sizeof config.users.oper_psw);
    config.users.admin_psw.length = quint8(lengthByte);
    QCOMPARE(TTerminalConfig::GetShortString(config.users.admin_psw), QByteArray(expected, 'a'));
}

void TestConfigRecord::nozzles()
{
    TPumpRec pump {};
    for (int n = 1; n <= ConfigLayout::NozzleCount; ++n)
        pump.SetNozzle(n, qint8(10 + n));
    // Nozzles are numbered from 1 and lie side by side from P1 on: nozzle 1 holds 10 + 1 = 0x0b
    // and nozzle 5 holds 10 + 5 = 0x0f.
    QCOMPARE(bytesOf(&pump.P1, 5), QByteArray("\x0b\x0c\x0d\x0e\x0f"));
    QCOMPARE(pump.Nozzle(3), qint8(13));
}

QTEST_GUILESS_MAIN(TestConfigRecord)
#include "test_config_record.moc"
