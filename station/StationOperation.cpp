/*
 * Runs queued steps on one terminal in the order they were added and reports progress after each
 * command. The add methods wrap a read, a write or a caller's function as a step; run passes them
 * one shared Context that holds the phase and the counts. The first Failure stops the queue and
 * leaves as a StationFailure that also tells what the writing steps had sent. Read steps keep
 * references to the caller's record and tables, which must therefore live until run is over.
 */
#include "station/StationOperation.h"

#include "config/ConfigFields.h"
#include "record/ConfigImage.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"
#include "station/StationContext.h"
#include "station/VerifiedWrite.h"
#include "terminal/TTerminal.h"

namespace {

using Context = StationOperation::Context;

void readTable(Context& context, TankTables& tables, int index)
{
    context.begin(QStringLiteral("Чтение таблицы %1").arg(ConfigTitles::tankName(index)), TankTable::FileName);
    QByteArray bytes;
    // The tables lie one after another in a single file, so the offset is the index times the
    // table size: at 1600 bytes each, table 2 starts at byte 3200.
    context.terminal().ReadFile(TankTable::FileName, TankTable::Bytes * index, TankTable::Bytes, bytes);
    // Zeros in place of missing volumes would pass for a calibration; the entry stays as it
    // was, so a table that could not be read is read again when next needed.
    if (bytes.size() != TankTable::Bytes) {
        throw Failure(QStringLiteral("таблица градуировки: контроллер вернул %1 байт из %2")
                          .arg(bytes.size())
                          .arg(TankTable::Bytes));
    }
    tables[index].setBytes(bytes);
    // Set only after the length check, so Loaded means that a full table arrived.
    tables[index].Loaded = true;
    context.commandDone();
}

class ReadConfig : public StationOperation::Step {
public:
    ReadConfig(TTerminalConfig& config, QByteArray* image)
        : FConfig(config)
        , FImage(image)
    {
    }
    // Drops to 0 once the read is counted as done; otherwise plannedCommands would count it twice.
    int commands() const override { return FDone ? 0 : 1; }
    void run(Context& context) override
    {
        context.begin(QStringLiteral("Чтение конфигурации"), ConfigImage::FileName);
        context.terminal().ReadConfig(FConfig, FImage);
        FDone = true;
        context.commandDone();
    }

private:
    TTerminalConfig& FConfig;
    QByteArray* FImage;
    bool FDone = false;
};

class ReadTables : public StationOperation::Step {
public:
    ReadTables(TankTables& tables, Station::TableList indexes)
        : FTables(tables)
        , FIndexes(std::move(indexes))
    {
    }
    // Before the step starts, the list is asked for afresh each time, because earlier steps may
    // change it. Afterwards the remaining count is used: with three tables and one read, done is 1
    // and remaining 2, so the total stays 3.
    int commands() const override { return FStarted ? FRemaining : int(FIndexes().size()); }
    void run(Context& context) override
    {
        // Taken once and kept. readTable sets Loaded, so a list function that looks for missing
        // tables would give a shorter answer during the loop.
        const QList<int> indexes = FIndexes();
        FStarted = true;
        FRemaining = int(indexes.size());
        for (int index : indexes) {
            readTable(context, FTables, index);
            --FRemaining;
        }
    }

private:
    TankTables& FTables;
    Station::TableList FIndexes;
    bool FStarted = false;
    int FRemaining = 0;
};

// Lets a caller's function run between commands without adding to the count. begin comes first, so
// the work is skipped after an abort, and a Failure thrown by the work stops the steps behind it.
class OwnStep : public StationOperation::Step {
public:
    OwnStep(QString phase, std::function<void()> work)
        : FPhase(std::move(phase))
        , FWork(std::move(work))
    {
    }
    int commands() const override { return 0; }
    void run(Context& context) override
    {
        context.begin(FPhase, QByteArray());
        FWork();
    }

private:
    const QString FPhase;
    const std::function<void()> FWork;
};

QString failureMessage(const QString& cause, const QString& written)
{
    return written.isEmpty() ? cause : cause + QLatin1Char('\n') + written;
}

} // namespace

