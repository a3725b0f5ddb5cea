/*
 * Builds the two files of a sample station from constants: a packed configuration image and the
 * tables of tank volume by level. configImage() starts from zeros and writes fields at fixed
 * offsets, so whatever it does not touch stays zero. tankTables() reads back from such an image
 * which tanks are on and their hmax, so the image comes first and both files describe the same
 * tanks.
 */
#include "sim/StationSeed.h"

#include "sim/SimConstants.h"

#include <QString>
#include <QStringEncoder>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

// The fuel, tank and pump slots lie end to end: 100 + 10 * 17 = 270, 270 + 16 * 16 = 526, 526 + 8
// * 17 = 662. The two user strings take 10 bytes each, so 878 + 20 gives the 898 of
// Sim::ConfigImageBytes. A changed slot size moves everything after it, including the literal
// offsets near the end of configImage().
constexpr int AzsInfoOffset = 0;
constexpr int FuelOffset = 100;
constexpr int FuelSlot = 17;
constexpr int TankOffset = 270;
constexpr int TankSlot = 16;
constexpr int PumpOffset = 526;
constexpr int PumpSlot = 17;
constexpr int ModemOffset = 662;
constexpr int PrinterOffset = 742;
constexpr int WwwOffset = 760;
constexpr int HostOffset = 860;
constexpr int UsersOffset = 878;
constexpr quint8 None = 255;

// Writes fields in place into a fixed-size image; the simulator's own copy of the layout,
// so that it can check the tool's packer instead of sharing its mistakes.
class ImagePacker {
public:
    explicit ImagePacker(int size)
        : FImage(size, '\0')
    {
    }

    void u8(int offset, quint8 value) { FImage[offset] = char(value); }
    // Fields fall on odd offsets, such as 275 for h0 of the first tank, so values go through Qt's
    // unaligned little-endian store and not through a typed pointer.
    void u16(int offset, quint16 value) { qToLittleEndian(value, bytes(offset)); }
    void s16(int offset, qint16 value) { qToLittleEndian(value, bytes(offset)); }
    void s32(int offset, qint32 value) { qToLittleEndian(value, bytes(offset)); }

    // A length byte, then at most capacity bytes of text, so a field takes capacity + 1 bytes: 39
    // at offset 0 puts the next field at 40. The cut is made after encoding, where each character
    // is one byte, so it never splits one.
    void shortString(int offset, int capacity, const QString& text)
    {
        QStringEncoder toCp1251("windows-1251");
        const QByteArray encoded = QByteArray(toCp1251(text)).left(capacity);
        u8(offset, quint8(encoded.size()));
        std::copy(encoded.begin(), encoded.end(), FImage.begin() + offset + 1);
    }

    // Replaces as many bytes as it is given, so later offsets do not shift.
    void fill(int offset, const QByteArray& bytes) { FImage.replace(offset, bytes.size(), bytes); }

    QByteArray image() const { return FImage; }

private:
    uchar* bytes(int offset) { return reinterpret_cast<uchar*>(FImage.data() + offset); }

    QByteArray FImage;
};

struct Tank {
    qint8 fuel;
    quint8 adapterType;
    quint8 address;
    qint16 h0;
    qint16 hmin;
    qint16 hmax;
};

// Fills 11 bytes from offset, the layout the printer and the host share.
void packPortDevice(ImagePacker& image, int offset, quint8 address, quint8 port, qint32 baudrate, quint16 timeout)
{
    image.u8(offset, 1);
    image.u8(offset + 1, address);
    image.u8(offset + 2, port);
    image.s32(offset + 3, baudrate);
    image.u8(offset + 7, 0); // no parity
    image.u8(offset + 8, 0); // one stop bit
    image.u16(offset + 9, timeout);
}

// Volume of a horizontal cylinder of diameter `diameter` and length `length` (mm) filled to
// `level` mm, in litres.
double cylinderLitres(double level, double diameter, double length)
{
    const double r = diameter / 2;
    // The clamp keeps the acos argument within -1 to 1 and the root's argument from going negative
    // for levels above the tank. The diameter must be positive.
    const double h = std::clamp(level, 0.0, diameter);
    // Area of the circle segment below the level. Half full, with diameter 2500 and length 6000,
    // it is 1250 * 1250 * pi / 2, about 2454369 square mm, which gives 14726 litres.
    const double segment = r * r * std::acos((r - h) / r) - (r - h) * std::sqrt(2 * r * h - h * h);
    return segment * length / 1e6;
}

} // namespace

