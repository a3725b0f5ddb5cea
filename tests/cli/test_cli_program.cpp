// tolv-conf-cli run as a program against the simulated controller: what it leaves on the
// controller and in the file, compared with the window's own code path, and how it fails.
#include "ConfigFile.h"
#include "ConfigImage.h"
#include "Failure.h"
#include "SimulatedLine.h"
#include "StationSeed.h"
#include "TTerminalConfig.h"
#include "TankTables.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

namespace {

const QString kTimeout = QString::number(SimulatedLine::kTestTimeoutMs);

struct Run {
    int status = -1;
    QByteArray out;
    QString err;

    QString lastErrorLine() const { return err.trimmed().split(QLatin1Char('\n')).last(); }
};

// The home of every run, so that the user's real settings and demo controller stay out of reach.
const QTemporaryDir& userHome()
{
    static const QTemporaryDir home;
    return home;
}

QProcessEnvironment withUserHome()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), userHome().path());
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    return environment;
}

Run runProgram(const QString& program, const QStringList& arguments, int timeoutMs = 30000)
{
    QProcess process;
    process.setProcessEnvironment(withUserHome());
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

Run runCli(const QStringList& arguments)
{
    return runProgram(QStringLiteral(TOLV_CLI_PATH), arguments);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The image as the tool writes it back: the records' bytes, the unused bytes zero.
QByteArray withUnusedZero(const QByteArray& image)
{
    TTerminalConfig config;
    ConfigImage::toConfig(image, config);
    return ConfigImage::fromConfig(config);
}

// A ".cfg" file carries each active tank's table up to hmax; the rows above come back zero.
QByteArray withRowsAboveHmaxZero(const QByteArray& image, QByteArray tables)
{
    TTerminalConfig config;
    ConfigImage::toConfig(image, config);
    for (int i = 0; i < ConfigLayout::TankCount; ++i) {
        if (!config.tanks[i].active)
            continue;
        for (int j = 0; j < TankTable::Points; ++j) {
            if (TankTable::LevelStep * j > config.tanks[i].hmax)
                std::fill_n(tables.data() + i * TankTable::Bytes + 4 * j, 4, '\0');
        }
    }
    return tables;
}

int countOf(const QList<QByteArray>& commands, const QByteArray& prefix)
{
    return int(std::count_if(commands.begin(), commands.end(), [&](const QByteArray& c) { return c.startsWith(prefix); }));
}

} // namespace

class TestCliProgram : public QObject {
    Q_OBJECT
private slots:
    void readThenWriteRoundTrip_data();
    void readThenWriteRoundTrip();
    void readEqualsWindowSave();
    void writeSendsWindowCommands();
    void failures_data();
    void failures();
    void portFromSettingsBesideProgram_data();
    void portFromSettingsBesideProgram();
    void ctrlCStopsBetweenCommands();
    void demoReadGivesTheSeededStation();
    void helpNamesTheSettingsFile_data();
    void helpNamesTheSettingsFile();

private:
    QTemporaryDir FDir;
};

void TestCliProgram::readThenWriteRoundTrip_data()
{
    QTest::addColumn<bool>("rowsAboveHmaxZero");
    // The seeded tables go on rising above hmax, where a ".cfg" file has no rows.
    QTest::newRow("tables zero above hmax") << true;
    QTest::newRow("seeded tables") << false;
}

void TestCliProgram::readThenWriteRoundTrip()
{
    QFETCH(bool, rowsAboveHmaxZero);
    SimulatedLine line;
    ControllerSimulator& sim = line.simulator();
    const QByteArray image = sim.file("config");
    QByteArray tables = sim.file("tanks.tbl");
    if (rowsAboveHmaxZero) {
        tables = withRowsAboveHmaxZero(image, tables);
        sim.setFile("tanks.tbl", tables);
    }
    QVERIFY(withUnusedZero(image) != image);

    const QString file = FDir.filePath(QStringLiteral("round-trip.cfg"));
    const Run read = runCli({"read", "--device", line.device(), "--timeout", kTimeout, "-o", file});
    QVERIFY2(read.status == 0, qPrintable(read.err));
    const Run write = runCli({"write", file, "--device", line.device(), "--timeout", kTimeout});
    QVERIFY2(write.status == 0, qPrintable(write.err));

    QCOMPARE(sim.file("config"), withUnusedZero(image));
    QCOMPARE(sim.file("tanks.tbl"), withRowsAboveHmaxZero(image, tables));
    if (rowsAboveHmaxZero)
        QCOMPARE(sim.file("tanks.tbl"), tables);
    QCOMPARE(sim.reloadCount(), 1);
    QVERIFY(read.out.isEmpty() && write.out.isEmpty());
}

void TestCliProgram::readEqualsWindowSave()
{
    SimulatedLine line;
    const QString cliFile = FDir.filePath(QStringLiteral("cli.cfg"));
    const Run read = runCli({"read", "--device", line.device(), "--timeout", kTimeout, "-o", cliFile});
    QVERIFY2(read.status == 0, qPrintable(read.err));
    QVERIFY(read.out.isEmpty());
    // Progress: the image, then one table per active tank (four in the seed).
    QVERIFY2(read.err.contains(QStringLiteral("tanks.tbl: команда 5 из 5")), qPrintable(read.err));

    // The window's read (ClearConfig, ReadConfig) and save, on the same controller.
    const QString windowFile = FDir.filePath(QStringLiteral("window.cfg"));
    TTerminalConfig config;
    TTankTables tables;
    line.terminal().ReadConfig(config);
    ConfigFile::SaveToFile(windowFile, config, tables, line.terminal());

    QCOMPARE(fileBytes(cliFile), fileBytes(windowFile));
}

void TestCliProgram::writeSendsWindowCommands()
{
    SimulatedLine line;
    ControllerSimulator& sim = line.simulator();
    const QString file = FDir.filePath(QStringLiteral("to-write.cfg"));
    QVERIFY(runCli({"read", "--device", line.device(), "--timeout", kTimeout, "-o", file}).status == 0);

    sim.clearCommands();
    const Run write = runCli({"write", file, "--device", line.device(), "--timeout", kTimeout});
    QVERIFY2(write.status == 0, qPrintable(write.err));
    const QList<QByteArray> cli = sim.commands();

    // The window's load and write of the same file.
    sim.clearCommands();
    TTerminalConfig config;
    TTankTables tables;
    TConfigDocument::fromFile(file).Apply(config, tables, ConfigFile::DefaultLegacyOperPsw);
    tables.WriteToController(line.terminal(), config);
    QCOMPARE(cli, sim.commands());

    // The image, "reload", then the file's four tables in index order.
    QCOMPARE(countOf(cli, "wrfile config "), 29);
    QCOMPARE(cli.indexOf("reload"), 29);
    QCOMPARE(countOf(cli, "wrfile tanks.tbl "), 4 * 50);
    QVERIFY(cli.at(30).startsWith("wrfile tanks.tbl 0 "));
    QCOMPARE(cli.size(), 30 + 200);
    QVERIFY(write.err.contains(QStringLiteral("команда 230 из 230")));
}

void TestCliProgram::failures_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<SimulatorFaults>("faults");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("status");

    SimulatorFaults none;
    SimulatorFaults silent;
    silent.silentAfterCommands = 0;
    SimulatorFaults garbledImage;
    garbledImage.garbleHexAtCommand = 1;
    SimulatorFaults garbledTable;
    garbledTable.garbleHexAtCommand = 2;
    SimulatorFaults hangUp;
    hangUp.hangUpAfterCommands = 3;
    SimulatorFaults silentInTables;
    silentInTables.silentAfterCommands = 40;

    // {dev} is the simulator's device, {dir} a folder of this test, {cfg} a file read from it.
    QTest::newRow("silent controller") << "read --device {dev} -o {dir}/a.cfg" << silent
                                       << "чтение из контроллера ({dev}): Таймаут" << 1;
    QTest::newRow("image not hex") << "read --device {dev} -o {dir}/a.cfg" << garbledImage
                                   << "is not a valid integer value" << 1;
    QTest::newRow("table not hex") << "read --device {dev} -o {dir}/a.cfg" << garbledTable
                                   << "): Р#1: '$" << 1;
    QTest::newRow("hang-up while writing") << "write {cfg} --device {dev}" << hangUp << "запись в контроллер ({dev}): "
                                           << 1;
    QTest::newRow("silent while writing tables") << "write {cfg} --device {dev}" << silentInTables
                                                 << "запись в контроллер ({dev}): Таймаут" << 1;
    QTest::newRow("no such device") << "read --device {dir}/no-tty -o {dir}/a.cfg" << none
                                    << "чтение из контроллера ({dir}/no-tty): No such file or directory" << 1;
    QTest::newRow("file to write missing") << "write {dir}/missing.cfg --device {dev}" << none
                                           << "Не удалось открыть файл \"{dir}/missing.cfg\"" << 1;
    QTest::newRow("file to show not XML") << "show {dir}/broken.cfg" << none << "не является правильным XML" << 1;
    QTest::newRow("output folder missing") << "read --device {dev} -o {dir}/none/a.cfg" << none
                                           << "Не удалось записать файл \"{dir}/none/a.cfg\"" << 1;
    QTest::newRow("usage") << "read --device {dev}" << none << "(см. tolv-conf-cli --help)" << 2;
}