namespace Station {

QList<int> modifiedTables(const TankTables& tables)
{
    QList<int> result;
    for (int i = 0; i < TankTables::Count; ++i)
        if (tables[i].Modified)
            result.append(i);
    return result;
}

// Every chunk of the configuration image is included, changed or not, but only those tables marked
// Modified.
WritePart wholeWrite(const TankTables& tables)
{
    return WritePart {chunksOf(ConfigLayout::ImageSize), modifiedTables(tables), {}};
}

// Numbers the write commands from 0: if the bytes need three commands, the result is 0, 1, 2.
QList<int> chunksOf(int bytes)
{
    QList<int> chunks;
    for (int chunk = 0; chunk < Line::WriteCommandsFor(bytes); ++chunk)
        chunks.append(chunk);
    return chunks;
}

QList<int> activeTablesNotLoaded(const TTerminalConfig& config, const TankTables& tables)
{
    QList<int> result;
    for (int i = 0; i < TankTables::Count; ++i)
        if (config.tanks[i].active != 0 && !tables[i].Loaded)
            result.append(i);
    return result;
}

} // namespace Station

StationFailure::StationFailure(const QString& cause, const QString& written, bool interrupted)
    : Failure(failureMessage(cause, written))
    , FCause(cause)
    , FWritten(written)
    , FInterrupted(interrupted)
{
}

StationOperation::Context::Context(TTerminal& terminal, Station::ProgressHandler progress)
    : FTerminal(terminal)
    , FProgress(std::move(progress))
{
}

void StationOperation::Context::begin(const QString& phase, const QByteArray& fileName)
{
    // Checked at the start of a phase, before its first command, so an abort between two steps or
    // two tables sends nothing more.
    if (!FTerminal.AbortReason().isEmpty())
        throw Failure(FTerminal.AbortReason());
    FPhase = phase;
    FFileName = fileName;
    report();
}

void StationOperation::Context::commandDone()
{
    ++FDone;
    // Keeps done from passing the total when a step sends more than planned: a sixth command in a
    // plan of five makes it 6 of 6.
    FTotal = qMax(FTotal, FDone);
    report();
}

void StationOperation::Context::addCommands(int count)
{
    // Holds until the next step begins, when run computes the total anew.
    FTotal += count;
    report();
}

void StationOperation::Context::report() const
{
    if (FProgress)
        FProgress(Station::Progress {FPhase, FFileName, FDone, FTotal});
}

StationOperation::StationOperation(TTerminal& terminal, Station::ProgressHandler progress)
    : FTerminal(terminal)
    , FContext(std::make_unique<Context>(terminal, std::move(progress)))
{
}

StationOperation::~StationOperation() = default;

void StationOperation::add(std::unique_ptr<Step> step)
{
    FSteps.push_back(std::move(step));
}

void StationOperation::addReadConfig(TTerminalConfig& config, QByteArray* image)
{
    add(std::make_unique<ReadConfig>(config, image));
}

void StationOperation::addReadTables(TankTables& tables, Station::TableList indexes)
{
    add(std::make_unique<ReadTables>(tables, std::move(indexes)));
}

void StationOperation::addWrite(const TTerminalConfig& config, TankTables& tables, WriteOptions options)
{
    addWrite(config, tables, Station::wholeWrite(tables), options);
}

void StationOperation::addWrite(const TTerminalConfig& config, TankTables& tables, const Station::WritePart& part,
                                WriteOptions options)
{
    add(std::make_unique<VerifiedWrite>(config, tables, part, options));
}

void StationOperation::addStep(const QString& phase, std::function<void()> work)
{
    add(std::make_unique<OwnStep>(phase, std::move(work)));
}

// Commands done plus what each step still has to do. With 3 done and steps reporting 0, 0 and 4,
// the answer is 7.
int StationOperation::plannedCommands() const
{
    int remaining = 0;
    for (const std::unique_ptr<Step>& step : FSteps)
        remaining += step->commands();
    return FContext->done() + remaining;
}

void StationOperation::run()
{
    try {
        for (const std::unique_ptr<Step>& step : FSteps) {
            // Steps may learn their size only now, from what earlier steps read.
            FContext->setTotal(plannedCommands());
            step->run(*FContext);
        }
    } catch (const Failure& failure) {
        QString written;
        // Goes over all steps, not just the one that failed, because an earlier write may have
        // completed before a later step broke off.
        for (const std::unique_ptr<Step>& step : FSteps)
            if (step->writes())
                written += step->written();
        // The abort reason tells an interrupted run from one that failed by itself.
        throw StationFailure(failure.message(), written, !FTerminal.AbortReason().isEmpty());
    }
}
