#pragma once
// Checks across the fields of a station that no single field can make: errors a controller
// cannot work with, and warnings of what is probably a slip. Used by the editor, the question
// before a write and the command line.

#include <QList>
#include <QString>
#include <QStringList>

class TankTables;
class TTerminalConfig;

struct StationFinding {
    enum class Kind { Error, Warning };

    Kind kind = Kind::Error;
    // Where the editor shows the value: the page caption, the grid row (-1 on a settings
    // page), the field title (ConfigTitles::Calibration for a table) and the record field's
    // name ("hmin", "P3", "tbl" for a table).
    QString page;
    int item = -1;
    QString field;
    QString key;
    // For a table: the row of the first offending level; else -1.
    int tableRow = -1;
    // "Резервуары, Р#1, Hmin: 5000 мм не меньше Hmax 2500 мм".
    QString text;

    bool isError() const { return kind == Kind::Error; }
};

namespace StationChecks {

// Errors: an active tank with Hmin not below Hmax; a Loaded table of an active tank that does
// not rise up to its Hmax; an active dispenser's nozzle on a switched-off or unknown tank.
// Warnings: an active tank without an active fuel; two gauges or dispenser controllers with
// one address on one RS485 line. Errors first, each kind in the editor's order.
QList<StationFinding> check(const TTerminalConfig& config, const TankTables& tables);

bool hasErrors(const QList<StationFinding>& findings);

// One line each: "Ошибка: …", "Предупреждение: …".
QStringList lines(const QList<StationFinding>& findings);

} // namespace StationChecks
