/*
 * Writes a configuration image and a list of tables to the controller in fixed order: image,
 * reload, then table by table. Each file goes out in chunks and, when verification applies, is
 * read back, with differing chunks sent once more before the write fails. The stage, the table
 * position, the chunk counters and the check result are updated along the way, and the same fields
 * serve two readers: commands() derives the work left from them, and written() turns them into the
 * statement of what reached the controller after a failure. Their order of update therefore
 * matters as much as the commands.
 */
#include "station/VerifiedWrite.h"

#include "config/ConfigFields.h"
#include "record/ConfigImage.h"
#include "record/TankTables.h"
#include "terminal/TTerminal.h"
#include "terminal/TTerminalCommand.h"

#include <QStringList>

using ConfigTitles::tankName;

namespace {

// Tables are always sent whole, so this is the write count of each table.
const int kTableChunks = Line::WriteCommandsFor(TankTable::Bytes);

QString tankNames(const QList<int>& indexes)
{
    QStringList names;
    for (int index : indexes)
        names << tankName(index);
    return names.join(QStringLiteral(", "));
}

} // namespace

VerifiedWrite::VerifiedWrite(const TTerminalConfig& config, TankTables& tables, const Station::WritePart& part,
                             StationOperation::WriteOptions options)
    : FConfig(config)
    , FTables(tables)
    , FOptions(options)
    , FConfigChunks(part.configChunks)
    , FImage(part.image)
    , FTableOrder(part.tables)
{
}

// Counts the commands still to come, not the total. Before the start, 29 chunks and two tables of
// 50, all verified, give 29 + 1 + 1 + 2 * (50 + 1) = 133.
int VerifiedWrite::commands() const
{
    const int readBack = readBacks(FOptions.verify);
    switch (FStage) {
    case Stage::NotStarted:
        return int(FConfigChunks.size()) + readBacks(verifiesConfig()) + 1
               + int(FTableOrder.size()) * (kTableChunks + readBack);
    case Stage::Config:
        // The rest of the image, its read-back if not yet judged, and one reload. With 10 of 29
        // chunks acknowledged and no tables, 19 + 1 + 1 = 21 remain. Commands of a repeated write
        // are not counted here; writeFile announces them through addCommands.
        return FChunksTotal - FChunksAcknowledged + (FCheck == Check::NotDone ? readBacks(verifiesConfig()) : 0) + 1
               + int(FTableOrder.size()) * (kTableChunks + readBack);
    case Stage::Reload:
        return (FReloadAcknowledged ? 0 : 1) + int(FTableOrder.size()) * (kTableChunks + readBack);
    case Stage::Tables:
        // The current table counts by its chunks left; the - 1 takes it out of the tables still to
        // be sent whole.
        return FChunksTotal - FChunksAcknowledged + (FCheck == Check::NotDone ? readBack : 0)
               + int(FTableOrder.size() - FTablePosition - 1) * (kTableChunks + readBack);
    case Stage::Done:
        break;
    }
    return 0;
}

void VerifiedWrite::run(StationOperation::Context& context)
{
    // Each stage is set before its work starts, so a failure inside it is described as belonging
    // to it.
    FStage = Stage::Config;
    // An empty image means the record's own, encoded now, when the step runs, rather than when it
    // was planned.
    const QByteArray image = FImage.isEmpty() ? ConfigImage::fromConfig(FConfig) : FImage;
    // If the image still differs after the repeat, writeFile raises and the reload below is never
    // reached.
    writeFile(context, QStringLiteral("конфигурации"), ConfigImage::FileName, 0, image, FConfigChunks, verifiesConfig(),
              [](qint32 offset) {
                  return QStringLiteral("config: байты по смещению %1 не совпадают с записанными и после повторной "
                                        "записи; reload не выполнен")
                      .arg(offset);
              });

    FStage = Stage::Reload;
    sendReload(context);

    FStage = Stage::Tables;
    for (FTablePosition = 0; FTablePosition < FTableOrder.size(); ++FTablePosition) {
        const int index = FTableOrder.at(FTablePosition);
        // Tables lie one after another in the file, so table 2 starts at 2 * TankTable::Bytes.
        // Offsets in the failure message count from the start of the file, not of the table.
        writeFile(context, QStringLiteral("таблицы %1").arg(tankName(index)), TankTable::FileName,
                  TankTable::Bytes * index, FTables[index].toBytes(), Station::chunksOf(TankTable::Bytes),
                  FOptions.verify, [index](qint32 offset) {
                      return QStringLiteral("%1: байты tanks.tbl по смещению %2 не совпадают с записанными и после "
                                            "повторной записи")
                          .arg(tankName(index))
                          .arg(offset);
                  });
        // Cleared only after writeFile returns: a table that failed, and those after it, stay
        // Modified and go out with the next write.
        FTables[index].Modified = false;
    }
    FStage = Stage::Done;
}

