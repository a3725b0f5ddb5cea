#pragma once
// The command line's side of calibration tables and station checks: "table export" and
// "table import", the checks "show" prints and the refusal of "write".

#include <QString>
#include <QStringList>

#include <functional>

struct CliArguments;
class TankTables;
class TTerminalConfig;

namespace TableCommands {

// Fills the record and the tables from a ".cfg" file; raises Failure.
using Loader = std::function<void(const QString& fileName, TTerminalConfig& config, TankTables& tables)>;

// Runs table export or table import; the exit status: 0, or 1 with the failure on stderr.
int run(const CliArguments& arguments, const Loader& load);

// "Проверка станции: …" with one line per finding, or "Проверка станции: замечаний нет".
QString checksReport(const TTerminalConfig& config, const TankTables& tables);

// The checks a write goes by: every finding on stderr; false when there are errors and
// force was not given.
bool allowsWrite(const TTerminalConfig& config, const TankTables& tables, bool force);

} // namespace TableCommands