namespace StationSeed {

QByteArray configImage()
{
    ImagePacker image(Sim::ConfigImageBytes);

    image.shortString(AzsInfoOffset, 39, QStringLiteral("ООО \"Нефтесервис\""));
    image.shortString(AzsInfoOffset + 40, 19, QStringLiteral("АЗС №12"));
    image.shortString(AzsInfoOffset + 60, 39, QStringLiteral("г. Тверь, Московское ш., д. 82"));

    const struct {
        quint16 code;
        QString name;
    } fuels[] = {{92, QStringLiteral("АИ-92")},
                 {95, QStringLiteral("АИ-95")},
                 {50, QStringLiteral("ДТ")},
                 {80, QStringLiteral("АИ-80")}};
    for (int i = 0; i < 4; ++i) {
        const int at = FuelOffset + FuelSlot * i;
        image.u8(at, 1);
        image.u16(at + 1, fuels[i].code);
        image.shortString(at + 3, 9, fuels[i].name);
    }

    const Tank tanks[] = {
        {0, 1, 1, 12, 100, 2500}, {1, 2, 2, -5, 120, 3990}, {2, 3, 3, 0, 100, 1234}, {3, 1, 4, 8, 150, 2800}};
    for (int i = 0; i < Sim::TankCount; ++i) {
        const int at = TankOffset + TankSlot * i;
        if (i >= 4) {
            // Zero would not do here, since it is the fuel value of the first tank in use.
            image.u8(at + 1, None);
            continue;
        }
        const Tank& tank = tanks[i];
        image.u8(at, 1);
        image.u8(at + 1, quint8(tank.fuel));
        image.u8(at + 2, tank.adapterType);
        image.u8(at + 3, 2); // RS485-1
        image.u8(at + 4, tank.address);
        image.s16(at + 5, tank.h0);
        image.s16(at + 7, tank.hmin);
        image.s16(at + 9, tank.hmax);
    }

    const qint8 nozzles[4][5] = {{0, 1, 2, -1, -1}, {0, 1, 2, -1, -1}, {2, 3, -1, -1, -1}, {3, 0, -1, -1, -1}};
    for (int i = 0; i < 8; ++i) {
        const int at = PumpOffset + PumpSlot * i;
        // Runs for unused pumps too, so that their five entries become 255 and not 0, which is a
        // value in use. The i < 4 test also keeps the index inside the four rows of nozzles; a -1
        // there turns into 255 in the cast.
        for (int p = 0; p < 5; ++p)
            image.u8(at + 4 + p, i < 4 ? quint8(nozzles[i][p]) : None);
        if (i >= 4)
            continue;
        image.u8(at, 1);
        image.u8(at + 1, 1);
        image.u8(at + 2, 3); // RS485-2
        image.u8(at + 3, quint8(i + 1));
    }

    image.u8(ModemOffset, 1);
    image.u8(ModemOffset + 1, 4); // UART
    image.shortString(ModemOffset + 2, 31, QStringLiteral("internet.mts.ru"));
    image.shortString(ModemOffset + 34, 9, QStringLiteral("*100#"));
    image.shortString(ModemOffset + 44, 15, QStringLiteral("+79157654321"));

    packPortDevice(image, PrinterOffset, 1, 1, 9600, 100);

    image.u8(WwwOffset, 1);
    image.shortString(WwwOffset + 1, 31, QStringLiteral("data.neftservice.ru"));
    image.u16(WwwOffset + 33, 8080);
    image.shortString(WwwOffset + 35, 31, QStringLiteral("/azs/upload"));
    image.u16(WwwOffset + 67, 15);

    packPortDevice(image, HostOffset, 10, 3, 19200, 500);

    image.shortString(UsersOffset, 9, QStringLiteral("1234"));
    image.shortString(UsersOffset + 10, 9, QStringLiteral("370524"));

    // Firmware leftovers in unused slot bytes: the tool must ignore them and write zeros back.
    image.fill(113, QByteArray::fromHex("A55A0101"));
    // 281 is 270 + 11, just past hmax, the last field of the first tank's slot.
    image.fill(281, QByteArray::fromHex("DEADBEEF07"));
    image.fill(535, QByteArray::fromHex("FF"));
    image.fill(730, QByteArray::fromHex("1234"));
    image.fill(850, QByteArray::fromHex("77"));
    image.fill(871, QByteArray::fromHex("C0FFEE"));

    return image.image();
}

QByteArray tankTables(const QByteArray& configImage)
{
    QByteArray tables(Sim::TankTablesBytes, '\0');
    for (int i = 0; i < Sim::TankCount; ++i) {
        const int at = TankOffset + TankSlot * i;
        // The last byte needed is at + 10, the high byte of hmax. A skipped tank keeps its table
        // of zeros, so the others stay at i * Sim::TableBytes.
        if (at + 11 > configImage.size() || configImage[at] == 0)
            continue;
        const qint16 hmax = qFromLittleEndian<qint16>(configImage.constData() + at + 9);
        if (hmax <= 0)
            continue;
        // Longer tanks for the smaller diameters, as on a real forecourt.
        const double length = 6000.0 + 1500.0 * (i % 3);
        // Lets row 0 be 0, since the least value allowed is previous + 1.
        qint32 previous = -1;
        for (int j = 0; j < Sim::TableRows; ++j) {
            qint32 volume = qint32(std::lround(cylinderLitres(Sim::LevelStep * j, hmax, length)));
            // Above hmax (and where rounding stalls) the table must still rise.
            volume = std::max(volume, previous + 1);
            qToLittleEndian(volume, tables.data() + i * Sim::TableBytes + 4 * j);
            previous = volume;
        }
    }
    return tables;
}

} // namespace StationSeed
