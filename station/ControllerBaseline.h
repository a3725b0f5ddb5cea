#pragma once
// What the controller held when it was last read: its configuration and every table read
// from it since. It stands for the controller only while the line has stayed open since
// that read; a closed port may have been another station when it opens again.

#include "record/TTerminalConfig.h"
#include "record/TankTables.h"

#include <QByteArray>

class StationOperation;

class ControllerBaseline {
public:
    bool valid() const { return FValid; }
    // Changes whenever the baseline stops standing for what it stood for: a write prepared
    // against one generation may not go ahead against another.
    int generation() const { return FGeneration; }
    // The port closed: the next write reads the controller again first.
    void invalidate();

    // The configuration just read from the controller, with the bytes it sent when known;
    // the tables read before it no longer count.
    void setConfig(const TTerminalConfig& config, const QByteArray& image = QByteArray());
    // A table just read from (or written to) the controller, while the baseline is valid.
    void setTable(int index, const TTankTable& table);
    // What a write left on the controller: the record and the tables it sent (Modified), and
    // the image when it was read back (empty: not known).
    void setWritten(const TTerminalConfig& config, const TankTables& written, const QByteArray& image = QByteArray());

    // Adds the reads that complete the baseline before a write of toWrite: the configuration
    // when the baseline is not valid, then each table toWrite changes that it does not hold.
    // toWrite must live until the operation has run.
    void addReads(StationOperation& operation, const TankTables& toWrite);

    // toWrite without the tables this baseline already holds for record's tanks (TTankTable::holds).
    TankTables differing(const TankTables& toWrite, const TTerminalConfig& record) const;

    const TTerminalConfig& config() const { return FConfig; }
    const TankTables& tables() const { return FTables; }
    // "config" as the controller holds it, read or read back since the line opened; empty
    // when not known.
    const QByteArray& image() const { return FImage; }

private:
    bool FValid = false;
    int FGeneration = 0;
    TTerminalConfig FConfig;
    QByteArray FImage;
    TankTables FTables;
};
