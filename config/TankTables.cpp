#include "TankTables.h"

#include "TTerminal.h"

#include <QtEndian>
#include <cstring>

QByteArray TTankTable::toBytes() const
{
    QByteArray bytes(TankTable::Bytes, Qt::Uninitialized);
    for (int j = 0; j < TankTable::Points; ++j)
        qToLittleEndian<qint32>(Volumes[size_t(j)], bytes.data() + 4 * j);
    return bytes;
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
    std::array<qint32, TankTable::Points> volumes{};
    const int count = int(qMin<qsizetype>(bytes.size(), TankTable::Bytes));
    // Byte for byte, so that a reply ending inside a volume still sets its low bytes.
    std::array<char, TankTable::Bytes> raw{};
    std::memcpy(raw.data(), bytes.constData(), size_t(count));
    for (int j = 0; j < TankTable::Points; ++j)
        volumes[size_t(j)] = qFromLittleEndian<qint32>(raw.data() + 4 * j);
    TTankTable& table = FTables[size_t(index)];
    table.Volumes = volumes;
    table.Loaded = true;
}

void TTankTables::EnsureLoaded(TTerminal& terminal, int index)
{
    if (!FTables[size_t(index)].Loaded)
        ReadTankTable(terminal, index);
}

void TTankTables::WriteToController(TTerminal& terminal, const TTerminalConfig& config)
{
    terminal.WriteConfig(config);
    for (int i = 0; i < Count; ++i) {
        TTankTable& table = FTables[size_t(i)];
        if (!table.Modified)
            continue;
        terminal.WriteFile(TankTable::FileName, TankTable::Bytes * i, table.toBytes());
        table.Modified = false;
    }
}
