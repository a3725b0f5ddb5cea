#pragma once
// What the controller held when it was last read: its configuration and every table read
// from it since. It stands for the controller only while the line has stayed open since
// that read; a closed port may have been another station when it opens again.

#include "TTerminalConfig.h"
#include "TankTables.h"

class TStationOperation;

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

    // Adds the reads that complete the baseline before a write of toWrite: the configuration
    // when the baseline is not valid, then each table toWrite changes that it does not hold.
    // toWrite must live until the operation has run.
    void addReads(TStationOperation& operation, const TTankTables& toWrite);

    const TTerminalConfig& config() const { return FConfig; }
    const TTankTables& tables() const { return FTables; }

private:
    bool FValid = false;
    TTerminalConfig FConfig;
    TTankTables FTables;
};
