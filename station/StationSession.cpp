#include "station/StationSession.h"

#include "archive/ArchivedPasswords.h"
#include "config/ConfigFields.h"
#include "config/ConfigFile.h"
#include "config/StationChecks.h"
#include "record/ConfigImage.h"
#include "terminal/LineConstants.h"
#include "terminal/TTerminal.h"

namespace {

// The chunks where record differs from held (the baseline's record as written), copied into
// image, the controller's own bytes: its unused bytes stay as they are in the chunks not sent.
QList<int> changedChunks(const QByteArray& record, const QByteArray& held, QByteArray& image)
{
    QList<int> chunks;
    for (int chunk : Station::chunksOf(int(record.size()))) {
        const qsizetype at = qsizetype(chunk) * Line::WriteChunkBytes;
        const QByteArray bytes = record.mid(at, Line::WriteChunkBytes);
        if (bytes != held.mid(at, Line::WriteChunkBytes)) {
            chunks.append(chunk);
            image.replace(at, bytes.size(), bytes);
        }
    }
    return chunks;
}

} // namespace

StationSession::StationSession(TTerminal& terminal, Station::ProgressHandler progress)
    : FTerminal(terminal)
    , FProgress(std::move(progress))
{
}

void StationSession::run(const std::function<void(StationOperation& operation)>& plan)
{
    StationOperation operation(FTerminal, FProgress);
    plan(operation);
    operation.run();
}

void StationSession::read()
{
    TTerminalConfig fresh;
    QByteArray image;
    run([&](StationOperation& operation) { operation.addReadConfig(fresh, &image); });
    FConfig = fresh;
    FTables.Reset();
    FBaseline.setConfig(fresh, image);
}

void StationSession::ReadTankTable(int index)
{
    run([&](StationOperation& operation) { operation.addReadTables(FTables, [index] { return QList<int> {index}; }); });
    FBaseline.setTable(index, FTables[index]);
}

void StationSession::readBaseline()
{
    const TankTables toWrite = ConfigDiff::written(FTables);
    run([&](StationOperation& operation) { FBaseline.addReads(operation, toWrite); });
}

StationWritePlan StationSession::prepareWrite(const Station::WriteOptions& options, const QString& recordSide)
{
    readBaseline();
    ArchivedPasswords::keepControllerPasswords(FConfig, FBaseline.config());
    StationWritePlan plan;
    plan.FOptions = options;
    plan.FBaselineGeneration = FBaseline.generation();
    plan.FWritten = ConfigDiff::written(FTables);
    if (options.skipIdenticalTables)
        plan.FWritten = FBaseline.differing(plan.FWritten, FConfig);
    plan.FTables = Station::modifiedTables(plan.FWritten);
    const QByteArray record = ConfigImage::fromConfig(FConfig);
    if (options.changedOnly && FBaseline.image().size() >= record.size()) {
        plan.FImage = FBaseline.image().left(record.size());
        plan.FConfigChunks = changedChunks(record, ConfigImage::fromConfig(FBaseline.config()), plan.FImage);
    } else {
        plan.FImage = record;
        plan.FConfigChunks = Station::chunksOf(int(record.size()));
    }
    plan.FDifferences = ConfigDiff::compare(FBaseline.config(), FBaseline.tables(), FConfig, plan.FWritten,
                                            {QStringLiteral("контроллере"), recordSide});
    plan.FDifferences.checks = StationChecks::check(FConfig, FTables);
    return plan;
}

void StationSession::write(const StationWritePlan& plan)
{
    // The port closed while the question was open: it may be another controller now.
    if (!FBaseline.valid() || FBaseline.generation() != plan.FBaselineGeneration) {
        throw StationFailure(QStringLiteral("Связь с контроллером прерывалась, запись не выполнена. "
                                            "Повторите запись, чтобы сравнить с тем, что в нём сейчас."),
                             QStringLiteral("В контроллер ничего не записано."), false);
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
    const bool readBack = plan.FOptions.verify || plan.FOptions.changedOnly;
    FBaseline.setWritten(FConfig, plan.FWritten, readBack ? plan.FImage : QByteArray());
}

bool StationSession::saveToFile(const QString& fileName, const Station::MissingTablesHandler& acceptMissing)
{
    const QList<int> needed = Station::activeTablesNotLoaded(FConfig, FTables);
    QString cause;
    try {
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
    if (!unread.isEmpty() && !(acceptMissing && acceptMissing(unread, cause)))
        return false;
    ConfigFile::WriteToFile(fileName, FConfig, FTables);
    return true;
}

QStringList StationSession::load(const QString& fileName, const QByteArray& legacyOperPsw, QList<ConfigMisfit>* misfits)
{
    // The whole file is read and checked before the record changes.
    const ConfigDocument document = ConfigDocument::fromFile(fileName);
    return document.Apply(FConfig, FTables, legacyOperPsw, misfits);
}
