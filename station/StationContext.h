#pragma once
// What the steps of a station operation share while it runs: the terminal, and the count of
// commands done of the plan's total, told to the caller after every command.

#include "station/StationOperation.h"

class StationOperation::Context {
public:
    Context(TTerminal& terminal, Station::ProgressHandler progress);

    TTerminal& terminal() { return FTerminal; }

    // A new phase; raises the terminal's abort reason when it was aborted between commands.
    void begin(const QString& phase, const QByteArray& fileName);
    void commandDone();
    // Commands that the plan did not foresee, such as chunks written again.
    void addCommands(int count);
    void setTotal(int total) { FTotal = total; }
    int done() const { return FDone; }
    int total() const { return FTotal; }

private:
    void report() const;

    TTerminal& FTerminal;
    Station::ProgressHandler FProgress;
    QString FPhase;
    QByteArray FFileName;
    int FDone = 0;
    int FTotal = 0;
};

class StationOperation::Step {
public:
    virtual ~Step() = default;
    // Commands still to do; before the step starts, what it plans.
    virtual int commands() const = 0;
    virtual void run(Context& context) = 0;
    // What reached the controller, for a step that writes; empty for one that does not.
    virtual QString written() const { return QString(); }
    virtual bool writes() const { return false; }
};
