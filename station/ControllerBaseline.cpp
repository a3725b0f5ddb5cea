/*
 * Keeps a copy of what the controller holds, so that a write can leave out tables that are already
 * there. Reads and finished writes fill the copy, invalidate drops it, and addReads queues
 * whatever is missing for a planned write. Call differing after those reads have run: a table not
 * loaded here stays in its result.
 */
#include "station/ControllerBaseline.h"

#include "station/StationOperation.h"

void ControllerBaseline::invalidate()
{
    FValid = false;
    ++FGeneration;
    FImage.clear();
    FTables.Reset();
}

void ControllerBaseline::setConfig(const TTerminalConfig& config, const QByteArray& image)
{
    FConfig = config;
    FImage = image;
    FTables.Reset();
    FValid = true;
    ++FGeneration;
}

void ControllerBaseline::setTable(int index, const TTankTable& table)
{
    if (!FValid)
        return;
    FTables[index].Volumes = table.Volumes;
    FTables[index].Loaded = true;
}

void ControllerBaseline::setWritten(const TTerminalConfig& config, const TankTables& written, const QByteArray& image)
{
    FConfig = config;
    FImage = image;
    FValid = true;
    for (int i = 0; i < TankTables::Count; ++i)
        if (written[i].Modified)
            setTable(i, written[i]);
}

TankTables ControllerBaseline::differing(const TankTables& toWrite, const TTerminalConfig& record) const
{
    TankTables result = toWrite;
    for (int i = 0; i < TankTables::Count; ++i) {
        // With tables 1 and 3 modified and only table 1 held here with equal content, the result
        // keeps just table 3 as Modified.
        if (toWrite[i].Modified && FTables[i].Loaded && FTables[i].holds(toWrite[i], record.tanks[i].hmax)) {
            result[i].Loaded = false;
            result[i].Modified = false;
        }
    }
    return result;
}

void ControllerBaseline::addReads(StationOperation& operation, const TankTables& toWrite)
{
    if (!FValid) {
        FTables.Reset();
        FConfig = TTerminalConfig();
        operation.addReadConfig(FConfig, &FImage);
        // Reached only if the configuration read succeeded; a failed read ends the operation with
        // the baseline still invalid.
        operation.addStep(QStringLiteral("Сравнение"), [this] {
            FValid = true;
            ++FGeneration;
        });
    }
    // Evaluated when the step runs, not now, so it sees the tables as earlier steps left them.
    operation.addReadTables(FTables, [this, &toWrite] {
        QList<int> missing;
        for (int index : Station::modifiedTables(toWrite))
            if (!FTables[index].Loaded)
                missing.append(index);
        return missing;
    });
}
