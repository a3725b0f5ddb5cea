#include "TankTables.h"

#include "Failure.h"
#include "TTerminal.h"

#include <QtEndian>

QByteArray TTankTable::toBytes() const
{
    QByteArray bytes(TankTable::Bytes, Qt::Uninitialized);
    for (int j = 0; j < TankTable::Points; ++j)
        qToLittleEndian<qint32>(Volumes[size_t(j)], bytes.data() + 4 * j);
    return bytes;
}

void TTankTable::setVolumes(const char* bytes)
{
    for (int j = 0; j < TankTable::Points; ++j)
        Volumes[size_t(j)] = qFromLittleEndian<qint32>(bytes + 4 * j);
}

TTankTables::TTankTables()
{
    Reset();
}

void TTankTables::Reset()
{
    for (int i = 0; i < Count; ++i) {
        TTankTable& table = FTables[size_t(i)];
        table.Number = i + 1;
        table.Loaded = false;
        table.Modified = false;
        table.Volumes.fill(0);
    }
}

void TTankTables::ReadTankTable(TTerminal& terminal, int index)
{
    QByteArray bytes;
    terminal.ReadFile(TankTable::FileName, TankTable::Bytes * index, TankTable::Bytes, bytes);
    // Zeros in place of missing volumes would pass for a calibration.
    if (bytes.size() != TankTable::Bytes) {
        throw Failure(QStringLiteral("таблица градуировки: контроллер вернул %1 байт из %2")
                          .arg(bytes.size())
                          .arg(TankTable::Bytes));
    }
    TTankTable& table = FTables[size_t(index)];
    table.setVolumes(bytes.constData());
    table.Loaded = true;
}

void TTankTables::EnsureLoaded(TTerminal& terminal, int index)
{
    if (!FTables[size_t(index)].Loaded)
        ReadTankTable(terminal, index);
}
