/*
 * Remembers the controller's last known state, so that completing it before a write reads just
 * what is missing. FValid governs both the record and the tables: without it no table counts.
 * readsNeeded and complete test matching conditions and must change together.
 */
#include "ControllerBaseline.h"

#include "TTerminal.h"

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
    // FValid has to be set before the loop below, as setTable ignores calls while it is false.
    FConfig = config;
    FValid = true;
    for (int i = 0; i < TTankTables::Count; ++i)
        if (written[i].Modified)
            setTable(i, written[i]);
}

int TControllerBaseline::readsNeeded(const TTankTables& toWrite) const
{
    // Without a valid baseline, two Modified tables give 1 + 2 = 3 reads.
    int reads = FValid ? 0 : 1;
    for (int i = 0; i < TTankTables::Count; ++i)
        reads += toWrite[i].Modified && !(FValid && FTables[i].Loaded) ? 1 : 0;
    return reads;
}

void TControllerBaseline::complete(TTerminal& terminal, const TTankTables& toWrite)
{
    if (!FValid) {
        // A short reply leaves the rest as a fresh record: zeros, as nothing was read there.
        TTerminalConfig read;
        terminal.ReadConfig(read);
        setConfig(read);
    }
    for (int i = 0; i < TTankTables::Count; ++i)
        if (toWrite[i].Modified)
            FTables.EnsureLoaded(terminal, i);
}
