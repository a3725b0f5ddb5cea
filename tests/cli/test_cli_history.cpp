// Two engineers, each with a home of their own (settings, archive), and one bare repository
// on local disk as their team's remote; each has a simulated controller on a line.
#include "archive/StationArchive.h"
#include "config/ConfigFile.h"
#include "record/ConfigImage.h"
#include "tests/support/CliRunner.h"
#include "tests/support/SimulatedLine.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The time-out is kept as text because it goes straight onto the command line of the runs that
// onLine makes.
const QString kTimeout = QString::number(SimulatedLine::kTestTimeoutMs);

// One engineer is a home folder and a controller. The home keeps the settings and archive apart
// from the others', so versions pass between engineers only through the remote. It must be set,
// and its settings written, before the first run.
struct Engineer {
    QString home;
    SimulatedLine line;

    CliRun cli(const QStringList& arguments) const
    {
        return CliRunner::runInHome(home, QStringLiteral(TOLV_CLI_PATH), arguments);
    }
    // Commands that talk to the controller go through here, and those that need only the archive
    // go through cli. The list is taken by value because the device and time-out are added to it.
    CliRun onLine(QStringList arguments) const
    {
        arguments << QStringLiteral("--device") << line.device() << QStringLiteral("--timeout") << kTimeout;
        return cli(arguments);
    }
    // The value is decoded from the simulator's own "config" file and not read with the program,
    // so it shows what really arrived on the controller.
    qint16 controllerHmax()
    {
        TTerminalConfig config;
        ConfigImage::toConfig(line.simulator().file("config"), config);
        return config.tanks[0].hmax;
    }
};

// The file the engineer read, with tank 1's Hmax changed: one edit.
QString edited(const QString& read, qint16 hmax)
{
    TTerminalConfig config;
    TankTables tables;
    ConfigDocument::fromFile(read).Apply(config, tables, ConfigFile::DefaultLegacyOperPsw);
    // The tests only lower Hmax, to 2400 and then 2300. A higher value would take in levels for
    // which the file carries no points, and the table is not extended here.
    config.tanks[0].hmax = hmax;
    // The edit goes to a file of its own, so anna.cfg with 2400 becomes anna.cfg.2400.cfg and the
    // file that was read stays as it was.
    const QString path = read + QStringLiteral(".%1.cfg").arg(hmax);
    ConfigFile::WriteToFile(path, config, tables);
    return path;
}

QString lastVersion(const CliRun& run)
{
    const QString prefix = QStringLiteral("Версия архива: ");
    QString id;
    // A later match replaces an earlier one. A write can name the version the controller held and
    // then the one it holds now, and the tests want the second. The result is empty when no
    // version is named.
    for (const QString& line : run.err.split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            id = line.mid(prefix.size());
    return id;
}

} // namespace

// The tests build on one another and Qt Test runs them in the order declared. They share the
// remote and both homes, so the versions synced by the first two tests are the history that the
// password test writes from. A test that moves the remote away must put it back for those that
// follow.
class TestCliHistory : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FDir;
    QString FRemote;
    Engineer FAnna;
    Engineer FBoris;

    void settle(Engineer& engineer, const QString& name)
    {
        // The home takes the engineer's name, so its path holds Cyrillic letters too. FRemote must
        // already be set, because it is copied into the settings here.
        engineer.home = FDir.filePath(name);
        QVERIFY(QDir().mkpath(engineer.home + QStringLiteral("/.config/tolv-conf")));
        writeFile(engineer.home + QStringLiteral("/.config/tolv-conf/tolv_conf.ini"),
                  QStringLiteral("[archive]\nremote=%1\nname=%2\nemail=%2@example.org\n").arg(FRemote, name).toUtf8());
    }

