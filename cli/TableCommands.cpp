/*
 * Moves a tank's calibration table between a .cfg file and CSV, and words the station checks for
 * show and write. Export and import both load the whole configuration first and require the tank
 * to be switched on. Import resamples the CSV to the tank's rows, checks the volumes and only then
 * changes the table and writes the result, so a failure on the way leaves the output file
 * untouched. Failures are thrown up to run(), which prints them and returns 1.
 */
#include "cli/TableCommands.h"

#include "base/Failure.h"
#include "base/SafeFile.h"
#include "cli/CliArguments.h"
#include "config/CalibrationCheck.h"
#include "config/CalibrationText.h"
#include "config/ConfigFile.h"
#include "config/StationChecks.h"
#include "config/TableImport.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

const char kName[] = "tolv-conf-cli";

void printTo(FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void printTo(FILE* stream, const QString& text)
{
    printTo(stream, text.toLocal8Bit());
}

// The tank's record, or a failure when the file does not hold it switched on.
const TTankRec& activeTank(const TTerminalConfig& config, int number, const QString& fileName)
{
    // Tanks are numbered from 1 and stored from 0: tank 3 is tanks[2]. The number isn't checked
    // here, so it must be in range already.
    const TTankRec& tank = config.tanks[number - 1];
    if (!tank.active)
        throw Failure(QStringLiteral("%1: резервуар %2 выключен").arg(fileName).arg(number));
    return tank;
}

void exportTable(const CliArguments& arguments, const TableCommands::Loader& load)
{
    TTerminalConfig config;
    TankTables tables;
    load(arguments.file, config, tables);
    const TTankRec& tank = activeTank(config, arguments.tank, arguments.file);
    const TTankTable& table = tables[arguments.tank - 1];
    if (!table.Loaded)
        throw Failure(QStringLiteral("%1: у резервуара %2 нет таблицы").arg(arguments.file).arg(arguments.tank));
    const QByteArray csv = TableImport::toCsv(table, tank.hmax);
    // CSV bytes go out as toCsv made them; only QString messages are converted to the terminal's
    // encoding.
    if (arguments.output.isEmpty())
        printTo(stdout, csv);
    else
        SafeFile::replace(arguments.output, csv, QStringLiteral("Не удалось записать файл \"%1\""));
}

void importTable(const CliArguments& arguments, const TableCommands::Loader& load)
{
    TTerminalConfig config;
    TankTables tables;
    load(arguments.file, config, tables);
    const TTankRec& tank = activeTank(config, arguments.tank, arguments.file);
    const QString csvName = QFileInfo(arguments.tableFile).fileName();
    TableImport::Source source;
    TableImport::Result result;
    // Parse and resample failures are caught just to put the CSV's name before them; those of
    // load() pass through unchanged.
    try {
        source = TableImport::parse(TableImport::readFile(arguments.tableFile));
        result = TableImport::resample(source, arguments.factor);
    } catch (const Failure& failure) {
        throw Failure(QStringLiteral("%1: %2").arg(csvName, failure.message()));
    }

    // A negative row count becomes 0, so the loop and the check see an empty table.
    const int rows = qMax(0, Calibration::rowCount(tank.hmax));
    QStringList volumes;
    for (int row = 0; row < rows; ++row) {
        const auto& volume = result.volumes.at(row);
        // A level without a volume still adds an empty string. Skipping it would shift the later
        // rows, and failedRow would then point to the wrong entry of result.lines.
        volumes << (volume ? QString::number(*volume) : QString());
    }
    const Calibration::CalibrationCheck check = Calibration::check(volumes, rows);
    if (!check.passed()) {
        const int line = result.lines.at(check.failedRow);
        const QString where = line > 0 ? QStringLiteral("%1, строка %2").arg(csvName).arg(line) : csvName;
        throw Failure(QStringLiteral("%1: %2").arg(where, check.message));
    }

    // The table is replaced whole: levels above Hmax the file does not carry stay empty.
    TTankTable& table = tables[arguments.tank - 1];
    // Zeroed before the copy, since the copy covers only the checked values: with 100 of them,
    // entries 0 to 99 are new and the old volumes from 100 on are gone.
    table.Volumes.fill(0);
    std::copy(check.values.begin(), check.values.end(), table.Volumes.begin());
    table.Loaded = true;
    table.Modified = true;
    printTo(stderr, QStringLiteral("%1: %2: %3\n").arg(QLatin1String(kName), csvName, result.summary(source)));
    ConfigFile::WriteToFile(arguments.output, config, tables);
}

} // namespace

namespace TableCommands {

int run(const CliArguments& arguments, const Loader& load)
{
    try {
        if (arguments.command == CliArguments::Command::TableExport)
            exportTable(arguments, load);
        else
            importTable(arguments, load);
    } catch (const Failure& failure) {
        printTo(stderr, QStringLiteral("%1: %2\n").arg(QLatin1String(kName), failure.message()));
        return 1;
    }
    return 0;
}

QString checksReport(const TTerminalConfig& config, const TankTables& tables)
{
    const QStringList lines = StationChecks::lines(StationChecks::check(config, tables));
    if (lines.isEmpty())
        return QStringLiteral("\nПроверка станции: замечаний нет\n");
    return QStringLiteral("\nПроверка станции:\n  ") + lines.join(QStringLiteral("\n  ")) + QLatin1Char('\n');
}

// Findings are printed before the decision, so force lets the write go on but doesn't silence
// them. The caller in main passes force for a dry run too, which shows the errors and still
// continues.
bool allowsWrite(const TTerminalConfig& config, const TankTables& tables, bool force)
{
    const QList<StationFinding> findings = StationChecks::check(config, tables);
    for (const QString& line : StationChecks::lines(findings))
        printTo(stderr, QStringLiteral("%1: %2\n").arg(QLatin1String(kName), line));
    if (!StationChecks::hasErrors(findings) || force)
        return true;
    printTo(stderr, QStringLiteral("%1: в контроллер ничего не отправлено: проверка станции нашла ошибки (см. выше); "
                                   "--force - записать, несмотря на это\n")
                        .arg(QLatin1String(kName)));
    return false;
}

} // namespace TableCommands
