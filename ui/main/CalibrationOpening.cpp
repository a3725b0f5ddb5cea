#include "ui/main/CalibrationOpening.h"

#include "config/ConfigFields.h"
#include "station/StationSession.h"
#include "ui/main/BusyBracket.h"
#include "ui/main/Prompts.h"

CalibrationOpening::CalibrationOpening(StationSession& session, Prompts& prompts, BusyBracket& busy, QObject* parent)
    : QObject(parent)
    , FSession(session)
    , FPrompts(prompts)
    , FBusy(busy)
{
}

void CalibrationOpening::open(int tankIndex, int hmax)
{
    if (FBusy.busy() || tankIndex < 0 || tankIndex >= TankTables::Count)
        return;
    TTankTable& table = FSession.tables()[tankIndex];
    if (!table.Loaded && !FBusy.run([this, tankIndex] { FSession.ReadTankTable(tankIndex); })) {
        // Zeros in place of a table that could not be read would pass for the calibration:
        // an empty table is only taken once the engineer has entered and saved it.
        if (!FPrompts.ask(QStringLiteral("Таблица %1 не считана из контроллера. Открыть пустую таблицу, чтобы ввести "
                                         "её вручную?")
                              .arg(ConfigTitles::tankName(tankIndex)),
                          QStringLiteral("Ввести вручную")))
            return;
        TTankTable entered = table;
        entered.Loaded = true;
        entered.HMax = hmax;
        FPrompts.editCalibration(entered);
        if (entered.Modified) {
            table = entered;
            emit tableChanged();
        }
        return;
    }
    table.HMax = hmax;
    const auto volumes = table.Volumes;
    FPrompts.editCalibration(table);
    if (table.Volumes != volumes)
        emit tableChanged();
}