void VerifiedWrite::writeFile(StationOperation::Context& context, const QString& label, const QByteArray& fileName,
                              qint32 offset, const QByteArray& bytes, const QList<int>& chunks, bool verify,
                              const std::function<QString(qint32 offset)>& mismatch)
{
    // The counters are shared by the image and the tables, so they start afresh for every file.
    FChunksAcknowledged = 0;
    FChunksTotal = int(chunks.size());
    FCheck = Check::NotDone;
    context.begin(QStringLiteral("Запись ") + label, fileName);
    for (int chunk : chunks) {
        writeChunk(context, fileName, offset, bytes, chunk);
        // Skipped when writeChunk raises, so the count covers only chunks whose write returned.
        ++FChunksAcknowledged;
    }
    // The check stays NotDone here, as nothing was compared.
    if (!verify)
        return;

    context.begin(QStringLiteral("Проверка ") + label, fileName);
    qint32 firstDifference = 0;
    // The whole of bytes is compared, not just the chunks sent. A chunk left out of the list that
    // differs in the controller is thus found and written too, and an empty list still gets its
    // check.
    const QList<int> differing = readBack(context, fileName, offset, bytes, firstDifference);
    if (differing.isEmpty()) {
        FCheck = Check::Matches;
        return;
    }
    // Set before the repeat, so a failure during it is reported as written with differences.
    FCheck = Check::Differs;
    // Once more, then judged: a chunk refused twice is not a passing fault of the line.
    context.addCommands(int(differing.size()) + 1);
    context.begin(QStringLiteral("Повторная запись ") + label, fileName);
    // The acknowledged count is not raised again: it already equals the total, and going past it
    // would spoil the report.
    for (int chunk : differing)
        writeChunk(context, fileName, offset, bytes, chunk);
    context.begin(QStringLiteral("Проверка ") + label, fileName);
    // The second read-back sets firstDifference anew, so the message names an offset that still
    // differs after the repeat.
    if (!readBack(context, fileName, offset, bytes, firstDifference).isEmpty())
        throw Failure(mismatch(firstDifference));
    FCheck = Check::Matches;
}

void VerifiedWrite::writeChunk(StationOperation::Context& context, const QByteArray& fileName, qint32 offset,
                               const QByteArray& bytes, int chunk)
{
    // Chunk 3 starts 96 bytes into bytes, on top of the file offset. For the last chunk mid
    // returns only what is left, so nothing is sent past the end.
    const qint32 start = chunk * Line::WriteChunkBytes;
    context.terminal().WriteFile(fileName, offset + start, bytes.mid(start, Line::WriteChunkBytes));
    context.commandDone();
}

QList<int> VerifiedWrite::readBack(StationOperation::Context& context, const QByteArray& fileName, qint32 offset,
                                   const QByteArray& bytes, qint32& firstDifference)
{
    QByteArray stored;
    // The image is read as the controller keeps it ("config" from 0, its own length); a
    // table as the exact range written.
    const bool image = fileName == ConfigImage::FileName;
    context.terminal().ReadFile(fileName, offset, image ? 0 : qint32(bytes.size()), stored);
    context.commandDone();

    // Every byte written must come back: what the controller did not return, it did not keep.
    QList<int> differing;
    // A reply shorter than bytes counts as different from its end on; extra bytes beyond bytes are
    // ignored.
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        if (at < stored.size() && stored.at(at) == bytes.at(at))
            continue;
        const int chunk = int(at / Line::WriteChunkBytes);
        if (differing.isEmpty())
            firstDifference = offset + qint32(at);
        differing.append(chunk);
        // Jumps to the last byte of the chunk, and the loop's increment enters the next one. A
        // difference at byte 70 records chunk 2 and sets at to 95, so the scan resumes at 96 and
        // each chunk is listed once, in ascending order.
        at = qsizetype(chunk + 1) * Line::WriteChunkBytes - 1;
    }
    return differing;
}

