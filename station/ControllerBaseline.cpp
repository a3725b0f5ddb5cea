#include "ControllerBaseline.h"

#include "StationOperation.h"

void TControllerBaseline::invalidate()
{
    FValid = false;
    ++FGeneration;
    FImage.clear();
    FTables.Reset();
}

void TControllerBaseline::setConfig(const TTerminalConfig& config, const QByteArray& image)
{
    FConfig = config;
    FImage = image;
    FTables.Reset();
    FValid = true;
    ++FGeneration;
}

void TControllerBaseline::setTable(int index, const TTankTable& table)
{
    if (!FValid)
        return;
    FTables[index].Volumes = table.Volumes;
    FTables[index].Loaded = true;
}

void TControllerBaseline::setWritten(const TTerminalConfig& config, const TTankTables& written, const QByteArray& image)
{
    FConfig = config;
    FImage = image;
    FValid = true;
    for (int i = 0; i < TTankTables::Count; ++i)
        if (written[i].Modified)
            setTable(i, written[i]);
}

TTankTables TControllerBaseline::differing(const TTankTables& toWrite) const
{
    TTankTables result = toWrite;
    for (int i = 0; i < TTankTables::Count; ++i) {
        if (toWrite[i].Modified && FTables[i].Loaded && FTables[i].Volumes == toWrite[i].Volumes) {
            result[i].Loaded = false;
            result[i].Modified = false;
        }
    }
    return result;
}

void TControllerBaseline::addReads(TStationOperation& operation, const TTankTables& toWrite)
{
    if (!FValid) {
        FTables.Reset();
        FConfig = TTerminalConfig();
        operation.addReadConfig(FConfig, &FImage);
        operation.addStep(QStringLiteral("Сравнение"), [this] {
            FValid = true;
            ++FGeneration;
        });
    }
    operation.addReadTables(FTables, [this, &toWrite] {
        QList<int> missing;
        for (int index : Station::modifiedTables(toWrite))
            if (!FTables[index].Loaded)
                missing.append(index);
        return missing;
    });
}
