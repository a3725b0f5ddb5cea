// The archive on its own: versions in, history and contents out, folders for any name, a
// damaged repository told, one archive shared by programs writing at once, backups taken in.

#include "archive/ArchivePacking.h"
#include "archive/ArchiveSync.h"
#include "archive/ArchivedPasswords.h"
#include "archive/BackupMigration.h"
#include "archive/StationArchive.h"
#include "base/WindowsText.h"
#include "config/BackupStore.h"
#include "config/ConfigDiff.h"
#include "record/ConfigImage.h"
#include "tests/support/DemoStation.h"
#include "tests/support/FailureText.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <cerrno>
#include <cstring>

namespace {

const ArchiveAuthor kAuthor {QStringLiteral("Иван Петров"), QStringLiteral("ivan@example.org")};

void setName(TTerminalConfig& config, const QString& name)
{
    TTerminalConfig::SetShortString(toWindows1251(name), config.azsinfo.name);
}

QStringList titles(const QList<StationVersion>& versions)
{
    QStringList result;
    for (const StationVersion& version : versions)
        result.append(version.title);
    return result;
}

} // namespace

class TestStationArchive : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FDir;
    QString folder(const QString& name) const { return FDir.filePath(name); }

private slots:
    void versionKeepsTheWholeStation()
    {
        StationArchive archive(folder(QStringLiteral("whole")), kAuthor);
        archive.setKeepPasswords(true);
        DemoStation demo;
        // Points above Hmax and the data of a switched-off tank are not in a ".cfg" file.
        demo.tables[0].Volumes[399] = 987654;
        demo.config.tanks[15].hmax = 1234;
        const StationArchive::Recorded recorded =
            archive.record(demo.config, demo.tables, QStringLiteral("Считано из контроллера"), {});
        QVERIFY(recorded.added);
        QCOMPARE(recorded.folder, QStringLiteral("АЗС_12"));

        const StationData back = archive.content(recorded.folder, recorded.id.left(StationVersion::ShortId));
        QCOMPARE(ConfigImage::fromConfig(back.config), ConfigImage::fromConfig(demo.config));
        for (int i = 0; i < TankTables::Count; ++i) {
            QCOMPARE(back.tables[i].Loaded, demo.tables[i].Loaded);
            QVERIFY(back.tables[i].Volumes == demo.tables[i].Volumes);
            // Put back into the editor, the tables go out with the next write.
            QCOMPARE(back.tables[i].Modified, demo.tables[i].Loaded);
        }
    }

    void readOfTheSameStationAddsNoVersion()
    {
        const StationArchive archive(folder(QStringLiteral("same")), kAuthor);
        DemoStation demo;
        const auto first = archive.record(demo.config, demo.tables, QStringLiteral("Считано из контроллера"), {});
        const auto again = archive.record(demo.config, demo.tables, QStringLiteral("Считано из контроллера"), {});
        QVERIFY(!again.added);
        QCOMPARE(again.id, first.id);

        DemoStation changed;
        changed.config.tanks[0].hmax = 2400;
        const QStringList differences =
            ConfigDiff::compare(demo.config, demo.tables, changed.config, changed.tables, {}).lines;
        const auto write =
            archive.record(changed.config, changed.tables, QStringLiteral("Запись в контроллер: 1 изменение"),
                           differences, QDateTime::currentDateTime().addSecs(5));
        QVERIFY(write.added);

        const QList<StationVersion> history = archive.history(write.folder);
        QCOMPARE(titles(history), QStringList({QStringLiteral("Запись в контроллер: 1 изменение"),
                                               QStringLiteral("Считано из контроллера")}));
        QCOMPARE(history.first().id, write.id);
        QCOMPARE(history.first().author, kAuthor.name);
        QCOMPARE(history.first().email, kAuthor.email);
        QCOMPARE(history.first().body, differences.join(QLatin1Char('\n')));
        QVERIFY(history.first().body.contains(QStringLiteral("2400")));
        QCOMPARE(archive.version(write.folder, {}).id, write.id);
    }

    void everyNameGetsAFolderOfItsOwn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::newRow("name and number") << QStringLiteral("АЗС №12") << QStringLiteral("АЗС_12");
        QTest::newRow("path characters") << QStringLiteral("../АЗС 7/..") << QStringLiteral("АЗС_7");
        QTest::newRow("spaces around") << QStringLiteral("  Лесная-2 ") << QStringLiteral("Лесная-2");
        QTest::newRow("empty") << QString() << QStringLiteral("АЗС");
        QTest::newRow("only symbols") << QStringLiteral("***") << QStringLiteral("АЗС_*");
        QTest::newRow("other symbols") << QStringLiteral("???") << QStringLiteral("АЗС_*");
    }

    void everyNameGetsAFolderOfItsOwn()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        const StationArchive archive(this->folder(QStringLiteral("names")), kAuthor);
        DemoStation demo;
        setName(demo.config, name);
        const auto recorded = archive.record(demo.config, demo.tables, QStringLiteral("Считано из контроллера"), {});
        QVERIFY(recorded.added);
        if (folder.endsWith(QLatin1Char('*')))
            QVERIFY2(recorded.folder.startsWith(folder.chopped(1)) && recorded.folder.size() > folder.size(),
                     qPrintable(recorded.folder));
        else
            QCOMPARE(recorded.folder, folder);
        QCOMPARE(archive.findStation(name.isEmpty() ? recorded.folder : name), recorded.folder);
        QCOMPARE(archive.history(recorded.folder).size(), 1);
    }

    void symbolNamesKeepTwoFolders() { QVERIFY(VersionFiles::folderFor("***") != VersionFiles::folderFor("???")); }

    void stationsOfOneNameKeepTheirOwnHistories()
    {
        const StationArchive archive(folder(QStringLiteral("clash")), kAuthor);
        const QStringList registrations {QStringLiteral("ООО Альфа|АЗС №12"), QStringLiteral("ООО Бета|АЗС 12"),
                                         QStringLiteral("АО Дельта|АЗС №12")};
        QStringList folders;
        for (const QString& registration : registrations) {
            DemoStation demo;
            TTerminalConfig::SetShortString(toWindows1251(registration.section(QLatin1Char('|'), 0, 0)),
                                            demo.config.azsinfo.organization);
            setName(demo.config, registration.section(QLatin1Char('|'), 1));
            folders.append(
                archive.record(demo.config, demo.tables, QStringLiteral("Считано из контроллера"), {}).folder);
            QCOMPARE(archive.folderOf(demo.config), folders.last());
            // The same station again lands in its own folder, not in the first free one.
            demo.config.tanks[0].hmin = 9;
            QCOMPARE(
                archive.record(demo.config, demo.tables, QStringLiteral("Запись в контроллер: 1 изменение"), {}).folder,
                folders.last());
        }
        QCOMPARE(folders.first(), QStringLiteral("АЗС_12"));
        QCOMPARE(QSet<QString>(folders.begin(), folders.end()).size(), 3);
        for (int i = 0; i < folders.size(); ++i) {
            QCOMPARE(archive.history(folders[i]).size(), 2);
            const QString organization = fromWindows1251(
                TTerminalConfig::GetShortString(archive.content(folders[i], {}).config.azsinfo.organization));
            QCOMPARE(organization, registrations[i].section(QLatin1Char('|'), 0, 0));
        }
        QCOMPARE(archive.findStation(QStringLiteral("АЗС 12")), folders[1]);
        try {
            archive.findStation(QStringLiteral("АЗС №12"));
            QFAIL("two stations of one name were taken for one");
        } catch (const ArchiveFailure& failure) {
            QVERIFY2(failure.message().contains(folders[0]) && failure.message().contains(folders[2])
                         && failure.message().contains(QStringLiteral("АО Дельта")),
                     qPrintable(failure.message()));
        }
    }

    void foldersCheckOutOnEverySystem_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("device names") << QStringList {QStringLiteral("con"), QStringLiteral("NUL"),
                                                      QStringLiteral("com1"), QStringLiteral("Lpt9")};
        QTest::newRow("only case differs") << QStringList {QStringLiteral("GIT"), QStringLiteral("git")};
    }

    void foldersCheckOutOnEverySystem()
    {
        QFETCH(QStringList, names);
        const StationArchive archive(folder(QStringLiteral("systems-%1").arg(QLatin1String(QTest::currentDataTag()))),
                                     kAuthor);
        QStringList folders;
        for (const QString& name : names) {
            DemoStation demo;
            setName(demo.config, name);
            const QString recorded =
                archive.record(demo.config, demo.tables, QStringLiteral("Считано из контроллера"), {}).folder;
            QVERIFY2(!QRegularExpression(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])$"),
                                         QRegularExpression::CaseInsensitiveOption)
                          .match(recorded)
                          .hasMatch(),
                     qPrintable(recorded));
            for (const QString& other : folders)
                QVERIFY2(recorded.compare(other, Qt::CaseInsensitive) != 0, qPrintable(recorded));
            folders.append(recorded);
            QCOMPARE(archive.findStation(name), recorded);
        }
    }

    void lockOfAKilledProgramIsRemoved_data()
    {
        QTest::addColumn<int>("ageMinutes");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("left by a killed program") << 11 << true;
        QTest::newRow("held now") << 0 << false;
    }

    void lockOfAKilledProgramIsRemoved()
    {
        QFETCH(int, ageMinutes);
        QFETCH(bool, recorded);
        const QString path = folder(QStringLiteral("lock-%1").arg(ageMinutes));
        const StationArchive archive(path, kAuthor);
        DemoStation demo;
        archive.record(demo.config, demo.tables, QStringLiteral("Считано из контроллера"), {});
        const QString lock = path + QStringLiteral("/refs/heads/main.lock");
        writeFile(lock, "0123456789012345678901234567890123456789\n");
        QFile file(lock);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * ageMinutes),
                                 QFileDevice::FileModificationTime));
        file.close();

        demo.config.tanks[0].hmin = 7;
        QString failure;
        try {
            QVERIFY(
                archive.record(demo.config, demo.tables, QStringLiteral("Запись в контроллер: 1 изменение"), {}).added);
        } catch (const ArchiveFailure& error) {
            failure = error.message();
        }
        QCOMPARE(failure.isEmpty(), recorded);
        QCOMPARE(QFile::exists(lock), !recorded);
        QCOMPARE(archive.history(QStringLiteral("АЗС_12")).size(), recorded ? 2 : 1);
        if (!recorded)
            QVERIFY2(failure.contains(QDir::toNativeSeparators(lock)) && failure.contains(QStringLiteral("удалите")),
                     qPrintable(failure));
    }

    void fullDiskSaysSoAndWhere()
    {
        SmallFileSystem disk(512);
        if (!disk.valid())
            QSKIP(qPrintable(disk.reason()));
        const QString path = disk.filePath(QStringLiteral("archive"));
        const StationArchive archive(path, kAuthor);
        DemoStation demo;
        archive.record(demo.config, demo.tables, QStringLiteral("Считано из контроллера"), {});
        disk.fill();
        demo.config.tanks[0].hmin = 7;
        const QString message = failureText(
            [&] { archive.record(demo.config, demo.tables, QStringLiteral("Запись в контроллер: 1 изменение"), {}); });
        QVERIFY2(message.contains(QStringLiteral("диск заполнен")) && message.contains(QDir::toNativeSeparators(path))
                     && message.contains(QString::fromLocal8Bit(strerror(ENOSPC))),
                 qPrintable(message));
        QCOMPARE(archive.history(QStringLiteral("АЗС_12")).size(), 1);
    }

    void passwordsStayOutOfVersionsUnlessKept_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("by default") << false;
        QTest::newRow("passwords=keep") << true;
    }

    void passwordsStayOutOfVersionsUnlessKept()
    {
        QFETCH(bool, keep);
        const QString path = folder(QStringLiteral("passwords-%1").arg(keep));
        StationArchive archive(path, kAuthor);
        archive.setKeepPasswords(keep);
        DemoStation demo;
        TTerminalConfig::SetShortString("4321", demo.config.users.admin_psw);
        TTerminalConfig::SetShortString("370524", demo.config.users.oper_psw);
        archive.record(demo.config, demo.tables, QStringLiteral("Считано из контроллера"), {});

        // What a clone of the archive shows: the files themselves.
        const QString clone = folder(QStringLiteral("passwords-clone-%1").arg(keep));
        QCOMPARE(QProcess::execute(QStringLiteral("git"), {QStringLiteral("clone"), QStringLiteral("-q"), path, clone}),
                 0);
        const QByteArray cfg = readFile(clone + QStringLiteral("/АЗС_12/station.cfg"));
        const QByteArray image = readFile(clone + QStringLiteral("/АЗС_12/config"));
        QCOMPARE(image.size(), ConfigLayout::ImageSize);
        QCOMPARE(cfg.contains("admin_psw=\"4321\""), keep);
        QCOMPARE(cfg.contains("oper_psw=\"370524\""), keep);
        QCOMPARE(image, ConfigImage::fromConfig(keep ? demo.config : ArchivedPasswords::withoutPasswords(demo.config)));
        const TTerminalConfig restored = archive.content(QStringLiteral("АЗС_12"), {}).config;
        QCOMPARE(ArchivedPasswords::hasMark(restored), !keep);
        QCOMPARE(cfg.contains(ArchivedPasswords::Mark), !keep);
    }

    void stationsListTheirRegistration()
    {
        const StationArchive archive(folder(QStringLiteral("list")), kAuthor);
        DemoStation first;
        DemoStation second;
        setName(second.config, QStringLiteral("Лесная"));
        archive.record(first.config, first.tables, QStringLiteral("Считано из контроллера"), {});
        archive.record(second.config, second.tables, QStringLiteral("Считано из контроллера"), {});
        first.config.tanks[0].hmin = 7;
        archive.record(first.config, first.tables, QStringLiteral("Запись в контроллер: 1 изменение"), {});

        const QList<ArchivedStation> stations = archive.stations();
        QCOMPARE(stations.size(), 2);
        QCOMPARE(stations[0].folder, QStringLiteral("АЗС_12"));
        QCOMPARE(stations[0].name, QStringLiteral("АЗС №12"));
        QCOMPARE(stations[0].organization, QStringLiteral("ООО \"Нефтесервис\""));
        QCOMPARE(stations[0].versions, 2);
        QCOMPARE(stations[1].name, QStringLiteral("Лесная"));
        QCOMPARE(stations[1].versions, 1);
    }

    void damagedArchiveIsReported_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("object") << QStringLiteral("object");
        QTest::newRow("branch") << QStringLiteral("branch");
        QTest::newRow("config") << QStringLiteral("config");
    }

    void damagedArchiveIsReported()
    {
        QFETCH(QString, damage);
        const QString path = folder(QStringLiteral("damaged-") + damage);
        DemoStation demo;
        StationArchive::Recorded recorded;
        {
            const StationArchive archive(path, kAuthor);
            recorded = archive.record(demo.config, demo.tables, QStringLiteral("Считано из контроллера"), {});
        }
        if (damage == QLatin1String("object")) {
            // Every loose object overwritten: the commit can no longer be read.
            const QString object =
                path + QStringLiteral("/objects/") + recorded.id.left(2) + QLatin1Char('/') + recorded.id.mid(2);
            QFile::setPermissions(object, QFile::ReadOwner | QFile::WriteOwner);
            writeFile(object, "garbage");
        } else if (damage == QLatin1String("branch")) {
            writeFile(path + QStringLiteral("/refs/heads/main"), "not an id\n");
        } else {
            writeFile(path + QStringLiteral("/config"), "[core\n\x01\x02");
        }
        try {
            const StationArchive archive(path, kAuthor);
            archive.history(recorded.folder);
            QFAIL("a damaged archive passed for a good one");
        } catch (const ArchiveFailure& failure) {
            QVERIFY2(failure.message().startsWith(QStringLiteral("Архив станций")), qPrintable(failure.message()));
        }
    }

    void programsRecordingAtOnceLoseNoVersion()
    {
        const QString path = folder(QStringLiteral("concurrent"));
        StationArchive(path, kAuthor);
        constexpr int perProgram = 15;
        auto recordMany = [path](int program) {
            const StationArchive archive(path, kAuthor);
            DemoStation demo;
            for (int i = 0; i < perProgram; ++i) {
                demo.config.tanks[program].hmin = qint16(i + 1);
                archive.record(demo.config, demo.tables, QStringLiteral("Запись %1.%2").arg(program).arg(i), {});
            }
        };
        QFuture<void> first = QtConcurrent::run(recordMany, 0);
        QFuture<void> second = QtConcurrent::run(recordMany, 1);
        first.waitForFinished();
        second.waitForFinished();
        QCOMPARE(StationArchive(path, kAuthor).history(QStringLiteral("АЗС_12")).size(), 2 * perProgram);
    }

    void packedVersionsReadAsBefore()
    {
        const QString path = folder(QStringLiteral("packed"));
        const StationArchive archive(path, kAuthor);
        DemoStation demo;
        QStringList ids;
        for (int i = 0; i < ArchivePacking::PackEvery; ++i) {
            demo.config.tanks[0].hmin = qint16(i + 1);
            ids.prepend(archive
                            .record(demo.config, demo.tables, QStringLiteral("Запись %1").arg(i), {},
                                    QDateTime::currentDateTime().addSecs(i))
                            .id);
        }
        auto looseObjects = [&] {
            int count = 0;
            const QDir objects(path + QStringLiteral("/objects"));
            for (const QString& prefix : objects.entryList({QStringLiteral("??")}, QDir::Dirs | QDir::NoDotAndDotDot))
                count += int(QDir(objects.filePath(prefix)).entryList(QDir::Files).size());
            return count;
        };
        QVERIFY(looseObjects() > 0);
        archive.pack();
        QCOMPARE(looseObjects(), 0);
        const QList<StationVersion> history = archive.history(QStringLiteral("АЗС_12"));
        QCOMPARE(history.size(), ArchivePacking::PackEvery);
        for (int i = 0; i < history.size(); ++i)
            QCOMPARE(history[i].id, ids[i]);
        QCOMPARE(int(archive.content(QStringLiteral("АЗС_12"), ids.last()).config.tanks[0].hmin), 1);
        QVERIFY(archive.content(QStringLiteral("АЗС_12"), ids.first()).tables[0].Volumes == demo.tables[0].Volumes);
    }

    void backupsBecomeVersionsOnce()
    {
        const QString backups = folder(QStringLiteral("backups"));
        DemoStation demo;
        const QDateTime older(QDate(2026, 3, 1), QTime(9, 30, 0));
        const QString firstFile = BackupStore(backups).save(demo.config, demo.tables, older);
        demo.config.tanks[0].hmin = 11;
        BackupStore(backups).save(demo.config, demo.tables, older.addDays(2));
        writeFile(backups + QStringLiteral("/АЗС_2026-03-05_10-00-00.cfg"), "not xml");

        const StationArchive archive(folder(QStringLiteral("migrated")), kAuthor);
        const BackupMigration::Result result = BackupMigration::run(archive, backups);
        QCOMPARE(result.versions, 2);
        QCOMPARE(result.problems.size(), 1);
        const QList<StationVersion> history = archive.history(QStringLiteral("АЗС_12"));
        QCOMPARE(history.size(), 2);
        QCOMPARE(history[0].when.toLocalTime(), older.addDays(2));
        QCOMPARE(history[1].when.toLocalTime(), older);
        QCOMPARE(int(archive.content(QStringLiteral("АЗС_12"), history[0].id).config.tanks[0].hmin), 11);
        QVERIFY(QFileInfo::exists(firstFile));

        QCOMPARE(BackupMigration::run(archive, backups).versions, 0);
        QCOMPARE(archive.history(QStringLiteral("АЗС_12")).size(), 2);
    }

    void unsentVersionsAreCountedInWords_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("one") << 1 << QStringLiteral("Архив: 1 версия не отправлена");
        QTest::newRow("two") << 2 << QStringLiteral("Архив: 2 версии не отправлены");
        QTest::newRow("five") << 5 << QStringLiteral("Архив: 5 версий не отправлено");
        QTest::newRow("eleven") << 11 << QStringLiteral("Архив: 11 версий не отправлено");
        QTest::newRow("twenty-two") << 22 << QStringLiteral("Архив: 22 версии не отправлены");
    }

    void unsentVersionsAreCountedInWords()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(ArchiveSync::unsentText(count), text);
    }
};

QTEST_GUILESS_MAIN(TestStationArchive)
#include "test_station_archive.moc"
