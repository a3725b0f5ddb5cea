// Which settings file the programs use: the one beside the program when it is there, else the
// user's own. Qt's test mode keeps the user's real folders out of reach.

#include "settings/SettingsLocation.h"
#include "tests/support/TestFiles.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestSettingsLocation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(QLatin1String(SettingsLocation::ApplicationName));
    }

    void userFileIsInTheUsersConfigFolder()
    {
        const QString expected =
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/tolv_conf.ini");
        QCOMPARE(SettingsLocation::userFile(), expected);
        QVERIFY2(expected.endsWith(QStringLiteral("/tolv-conf/tolv_conf.ini")), qPrintable(expected));
    }

    void besideTheProgramWhenItIsThere()
    {
        QTemporaryDir program;
        const QString beside = program.filePath(QStringLiteral("tolv_conf.ini"));
        QCOMPARE(SettingsLocation::find(beside), SettingsLocation::userFile());
        writeFile(beside, "[conn]\nport=2\n");
        QCOMPARE(SettingsLocation::find(beside), beside);
    }
};

QTEST_GUILESS_MAIN(TestSettingsLocation)
#include "test_settings_location.moc"
