// The record <-> the 898-byte image, without a controller.
#include "record/ConfigImage.h"
#include "tests/support/RecordBytes.h"

#include <QTest>

#include <cstring>

using namespace ConfigLayout;

namespace {

// The image offsets of every byte the records use.
QList<int> usedOffsets()
{
    QList<int> used;
    // Lists each byte singly, not as a range, so that the offsets can drive a byte-by-byte copy
    // and their number can be compared with a record size.
    const auto add = [&used](int offset, int size) {
        for (int k = 0; k < size; ++k)
            used.append(offset + k);
    };
    add(AzsInfoOffset, sizeof(TAzsInfoRec));
    // A slot is longer than the record in it, so the step is FuelSlot while only sizeof(TFuelRec)
    // bytes are listed; the slot's tail stays out of the list.
    for (int i = 0; i < FuelCount; ++i)
        add(FuelsOffset + FuelSlot * i, sizeof(TFuelRec));
    for (int i = 0; i < TankCount; ++i)
        add(TanksOffset + TankSlot * i, sizeof(TTankRec));
    for (int i = 0; i < PumpCount; ++i)
        add(PumpsOffset + PumpSlot * i, sizeof(TPumpRec));
    add(ModemOffset, sizeof(TModemRec));
    add(PrinterOffset, sizeof(TPortDeviceRec));
    add(WwwOffset, sizeof(TWwwRec));
    add(HostOffset, sizeof(TPortDeviceRec));
    add(UsersOffset, sizeof(TUsersRec));
    return used;
}

} // namespace

class TestConfigImage : public QObject {
    Q_OBJECT

private slots:
    void partialImage_data();
    void partialImage();
    void recordsAtTheirOffsets();
    void unusedBytesWrittenAsZero();
    void signedFields();
};

void TestConfigImage::partialImage_data()
{
    QTest::addColumn<int>("replySize");
    // How many leading bytes of the record (laid out section after section) the reply fills.
    QTest::addColumn<int>("filledRecordBytes");

    QTest::newRow("empty") << 0 << 0;
    // A 50-byte reply stops inside the 100 bytes of azsinfo, where image and record offsets still
    // agree.
    QTest::newRow("ends inside azsinfo") << 50 << 50;
    // Fuel 2 sits at 134: six of its bytes.
    QTest::newRow("140") << 140 << 100 + 13 * 2 + 6;
    // Fuel 2 ends at 134 + 13 = 147, so the last three bytes of the reply fall in its slot's tail
    // and fill nothing in the record.
    QTest::newRow("150: azsinfo and fuels 0 to 2") << 150 << 100 + 13 * 3;
    QTest::newRow("ends in a fuel slot's unused tail") << 115 << 100 + 13;
    QTest::newRow("whole") << ImageSize << int(sizeof(TTerminalConfig));
    // Bytes past ImageSize are ignored, so the result is the same as for the whole image.
    QTest::newRow("longer than the image") << 1200 << int(sizeof(TTerminalConfig));
}

void TestConfigImage::partialImage()
{
    QFETCH(int, replySize);
    QFETCH(int, filledRecordBytes);

    TTerminalConfig config;
    // A new record is all zero, which could pass for decoded data; 0xEE makes the bytes that
    // toConfig leaves alone recognizable. The cast tells the compiler that overwriting a class
    // object this way is intended.
    std::memset(static_cast<void*>(&config), 0xEE, sizeof config);
    const QByteArray before = recordBytes(config);

    const QByteArray reply = patternImage(replySize);
    ConfigImage::toConfig(reply, config);

    // The reference is a full decode of the same pattern. This works because patternImage must
    // give the same leading bytes for a short reply as for a full one.
    TTerminalConfig whole;
    ConfigImage::toConfig(patternImage(ImageSize), whole);
    const QByteArray after = recordBytes(config);
    // For the 140-byte reply, 100 + 26 + 6 = 132 record bytes must equal the reference, and from
    // byte 132 on the 0xEE filling must still be there.
    QCOMPARE(after.left(filledRecordBytes), recordBytes(whole).left(filledRecordBytes));
    QCOMPARE(after.mid(filledRecordBytes), before.mid(filledRecordBytes));
}

