/*
 * Keeps one station's record and tables in step with the controller, the ".cfg" file and the
 * journal. Everything sent to the controller goes through run(), which builds a StationOperation
 * for that one plan. A write takes two calls: prepareWrite completes the baseline and fixes the
 * chunks, tables and differences in a plan, and write sends that plan only while the baseline is
 * still of the generation the plan recorded. Closing the port invalidates the baseline, which is
 * how the second call notices a break in the link.
 */
#include "station/StationSession.h"

#include "archive/ArchivedPasswords.h"
#include "config/ConfigFields.h"
#include "config/ConfigFile.h"
#include "config/StationChecks.h"
#include "record/ConfigImage.h"
#include "terminal/LineConstants.h"
#include "terminal/TTerminal.h"

#include <optional>

namespace {

// The chunks where record differs from held (the baseline's record as written), copied into
// image, the controller's own bytes: its unused bytes stay as they are in the chunks not sent.
QList<int> changedChunks(const QByteArray& record, const QByteArray& held, QByteArray& image)
{
    QList<int> chunks;
    for (int chunk : Station::chunksOf(int(record.size()))) {
        // With 32-byte chunks, chunk n starts at byte n * 32: a difference at byte 70 selects
        // chunk 2, bytes 64 to 95.
        const qsizetype at = qsizetype(chunk) * Line::WriteChunkBytes;
        const QByteArray bytes = record.mid(at, Line::WriteChunkBytes);
        // Where held is shorter than record, mid returns a short or empty slice, so that tail
        // counts as changed.
        if (bytes != held.mid(at, Line::WriteChunkBytes)) {
            chunks.append(chunk);
            // The last chunk may be short; as many bytes are put in as are taken out, so image
            // keeps its length. This needs image to be at least as long as record, which
            // prepareWrite checks before calling.
            image.replace(at, bytes.size(), bytes);
        }
    }
    return chunks;
}

} // namespace

StationSession::StationSession(TTerminal& terminal, Station::ProgressHandler progress, QObject* parent)
    : QObject(parent)
    , FTerminal(terminal)
    , FProgress(std::move(progress))
{
    // What was read before a close may be another station's by the time the port opens again.
    FLink.OnClose = [this](TTerminal*) { FBaseline.invalidate(); };
    // The handler is set before the link is added, so no close goes unnoticed between the two
    // lines.
    FTerminal.AddLink(&FLink);
}

StationSession::~StationSession()
{
    // FLink is a member and the terminal outlives the session, so the terminal must let go of it
    // before it is destroyed.
    FTerminal.RemoveLink(&FLink);
}

void StationSession::setEdited(bool edited)
{
    // Listeners hear of a change of state only, not of each edit.
    if (FEdited == edited)
        return;
    FEdited = edited;
    emit editedChanged(edited);
}

void StationSession::run(const std::function<void(StationOperation& operation)>& plan)
{
    // An operation runs once, so every plan gets a new one. The plans capture locals by reference;
    // this works because the commands are finished, or have failed, before this method returns.
    StationOperation operation(FTerminal, FProgress);
    plan(operation);
    operation.run();
}

std::optional<StationJournal::Outcome>
StationSession::record(StationJournal::Step step,
                       const std::function<StationJournal::Outcome(StationJournal& journal)>& keep)
{
    StationJournal* journal = FJournal ? FJournal() : nullptr;
    // An empty result means there is no journal, which write must tell apart from an outcome that
    // reports a copy not kept.
    if (!journal)
        return std::nullopt;
    const StationJournal::Outcome outcome = keep(*journal);
    emit recorded(step, outcome);
    return outcome;
}

void StationSession::readConfig()
{
    // The read goes into a local record, so a failure leaves the session's record, tables and
    // baseline as they were. The tables are emptied after it because they belonged to the previous
    // configuration.
    TTerminalConfig fresh;
    QByteArray image;
    run([&](StationOperation& operation) { operation.addReadConfig(fresh, &image); });
    FConfig = fresh;
    FTables.Reset();
    FBaseline.setConfig(fresh, image);
    setEdited(false);
}