void TestCliProgram::failures()
{
    QFETCH(QString, command);
    QFETCH(SimulatorFaults, faults);
    QFETCH(QString, message);
    QFETCH(int, status);

    SimulatedLine line;
    QTemporaryDir dir;
    const QString cfg = dir.filePath(QStringLiteral("station.cfg"));
    QVERIFY(runCli({"read", "--device", line.device(), "-o", cfg}).status == 0);
    QFile broken(dir.filePath(QStringLiteral("broken.cfg")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("<configure><fuels>");
    broken.close();
    line.simulator().setFaults(faults);

    const auto expand = [&](QString text) {
        return text.replace(QLatin1String("{dev}"), line.device())
            .replace(QLatin1String("{dir}"), dir.path())
            .replace(QLatin1String("{cfg}"), cfg);
    };
    QStringList arguments = expand(command).split(QLatin1Char(' '));
    if (arguments.first() != QLatin1String("show"))
        arguments << "--timeout" << kTimeout;
    const Run run = runCli(arguments);

    QCOMPARE(run.status, status);
    QVERIFY(run.out.isEmpty());
    const QString last = run.lastErrorLine();
    QVERIFY2(last.startsWith(QLatin1String("tolv-conf-cli: ")) && last.contains(expand(message)), qPrintable(run.err));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a.cfg"))));
}

void TestCliProgram::portFromSettingsBesideProgram_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("portArguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("named");

    QTest::newRow("mapped port") << "[ports]\nCOM7={dev}\n" << QStringList{"--port", "7"} << 0 << QString();
    QTest::newRow("settings' port, mapped") << "[conn]\nport=7\n[ports]\nCOM7={dev}\n" << QStringList{} << 0 << QString();
    QTest::newRow("unmapped port: default device") << "[ports]\nCOM7={dev}\n" << QStringList{"--port", "200"} << 1
                                                   << "(COM200 = нет устройства): COM200: ";
    QTest::newRow("no settings file: COM1") << QString() << QStringList{} << 1 << "(COM1 = /dev/ttyS0): ";
}

void TestCliProgram::portFromSettingsBesideProgram()
{
    QFETCH(QString, settings);
    QFETCH(QStringList, portArguments);
    QFETCH(int, status);
    QFETCH(QString, named);

    SimulatedLine line;
    QTemporaryDir installed;
    const QString program = installed.filePath(QStringLiteral("tolv-conf-cli"));
    QVERIFY(QFile::copy(QStringLiteral(TOLV_CLI_PATH), program));
    if (!settings.isNull()) {
        QFile ini(installed.filePath(QStringLiteral("tolv_conf.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QString(settings).replace(QLatin1String("{dev}"), line.device()).toUtf8());
    }
    const Run run = runProgram(program, QStringList{"read", "-o", installed.filePath("a.cfg"), "--timeout", kTimeout}
                                            + portArguments);
    QVERIFY2(run.status == status, qPrintable(run.err));
    if (!named.isEmpty())
        QVERIFY2(run.lastErrorLine().contains(named), qPrintable(run.err));
}

void TestCliProgram::ctrlCStopsBetweenCommands()
{
    SimulatedLine source;
    const QString file = FDir.filePath(QStringLiteral("interrupted.cfg"));
    QVERIFY(runCli({"read", "--device", source.device(), "-o", file}).status == 0);

    // At the line's real speed the write lasts seconds, time enough to interrupt it.
    SimulatorOptions paced;
    paced.paced = true;
    SimulatedLine line(paced);
    ControllerSimulator& sim = line.simulator();
    QProcess process;
    process.setProcessEnvironment(withUserHome());
    process.start(QStringLiteral(TOLV_CLI_PATH), {"write", file, "--device", line.device(), "--timeout", "2000"});
    QVERIFY(process.waitForStarted());
    QDeadlineTimer deadline(10000);
    while (sim.commands().size() < 3 && !deadline.hasExpired())
        QThread::msleep(5);
    QVERIFY(sim.commands().size() >= 3);
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(5000));

    QCOMPARE(process.exitCode(), 130);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    const QList<QByteArray> commands = sim.commands();
    const int written = countOf(commands, "wrfile config ");
    QVERIFY(written < 29);
    QVERIFY(!commands.contains("reload"));
    QVERIFY2(err.trimmed().endsWith(QStringLiteral("конфигурация записана частично (%1 из 29 команд wrfile), reload не "
                                                   "выполнен, таблицы не записаны; контроллер может хранить частично "
                                                   "записанную конфигурацию")
                                        .arg(written)),
             qPrintable(err));
}

void TestCliProgram::demoReadGivesTheSeededStation()
{
    const QString file = FDir.filePath(QStringLiteral("demo.cfg"));
    const QString state = userHome().filePath(QStringLiteral(".local/share/tolv-conf/demo"));
    QDir(state).removeRecursively();

    // Every active tank's table at 9600 baud: some 15 s.
    const Run run = runProgram(QStringLiteral(TOLV_CLI_PATH), {"--demo", "read", "-o", file}, 60000);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    TTerminalConfig config;
    TTankTables tables;
    TConfigDocument::fromFile(file).Apply(config, tables, ConfigFile::DefaultLegacyOperPsw);
    QCOMPARE(ConfigImage::fromConfig(config), withUnusedZero(StationSeed::configImage()));
    QCOMPARE(fileBytes(state + QStringLiteral("/config")), StationSeed::configImage());
    QVERIFY(!QFile::exists(userHome().filePath(QStringLiteral(".config/tolv-conf/tolv_conf.ini"))));
}

void TestCliProgram::helpNamesTheSettingsFile_data()
{
    QTest::addColumn<bool>("besideProgram");
    QTest::newRow("the user's own") << false;
    QTest::newRow("beside the program") << true;
}

void TestCliProgram::helpNamesTheSettingsFile()
{
    QFETCH(bool, besideProgram);
    QTemporaryDir installed;
    const QString program = installed.filePath(QStringLiteral("tolv-conf-cli"));
    QVERIFY(QFile::copy(QStringLiteral(TOLV_CLI_PATH), program));
    const QString beside = installed.filePath(QStringLiteral("tolv_conf.ini"));
    if (besideProgram) {
        QFile ini(beside);
        QVERIFY(ini.open(QIODevice::WriteOnly));
    }
    const Run run = runProgram(program, {"--help"});
    QCOMPARE(run.status, 0);
    const QString named = besideProgram ? beside : userHome().filePath(QStringLiteral(".config/tolv-conf/tolv_conf.ini"));
    QVERIFY2(QString::fromLocal8Bit(run.out).contains(QStringLiteral("\n    ") + named + QLatin1Char('\n')),
             run.out.constData());
}

QTEST_GUILESS_MAIN(TestCliProgram)
#include "test_cli_program.moc"
