/*
 * Converts a tank's volumes to and from a byte array of little-endian 32-bit integers, whatever
 * the host's byte order, and resets the whole set of tables to zero volumes, neither loaded nor
 * modified.
 */
#include "TankTables.h"

#include <QtEndian>

QByteArray TTankTable::toBytes() const
{
    QByteArray bytes(TankTable::Bytes, Qt::Uninitialized);
    for (int j = 0; j < TankTable::Points; ++j)
        qToLittleEndian<qint32>(Volumes[size_t(j)], bytes.data() + 4 * j);
    return bytes;
}

void TTankTable::setBytes(const QByteArray& bytes)
{
    // The caller must pass exactly this size.
    Q_ASSERT(bytes.size() == TankTable::Bytes);
    for (int j = 0; j < TankTable::Points; ++j)
        Volumes[size_t(j)] = qFromLittleEndian<qint32>(bytes.constData() + 4 * j);
}

TTankTables::TTankTables()
{
    Reset();
}

void TTankTables::Reset()
{
    for (int i = 0; i < Count; ++i) {
        TTankTable& table = FTables[size_t(i)];
        // Numbers count from 1: index 0 holds table 1.
        table.Number = i + 1;
        table.Loaded = false;
        table.Modified = false;
        table.Volumes.fill(0);
    }
}