void VerifiedWrite::sendReload(StationOperation::Context& context)
{
    context.begin(QStringLiteral("Применение конфигурации (reload)"), ConfigImage::ReloadCommand);
    TTerminalCommand reload(&context.terminal(), context.terminal().CommandTimeoutMs());
    reload.Execute(ConfigImage::ReloadCommand);
    // Set only after Execute returns; if it raises, the flag stays false and the report says the
    // reload was sent but not confirmed.
    FReloadAcknowledged = true;
    context.commandDone();
}

QString VerifiedWrite::written() const
{
    if (FStage == Stage::NotStarted)
        return QStringLiteral("В контроллер ничего не записано.");
    // The text has two parts: the commands acknowledged, then the state they leave the controller
    // in. The second is needed because an acknowledged write may still be unchecked or different.
    QString reached = QStringLiteral("Дошло до контроллера: ") + configWritten();
    if (FStage == Stage::Config)
        reached += QStringLiteral("; reload не отправлен");
    else if (!FReloadAcknowledged)
        reached += QStringLiteral("; reload отправлен, но не подтверждён");
    else
        reached += QStringLiteral("; reload выполнен");
    if (FStage == Stage::Tables)
        reached += QStringLiteral("; ") + tableWritten();
    return reached + QStringLiteral(". В контроллере: ") + controllerHolds() + QLatin1Char('.');
}

QString VerifiedWrite::configWritten() const
{
    const int planned = int(FConfigChunks.size());
    // After the image stage the shared counter belongs to a table, so the planned number is used;
    // the image must have been fully written to get that far.
    const int acknowledged = FStage == Stage::Config ? FChunksAcknowledged : planned;
    QString text = QStringLiteral("config — подтверждено %1 из %2 команд wrfile").arg(acknowledged).arg(planned);
    if (FStage != Stage::Config)
        text += verifiesConfig() ? QStringLiteral(", проверено чтением") : QStringLiteral(", без проверки");
    return text;
}

QString VerifiedWrite::tableWritten() const
{
    // Valid only in the table stage, where FTablePosition points at the table being written.
    return QStringLiteral("tanks.tbl (%1) — подтверждено %2 из %3 команд wrfile")
        .arg(tankName(FTableOrder.at(FTablePosition)))
        .arg(FChunksAcknowledged)
        .arg(FChunksTotal);
}

QString VerifiedWrite::controllerHolds() const
{
    // Order of the tests matters: missing chunks come first, then a known difference. What remains
    // is a full write whose read-back did not finish.
    if (FStage == Stage::Config) {
        QString holds;
        if (FChunksAcknowledged < FChunksTotal)
            holds = QStringLiteral("конфигурация записана частично, reload не выполнен");
        else if (FCheck == Check::Differs)
            holds = QStringLiteral("конфигурация записана с расхождениями, reload не выполнен");
        else
            holds = QStringLiteral("конфигурация записана, но не проверена, reload не выполнен");
        return holds + (FTableOrder.isEmpty() ? QString() : QStringLiteral("; таблицы не записаны"));
    }
    QString holds = FReloadAcknowledged
                        ? QStringLiteral("конфигурация записана, reload выполнен")
                        : QStringLiteral("конфигурация записана, принята ли она — неизвестно (reload не подтверждён)");
    if (FTableOrder.isEmpty())
        return holds;
    // In the table stage the list splits around the current table: with three tables and position
    // 1, the first is written, the second is in doubt and the third is not written.
    const int current = FStage == Stage::Tables ? int(FTablePosition) : 0;
    const QList<int> written = FTableOrder.mid(0, current);
    const QList<int> notWritten = FTableOrder.mid(current + (FStage == Stage::Tables ? 1 : 0));
    if (!written.isEmpty())
        holds += QStringLiteral("; таблицы записаны: %1").arg(tankNames(written));
    if (FStage == Stage::Tables) {
        const QString table = tankName(FTableOrder.at(current));
        if (FChunksAcknowledged < FChunksTotal)
            holds += QStringLiteral("; таблица %1 записана частично").arg(table);
        else if (FCheck == Check::Differs)
            holds += QStringLiteral("; таблица %1 записана с расхождениями").arg(table);
        else
            holds += QStringLiteral("; таблица %1 записана, но не проверена").arg(table);
    } else {
        // The failure fell on the reload, before the first table, so the whole list is unwritten.
        holds += QStringLiteral("; таблицы не записаны: %1").arg(tankNames(FTableOrder));
        return holds;
    }
    if (!notWritten.isEmpty())
        holds += QStringLiteral("; не записаны: %1").arg(tankNames(notWritten));
    return holds;
}
