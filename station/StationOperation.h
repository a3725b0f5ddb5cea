#pragma once
// The engine of the station session (StationSession): read the configuration and the
// tables, write them with a read-back of every file. An operation is a plan of steps run in order on one terminal,
// with one progress (phase, file, commands done of the total) and, when it fails, one
// statement of what reached the controller. Callers only present what it reports.
//
// Ownership: the operation keeps references to the terminal, records and tables given to it
// until run() returns; it owns nothing of them. One operation runs once.
// Raises: StationFailure (a Failure) from run(); nothing from the add... functions.

#include "base/Failure.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TTerminal;
class TTerminalConfig;
class TankTables;

namespace Station {

// After every command of the plan, and at the start of every step.
struct Progress {
    QString phase; // what is being done, for a person: "Запись конфигурации", "Проверка таблицы Р#3"
    QByteArray fileName; // the controller file of the step ("config", "tanks.tbl"; "reload" for reload)
    int done = 0; // commands ended so far
    int total = 0; // commands of the whole plan as now known; grows when a chunk is written again
};
using ProgressHandler = std::function<void(const Progress& progress)>;

struct WriteOptions {
    // Read every written file back before going on; off only on the engineer's request.
    bool verify = true;
    // Send only the 32-byte chunks of "config" that differ from a fresh image of the
    // controller; the image is always read back whole then, whatever verify says.
    bool changedOnly = false;
    // Leave out a table that is byte for byte what the controller holds.
    bool skipIdenticalTables = true;
};

// What a write sends: chunks of the image (of Line::WriteCommandsFor its size) and tables,
// each list in ascending order.
struct WritePart {
    QList<int> configChunks;
    QList<int> tables;
    // The image the chunks come from and the read-back must find; empty: the record's.
    QByteArray image;
};
// Every chunk of the image and every Modified table.
WritePart wholeWrite(const TankTables& tables);
// Every chunk of a file range of bytes.
QList<int> chunksOf(int bytes);

// Table indexes, evaluated when the step that uses them starts (so they may depend on a
// configuration read by an earlier step of the same plan).
using TableList = std::function<QList<int>()>;

// The tables the next write sends: every Modified one, in index order.
QList<int> modifiedTables(const TankTables& tables);
// The tables a save needs from the controller: active tanks whose table is not Loaded.
QList<int> activeTablesNotLoaded(const TTerminalConfig& config, const TankTables& tables);

} // namespace Station

// The failure of a station operation: message() is the cause, then, for a plan that writes,
// the statement of what reached the controller on a line of its own.
class StationFailure : public Failure {
public:
    StationFailure(const QString& cause, const QString& written, bool interrupted);
    // Why the operation stopped: the command's failure, the read-back's finding, the interruption.
    const QString& cause() const { return FCause; }
    // What reached the controller, in words; empty when the plan writes nothing.
    const QString& written() const { return FWritten; }
    // The terminal was aborted (Ctrl-C, SIGTERM, SIGHUP in the command-line program).
    bool interrupted() const { return FInterrupted; }

private:
    QString FCause;
    QString FWritten;
    bool FInterrupted;
};

class StationOperation {
public:
    using WriteOptions = Station::WriteOptions;

    explicit StationOperation(TTerminal& terminal, Station::ProgressHandler progress = {});
    ~StationOperation();
    StationOperation(const StationOperation&) = delete;
    StationOperation& operator=(const StationOperation&) = delete;

    // "rdfile config 0 0" into config, and the bytes as sent into image when given; the
    // record's bytes the reply does not reach keep their values (the caller resets the
    // record first when it wants that).
    void addReadConfig(TTerminalConfig& config, QByteArray* image = nullptr);
    // One "rdfile tanks.tbl" per listed table, each becoming Loaded (not Modified).
    void addReadTables(TankTables& tables, Station::TableList indexes);
    // The image in 29 "wrfile config", its read-back, "reload", then each Modified table in
    // 50 "wrfile tanks.tbl" and its read-back, clearing Modified of each table written and
    // verified. Chunks read back different are written once more and read back again; if
    // they still differ the write fails naming the offset (a table: "Р#n"), and after the
    // image "reload" is not sent.
    void addWrite(const TTerminalConfig& config, TankTables& tables, WriteOptions options = {});
    // The same for the listed chunks of the image (an empty list writes none, yet the image is
    // read back and reloaded) and the listed tables.
    void addWrite(const TTerminalConfig& config, TankTables& tables, const Station::WritePart& part,
                  WriteOptions options);
    // A step of the caller's own with no command on the line (differences, a question); it
    // may raise Failure to end the plan.
    void addStep(const QString& phase, std::function<void()> work);

    // Commands of the plan as now known (see Progress::total).
    int plannedCommands() const;
    // Runs the steps in order; the first failure ends the plan and is raised as StationFailure.
    void run();

    class Step;
    class Context;

private:
    void add(std::unique_ptr<Step> step);

    TTerminal& FTerminal;
    std::unique_ptr<Context> FContext;
    std::vector<std::unique_ptr<Step>> FSteps;
};
