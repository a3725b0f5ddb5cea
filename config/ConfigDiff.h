#pragma once
// What writing one configuration over another changes, one line per difference in the
// editor's words: "Резервуары, Р#1, Hmax: 2350 → 2400". Texts are quoted, passwords only
// said to be changed, a calibration table by its first few changed levels and a count, and what
// the write loses (points above Hmax, the data of switched-off rows) said as such.

#include "config/StationChecks.h"
#include "record/TankTables.h"

#include <QString>
#include <QStringList>

class TTerminalConfig;

struct ConfigDifferences {
    // Said first, in bold where it can be: a side that holds an empty configuration.
    QStringList warnings;
    QStringList lines;
    // What the station checks find in the side written; the question asks again on errors.
    QList<StationFinding> checks;

    bool none() const { return lines.isEmpty(); }
    // Warnings, then the lines, or "нет различий".
    QStringList text() const;
};

namespace ConfigDiff {

// Where each side came from, as it reads after "в": "контроллере", "файле a.cfg".
struct Sides {
    QString before;
    QString after;
    // The side before is a ".cfg" file, which carries neither the points above its tanks'
    // Hmax nor the data of its switched-off rows: those are not compared.
    bool beforeIsFile = false;
};

// A table is compared where it is Loaded on the side after; one Loaded only there is
// reported as having nothing to compare with.
ConfigDifferences compare(const TTerminalConfig& before, const TankTables& beforeTables, const TTerminalConfig& after,
                          const TankTables& afterTables, const Sides& sides);

// The tables a write sends, the Modified ones; the rest as not Loaded.
TankTables written(const TankTables& tables);

// No fuel, tank or pump switched on and no registration text: what a failed read leaves.
bool isEmpty(const TTerminalConfig& config);

} // namespace ConfigDiff
