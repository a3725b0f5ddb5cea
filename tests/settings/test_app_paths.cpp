// Where both programs keep their files: one data folder of "tolv-conf" with the archive and
// the backups, and the demo controller's state. Qt's test mode keeps the user's real folders
// out of reach.

#include "settings/AppPaths.h"
#include "settings/SettingsLocation.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>

class TestAppPaths : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(QLatin1String(SettingsLocation::ApplicationName));
    }

    void dataFoldersInTheUsersData()
    {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QCOMPARE(AppPaths::dataFolder(), data + QStringLiteral("/tolv-conf"));
        QCOMPARE(AppPaths::archiveFolder(), data + QStringLiteral("/tolv-conf/archive"));
        QCOMPARE(AppPaths::backupsFolder(), data + QStringLiteral("/tolv-conf/backups"));
        QCOMPARE(AppPaths::demoState(),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/demo"));
    }

    // The window's tests move its backups; the archive goes with them.
    void archiveBesideMovedBackups()
    {
        const QString backups = QStringLiteral("/tmp/x/backups");
        QCOMPARE(AppPaths::archiveFolder(AppPaths::dataFolderOf(backups)), QStringLiteral("/tmp/x/archive"));
    }

    void settingsFileIsTheUsersWhenNoneBesideTheProgram()
    {
        QCOMPARE(AppPaths::settingsFile(), SettingsLocation::userFile());
    }
};

QTEST_GUILESS_MAIN(TestAppPaths)
#include "test_app_paths.moc"
