// The station the simulator starts with: the tool's tests lean on these values.

#include "sim/SimConstants.h"
#include "sim/StationSeed.h"

#include <QStringDecoder>
#include <QTest>
#include <QtEndian>

namespace {

// Tank i begins at 270 + 16 * i, so the second one is at 286. Sixteen slots end at 526, just where
// the pumps begin, and eight pumps of 17 bytes end at 662.
constexpr int TankOffset = 270;
constexpr int TankSlot = 16;
constexpr int PumpOffset = 526;
constexpr int PumpSlot = 17;

// Decodes a string stored as a length byte followed by that many windows-1251 bytes: 02 C4 D2
// gives the two letters ДТ. The cast keeps lengths above 127 from turning negative.
QString shortString(const QByteArray& image, int offset)
{
    QStringDecoder fromCp1251("windows-1251");
    return fromCp1251(image.mid(offset + 1, quint8(image[offset])));
}

// Reads the number low byte first on any host: C4 09 is 0x09C4, or 2500.
qint16 s16(const QByteArray& image, int offset)
{
    return qFromLittleEndian<qint16>(image.constData() + offset);
}

// A tank counts as active when the first byte of its slot is not zero.
bool tankActive(const QByteArray& image, int tank)
{
    return image[TankOffset + TankSlot * tank] != 0;
}

} // namespace

class TestStationSeed : public QObject {
    Q_OBJECT

private slots:
    void configImageFields()
    {
        const QByteArray image = StationSeed::configImage();
        QCOMPARE(image.size(), Sim::ConfigImageBytes);

        QCOMPARE(shortString(image, 0), QStringLiteral("ООО \"Нефтесервис\""));
        QCOMPARE(image.mid(40, 8), QByteArray::fromHex("07C0C7D120B93132")); // "АЗС №12"
        // Slots of 17 bytes start at 100 with the string three bytes in, so slot 2 has it at 137.
        // Slot 4 is unused, shown by its zero first byte.
        QCOMPARE(image.mid(100 + 17 * 2 + 3, 3), QByteArray::fromHex("02C4D2")); // "ДТ"
        QCOMPARE(shortString(image, 100 + 17 * 3 + 3), QStringLiteral("АИ-80"));
        QCOMPARE(image[100 + 17 * 4], '\0');
        QCOMPARE(shortString(image, 662 + 2), QStringLiteral("internet.mts.ru"));
        QCOMPARE(qFromLittleEndian<quint16>(image.constData() + 760 + 33), quint16(8080));
        QCOMPARE(shortString(image, 760 + 35), QStringLiteral("/azs/upload"));
        QCOMPARE(qFromLittleEndian<qint32>(image.constData() + 860 + 3), 19200);
        QCOMPARE(shortString(image, 878), QStringLiteral("1234"));
        QCOMPARE(shortString(image, 888), QStringLiteral("370524"));
    }

    void tanksAndNozzles()
    {
        const QByteArray image = StationSeed::configImage();
        QList<qint16> hmax;
        for (int i = 0; i < Sim::TankCount; ++i) {
            const int at = TankOffset + TankSlot * i;
            QCOMPARE(tankActive(image, i), i < 4);
            // Only active tanks add a value, so the list compared below has four; the other slots
            // hold 255 in their second byte.
            if (tankActive(image, i))
                hmax.append(s16(image, at + 9));
            else
                QCOMPARE(quint8(image[at + 1]), quint8(255));
        }
        QCOMPARE(hmax, (QList<qint16> {2500, 3990, 1234, 2800}));

        for (int p = 0; p < 8; ++p) {
            for (int n = 0; n < 5; ++n) {
                const quint8 tank = quint8(image[PumpOffset + PumpSlot * p + 4 + n]);
                // 255 is accepted as a nozzle with no tank. The range test comes before
                // tankActive(), which would otherwise read past the tank slots.
                QVERIFY2(tank == 255 || (tank < Sim::TankCount && tankActive(image, tank)),
                         qPrintable(QStringLiteral("pump %1 nozzle %2").arg(p + 1).arg(n + 1)));
            }
        }
    }

    void unusedBytesCarryLeftovers()
    {
        const QByteArray image = StationSeed::configImage();
        // Pairs of offset and size. For example, 281 with 5 bytes is the rest of the first tank
        // slot, up to 286.
        const QList<QPair<int, int>> unused = {{113, 4}, {281, 5}, {535, 8}, {722, 20}, {753, 7}, {829, 31}, {871, 7}};
        int nonZero = 0;
        // Each range adds at most one, however many nonzero bytes it holds; five of the seven must
        // have some.
        for (const auto& [offset, size] : unused)
            nonZero += int(image.mid(offset, size).count('\0') < size);
        QVERIFY(nonZero >= 5);
    }

    void tablesRiseForActiveTanksOnly()
    {
        const QByteArray image = StationSeed::configImage();
        const QByteArray tables = StationSeed::tankTables(image);
        QCOMPARE(tables.size(), Sim::TankTablesBytes);
        for (int i = 0; i < Sim::TankCount; ++i) {
            const QByteArray table = tables.mid(i * Sim::TableBytes, Sim::TableBytes);
            if (!tankActive(image, i)) {
                QCOMPARE(table.count('\0'), Sim::TableBytes);
                continue;
            }
            // Starting at -1 lets the first row be 0, while each later row must be strictly larger
            // than the one before.
            qint32 previous = -1;
            for (int j = 0; j < Sim::TableRows; ++j) {
                const qint32 volume = qFromLittleEndian<qint32>(table.constData() + 4 * j);
                QVERIFY2(volume > previous, qPrintable(QStringLiteral("tank %1 row %2").arg(i + 1).arg(j)));
                previous = volume;
            }
            // A full tank holds thousands of litres, not a rounding artefact.
            QVERIFY(previous > 5000);
        }
    }
};

QTEST_GUILESS_MAIN(TestStationSeed)
#include "test_stationseed.moc"
