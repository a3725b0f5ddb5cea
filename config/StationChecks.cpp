/*
 * Walks the active tanks and dispensers of a station record and collects findings that need
 * several fields at once. Each check goes through Checker::add, which ties the message to the
 * page, row and field it concerns; run then puts errors ahead of warnings. The tank, nozzle and
 * shared-line checks are independent of each other, and their order fixes the order of findings
 * within a kind. The free functions reduce the list to a yes or no, or to printable lines.
 */
#include "config/StationChecks.h"

#include "config/CalibrationCheck.h"
#include "config/CalibrationText.h"
#include "config/ConfigFields.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"

#include <QMap>

namespace {

using namespace ConfigTitles;

// The lines on which several devices are polled by address.
constexpr int Rs485First = 2;
constexpr int Rs485Second = 3;

// An empty field title is left out, giving "page, row: " instead of "page, row, field: ".
QString where(const QString& page, const QString& row, const QString& field)
{
    QStringList parts {page, row};
    if (!field.isEmpty())
        parts << field;
    return parts.join(QStringLiteral(", ")) + QStringLiteral(": ");
}

// The index counts from 0 and the caption from 1: index 0 shows as №1.
QString pumpName(int index)
{
    return QStringLiteral("№%1").arg(index + 1);
}

// Made for a single run: findings pile up in FFindings, so a second run would repeat the first.
// The record and the tables are held by reference and have to outlive the object.
class Checker {
public:
    Checker(const TTerminalConfig& config, const TankTables& tables)
        : FConfig(config)
        , FTables(tables)
    {
    }

    QList<StationFinding> run()
    {
        for (int i = 0; i < ConfigLayout::TankCount; ++i)
            if (FConfig.tanks[i].active)
                tank(i);
        for (int i = 0; i < ConfigLayout::PumpCount; ++i)
            if (FConfig.pumps[i].active)
                nozzles(i);
        sharedLines();
        // Two passes over the same list keep the order of discovery within each kind, which a
        // plain sort by kind would not promise.
        QList<StationFinding> result;
        for (const StationFinding& finding : FFindings)
            if (finding.isError())
                result << finding;
        for (const StationFinding& finding : FFindings)
            if (!finding.isError())
                result << finding;
        return result;
    }

private:
    // The title is the caption shown to the user, the key is the name of the record field; both
    // travel into the finding.
    struct Field {
        QString title;
        QString key;
    };

    void add(StationFinding::Kind kind, const QString& page, int item, const Field& field, const QString& rowName,
             const QString& text, int tableRow = -1)
    {
        FFindings << StationFinding {
            kind, page, item, field.title, field.key, tableRow, where(page, rowName, field.title) + text};
    }

    void tank(int i)
    {
        const TTankRec& tank = FConfig.tanks[i];
        const QString name = tankName(i);
        if (tank.hmin >= tank.hmax)
            add(StationFinding::Kind::Error, TankPage, i, {Hmin, QStringLiteral("hmin")}, name,
                QStringLiteral("%1 мм не меньше Hmax %2 мм").arg(tank.hmin).arg(tank.hmax));

        const TTankTable& table = FTables[i];
        // Volumes not marked Loaded say nothing about the real table, so they are not judged. The
        // test of hmax keeps a negative height from being turned into a row count.
        if (table.Loaded && tank.hmax >= 0) {
            const ::Calibration::CalibrationCheck check =
                ::Calibration::check(table.Volumes.data(), ::Calibration::rowCount(tank.hmax));
            if (!check.passed())
                add(StationFinding::Kind::Error, TankPage, i, {ConfigTitles::Calibration, QStringLiteral("tbl")}, name,
                    check.message, check.failedRow);
        }

        // At most one fuel problem is reported per tank. The range tests have to come before
        // fuels[fuel] is read, or a bad index would reach outside the array.
        const int fuel = tank.fuel_idx;
        QString fuelProblem;
        if (fuel == ConfigLayout::NoIndex)
            fuelProblem = QStringLiteral("не выбран");
        else if (fuel < 0 || fuel >= ConfigLayout::FuelCount)
            fuelProblem = QStringLiteral("нет вида топлива %1").arg(fuel + 1);
        else if (!FConfig.fuels[fuel].active)
            fuelProblem = QStringLiteral("%1 (топливо %2) выключено")
                              .arg(ConfigFields::printable(TTerminalConfig::GetShortString(FConfig.fuels[fuel].name)))
                              .arg(fuel + 1);
        if (!fuelProblem.isEmpty())
            add(StationFinding::Kind::Warning, TankPage, i, {Fuel, QStringLiteral("fuel_idx")}, name, fuelProblem);
    }

