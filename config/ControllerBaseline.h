#pragma once
// What the controller held when it was last read: its configuration and every table read
// from it since. It stands for the controller only while the line has stayed open since
// that read; a closed port may have been another station when it opens again.

#include "TTerminalConfig.h"
#include "TankTables.h"

class TTerminal;

class TControllerBaseline {
public:
    bool valid() const { return FValid; }
    // The port closed: the next write reads the controller again first.
    void invalidate();

    // The configuration just read from the controller; the tables read before it no longer count.
    void setConfig(const TTerminalConfig& config);
    // A table just read from (or written to) the controller, while the baseline is valid.
    void setTable(int index, const TTankTable& table);
    // What a verified write left on the controller: the record and the tables it sent.
    void setWritten(const TTerminalConfig& config, const TTankTables& written);

    // Commands that complete() will run: the configuration when not valid, and each table
    // Modified in toWrite that the baseline does not hold.
    int readsNeeded(const TTankTables& toWrite) const;
    // Reads those from the controller. Raises the failure of a read.
    void complete(TTerminal& terminal, const TTankTables& toWrite);

    const TTerminalConfig& config() const { return FConfig; }
    const TTankTables& tables() const { return FTables; }

private:
    bool FValid = false;
    TTerminalConfig FConfig;
    TTankTables FTables;
};
