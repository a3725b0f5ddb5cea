#include "ui/main/StationFiles.h"

#include "base/Failure.h"
#include "settings/SettingsFile.h"
#include "station/StationSession.h"
#include "ui/editor/ConfigEditor.h"
#include "ui/main/BusyBracket.h"
#include "ui/main/MainStatusBar.h"
#include "ui/main/Prompts.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

StationFiles::StationFiles(StationSession& session, ConfigEditor& editor, Prompts& prompts, BusyBracket& busy,
                           QString settingsPath, QObject* parent)
    : QObject(parent)
    , FSession(session)
    , FEditor(editor)
    , FPrompts(prompts)
    , FBusy(busy)
    , FSettingsPath(std::move(settingsPath))
{
}

bool StationFiles::save()
{
    return FCurrentFile.isEmpty() ? saveAs() : save(FCurrentFile);
}

bool StationFiles::saveAs()
{
    const QString fileName = FPrompts.chooseFile(Prompts::FileKind::Save, FLastFolder);
    return !fileName.isEmpty() && save(fileName);
}

void StationFiles::open()
{
    choose(FLastFolder);
}

void StationFiles::choose(const QString& folder)
{
    const QString fileName = FPrompts.chooseFile(Prompts::FileKind::Load, folder);
    if (!fileName.isEmpty())
        load(fileName);
}

bool StationFiles::save(const QString& fileName)
{
    const auto acceptMissing = [this](const QStringList& tankNames, const QString& cause) {
        return FPrompts.ask(QStringLiteral("Не удалось считать градуировочные таблицы %1 (%2).\n"
                                           "Сохранить файл без этих таблиц? При загрузке файла они останутся "
                                           "несчитанными.")
                                .arg(tankNames.join(QStringLiteral(", ")), cause),
                            QStringLiteral("Сохранить без таблиц"));
    };
    bool saved = false;
    FBusy.run([&] {
        FEditor.ControlsToConfig();
        saved = FSession.saveToFile(fileName, acceptMissing);
        if (saved)
            take(fileName, QStringLiteral("Сохранено в файл %1, %2"));
    });
    return saved;
}

void StationFiles::load(const QString& fileName)
{
    QStringList problems;
    const bool loaded = FBusy.run([&] {
        QList<ConfigMisfit> misfits;
        problems = FSession.load(fileName, SettingsFile(FSettingsPath).legacyOperPassword(), &misfits);
        FEditor.ConfigToControls();
        FEditor.markMisfits(misfits);
        take(fileName, QStringLiteral("Загружено из файла %1, %2"));
    });
    if (loaded && !problems.isEmpty()) {
        FPrompts.showFailure(QStringLiteral("Файл %1 загружен с замечаниями:\n%2")
                                 .arg(QDir::toNativeSeparators(fileName), problems.join(QLatin1Char('\n'))));
    }
}

void StationFiles::take(const QString& fileName, const QString& doneText)
{
    FCurrentFile = fileName;
    FLastFolder = QFileInfo(fileName).absolutePath();
    emit fileTaken(fileName, doneText.arg(QFileInfo(fileName).fileName(), MainStatusBar::now()));

    const QString path = QFileInfo(fileName).absoluteFilePath();
    QStringList recent = recentFiles();
    recent.removeAll(path);
    recent.prepend(path);
    try {
        SettingsFile(FSettingsPath).writeRecentFiles(recent.mid(0, SettingsFile::RecentFileCount));
    } catch (const Failure& failure) {
        // The file itself was loaded or saved; only the list is lost.
        emit recentNotKept(failure.message());
    }
}

QStringList StationFiles::recentFiles() const
{
    return SettingsFile(FSettingsPath).recentFiles();
}
