/*
 * Compares calibration tables and converts them to and from little-endian bytes, point j at byte 4
 * * j, and starts the cache with every table unloaded.
 */
#include "record/TankTables.h"

#include <QtEndian>

bool TTankTable::holds(const TTankTable& table, int hmax) const
{
    for (int j = 0; j < TankTable::Points; ++j) {
        const qint32 held = Volumes[size_t(j)];
        const qint32 wanted = table.Volumes[size_t(j)];
        // With hmax 25 the volumes at levels 0, 10 and 20 must match; from level 30 on, a
        // difference counts only when the wanted volume is not zero.
        if (held != wanted && (TankTable::LevelStep * j <= hmax || wanted != 0))
            return false;
    }
    return true;
}

QByteArray TTankTable::toBytes() const
{
    // Left unfilled because the loop writes all 400 * 4 = 1600 bytes.
    QByteArray bytes(TankTable::Bytes, Qt::Uninitialized);
    for (int j = 0; j < TankTable::Points; ++j)
        qToLittleEndian<qint32>(Volumes[size_t(j)], bytes.data() + 4 * j);
    return bytes;
}

void TTankTable::setBytes(const QByteArray& bytes)
{
    // The loop reads the full 1600 bytes and relies on this size.
    Q_ASSERT(bytes.size() == TankTable::Bytes);
    for (int j = 0; j < TankTable::Points; ++j)
        Volumes[size_t(j)] = qFromLittleEndian<qint32>(bytes.constData() + 4 * j);
}

TankTables::TankTables()
{
    Reset();
}

void TankTables::Reset()
{
    for (int i = 0; i < Count; ++i) {
        TTankTable& table = FTables[size_t(i)];
        table.Number = i + 1;
        table.Loaded = false;
        table.Modified = false;
        table.Volumes.fill(0);
    }
}
