#include "ControllerBaseline.h"

#include "StationOperation.h"

void TControllerBaseline::invalidate()
{
    FValid = false;
    FTables.Reset();
}

void TControllerBaseline::setConfig(const TTerminalConfig& config)
{
    FConfig = config;
    FTables.Reset();
    FValid = true;
}

void TControllerBaseline::setTable(int index, const TTankTable& table)
{
    if (!FValid)
        return;
    FTables[index].Volumes = table.Volumes;
    FTables[index].Loaded = true;
}

void TControllerBaseline::setWritten(const TTerminalConfig& config, const TTankTables& written)
{
    FConfig = config;
    FValid = true;
    for (int i = 0; i < TTankTables::Count; ++i)
        if (written[i].Modified)
            setTable(i, written[i]);
}

void TControllerBaseline::addReads(TStationOperation& operation, const TTankTables& toWrite)
{
    if (!FValid) {
        FTables.Reset();
        // A short reply leaves the rest as a fresh record: zeros, as nothing was read there.
        FConfig = TTerminalConfig();
        operation.addReadConfig(FConfig);
        operation.addStep(QStringLiteral("Сравнение"), [this] { FValid = true; });
    }
    operation.addReadTables(FTables, [this, &toWrite] {
        QList<int> missing;
        for (int index : Station::modifiedTables(toWrite))
            if (!FTables[index].Loaded)
                missing.append(index);
        return missing;
    });
}
