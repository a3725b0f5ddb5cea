// The backups folder: where copies go, how they are named, which old ones are deleted.
#include "base/WindowsText.h"
#include "config/BackupStore.h"
#include "config/ConfigFile.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Checks BackupStore in temporary folders: the name built from station and time, the bytes of a
// saved copy, two saves with one time stamp, and the deletion of old copies. Time is passed in by
// the naming, same-second and pruning checks, so their results do not hang on the clock moving
// during a run.
class TestBackupStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fileNamedByStationAndTime_data();
    void fileNamedByStationAndTime();
    void copyLoadsBackAsSaved();
    void twoCopiesInOneSecond();
    void keepsNewestAndYoung();
};

void TestBackupStore::initTestCase()
{
    // Sends QStandardPaths to its test locations, so a standard folder asked for during the run is
    // not the user's own.
    QStandardPaths::setTestModeEnabled(true);
}

void TestBackupStore::fileNamedByStationAndTime_data()
{
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("fileName");
    const QString time = QStringLiteral("_2026-12-16_12-34-05.cfg");
    QTest::newRow("plain") << QStringLiteral("АЗС-7") << QStringLiteral("АЗС-7") + time;
    // The outer blanks are trimmed first; then slash, colon and inner blank each become one
    // underscore, which gives the double one before the 2.
    QTest::newRow("separators and spaces") << QStringLiteral(" Север/Юг: 2 ") << QStringLiteral("Север_Юг__2") + time;
    QTest::newRow("dots") << QStringLiteral("..") << QStringLiteral("__") + time;
    QTest::newRow("empty") << QString() << QStringLiteral("АЗС") + time;
}

void TestBackupStore::fileNamedByStationAndTime()
{
    QFETCH(QString, station);
    QFETCH(QString, fileName);
    QCOMPARE(BackupStore::fileNameFor(station, QDateTime(QDate(2026, 12, 16), QTime(12, 34, 5))), fileName);
}

void TestBackupStore::copyLoadsBackAsSaved()
{
    QTemporaryDir dir;
    TTerminalConfig config;
    config.Reset();
    TTerminalConfig::SetShortString(toWindows1251(QStringLiteral("Южная")), config.azsinfo.name);
    // Hmax 30 covers levels 0, 10, 20 and 30, exactly the four volumes set below.
    config.tanks[2] = {1, 0, 0, 0, 0, 0, 10, 30};
    TankTables tables;
    tables[2].Loaded = true;
    tables[2].Volumes = {100, 200, 300, 400};

    // The folder "b" does not exist yet, so save() has to create it.
    const QString path = BackupStore(dir.filePath(QStringLiteral("b"))).save(config, tables);
    QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral("Южная_")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), ConfigFile::toXml(config, tables));
}

void TestBackupStore::twoCopiesInOneSecond()
{
    QTemporaryDir dir;
    TTerminalConfig config;
    TankTables tables;
    const BackupStore store(dir.path());
    const QDateTime when = QDateTime::currentDateTime();
    // Both saves get the same moment, and names go down to seconds only, so the second save must
    // pick another name instead of overwriting the first copy.
    const QString first = store.save(config, tables, when);
    const QString second = store.save(config, tables, when);
    QVERIFY(first != second);
    QVERIFY(QFile::exists(first));
    QVERIFY(QFile::exists(second));
}

void TestBackupStore::keepsNewestAndYoung()
{
    QTemporaryDir dir;
    const QDateTime now = QDateTime::currentDateTime();
    // 120 copies, one a day back from now: the newest 100 stay, and of the 20 beyond them
    // only those older than 30 days may go, which they all are.
    for (int day = 0; day < 120; ++day) {
        // Padding to three digits makes name order equal age order, so after pruning the sorted
        // list must run from s_000, the newest, to s_099.
        QFile file(dir.filePath(QStringLiteral("s_%1.cfg").arg(day, 3, 10, QLatin1Char('0'))));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(now.addDays(-day), QFileDevice::FileModificationTime));
    }
    // A file without the .cfg ending must survive pruning.
    QFile other(dir.filePath(QStringLiteral("notes.txt")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();

    BackupStore(dir.path()).prune(now);
    const QStringList left = QDir(dir.path()).entryList({QStringLiteral("*.cfg")}, QDir::Files, QDir::Name);
    QCOMPARE(left.size(), BackupStore::KeepNewest);
    QCOMPARE(left.constFirst(), QStringLiteral("s_000.cfg"));
    QCOMPARE(left.constLast(), QStringLiteral("s_099.cfg"));
    QVERIFY(QFile::exists(other.fileName()));

    // Within 30 days nothing goes, however many there are.
    QTemporaryDir young;
    // 105 is just above the 100 that are kept by count, so here age alone protects the last five.
    for (int k = 0; k < 105; ++k) {
        QFile file(young.filePath(QStringLiteral("y_%1.cfg").arg(k)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    BackupStore(young.path()).prune(now);
    QCOMPARE(QDir(young.path()).entryList({QStringLiteral("*.cfg")}, QDir::Files).size(), 105);
}

QTEST_GUILESS_MAIN(TestBackupStore)
#include "test_backup_store.moc"