private slots:
    void initTestCase()
    {
        // An archive with no versions yet is an empty bare repository: what a team starts with.
        FRemote = FDir.filePath(QStringLiteral("team.git"));
        // The temporary object is dropped at once. What matters is the repository it leaves on
        // disk, which both engineers' settings then name.
        StationArchive {FRemote};
        settle(FAnna, QStringLiteral("Анна"));
        settle(FBoris, QStringLiteral("Борис"));
    }

    void oneWritesTheOtherSeesAndWritesIt()
    {
        const QString read = FDir.filePath(QStringLiteral("anna.cfg"));
        QCOMPARE(FAnna.onLine({QStringLiteral("read"), QStringLiteral("-o"), read}).status, 0);
        const CliRun write = FAnna.onLine({QStringLiteral("write"), edited(read, 2400)});
        QVERIFY2(write.status == 0, qPrintable(write.err));
        const QString version = lastVersion(write);
        QVERIFY(!version.isEmpty());
        // The versions go out, and come in, with archive sync: reads and writes never wait on the remote.
        QVERIFY2(write.err.contains(QStringLiteral("не отправлен")), qPrintable(write.err));
        // The order matters: the first sync sends Anna's versions to the remote, and the second
        // brings them into Boris's archive.
        QCOMPARE(FAnna.cli({QStringLiteral("archive"), QStringLiteral("sync")}).status, 0);
        QCOMPARE(FBoris.cli({QStringLiteral("archive"), QStringLiteral("sync")}).status, 0);

        const CliRun stations = FBoris.cli({QStringLiteral("history")});
        QCOMPARE(stations.status, 0);
        QVERIFY2(QString::fromUtf8(stations.out).startsWith(QStringLiteral("АЗС_12\tАЗС №12\t")),
                 stations.out.constData());
        // The station is asked for by its name here and by its key, АЗС_12, in later calls, so
        // both forms are covered.
        const CliRun history = FBoris.cli({QStringLiteral("history"), QStringLiteral("АЗС №12")});
        // The history is newest first, and its line opens with the id and a space. The author
        // comes from the name in Anna's settings, which shows that it travelled with the version.
        const QString newest = QString::fromUtf8(history.out).split(QLatin1Char('\n')).first();
        QVERIFY2(newest.startsWith(version + QLatin1Char(' ')) && newest.contains(QStringLiteral("Анна")),
                 qPrintable(newest));

        const CliRun show = FBoris.cli({QStringLiteral("show"), QStringLiteral("АЗС_12@") + version});
        QVERIFY2(show.status == 0 && show.out.contains("АЗС №12"), qPrintable(show.err));
        // Boris's controller has had no write yet, so 2400 can reach it only from the version that
        // came through the remote.
        const CliRun toBoris = FBoris.onLine({QStringLiteral("write"), QStringLiteral("АЗС_12@") + version});
        QVERIFY2(toBoris.status == 0, qPrintable(toBoris.err));
        QCOMPARE(FBoris.controllerHmax(), 2400);
        QCOMPARE(FBoris.cli({QStringLiteral("archive"), QStringLiteral("sync")}).status, 0);
    }

    void versionWaitsForAnUnreachableRemote()
    {
        const QString read = FDir.filePath(QStringLiteral("anna-2.cfg"));
        QCOMPARE(FAnna.onLine({QStringLiteral("read"), QStringLiteral("-o"), read}).status, 0);
        const QString away = FRemote + QStringLiteral(".away");
        QVERIFY(QDir().rename(FRemote, away));
        const CliRun write = FAnna.onLine({QStringLiteral("write"), edited(read, 2300)});
        // The remote goes back before the write is checked. A failed QVERIFY leaves the test at
        // once, and the later tests would then find no remote.
        QVERIFY(QDir().rename(away, FRemote));
        QVERIFY2(write.status == 0, qPrintable(write.err));
        QCOMPARE(FAnna.controllerHmax(), 2300);
        QVERIFY2(write.err.contains(QStringLiteral("не отправлен")), qPrintable(write.err));

        // This sync sends the version that the write could only keep locally. Boris then has to
        // see it as the newest one.
        const CliRun sync = FAnna.cli({QStringLiteral("archive"), QStringLiteral("sync")});
        QVERIFY2(sync.status == 0, qPrintable(sync.err));
        QCOMPARE(FBoris.cli({QStringLiteral("archive"), QStringLiteral("sync")}).status, 0);
        const CliRun history = FBoris.cli({QStringLiteral("history"), QStringLiteral("АЗС_12")});
        QVERIFY2(history.out.startsWith(lastVersion(write).toUtf8()), history.out.constData());
    }

    void versionWrittenKeepsTheControllersPasswords()
    {
        // Both passwords are joined into one value, such as "2468/135790", so a single comparison
        // covers the two and shows which one differs.
        const auto passwords = [](Engineer& engineer) {
            TTerminalConfig config;
            ConfigImage::toConfig(engineer.line.simulator().file("config"), config);
            return TTerminalConfig::GetShortString(config.users.admin_psw) + '/'
                   + TTerminalConfig::GetShortString(config.users.oper_psw);
        };
        // The passwords are put into the simulator's image directly, by decoding it, changing two
        // fields and encoding it again. No program run and no version in the archive comes of it.
        const auto setPasswords = [](Engineer& engineer, const QByteArray& admin, const QByteArray& operator_) {
            TTerminalConfig config;
            ConfigImage::toConfig(engineer.line.simulator().file("config"), config);
            TTerminalConfig::SetShortString(admin, config.users.admin_psw);
            TTerminalConfig::SetShortString(operator_, config.users.oper_psw);
            engineer.line.simulator().setFile("config", ConfigImage::fromConfig(config));
        };
        const CliRun versions = FBoris.cli({QStringLiteral("history"), QStringLiteral("АЗС_12")});
        // The first eight bytes of the output are the id of the newest version, because the
        // history is newest first and each id opens its line.
        const QString version = QStringLiteral("АЗС_12@") + QString::fromUtf8(versions.out.left(8));
        setPasswords(FBoris, "2468", "135790");
        const CliRun write = FBoris.onLine({QStringLiteral("write"), version});
        QVERIFY2(write.status == 0, qPrintable(write.err));
        QCOMPARE(passwords(FBoris), QByteArray("2468/135790"));

        // A controller that was reset holds no passwords to keep: nothing is sent.
        setPasswords(FBoris, "", "");
        // The copy is taken after the passwords are cleared, so the comparison at the end covers
        // the whole image and not just the two fields.
        const QByteArray before = FBoris.line.simulator().file("config");
        const CliRun refused = FBoris.onLine({QStringLiteral("write"), version});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("без паролей")), qPrintable(refused.err));
        QCOMPARE(FBoris.line.simulator().file("config"), before);
    }

    void readAndHistoryNeverWaitOnTheRemote()
    {
        // A remote that takes the connection and never answers.
        QTcpServer silent;
        // The test takes no connection from this server. The system completes the handshake from
        // the listen queue, so a client connects and then waits for an answer that does not come.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // A third engineer is used so that the silent remote stays out of the other homes'
        // settings. His archive starts empty, so the version in his history must come from his own
        // read.
        Engineer carl;
        carl.home = FDir.filePath(QStringLiteral("Карл"));
        QVERIFY(QDir().mkpath(carl.home + QStringLiteral("/.config/tolv-conf")));
        writeFile(carl.home + QStringLiteral("/.config/tolv-conf/tolv_conf.ini"),
                  QStringLiteral("[archive]\nremote=git://127.0.0.1:%1/team.git\n").arg(silent.serverPort()).toUtf8());
        QElapsedTimer clock;
        // One clock runs over both commands, so a wait on the remote in either of them counts
        // against the 8 seconds.
        clock.start();
        const CliRun read =
            carl.onLine({QStringLiteral("read"), QStringLiteral("-o"), FDir.filePath(QStringLiteral("carl.cfg"))});
        QVERIFY2(read.status == 0 && !lastVersion(read).isEmpty(), qPrintable(read.err));
        const CliRun history = carl.cli({QStringLiteral("history"), QStringLiteral("АЗС_12")});
        QVERIFY2(history.status == 0 && history.out.startsWith(lastVersion(read).toUtf8()), qPrintable(history.err));
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    }

    void syncSaysWhyTheRemoteFailed()
    {
        const QString away = FRemote + QStringLiteral(".gone");
        QVERIFY(QDir().rename(FRemote, away));
        const CliRun sync = FBoris.cli({QStringLiteral("archive"), QStringLiteral("sync")});
        // The remote is put back before the checks, so a failure here does not leave it renamed.
        QVERIFY(QDir().rename(away, FRemote));
        QCOMPARE(sync.status, 1);
        QVERIFY2(sync.failureLine().contains(FRemote), qPrintable(sync.err));
    }
};

QTEST_GUILESS_MAIN(TestCliHistory)
#include "test_cli_history.moc"