void StationSession::read()
{
    readConfig();
    record(StationJournal::Step::Read,
           [this](StationJournal& journal) { return journal.recordRead(FConfig, FTables); });
}

void StationSession::readWithTables()
{
    readConfig();
    // Evaluated after readConfig, since the active tanks are known only from the new
    // configuration.
    const QList<int> needed = Station::activeTablesNotLoaded(FConfig, FTables);
    try {
        run([&](StationOperation& operation) { operation.addReadTables(FTables, [needed] { return needed; }); });
    } catch (const StationFailure& failure) {
        // The tables after the first that failed are not tried: the controller is out of reach.
        for (int index : needed) {
            // A plan stops at its first failure and each table read becomes Loaded, so the first
            // one not Loaded is the one that failed. For needed tables 0, 1 and 2 with 0 read, the
            // message names table 1.
            if (!FTables[index].Loaded) {
                throw StationFailure(QStringLiteral("%1: %2").arg(ConfigTitles::tankName(index), failure.cause()),
                                     failure.written(), failure.interrupted());
            }
        }
        throw;
    }
    // Reached only when every needed table was read; the baseline takes them before the version is
    // recorded.
    for (int index : needed)
        FBaseline.setTable(index, FTables[index]);
    record(StationJournal::Step::Read,
           [this](StationJournal& journal) { return journal.recordRead(FConfig, FTables); });
}

void StationSession::ReadTankTable(int index)
{
    run([&](StationOperation& operation) { operation.addReadTables(FTables, [index] { return QList<int> {index}; }); });
    FBaseline.setTable(index, FTables[index]);
}

void StationSession::readBaseline()
{
    // The copy lives until run returns, as long as the steps planned from it may need it.
    const TankTables toWrite = ConfigDiff::written(FTables);
    run([&](StationOperation& operation) { FBaseline.addReads(operation, toWrite); });
}

StationWritePlan StationSession::prepareWrite(const Station::WriteOptions& options, const QString& recordSide)
{
    try {
        readBaseline();
    } catch (const StationFailure& failure) {
        // The write had not begun: say so, as a failed write says what reached the controller.
        if (!failure.written().isEmpty())
            throw;
        // The operation's own statement is empty here because its plan only read, so the statement
        // about the controller is added.
        throw StationFailure(failure.cause(), QStringLiteral("В контроллер ничего не записано."),
                             failure.interrupted());
    }
    // Must come before the image and the differences are made, so that both hold the passwords
    // that will be sent. It stands outside the try: its Failure reaches the caller as it is.
    ArchivedPasswords::keepControllerPasswords(FConfig, FBaseline.config());
    StationWritePlan plan;
    plan.FOptions = options;
    // Taken after readBaseline, as completing the baseline may itself change what it holds.
    plan.FBaselineGeneration = FBaseline.generation();
    plan.FWritten = ConfigDiff::written(FTables);
    if (options.skipIdenticalTables)
        plan.FWritten = FBaseline.differing(plan.FWritten, FConfig);
    plan.FTables = Station::modifiedTables(plan.FWritten);
    const QByteArray record = ConfigImage::fromConfig(FConfig);
    // Without an image covering the whole record there is nothing to patch, so the plan falls back
    // to sending every chunk.
    if (options.changedOnly && FBaseline.image().size() >= record.size()) {
        plan.FImage = FBaseline.image().left(record.size());
        // Both sides are encoded from records, so bytes the record does not use cannot make a
        // chunk count as changed.
        plan.FConfigChunks = changedChunks(record, ConfigImage::fromConfig(FBaseline.config()), plan.FImage);
    } else {
        plan.FImage = record;
        plan.FConfigChunks = Station::chunksOf(int(record.size()));
    }
    plan.FDifferences = ConfigDiff::compare(FBaseline.config(), FBaseline.tables(), FConfig, plan.FWritten,
                                            {QStringLiteral("контроллере"), recordSide});
    // The checks look at all the session's tables, not just those in the plan.
    plan.FDifferences.checks = StationChecks::check(FConfig, FTables);
    return plan;
}