    void nozzles(int i)
    {
        const TPumpRec& pump = FConfig.pumps[i];
        // NoIndex means that the nozzle is not assigned, which is no error. For other values the
        // range is tested before tanks[tank] is read; the message counts from 1, so a stored 20
        // would be shown as 21.
        for (int n = 1; n <= ConfigLayout::NozzleCount; ++n) {
            const int tank = pump.Nozzle(n);
            if (tank == ConfigLayout::NoIndex)
                continue;
            // For n = 3 the key is "P3", the same name as the attribute in the configuration file.
            const Field field {Nozzles + QLatin1Char(' ') + QString::number(n), QStringLiteral("P%1").arg(n)};
            if (tank < 0 || tank >= ConfigLayout::TankCount)
                add(StationFinding::Kind::Error, PumpPage, i, field, pumpName(i),
                    QStringLiteral("нет резервуара %1").arg(tank + 1));
            else if (!FConfig.tanks[tank].active)
                add(StationFinding::Kind::Error, PumpPage, i, field, pumpName(i),
                    QStringLiteral("резервуар %1 выключен").arg(tankName(tank)));
        }
    }

    // Gauges and dispenser controllers answer to their address on their line; the printer's
    // and the host link's addresses mean something else and are left out.
    void sharedLines()
    {
        struct Device {
            QString page;
            int item;
            Field field;
            QString name;
        };
        QMap<QPair<int, int>, Device> seen;
        auto device = [&](const Device& d, int port, int address) {
            if (port != Rs485First && port != Rs485Second)
                return;
            const QPair<int, int> key(port, address);
            const auto first = seen.constFind(key);
            if (first == seen.constEnd()) {
                // The first device keeps the place and later ones are reported against it: three
                // devices with one address give two warnings, both naming the first.
                seen.insert(key, d);
                return;
            }
            add(StationFinding::Kind::Warning, d.page, d.item, d.field, d.name,
                QStringLiteral("%1 на линии %2 с тем же адресом %3, что и %4")
                    .arg(d.page == TankPage ? QStringLiteral("уровнемер") : QStringLiteral("контроллер ТРК"),
                         Choices::ports().displayText(port))
                    .arg(address)
                    .arg(first->page + QStringLiteral(", ") + first->name));
        };
        const Field gaugeAddress {Gauge + QLatin1Char(' ') + Address, QStringLiteral("adapter_adr")};
        // Tanks go before dispensers, so in a mixed clash the warning lands on the dispenser and
        // names the tank. Type 0 means that no device is fitted, and its port and address are
        // ignored.
        for (int i = 0; i < ConfigLayout::TankCount; ++i) {
            const TTankRec& tank = FConfig.tanks[i];
            if (tank.active && tank.adapter_type != 0)
                device({TankPage, i, gaugeAddress, tankName(i)}, tank.adapter_comport_no, tank.adapter_adr);
        }
        const Field controllerAddress {Controller + QLatin1Char(' ') + Address, QStringLiteral("adapter_adr")};
        for (int i = 0; i < ConfigLayout::PumpCount; ++i) {
            const TPumpRec& pump = FConfig.pumps[i];
            if (pump.active && pump.adapter_type != 0)
                device({PumpPage, i, controllerAddress, pumpName(i)}, pump.adapter_comport_no, pump.adapter_adr);
        }
    }

    const TTerminalConfig& FConfig;
    const TankTables& FTables;
    QList<StationFinding> FFindings;
};

} // namespace

namespace StationChecks {

QList<StationFinding> check(const TTerminalConfig& config, const TankTables& tables)
{
    return Checker(config, tables).run();
}

bool hasErrors(const QList<StationFinding>& findings)
{
    // Warnings alone give false, and so does an empty list.
    for (const StationFinding& finding : findings)
        if (finding.isError())
            return true;
    return false;
}

QStringList lines(const QList<StationFinding>& findings)
{
    QStringList result;
    for (const StationFinding& finding : findings)
        result << (finding.isError() ? QStringLiteral("Ошибка: ") : QStringLiteral("Предупреждение: ")) + finding.text;
    return result;
}

} // namespace StationChecks
