#pragma once
// The cache of the 16 tanks' calibration tables, as they sit in the controller file
// "tanks.tbl". The station layer reads them when first needed and writes the changed ones back.

#include "record/TTerminalConfig.h"

#include <QByteArray>

#include <array>

namespace TankTable {

constexpr int Points = 400;
// One point per this many level units: Volumes[j] is the volume at level LevelStep * j.
constexpr int LevelStep = 10;
// One table in "tanks.tbl": Points little-endian 32-bit volumes, table i at Bytes * i.
constexpr int Bytes = 1600;
static_assert(Bytes == Points * int(sizeof(qint32)));
inline const QByteArray FileName = QByteArrayLiteral("tanks.tbl");

} // namespace TankTable

struct TTankTable {
    // Tank index + 1, as the user sees it.
    qint32 Number = 0;
    // Volumes hold this tank's table; when false they are all zero.
    bool Loaded = false;
    // Changed in the tool; the next station write (StationOperation::addWrite) sends it.
    // Only set on a Loaded table.
    bool Modified = false;
    // The tank's hmax as the calibration editor last saw it.
    qint32 HMax = 0;
    std::array<qint32, TankTable::Points> Volumes {};

    // True when a controller holding this table needs no write of table for a tank of hmax:
    // the same volume at every level up to hmax, and above it the same or nothing at all (a
    // ".cfg" file carries no points there, so its zeros say nothing of the tank).
    bool holds(const TTankTable& table, int hmax) const;

    // The table as it sits in "tanks.tbl".
    QByteArray toBytes() const;
    // Volumes from the table as it sits in "tanks.tbl": exactly TankTable::Bytes bytes.
    void setBytes(const QByteArray& bytes);
};

class TankTables {
public:
    static constexpr int Count = ConfigLayout::TankCount;

    TankTables();

    TTankTable& operator[](int index) { return FTables[size_t(index)]; }
    const TTankTable& operator[](int index) const { return FTables[size_t(index)]; }

    // Every entry: Number index + 1, not Loaded, not Modified, zero volumes; HMax kept.
    void Reset();

private:
    std::array<TTankTable, Count> FTables;
};
