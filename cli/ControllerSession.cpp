/*
 * Runs the transfers to and from the controller and turns the terminal's per-command callback into
 * overall progress and a stopping point. Each transfer resets the progress count and the write
 * flag before its first command. commandDone() then counts each reported command, passes the
 * progress on and throws Interrupted once a stop is requested, which unwinds the running transfer.
 * writtenSoFar() words that exception from the same write counters, so a counting error would also
 * misstate what the controller holds.
 */
#include "ControllerSession.h"

#include "ConfigFile.h"
#include "ConfigImage.h"
#include "ControllerBaseline.h"
#include "LineConstants.h"
#include "TTerminal.h"
#include "TTerminalConfig.h"
#include "TankTables.h"

#include <QStringList>

#include <csignal>

namespace {

// A signal handler may write this type. Nothing clears the flag, so once set it also ends a later
// transfer at its first reported command.
volatile std::sig_atomic_t gStopRequested = 0;

QString tankNames(const QList<int>& indexes)
{
    QStringList names;
    for (int index : indexes)
        names << QStringLiteral("Р%1").arg(index + 1);
    return names.join(QStringLiteral(", "));
}

} // namespace

ControllerSession::ControllerSession(TTerminal& terminal, ProgressHandler progress)
    : FTerminal(terminal)
    , FProgress(std::move(progress))
{
    FTerminal.OnProgress = [this](const QByteArray& fileName, int done, int total) { commandDone(fileName, done, total); };
}

ControllerSession::~ControllerSession()
{
    // The callback captures this, and the terminal is only referenced, so it could otherwise call
    // into a destroyed session.
    FTerminal.OnProgress = nullptr;
}

void ControllerSession::requestStop()
{
    gStopRequested = 1;
}

bool ControllerSession::stopRequested()
{
    return gStopRequested != 0;
}

void ControllerSession::readToFile(const QString& fileName)
{
    FWriting = false;
    FDone = 0;
    // One "rdfile" for the image; how many tables follow is known once it is read.
    FTotal = 1;
    TTerminalConfig config;
    TTankTables tables;
    FTerminal.ReadConfig(config);
    // The total grows only after the record is read: the first report is 1 of 1, and with three
    // active tanks the tables follow as 2 of 4 to 4 of 4.
    for (const TTankRec& tank : config.tanks)
        FTotal += tank.active ? 1 : 0;
    ConfigFile::SaveToFile(fileName, config, tables, FTerminal);
}

void ControllerSession::readBaseline(TControllerBaseline& baseline, const TTankTables& toWrite)
{
    // With the flag off, a stop during these reads reports that nothing was written.
    FWriting = false;
    FDone = 0;
    FTotal = baseline.readsNeeded(toWrite);
    baseline.complete(FTerminal, toWrite);
}

void ControllerSession::writeToController(const TTerminalConfig& config, TTankTables& tables)
{
    FWriting = true;
    FDone = 0;
    FTables.clear();
    for (int i = 0; i < TTankTables::Count; ++i) {
        if (tables[i].Modified)
            FTables.append(i);
    }
    FConfigChunks = 0;
    FConfigChunksTotal = Line::WriteCommandsFor(ConfigLayout::ImageSize);
    FTablesStarted = 0;
    FTableChunks = 0;
    FTableChunksTotal = Line::WriteCommandsFor(TankTable::Bytes);
    // The image's chunks, "reload", then each changed table's chunks.
    FTotal = FConfigChunksTotal + 1 + int(FTables.size()) * FTableChunksTotal;
    tables.WriteToController(FTerminal, config);
    // Without tables no later command reveals that "reload" is over, so it is counted once the
    // call returns. No stop check follows, so a request made during "reload" does not turn a
    // finished write into an interruption.
    if (FTables.isEmpty() && FProgress)
        FProgress(ConfigImage::ReloadCommand, ++FDone, FTotal);
}

void ControllerSession::commandDone(const QByteArray& fileName, int done, int total)
{
    if (FWriting && fileName == ConfigImage::FileName) {
        FConfigChunks = done;
        FConfigChunksTotal = total;
    } else if (FWriting && fileName == TankTable::FileName) {
        // All tables share one file name; a chunk count of 1 marks the start of the next.
        if (done == 1) {
            // Tables follow the "reload" of the image.
            if (FTablesStarted == 0 && FProgress)
                FProgress(ConfigImage::ReloadCommand, ++FDone, FTotal);
            ++FTablesStarted;
        }
        FTableChunks = done;
        FTableChunksTotal = total;
    }
    ++FDone;
    if (FProgress)
        FProgress(fileName, FDone, FTotal);
    if (stopRequested())
        throw Interrupted(QStringLiteral("прервано по Ctrl-C: ") + writtenSoFar());
}

QString ControllerSession::writtenSoFar() const
{
    if (!FWriting)
        return QStringLiteral("в контроллер ничего не записано, файл не записан");
    if (FTablesStarted == 0) {
        if (FConfigChunks < FConfigChunksTotal)
            return QStringLiteral("конфигурация записана частично (%1 из %2 команд wrfile), reload не выполнен, "
                                  "таблицы не записаны; контроллер может хранить частично записанную конфигурацию")
                .arg(FConfigChunks)
                .arg(FConfigChunksTotal);
        return QStringLiteral("конфигурация записана полностью, но reload не выполнен; таблицы не записаны");
    }
    const bool tableComplete = FTableChunks == FTableChunksTotal;
    // FTablesStarted includes the table in progress. With tables Р1, Р3 and Р5 to send, two
    // started and the second unfinished, written is Р1, the partial one is Р3 and notWritten is
    // Р5.
    const QList<int> written = FTables.mid(0, FTablesStarted - (tableComplete ? 0 : 1));
    const QList<int> notWritten = FTables.mid(FTablesStarted);
    QString text = QStringLiteral("конфигурация записана, reload выполнен");
    text += written.isEmpty() ? QStringLiteral("; ни одна таблица не записана полностью")
                              : QStringLiteral("; записаны таблицы %1").arg(tankNames(written));
    if (!tableComplete)
        text += QStringLiteral("; таблица Р%1 записана частично (%2 из %3 команд)")
                    .arg(FTables.at(FTablesStarted - 1) + 1)
                    .arg(FTableChunks)
                    .arg(FTableChunksTotal);
    if (!notWritten.isEmpty())
        text += QStringLiteral("; не записаны: %1").arg(tankNames(notWritten));
    return text;
}
