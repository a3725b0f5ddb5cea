// The calibration table cache: its reset, and a table to and from its bytes in "tanks.tbl".
#include "record/TankTables.h"

#include <QTest>

namespace {

// Brings a table to the state of one that was loaded and then edited, with a different value in
// each point: base 7 gives 7, 8 and so on up to 406 in the last of the 400 points. The index
// counts from 0.
void modify(TankTables& tables, int index, qint32 base)
{
    tables[index].Loaded = true;
    tables[index].Modified = true;
    for (int j = 0; j < TankTable::Points; ++j)
        tables[index].Volumes[size_t(j)] = base + j;
}

} // namespace

class TestTankTables : public QObject {
    Q_OBJECT

private slots:
    void reset();
    void bytesRoundTrip();
};

void TestTankTables::reset()
{
    TankTables tables;
    for (int i = 0; i < TankTables::Count; ++i) {
        // Number counts from 1 while the index counts from 0, so the table at index 4 has Number
        // 5.
        QCOMPARE(tables[i].Number, i + 1);
        QVERIFY(!tables[i].Loaded && !tables[i].Modified);
    }
    modify(tables, 4, 7);
    tables[4].HMax = 900;
    // Spoiled on purpose: Reset has to put the number back, not merely leave it.
    tables[4].Number = 0;
    tables.Reset();
    QCOMPARE(tables[4].Number, 5);
    QVERIFY(!tables[4].Loaded && !tables[4].Modified);
    QCOMPARE(tables[4].Volumes, (std::array<qint32, TankTable::Points> {}));
    // HMax is outside what Reset clears, so the value set above survives it.
    QCOMPARE(tables[4].HMax, 900);
}

// Little-endian, signed, table i's point j at 4 * j.
void TestTankTables::bytesRoundTrip()
{
    TTankTable table;
    table.Volumes[0] = -2;
    // The last of the 400 points, at byte 4 * 399 = 1596. Its four different bytes show the order
    // in which they are written.
    table.Volumes[399] = 0x01020304;
    const QByteArray bytes = table.toBytes();
    QCOMPARE(bytes.size(), TankTable::Bytes);
    QCOMPARE(bytes.left(4), QByteArray("\xfe\xff\xff\xff", 4));
    QCOMPARE(bytes.right(4), QByteArray("\x04\x03\x02\x01", 4));
    TTankTable read;
    read.setBytes(bytes);
    QCOMPARE(read.Volumes, table.Volumes);
}

QTEST_GUILESS_MAIN(TestTankTables)
#include "test_tank_tables.moc"