void StationSession::write(const StationWritePlan& plan, Station::HeldCopy held)
{
    // The port closed while the question was open: it may be another controller now.
    if (!FBaseline.valid() || FBaseline.generation() != plan.FBaselineGeneration) {
        throw StationFailure(QStringLiteral("Связь с контроллером прерывалась, запись не выполнена. "
                                            "Повторите запись, чтобы сравнить с тем, что в нём сейчас."),
                             QStringLiteral("В контроллер ничего не записано."), false);
    }
    // A copy, because setWritten replaces the baseline below and the journal entry after the write
    // needs both states.
    const ControllerBaseline before = FBaseline;
    if (held == Station::HeldCopy::Required) {
        const std::optional<StationJournal::Outcome> copy =
            record(StationJournal::Step::BeforeWrite, [&](StationJournal& journal) {
                return journal.recordBeforeWrite(before.config(), before.tables());
            });
        // No journal gives an empty copy and the write goes on; only a journal that failed to keep
        // the version stops it.
        if (copy && !copy->kept()) {
            throw HeldCopyFailure(QStringLiteral("в контроллер ничего не отправлено: то, что в нём сейчас, не удалось "
                                                 "сохранить ни в архиве, ни в резервной копии: %1")
                                      .arg(copy->failure));
        }
    }
    try {
        run([&](StationOperation& operation) {
            operation.addWrite(FConfig, FTables, Station::WritePart {plan.FConfigChunks, plan.FTables, plan.FImage},
                               plan.FOptions);
        });
    } catch (const Failure&) {
        // Half a write leaves the controller holding neither the baseline nor the record.
        FBaseline.invalidate();
        throw;
    }
    // The tables left out were the controller's already.
    for (int index : Station::modifiedTables(FTables))
        FTables[index].Modified = false;
    // With changedOnly the image is read back whatever verify says. Without a read-back an empty
    // image is passed, since what was sent is not proof of what is stored.
    const bool readBack = plan.FOptions.verify || plan.FOptions.changedOnly;
    FBaseline.setWritten(FConfig, plan.FWritten, readBack ? plan.FImage : QByteArray());
    setEdited(false);
    record(StationJournal::Step::AfterWrite, [&](StationJournal& journal) {
        return journal.recordWrite(before.config(), before.tables(), FBaseline.config(), FBaseline.tables());
    });
}

bool StationSession::saveToFile(const QString& fileName, const Station::MissingTablesHandler& acceptMissing)
{
    const QList<int> needed = Station::activeTablesNotLoaded(FConfig, FTables);
    QString cause;
    try {
        // A failed read does not end the save: its cause is kept for the question below, and the
        // tables read before it are used.
        run([&](StationOperation& operation) { operation.addReadTables(FTables, [needed] { return needed; }); });
    } catch (const StationFailure& failure) {
        // The controller is taken as out of reach: the tables after the first are not tried.
        cause = failure.cause();
    }
    QStringList unread;
    for (int index : needed) {
        if (FTables[index].Loaded)
            FBaseline.setTable(index, FTables[index]);
        else
            unread << ConfigTitles::tankName(index);
    }
    // The question is asked only when a table is missing; an empty handler counts as no. The
    // tables read by then stay in the session even if the answer is no.
    if (!unread.isEmpty() && !(acceptMissing && acceptMissing(unread, cause)))
        return false;
    // The edited flag is cleared only after this returns, so a failed save leaves the record
    // marked as edited.
    ConfigFile::WriteToFile(fileName, FConfig, FTables);
    setEdited(false);
    return true;
}

void StationSession::take(const TTerminalConfig& config, const TankTables& tables)
{
    // The baseline is left alone: it describes the controller, and the next write compares the new
    // record with it.
    FConfig = config;
    FTables = tables;
    setEdited(false);
}

QStringList StationSession::load(const QString& fileName, const QByteArray& legacyOperPsw, QList<ConfigMisfit>* misfits)
{
    // The whole file is read and checked before the record changes.
    const ConfigDocument document = ConfigDocument::fromFile(fileName);
    // The baseline stays here too, as a file says nothing of what the controller holds.
    const QStringList misfit = document.Apply(FConfig, FTables, legacyOperPsw, misfits);
    setEdited(false);
    return misfit;
}
