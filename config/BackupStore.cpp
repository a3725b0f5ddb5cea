/*
 * Saves configurations as .cfg copies in one folder and thins out the old ones. save() makes the
 * folder, finds a free name, writes the copy and then prunes; a write that throws therefore
 * deletes nothing. Copies of all stations in the folder are counted together.
 */
#include "config/BackupStore.h"

#include "base/Failure.h"
#include "base/WindowsText.h"
#include "config/ConfigFile.h"
#include "record/TTerminalConfig.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kExtension = QStringLiteral(".cfg");

QString safeName(const QString& name)
{
    QString result;
    // Separators and spaces become underscores, so a name can't lead into another folder: "АЗС
    // 5/2" gives "АЗС_5_2".
    for (const QChar c : name.trimmed())
        result += c.isLetterOrNumber() || c == QLatin1Char('-') ? c : QLatin1Char('_');
    return result.isEmpty() ? QStringLiteral("АЗС") : result;
}

} // namespace

BackupStore::BackupStore(QString folder)
    : FFolder(std::move(folder))
{
}

QString BackupStore::fileNameFor(const QString& stationName, const QDateTime& when)
{
    return safeName(stationName) + QLatin1Char('_') + when.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + kExtension;
}

QString BackupStore::save(const TTerminalConfig& config, const TankTables& tables, const QDateTime& when) const
{
    if (!QDir().mkpath(FFolder))
        throw Failure(
            QStringLiteral("Не удалось создать папку резервных копий \"%1\"").arg(QDir::toNativeSeparators(FFolder)));
    const QDir dir(FFolder);
    const QString name = fileNameFor(fromWindows1251(TTerminalConfig::GetShortString(config.azsinfo.name)), when);
    // Two writes within one second keep both copies.
    QString path = dir.filePath(name);
    // If X.cfg exists, X-2.cfg is tried, then X-3.cfg, until a name is free.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(name.chopped(kExtension.size()) + QStringLiteral("-%1").arg(n) + kExtension);
    ConfigFile::WriteToFile(path, config, tables);
    prune(when);
    return path;
}

void BackupStore::prune(const QDateTime& now) const
{
    const QFileInfoList copies = QDir(FFolder).entryInfoList({QLatin1Char('*') + kExtension}, QDir::Files, QDir::Time);
    const QDateTime oldestKept = now.addDays(-KeepDays);
    // The list runs from newest to oldest, so the first KeepNewest copies stay whatever their age;
    // a later one goes only when it was last modified more than KeepDays before now.
    for (qsizetype i = KeepNewest; i < copies.size(); ++i)
        if (copies.at(i).lastModified() < oldestKept)
            QFile::remove(copies.at(i).absoluteFilePath());
}
