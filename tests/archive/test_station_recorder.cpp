// The archive around reads and writes: what each version says, and a broken archive that
// costs neither the write nor the copy of what the controller held.
#include "archive/ArchiveSync.h"
#include "archive/BackgroundSync.h"
#include "archive/BackupMigration.h"
#include "archive/StationRecorder.h"
#include "config/BackupStore.h"
#include "tests/support/DemoStation.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

// The front ends include these headers; libgit2 must not come with them.
#ifdef LIBGIT2_VERSION
#error "<git2.h> reaches the archive's users"
#endif

// Drives StationRecorder with demo stations and checks the versions, messages and backup files it
// leaves. The first test takes one archive through a read, repeated reads, a changed read and a
// write, so each step leans on the state left by the step before. The second damages an archive
// before the recorder opens it and expects a backup file in place of a version. Both work under
// FDir, in separate folders.
class TestStationRecorder : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FDir;
    // Raised once per data row, since QTest runs the rows on one object and FDir outlives them.
    // The first row gets broken-1 and backups-1, so no row meets another's damage or copies.
    int FCase = 0;

    ArchiveSettings settings(const QString& folder) const
    {
        return {folder, QString(), {QStringLiteral("Анна"), QStringLiteral("anna@example.org")}};
    }

private slots:
    void versionsSayWhatHappened()
    {
        StationRecorder recorder(settings(FDir.filePath(QStringLiteral("archive"))),
                                 FDir.filePath(QStringLiteral("no-backups")));
        QVERIFY(recorder.archive());
        DemoStation held;
        const auto read = recorder.recordRead(held.config, held.tables);
        QVERIFY(read.added);
        QCOMPARE(read.text(), QStringLiteral("Версия архива: ") + read.id.left(8));

        // The same station read again, its tables too or not: no version; read changed: one
        // with what changed.
        QVERIFY(!recorder.recordBeforeWrite(held.config, held.tables).added);
        QVERIFY(!recorder.recordRead(held.config, TankTables()).added);
        DemoStation changed;
        changed.config.tanks[1].hmin = 77;
        QVERIFY(recorder.recordRead(changed.config, changed.tables).added);
        // history() lists the newest version first, so first() is the one the changed read just
        // added.
        QVERIFY(recorder.archive()->history(QStringLiteral("АЗС_12")).first().body.contains(QStringLiteral("Hmin")));

        // Starts from changed, the state archived last, so the write differs from it by the three
        // edits below and nothing else.
        DemoStation written = changed;
        written.config.tanks[0].hmax = 2600;
        written.config.tanks[2].hmin = 5;
        written.tables[0].Volumes[3] += 1;
        const auto write = recorder.recordWrite(changed.config, changed.tables, written.config, written.tables);
        const StationVersion newest = recorder.archive()->history(QStringLiteral("АЗС_12")).first();
        QCOMPARE(newest.id, write.id);
        // Two limits and one table volume make three changes: the volume counts apart from hmax
        // although both edits use index 0.
        QCOMPARE(newest.title, QStringLiteral("Запись в контроллер: 3 изменения"));
        // Three parts mean two line breaks and none at the end; a closing line break would give
        // four.
        QCOMPARE(newest.body.split(QLatin1Char('\n')).size(), 3);
        QCOMPARE(recorder.archive()->content(QStringLiteral("АЗС_12"), {}).tables[0].Volumes[3],
                 written.tables[0].Volumes[3]);
    }

    void brokenArchiveCostsNoCopy_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("not a repository") << QStringLiteral("not a repository");
        QTest::newRow("broken branch") << QStringLiteral("broken branch");
        QTest::newRow("newest version cut in half") << QStringLiteral("cut");
    }

    void brokenArchiveCostsNoCopy()
    {
        QFETCH(QString, damage);
        // The increment comes here, before the backup folder takes its name from the same number.
        const QString folder = FDir.filePath(QStringLiteral("broken-%1").arg(++FCase));
        if (damage == QLatin1String("not a repository")) {
            QVERIFY(QDir().mkpath(folder));
            writeFile(folder + QStringLiteral("/notes.txt"), "mine");
        } else if (damage == QLatin1String("cut")) {
            // As a disk that lost power in the middle of writing the newest commit leaves it.
            DemoStation demo;
            // The temporary StationArchive is gone when this statement ends, so the damage below
            // is done to a repository nobody holds open.
            const QString id = StationArchive(folder)
                                   .record(demo.config, demo.tables, QStringLiteral("Считано из контроллера"), {})
                                   .id;
            // Git keeps a loose object under the first two digits of its id: ab12... lies in
            // objects/ab/12...
            QFile object(folder + QStringLiteral("/objects/") + id.left(2) + QLatin1Char('/') + id.mid(2));
            // Git makes object files read-only, and resize() would fail without this.
            QVERIFY(object.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
            QVERIFY(object.resize(object.size() / 2));
        } else {
            DemoStation demo;
            StationArchive(folder).record(demo.config, demo.tables, QStringLiteral("Считано из контроллера"), {});
            // Four digits are no full commit id, so the branch names no version although the
            // commit itself is intact.
            writeFile(folder + QStringLiteral("/refs/heads/main"), "0000\n");
        }
        const QString backups = FDir.filePath(QStringLiteral("backups-%1").arg(FCase));
        QElapsedTimer opening;
        opening.start();
        // Damage must not escape the constructor as an exception: it shows as a null archive() and
        // a text in problem().
        StationRecorder recorder(settings(folder), backups);
        QVERIFY2(opening.elapsed() < 1000, qPrintable(QString::number(opening.elapsed())));
        QVERIFY(!recorder.archive());
        QVERIFY2(recorder.problem().startsWith(QStringLiteral("Архив станций")), qPrintable(recorder.problem()));
        if (damage == QLatin1String("cut"))
            QVERIFY2(recorder.problem().contains(QStringLiteral("архив повреждён: ")), qPrintable(recorder.problem()));
        // Taken after opening, so the comparison at the end covers what the two record calls do to
        // the branch.
        const QByteArray branch = readFile(folder + QStringLiteral("/refs/heads/main"));

        DemoStation held;
        const auto before = recorder.recordBeforeWrite(held.config, held.tables);
        // An empty id with kept() true means that the state was saved, but as a backup file and
        // not as a version.
        QVERIFY(before.id.isEmpty());
        QVERIFY(before.kept());
        QVERIFY2(before.text().contains(recorder.problem())
                     && before.text().contains(QStringLiteral("резервная копия")),
                 qPrintable(before.text()));
        QCOMPARE(QDir(backups).entryList({QStringLiteral("*.cfg")}, QDir::Files).size(), 1);
        // After the write there is nothing to keep a copy of: the controller holds it.
        QVERIFY(recorder.recordWrite(held.config, held.tables, held.config, held.tables).id.isEmpty());
        QCOMPARE(QDir(backups).entryList({QStringLiteral("*.cfg")}, QDir::Files).size(), 1);
        // Nothing was built on the damage.
        QCOMPARE(readFile(folder + QStringLiteral("/refs/heads/main")), branch);
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class lives in a .cpp file.
QTEST_GUILESS_MAIN(TestStationRecorder)
#include "test_station_recorder.moc"