void TestConfigImage::recordsAtTheirOffsets()
{
    // Everything not set below stays zero, including the slot tails, which is what lets the last
    // check compare the written image with this one byte for byte.
    QByteArray image(ImageSize, '\0');
    // The low byte comes first: 0x34, then 0x12, reads as 0x1234.
    image[FuelsOffset + FuelSlot * 9 + 1] = 0x34; // fuel 9 code, low byte
    image[FuelsOffset + FuelSlot * 9 + 2] = 0x12;
    image[TanksOffset + TankSlot * 15 + 9] = 0x10; // tank 15 hmax
    image[PumpsOffset + PumpSlot * 7 + 8] = 0x0F; // pump 7 P5
    // A short string is a length byte followed by its characters, so length 1 and 'x' give "x".
    image[ModemOffset + 2] = 1; // modem apn
    image[ModemOffset + 3] = 'x';
    // 9600 is 0x2580, stored as 80 25 00 00; the two high bytes are already zero.
    image[PrinterOffset + 3] = char(0x80); // printer baudrate 9600
    image[PrinterOffset + 4] = 0x25;
    image[WwwOffset + 33] = 80; // www port
    image[HostOffset + 2] = 4; // host port
    image[UsersOffset + 10] = 1; // oper_psw
    image[UsersOffset + 11] = '7';

    TTerminalConfig config;
    ConfigImage::toConfig(image, config);
    QCOMPARE(int(config.fuels[9].code), quint16(0x1234));
    QCOMPARE(int(config.tanks[15].hmax), qint16(16));
    QCOMPARE(int(config.pumps[7].P5), qint8(15));
    QCOMPARE(TTerminalConfig::GetShortString(config.modem.apn), QByteArray("x"));
    QCOMPARE(config.printer.baudrate, 9600);
    QCOMPARE(config.www.port, quint16(80));
    QCOMPARE(config.host.port, quint8(4));
    QCOMPARE(TTerminalConfig::GetShortString(config.users.oper_psw), QByteArray("7"));
    QCOMPARE(ConfigImage::fromConfig(config), image);
}

void TestConfigImage::unusedBytesWrittenAsZero()
{
    const QByteArray read = patternImage(ImageSize);
    TTerminalConfig config;
    ConfigImage::toConfig(read, config);
    const QByteArray written = ConfigImage::fromConfig(config);

    QCOMPARE(written.size(), ImageSize);
    QByteArray expected(ImageSize, '\0');
    // Only the bytes that belong to a record are carried over from what was read; the gaps between
    // them stay zero.
    for (int offset : usedOffsets())
        expected[offset] = read[offset];
    QCOMPARE(written, expected);
    // Guards the list itself: a section added to TTerminalConfig but not to usedOffsets makes the
    // two numbers differ, as would padding inside the records.
    QCOMPARE(usedOffsets().size(), int(sizeof(TTerminalConfig)));
}

// Bytes with the high bit set tell signed fields from unsigned ones: the same FF FF must come out
// as -1 in hmin and as 65535 in sync_time.
void TestConfigImage::signedFields()
{
    QByteArray image(ImageSize, '\0');
    const int tank = TanksOffset;
    image[tank + 1] = char(0xFF); // fuel_idx
    // FE FF is 0xFFFE with the low byte first, which is -2 in 16 signed bits and would be 65534 in
    // unsigned ones.
    image[tank + 5] = char(0xFE), image[tank + 6] = char(0xFF); // adapter_h0
    image[tank + 7] = char(0xFF), image[tank + 8] = char(0xFF); // hmin
    image[PumpsOffset + 4] = char(0xFF); // P1
    image[WwwOffset + 67] = char(0xFF), image[WwwOffset + 68] = char(0xFF); // sync_time
    image[HostOffset + 3] = char(0xFF), image[HostOffset + 4] = char(0xFF);
    image[HostOffset + 5] = char(0xFF), image[HostOffset + 6] = char(0xFF); // baudrate

    TTerminalConfig config;
    ConfigImage::toConfig(image, config);
    QCOMPARE(int(config.tanks[0].fuel_idx), -1);
    QCOMPARE(int(config.tanks[0].adapter_h0), -2);
    QCOMPARE(int(config.tanks[0].hmin), -1);
    QCOMPARE(int(config.pumps[0].P1), -1);
    QCOMPARE(int(config.www.sync_time), 65535);
    QCOMPARE(config.host.baudrate, -1);
}

QTEST_GUILESS_MAIN(TestConfigImage)
#include "test_config_image.moc"
