// tolv-conf-cli run as a program against the simulated controller: what it leaves on the
// controller and in the file, and how it fails and says so.
#include "base/SystemError.h"
#include "config/ConfigFile.h"
#include "record/ConfigImage.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"
#include "sim/StationSeed.h"
#include "tests/support/CliRunner.h"
#include "tests/support/SimulatedLine.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace {

// Nearly all controller runs use this short time-out. The signal test passes 20000 instead, so
// that a quick end there cannot be the time-out's doing.
const QString kTimeout = QString::number(SimulatedLine::kTestTimeoutMs);

// The versions of the demo station in the home's archive, newest first, one line each.
QList<QByteArray> versions()
{
    // CliRunner::run uses one home for the whole test program, so this history also holds versions
    // left by earlier tests. Compare it before and after a step, and do not count on its length.
    QList<QByteArray> lines = CliRunner::run({QStringLiteral("history"), QStringLiteral("АЗС_12")}).out.split('\n');
    // The output ends with a line break, which split turns into an empty last item. Without this
    // step an empty history would also count as one line.
    lines.removeAll(QByteArray());
    return lines;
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
        // The program reads no table for an inactive tank, so that tank's bytes must stay exactly
        // as the controller holds them.
        if (!config.tanks[i].active)
            continue;
        for (int j = 0; j < TankTable::Points; ++j) {
            // Row j stands for level LevelStep * j and takes four bytes, and tank i's table begins
            // at i * TankTable::Bytes. The comparison is strict: with hmax 2500 a row at level
            // 2500 stays, and the next one is zeroed.
            if (TankTable::LevelStep * j > config.tanks[i].hmax)
                std::fill_n(tables.data() + i * TankTable::Bytes + 4 * j, 4, '\0');
        }
    }
    return tables;
}

// The program on the test's line, with the tests' short timeout.
CliRun runOn(const SimulatedLine& line, QStringList arguments)
{
    arguments << QStringLiteral("--device") << line.device() << QStringLiteral("--timeout") << kTimeout;
    return CliRunner::run(arguments);
}

// Commands carry arguments, as in "rdfile config 0 0", so their kind is told by how they begin.
int countOf(const QList<QByteArray>& commands, const QByteArray& prefix)
{
    return int(
        std::count_if(commands.begin(), commands.end(), [&](const QByteArray& c) { return c.startsWith(prefix); }));
}

// The file to, which is from with one edit, as an engineer makes it.
void editFile(const QString& from, const QString& to, const std::function<void(TTerminalConfig&, TankTables&)>& edit)
{
    // The file is read and written with the library's own code, not the program, so preparing a
    // file sends no command and keeps no version. The source file stays unchanged as long as the
    // two paths differ.
    TTerminalConfig config;
    TankTables tables;
    ConfigDocument::fromFile(from).Apply(config, tables, ConfigFile::DefaultLegacyOperPsw);
    edit(config, tables);
    ConfigFile::WriteToFile(to, config, tables);
}

// The file with tank 1's Hmax changed.
void changeHmax(const QString& from, const QString& to, qint16 hmax)
{
    editFile(from, to, [hmax](TTerminalConfig& config, TankTables& tables) {
        config.tanks[0].hmax = hmax;
        // Levels the file held no points for would fail the station checks: the table goes on rising.
        auto& volumes = tables[0].Volumes;
        // A point that does not exceed the one below it becomes that one plus 1. Volumes 10, 20,
        // 0, 0 become 10, 20, 21, 22, while points that already rise keep their values. The loop
        // starts at 1 because each point is compared with the one before it, and it also stops at
        // the end of the table if hmax lies beyond it.
        for (int j = 1; j < TankTable::Points && TankTable::LevelStep * j <= hmax; ++j)
            volumes[size_t(j)] = std::max(volumes[size_t(j)], volumes[size_t(j - 1)] + 1);
    });
}

// The file with the volume at the top level of each of tanks one more: tables the write sends.
void raiseTopVolumes(const QString& from, const QString& to, const QList<int>& tanks)
{
    // The tanks are given by index from zero, so {0, 2, 3} means Р#1, Р#3 and Р#4. Dividing hmax
    // by the step rounds down to the last row at or below hmax, which is the highest one a file
    // carries. Raising that row keeps the table rising, and the limit of Points - 1 keeps the
    // index inside the array.
    editFile(from, to, [&tanks](TTerminalConfig& config, TankTables& tables) {
        for (int i : tanks)
            ++tables[i]
                  .Volumes[size_t(std::min(int(config.tanks[i].hmax) / TankTable::LevelStep, TankTable::Points - 1))];
    });
}

// The ids of the "Версия архива: ID" lines, in the order told.
QStringList versionsNamedIn(const QString& err)
{
    // The order carries meaning. A write names the version the controller held first and the
    // version it holds now second, and with --no-backup it names just the latter.
    const QString prefix = QStringLiteral("Версия архива: ");
    QStringList ids;
    for (const QString& line : err.split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            ids.append(line.mid(prefix.size()));
    return ids;
}

} // namespace

// These tests start the built program and compare its exit status, output and files with the
// simulator's state and command list. Tests that need a controller make their own, which starts
// from the seed, so command counts and reloads do not carry over. The home behind CliRunner::run
// and its archive are shared. Many expected numbers rest on the same plan: five reads first, then
// 29 chunks of the image, its read-back and the reload, then the tables that differ.
class TestCliProgram : public QObject {
    Q_OBJECT
private slots:
    void readThenWriteRoundTrip_data();
    void readThenWriteRoundTrip();
    void failures_data();
    void failures();
    void portFromSettingsBesideProgram_data();
    void portFromSettingsBesideProgram();
    void failedWriteSaysWhatReachedTheController_data();
    void failedWriteSaysWhatReachedTheController();
    void noVerifySkipsTheReadBack();
    void signalEndsTheWriteAtOnce_data();
    void signalEndsTheWriteAtOnce();
    void signalEndsTheWaitForAFifoReader();
    void valuesThatDoNotFitAreNotWritten();
    void demoReadGivesTheSeededStation();
    void helpNamesTheSettingsFile_data();
    void helpNamesTheSettingsFile();
    void writeKeepsVersionsShowingTheOneChange();
    void dryRunSendsNoWrite();
    void noBackup();
    void noWriteWithoutACopyOfWhatItOverwrites_data();
    void noWriteWithoutACopyOfWhatItOverwrites();
    void changedOnlyWritesTheChangedChunk();
    void diffExitStatus_data();
    void diffExitStatus();
    void reportWritesTheStationSheet();

private:
    // The folder is shared by the tests and lasts as long as the test object, so each test picks
    // file names of its own. Tests that check for a missing file or put settings beside the
    // program make a separate folder.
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
    // The image and tables are copied before any run, because the write will change what the
    // simulator holds.
    const QByteArray image = sim.file("config");
    QByteArray tables = sim.file("tanks.tbl");
    if (rowsAboveHmaxZero) {
        tables = withRowsAboveHmaxZero(image, tables);
        sim.setFile("tanks.tbl", tables);
    }
    // The seed must have something in its unused bytes. If they were zero already, the comparison
    // after the write could not show that the image had been sent.
    QVERIFY(withUnusedZero(image) != image);

    const QString file = FDir.filePath(QStringLiteral("round-trip.cfg"));
    const CliRun read = runOn(line, {QStringLiteral("read"), QStringLiteral("-o"), file});
    QVERIFY2(read.status == 0, qPrintable(read.err));
    const CliRun write = runOn(line, {QStringLiteral("write"), file});
    QVERIFY2(write.status == 0, qPrintable(write.err));

    QCOMPARE(sim.file("config"), withUnusedZero(image));
    // The file's tables agree with the controller's up to each hmax: none is written, and
    // the points above hmax stay.
    QCOMPARE(sim.file("tanks.tbl"), tables);
    // One reload is expected even though the file came straight from this controller: without
    // --changed-only the whole image is sent.
    QCOMPARE(sim.reloadCount(), 1);
    // Progress and messages go to standard error, so standard output stays empty for both
    // commands.
    QVERIFY(read.out.isEmpty() && write.out.isEmpty());
    // The image, then one table per active tank (four in the seed).
    QVERIFY2(read.err.contains(QStringLiteral("Ход: Чтение таблицы Р#4, команда 4 из 4")), qPrintable(read.err));
    // Before the write, the image and the file's four tables are read: what the write overwrites.
    QVERIFY2(write.err.contains(QStringLiteral("Ход: Чтение таблицы Р#4, команда 5 из 5")), qPrintable(write.err));
    // The write reads back every file it wrote.
    const QString last = QStringLiteral("Ход: Применение конфигурации (reload), команда 31 из 31");
    QVERIFY2(write.err.contains(last), qPrintable(write.err));
}

void TestCliProgram::failures_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<SimulatorFaults>("faults");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("status");

    SimulatorFaults none;
    SimulatorFaults silent;
    // A count of zero means that not even the first command is answered.
    silent.silentAfterCommands = 0;
    SimulatorFaults garbledImage;
    // A read of the station asks for the image first and then for the tables, so 1 hits the image
    // and 2 hits the table of Р#1. The same numbering holds for the faults counted in reads.
    garbledImage.garbleHexAtCommand = 1;
    SimulatorFaults garbledTable;
    garbledTable.garbleHexAtCommand = 2;
    SimulatorFaults digitLostInTable;
    digitLostInTable.dropDigitAtRead = 2;
    SimulatorFaults halfTable;
    halfTable.halfReplyAtRead = 2;
    SimulatorFaults hangUp;
    // Three answered commands still lie within the five reads that a write begins with, so the
    // connection is lost before a chunk goes out.
    hangUp.hangUpAfterCommands = 3;
    SimulatorFaults silentInTables;
    // The five reads, 29 chunks, read-back and reload make 36 commands, so silence after 40 comes
    // four chunks into the table of Р#1. That is why this case needs {edited}, whose first table
    // differs; with {cfg} the write would end before the fault.
    silentInTables.silentAfterCommands = 40;
    SimulatorFaults halfImage;
    halfImage.halfReplyAtRead = 1;

    // {dev} is the simulator's device, {dir} a folder of this test, {cfg} a file read from it.
    QTest::newRow("silent controller") << "read --device {dev} -o {dir}/a.cfg" << silent
                                       << "чтение из контроллера ({dev}): Таймаут" << 1;
    QTest::newRow("image not hex") << "read --device {dev} -o {dir}/a.cfg" << garbledImage
                                   << "): ответ контроллера искажён: в строке 15 \"ZX\"" << 1;
    QTest::newRow("table not hex") << "read --device {dev} -o {dir}/a.cfg" << garbledTable
                                   << "): Р#1: ответ контроллера искажён: в строке " << 1;
    QTest::newRow("a digit lost in a table") << "read --device {dev} -o {dir}/a.cfg" << digitLostInTable
                                             << "): Р#1: ответ контроллера искажён: в строке 26 нечётное число" << 1;
    QTest::newRow("half the configuration") << "read --device {dev} -o {dir}/a.cfg" << halfImage
                                            << "чтение из контроллера ({dev}): контроллер вернул 449 байт из 898" << 1;
    QTest::newRow("write after half the configuration read")
        << "write {cfg} --device {dev}" << halfImage << "запись в контроллер ({dev}): контроллер вернул 449" << 1;
    QTest::newRow("half a table") << "read --device {dev} -o {dir}/a.cfg" << halfTable
                                  << "): Р#1: таблица градуировки: контроллер вернул 800 байт из 1600" << 1;
    QTest::newRow("hang-up while writing")
        << "write {cfg} --device {dev}" << hangUp << "запись в контроллер ({dev}): " << 1;
    QTest::newRow("silent while writing tables")
        << "write {edited} --device {dev}" << silentInTables << "запись в контроллер ({dev}): Таймаут" << 1;
    // The reason is taken from SystemError and not spelled out, because the system's wording can
    // depend on the machine and its language.
    QTest::newRow("no such device") << "read --device {dir}/no-tty -o {dir}/a.cfg" << none
                                    << QStringLiteral("чтение из контроллера ({dir}/no-tty): ")
                                           + SystemError::text(ENOENT)
                                    << 1;
    QTest::newRow("file to write missing")
        << "write {dir}/missing.cfg --device {dev}" << none << "Не удалось открыть файл \"{dir}/missing.cfg\"" << 1;
    QTest::newRow("file to show not XML") << "show {dir}/broken.cfg" << none << "не является правильным XML" << 1;
    // Linux lets /dev/full be opened and then fails the writes with ENOSPC, so this case reaches
    // the saving of the data and not just the opening of the file.
    QTest::newRow("output on a full disk")
        << "read --device {dev} -o /dev/full" << none
        << QStringLiteral("Не удалось записать файл \"/dev/full\": ") + SystemError::text(ENOSPC) << 1;
    QTest::newRow("not a configuration") << "write {dir}/page.cfg --device {dev}" << none << "не файл конфигурации"
                                         << 1;
    QTest::newRow("output folder missing")
        << "read --device {dev} -o {dir}/none/a.cfg" << none << "Не удалось записать файл \"{dir}/none/a.cfg\"" << 1;
    // A wrong command line ends with 2, and a command that was understood but failed ends with 1.
    QTest::newRow("usage") << "read --device {dev}" << none << "(см. tolv-conf-cli --help)" << 2;
    QTest::newRow("report without its PDF") << "report {cfg}" << none << "report: не указан файл -o ФАЙЛ.pdf" << 2;
    QTest::newRow("report into a missing folder")
        << "report {cfg} -o {dir}/none/a.pdf" << none << "Не удалось сохранить PDF {dir}/none/a.pdf" << 1;
}

void TestCliProgram::failures()
{
    QFETCH(QString, command);
    QFETCH(SimulatorFaults, faults);
    QFETCH(QString, message);
    QFETCH(int, status);

    SimulatedLine line;
    // Each row gets a folder of its own, so an a.cfg left by one row could not be mistaken for the
    // output of another.
    QTemporaryDir dir;
    const QString cfg = dir.filePath(QStringLiteral("station.cfg"));
    // The good file is read while the controller has no faults, and its four tables take part in
    // the write cases.
    QVERIFY(
        CliRunner::run({QStringLiteral("read"), QStringLiteral("--device"), line.device(), QStringLiteral("-o"), cfg})
            .status
        == 0);
    const QString edited = dir.filePath(QStringLiteral("edited.cfg"));
    raiseTopVolumes(cfg, edited, {0});
    QFile broken(dir.filePath(QStringLiteral("broken.cfg")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // These two files fail at different stages. The first has unclosed elements and is not XML at
    // all, while the second is well-formed XML without a configuration in it.
    broken.write("<configure><fuels>");
    broken.close();
    QFile page(dir.filePath(QStringLiteral("page.cfg")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><body/></html>");
    page.close();
    // The faults are set after the preparation, and the rows count commands from here. The five
    // commands of the read above are not among them.
    line.simulator().setFaults(faults);

    // The command and the expected message go through the same replacement, so a row can name a
    // path or device that is known only when the test runs.
    const auto expand = [&](QString text) {
        return text.replace(QLatin1String("{dev}"), line.device())
            .replace(QLatin1String("{dir}"), dir.path())
            .replace(QLatin1String("{cfg}"), cfg)
            .replace(QLatin1String("{edited}"), edited);
    };
    // The split comes after the replacement, so the paths put in must hold no spaces or they would
    // fall apart into several arguments.
    QStringList arguments = expand(command).split(QLatin1Char(' '));
    // Only the commands that talk to the controller take a time-out.
    if (arguments.first() != QLatin1String("show") && arguments.first() != QLatin1String("report"))
        arguments << QStringLiteral("--timeout") << kTimeout;
    const CliRun run = CliRunner::run(arguments);

    QCOMPARE(run.status, status);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.failureLine().contains(expand(message)), qPrintable(run.err));
    // A read that fails must not leave a partial file under the name it was given. The check also
    // holds for the rows that do not name a.cfg.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a.cfg"))));
}

void TestCliProgram::portFromSettingsBesideProgram_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("portArguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("named");

    // An empty last column means that the run succeeds and no error line is looked at.
    QTest::newRow("mapped port") << "[ports]\nCOM7={dev}\n"
                                 << QStringList {QStringLiteral("--port"), QStringLiteral("7")} << 0 << QString();
    // No port is given on the command line, so the number comes from [conn] and its device from
    // [ports].
    QTest::newRow("settings' port, mapped") << "[conn]\nport=7\n[ports]\nCOM7={dev}\n"
                                            << QStringList {} << 0 << QString();
    QTest::newRow("unmapped port: default device") << "[ports]\nCOM7={dev}\n"
                                                   << QStringList {QStringLiteral("--port"), QStringLiteral("200")} << 1
                                                   << QStringLiteral("(COM200 = нет устройства): COM200: ");
    // A null string stands for having no settings file at all. With no port from either place, the
    // program falls back to COM1 and its default device.
    QTest::newRow("no settings file: COM1") << QString() << QStringList {} << 1 << "(COM1 = /dev/ttyS0): ";
}

void TestCliProgram::portFromSettingsBesideProgram()
{
    QFETCH(QString, settings);
    QFETCH(QStringList, portArguments);
    QFETCH(int, status);
    QFETCH(QString, named);

    SimulatedLine line;
    QTemporaryDir installed;
    // The program is copied to a folder of its own because it looks for the settings file beside
    // itself. A file put next to the built program would change the other tests too.
    const QString program = installed.filePath(QStringLiteral("tolv-conf-cli"));
    QVERIFY(QFile::copy(QStringLiteral(TOLV_CLI_PATH), program));
    // The test is for null and not for empty, so a row could still ask for a settings file with
    // nothing in it.
    if (!settings.isNull()) {
        QFile ini(installed.filePath(QStringLiteral("tolv_conf.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QString(settings).replace(QLatin1String("{dev}"), line.device()).toUtf8());
    }
    const CliRun run = CliRunner::runProgram(program, QStringList {QStringLiteral("read"), QStringLiteral("-o"),
                                                                   installed.filePath(QStringLiteral("a.cfg")),
                                                                   QStringLiteral("--timeout"), kTimeout}
                                                          + portArguments);
    QVERIFY2(run.status == status, qPrintable(run.err));
    if (!named.isEmpty())
        QVERIFY2(run.lastErrorLine().contains(named), qPrintable(run.err));
}

void TestCliProgram::failedWriteSaysWhatReachedTheController_data()
{
    QTest::addColumn<int>("hangUpAfter");
    QTest::addColumn<QString>("written");

    // The write: 5 reads of what it overwrites, 29 chunks of the image, its read-back,
    // "reload", then per table that differs (Р#1, Р#3, Р#4 of the file) 50 chunks and a
    // read-back; the controller hangs up after answering that many commands.
    constexpr int reads = 5;
    // Two answers are fewer than the five reads, so no write command has been sent and the message
    // can say so plainly.
    QTest::newRow("in the reads before it") << 2 << "В контроллер ничего не записано.";
    // Sixteen commands are answered, five reads and 11 chunks. The image is therefore partly
    // written, and the controller has not been told to load it.
    QTest::newRow("in the image's chunks")
        << reads + 11
        << "Дошло до контроллера: config — подтверждено 11 из 29 команд wrfile; reload не отправлен. В "
           "контроллере: конфигурация записана частично, reload не выполнен; таблицы не записаны.";
    // All 29 chunks are confirmed, but the next command, the read-back, gets no answer. The image
    // counts as written and not as checked.
    QTest::newRow("at the image's read-back")
        << reads + 29
        << "Дошло до контроллера: config — подтверждено 29 из 29 команд wrfile; reload не отправлен. В "
           "контроллере: конфигурация записана, но не проверена, reload не выполнен; таблицы не записаны.";
    // The read-back is answered and the reload is sent without an answer. The controller may or
    // may not have acted on it, so the message has to call the outcome unknown.
    QTest::newRow("at reload")
        << reads + 30
        << "Дошло до контроллера: config — подтверждено 29 из 29 команд wrfile, проверено чтением; reload "
           "отправлен, но не подтверждён. В контроллере: конфигурация записана, принята ли она — неизвестно "
           "(reload не подтверждён); таблицы не записаны: Р#1, Р#3, Р#4.";
    // The count is 5 reads, 31 commands for the image and reload, 51 for Р#1 with its read-back,
    // and 20 chunks of Р#3, which is 107 in all. Р#2 does not appear because its table is the same
    // as the controller's.
    QTest::newRow("in the second table")
        << reads + 31 + 51 + 20
        << "Дошло до контроллера: config — подтверждено 29 из 29 команд wrfile, проверено чтением; reload "
           "выполнен; tanks.tbl (Р#3) — подтверждено 20 из 50 команд wrfile. В контроллере: конфигурация "
           "записана, reload выполнен; таблицы записаны: Р#1; таблица Р#3 записана частично; не записаны: "
           "Р#4.";
}

void TestCliProgram::failedWriteSaysWhatReachedTheController()
{
    QFETCH(int, hangUpAfter);
    QFETCH(QString, written);

    SimulatedLine line;
    const QString held = FDir.filePath(QStringLiteral("hang-up-held.cfg"));
    QVERIFY(
        CliRunner::run({QStringLiteral("read"), QStringLiteral("--device"), line.device(), QStringLiteral("-o"), held})
            .status
        == 0);
    const QString file = FDir.filePath(QStringLiteral("hang-up.cfg"));
    // Three tables differ, so the write has a table that is finished, one that is interrupted and
    // one that is not begun for the last row to tell apart.
    raiseTopVolumes(held, file, {0, 2, 3});
    SimulatorFaults faults;
    faults.hangUpAfterCommands = hangUpAfter;
    line.simulator().setFaults(faults);

    const CliRun write = runOn(line, {QStringLiteral("write"), file});
    QCOMPARE(write.status, 1);
    // The error has two parts. This line names the operation and the device, with a reason that is
    // left unchecked, and the last line tells what reached the controller.
    QVERIFY2(
        write.failureLine().startsWith(QStringLiteral("tolv-conf-cli: запись в контроллер (%1): ").arg(line.device())),
        qPrintable(write.err));
    QCOMPARE(write.lastErrorLine(), written);
}

void TestCliProgram::noVerifySkipsTheReadBack()
{
    SimulatedLine line;
    ControllerSimulator& sim = line.simulator();
    const QString held = FDir.filePath(QStringLiteral("unverified-held.cfg"));
    QVERIFY(
        CliRunner::run({QStringLiteral("read"), QStringLiteral("--device"), line.device(), QStringLiteral("-o"), held})
            .status
        == 0);
    const QString file = FDir.filePath(QStringLiteral("unverified.cfg"));
    raiseTopVolumes(held, file, {0, 2, 3});
    // The list is cleared after the preparing read, so that its five reads are not counted with
    // the write's.
    sim.clearCommands();
    const CliRun write = runOn(line, {QStringLiteral("write"), file, QStringLiteral("--no-verify")});
    QVERIFY2(write.status == 0, qPrintable(write.err));
    const QList<QByteArray> commands = line.commandsSent();
    // Only the reads of what the write overwrites, before it.
    QCOMPARE(countOf(commands, "rdfile "), 5);
    QCOMPARE(countOf(commands.mid(5), "rdfile "), 0);
    // The three tables that differ; Р#2's is the controller's and is not written.
    QCOMPARE(commands.size(), 5 + 29 + 1 + 3 * 50);
}

void TestCliProgram::signalEndsTheWriteAtOnce_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("reason");
    QTest::newRow("Ctrl-C") << int(SIGINT) << QStringLiteral("прервано по Ctrl-C");
    QTest::newRow("SIGTERM") << int(SIGTERM) << QStringLiteral("прервано сигналом SIGTERM");
    QTest::newRow("SIGHUP") << int(SIGHUP) << QStringLiteral("прервано сигналом SIGHUP");
}

void TestCliProgram::signalEndsTheWriteAtOnce()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, reason);

    // The file comes from a second controller with the same seed. The command list of the
    // interrupted one then starts empty and holds nothing but the write's commands.
    SimulatedLine source;
    const QString held = FDir.filePath(QStringLiteral("interrupted-held.cfg"));
    QVERIFY(CliRunner::run(
                {QStringLiteral("read"), QStringLiteral("--device"), source.device(), QStringLiteral("-o"), held})
                .status
            == 0);
    const QString file = FDir.filePath(QStringLiteral("interrupted.cfg"));
    raiseTopVolumes(held, file, {0, 2, 3});

    // A controller that answers the first commands, then falls silent: the signal must end
    // the command that waits, not the silence time-out.
    SimulatedLine line;
    ControllerSimulator& sim = line.simulator();
    // Five reads of what the write overwrites come first.
    sim.setFaults(silentAfter(5 + 5));
    // QProcess is used directly because the test must act while the program runs and needs its
    // process id.
    QProcess process;
    process.setProcessEnvironment(CliRunner::environment());
    // The time-out of 20 seconds is far above the 2 seconds allowed below, so an end in time can
    // only come from the signal.
    process.start(QStringLiteral(TOLV_CLI_PATH), {QStringLiteral("write"), file, QStringLiteral("--device"),
                                                  line.device(), QStringLiteral("--timeout"), QStringLiteral("20000")});
    QVERIFY(process.waitForStarted());
    QDeadlineTimer deadline(10000);
    // The signal must fall while the eleventh command waits. Sent earlier, it would find fewer
    // chunks confirmed and the expected message would not match. The deadline keeps a broken run
    // from looping here for ever.
    while (sim.commands().size() < 11 && !deadline.hasExpired())
        QThread::msleep(5);
    QCOMPARE(sim.commands().size(), 11);
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(process.processId()), signalNumber);
    QVERIFY(process.waitForFinished(5000));
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));

    // The status is 130 for all three signals, not a different one for each.
    QCOMPARE(process.exitCode(), 130);
    // The trim removes the final line break, so that the last item is the last message and not an
    // empty string.
    const QStringList err = QString::fromLocal8Bit(process.readAllStandardError()).trimmed().split(QLatin1Char('\n'));
    // The image is only partly written at this point, so the controller must not be told to load
    // it.
    QVERIFY(!sim.commands().contains("reload"));
    QCOMPARE(err.at(err.size() - 2),
             QStringLiteral("tolv-conf-cli: запись в контроллер (%1): %2").arg(line.device(), reason));
    // Six chunks were sent but only five were answered, and the message counts the confirmed ones.
    QCOMPARE(err.last(), QStringLiteral("Дошло до контроллера: config — подтверждено 5 из 29 команд wrfile; reload не "
                                        "отправлен. В контроллере: конфигурация записана частично, reload не выполнен; "
                                        "таблицы не записаны."));
}

// A FIFO nobody reads holds the save of a finished read in open; a signal must end it.
void TestCliProgram::signalEndsTheWaitForAFifoReader()
{
    SimulatedLine line;
    const QString fifo = FDir.filePath(QStringLiteral("out.fifo"));
    // Opening a FIFO for writing waits until some process opens it for reading. None does here,
    // which holds the program at the very start of its save.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess process;
    process.setProcessEnvironment(CliRunner::environment());
    process.start(QStringLiteral(TOLV_CLI_PATH),
                  {QStringLiteral("read"), QStringLiteral("--device"), line.device(), QStringLiteral("-o"), fifo});
    QVERIFY(process.waitForStarted());
    // The configuration and the seed's four tables, then the save.
    QDeadlineTimer deadline(10000);
    // The fifth command shows that the last table has been asked for, not that its answer has been
    // taken in.
    while (line.simulator().commands().size() < 5 && !deadline.hasExpired())
        QThread::msleep(5);
    // The pause lets the program receive the last table and reach the open. A signal during the
    // read would end the run with a different message.
    QThread::msleep(300);
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(5000));
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(process.exitCode(), 130);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    // The reason must be the text for EINTR: the signal breaks off the waiting open, and the
    // program reports that as a failed save and does not open the file again.
    QVERIFY2(err.contains(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(fifo, SystemError::text(EINTR))),
             qPrintable(err));
}

// A value that does not fit its field is reported by show and stops write unless forced.
void TestCliProgram::valuesThatDoNotFitAreNotWritten()
{
    SimulatedLine line;
    ControllerSimulator& sim = line.simulator();
    const QString file = FDir.filePath(QStringLiteral("too-high.cfg"));
    QVERIFY(runOn(line, {QStringLiteral("read"), QStringLiteral("-o"), file}).status == 0);
    // The second group is the tank's index and the third is its hmax. Only the third group's span
    // is replaced, so the rest of the file stays as the program wrote it.
    static const QRegularExpression firstHmax(QStringLiteral("(<item index=\"(\\d+)\"[^>]* hmax=\")(-?\\d+)\""));
    // Latin-1 maps each byte to one character and back. The file's bytes therefore survive the
    // trip whatever their encoding.
    QString xml = QString::fromLatin1(readFile(file));
    const QRegularExpressionMatch match = firstHmax.match(xml);
    QVERIFY(match.hasMatch());
    xml.replace(match.capturedStart(3), match.capturedLength(3), QStringLiteral("70000"));
    writeFile(file, xml.toLatin1());
    // The field has 16 bits, so 70000 wraps to 70000 - 65536 = 4464. The index in the file counts
    // from zero and the message counts tanks from one, hence the added 1.
    const QString problem = QStringLiteral("tolv-conf-cli: %1: Резервуар %2, hmax: 70000 не помещается в поле (int16), "
                                           "записано 4464")
                                .arg(file)
                                .arg(match.captured(2).toInt() + 1);

    const CliRun show = CliRunner::run({QStringLiteral("show"), file});
    // For show the value is a warning: the sheet is still printed and the status stays 0.
    QCOMPARE(show.status, 0);
    QVERIFY(!show.out.isEmpty());
    QVERIFY2(show.err.contains(problem), qPrintable(show.err));

    sim.clearCommands();
    const CliRun refused = runOn(line, {QStringLiteral("write"), file});
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains(problem), qPrintable(refused.err));
    QVERIFY2(refused.lastErrorLine().contains(QStringLiteral("в контроллер ничего не отправлено")),
             qPrintable(refused.err));
    // The refusal comes before the first command, so even the reads of what would be overwritten
    // are absent.
    QCOMPARE(sim.commands(), QList<QByteArray> {});

    // The same file goes through when forced, and the reload shows that the write got past the
    // image.
    const CliRun forced = runOn(line, {QStringLiteral("write"), file, QStringLiteral("--force")});
    QVERIFY2(forced.status == 0, qPrintable(forced.err));
    QVERIFY(sim.commands().contains("reload"));
}

void TestCliProgram::demoReadGivesTheSeededStation()
{
    const QString file = FDir.filePath(QStringLiteral("demo.cfg"));
    const QString state = CliRunner::home().filePath(QStringLiteral(".local/share/tolv-conf/demo"));
    // The demo controller keeps its files in this folder between runs. Removing it makes the demo
    // start from the seed and not from what an earlier run left.
    QDir(state).removeRecursively();

    // Every active tank's table at 9600 baud: some 15 s.
    const CliRun run =
        CliRunner::runProgram(QStringLiteral(TOLV_CLI_PATH),
                              {QStringLiteral("--demo"), QStringLiteral("read"), QStringLiteral("-o"), file}, 60000);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    TTerminalConfig config;
    TankTables tables;
    ConfigDocument::fromFile(file).Apply(config, tables, ConfigFile::DefaultLegacyOperPsw);
    // The two comparisons differ on purpose. The file holds only the records' fields, so its image
    // has zeros in the unused bytes, while the demo's own copy must still match the seed byte for
    // byte after a read.
    QCOMPARE(ConfigImage::fromConfig(config), withUnusedZero(StationSeed::configImage()));
    QCOMPARE(readFile(state + QStringLiteral("/config")), StationSeed::configImage());
    // Running the demo must not create a settings file. The check relies on no other test having
    // made one in this shared home.
    QVERIFY(!QFile::exists(CliRunner::home().filePath(QStringLiteral(".config/tolv-conf/tolv_conf.ini"))));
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
        // An empty file is enough, because its presence beside the program is what decides which
        // path the help names. It is closed at the end of this block, before the program starts.
        QVERIFY(ini.open(QIODevice::WriteOnly));
    }
    const CliRun run = CliRunner::runProgram(program, {QStringLiteral("--help")});
    QCOMPARE(run.status, 0);
    const QString named =
        besideProgram ? beside : CliRunner::home().filePath(QStringLiteral(".config/tolv-conf/tolv_conf.ini"));
    // The path has to fill a line of its own after four spaces. With the line breaks in the
    // search, a longer path that merely contains this one does not match.
    QVERIFY2(QString::fromLocal8Bit(run.out).contains(QStringLiteral("\n    ") + named + QLatin1Char('\n')),
             run.out.constData());
}

void TestCliProgram::writeKeepsVersionsShowingTheOneChange()
{
    SimulatedLine line;
    const QString held = FDir.filePath(QStringLiteral("held.cfg"));
    const CliRun read = runOn(line, {QStringLiteral("read"), QStringLiteral("-o"), held});
    QVERIFY(read.status == 0);
    const QStringList readVersion = versionsNamedIn(read.err);
    QCOMPARE(readVersion.size(), 1);
    const QString edited = FDir.filePath(QStringLiteral("edited.cfg"));
    // The new Hmax is above the old one, so changeHmax also adds points to the table of Р#1, and
    // the write has a table to send as well as the image.
    changeHmax(held, edited, 2600);
    const QString change = QStringLiteral("Резервуары, Р#1, Hmax: 2500 → 2600");

    const CliRun write = runOn(line, {QStringLiteral("write"), edited});
    QVERIFY2(write.status == 0, qPrintable(write.err));
    // The output is split so that the change must be a whole line, not a part of some longer one.
    QVERIFY2(write.err.split(QLatin1Char('\n')).contains(change), qPrintable(write.err));
    // What the controller held is the version the read left; what it holds now is a new one.
    const QStringList written = versionsNamedIn(write.err);
    QCOMPARE(written.size(), 2);
    // The controller's contents had not changed since the read, so the same version is named again
    // and no second copy is made.
    QCOMPARE(written[0], readVersion[0]);
    QVERIFY(written[1] != written[0]);
    const QList<QByteArray> history = versions();
    QVERIFY2(history.value(0).startsWith(written[1].toUtf8()) && history.value(0).contains("Запись в контроллер: "),
             history.value(0).constData());

    // Comparing the file with the version shows that the archive kept what the read saved, not
    // just that an id was told.
    const CliRun same = CliRunner::run({QStringLiteral("diff"), held, QStringLiteral("АЗС_12@") + written[0]});
    QVERIFY2(same.status == 0, same.out.constData());
    QCOMPARE(same.out, QByteArray("нет различий\n"));
    // With one version and a device, diff compares it with the controller, so status 0 means that
    // the second version is what the controller now holds.
    const CliRun now = runOn(line, {QStringLiteral("diff"), QStringLiteral("АЗС_12@") + written[1]});
    QCOMPARE(now.status, 0);
    const CliRun change2 = CliRunner::run(
        {QStringLiteral("diff"), QStringLiteral("АЗС_12@") + written[0], QStringLiteral("АЗС_12@") + written[1]});
    QCOMPARE(change2.status, 1);
    // Only the beginning is compared, because the points added to the table may be listed after
    // the Hmax line.
    QVERIFY2(change2.out.startsWith((change + QLatin1Char('\n')).toUtf8()), change2.out.constData());
}

void TestCliProgram::dryRunSendsNoWrite()
{
    SimulatedLine line;
    ControllerSimulator& sim = line.simulator();
    const QString held = FDir.filePath(QStringLiteral("dry-held.cfg"));
    QVERIFY(runOn(line, {QStringLiteral("read"), QStringLiteral("-o"), held}).status == 0);
    const QString edited = FDir.filePath(QStringLiteral("dry-edited.cfg"));
    changeHmax(held, edited, 2400);
    // The history is taken after the read, which keeps a version of its own, so that a difference
    // later could come only from the dry run.
    const QList<QByteArray> before = versions();
    sim.clearCommands();

    const CliRun dry = runOn(line, {QStringLiteral("write"), edited, QStringLiteral("--dry-run")});
    QVERIFY2(dry.status == 0, qPrintable(dry.err));
    // In a dry run the list of changes is the result, so it goes to standard output. A real write
    // puts it on standard error.
    QVERIFY(dry.out.startsWith("Резервуары, Р#1, Hmax: 2500 → 2400\n"));
    // Reads are allowed, since the changes are found by comparing with the controller. What must
    // be missing is the write commands and the reload.
    QCOMPARE(countOf(sim.commands(), "wrfile"), 0);
    QVERIFY(!sim.commands().contains("reload"));
    QVERIFY(versionsNamedIn(dry.err).isEmpty());
    QCOMPARE(versions(), before);
}

void TestCliProgram::noBackup()
{
    SimulatedLine line;
    const QString held = FDir.filePath(QStringLiteral("nb.cfg"));
    QVERIFY(runOn(line, {QStringLiteral("read"), QStringLiteral("-o"), held}).status == 0);
    // The file is the one just read, so the write changes no setting. It still sends the image and
    // reloads, and it still keeps the version of what it left.
    const CliRun write = runOn(line, {QStringLiteral("write"), held, QStringLiteral("--no-backup")});
    QVERIFY2(write.status == 0, qPrintable(write.err));
    // Only what the controller holds after the write.
    QCOMPARE(versionsNamedIn(write.err).size(), 1);
    QCOMPARE(line.simulator().reloadCount(), 1);
}

void TestCliProgram::noWriteWithoutACopyOfWhatItOverwrites_data()
{
    QTest::addColumn<bool>("full");
    // A file in the data folder's place stops every write, even root's.
    QTest::newRow("data folder unwritable") << false;
    QTest::newRow("data folder full") << true;
}

// Neither the archive nor a backup file can keep what the controller holds: nothing is sent
// unless --no-backup says so.
void TestCliProgram::noWriteWithoutACopyOfWhatItOverwrites()
{
    QFETCH(bool, full);

    SimulatedLine line;
    const QString held = FDir.filePath(QStringLiteral("nc-held.cfg"));
    QVERIFY(runOn(line, {QStringLiteral("read"), QStringLiteral("-o"), held}).status == 0);
    const QString edited = FDir.filePath(QStringLiteral("nc-edited.cfg"));
    changeHmax(held, edited, 2400);

    // The data folder is about to be made unusable, so the runs get a home of their own and the
    // shared one stays as it was.
    QTemporaryDir ownHome;
    // The small file system is made only for the full case. It is declared out here because it
    // must stay in place until both runs are over.
    std::optional<SmallFileSystem> small;
    QString home = ownHome.path();
    if (full) {
        small.emplace();
        if (!small->valid())
            QSKIP(qPrintable(small->reason()));
        home = small->filePath(QString());
        // The folder has to be made before the space is used up, because afterwards there may be
        // no room even for that.
        QVERIFY(QDir(home).mkpath(QStringLiteral(".local/share/tolv-conf")));
        small->fill();
    } else {
        QVERIFY(QDir(home).mkpath(QStringLiteral(".local/share")));
        writeFile(QDir(home).filePath(QStringLiteral(".local/share/tolv-conf")), "not a folder");
    }
    const QStringList device {QStringLiteral("--device"), line.device(), QStringLiteral("--timeout"), kTimeout};
    line.simulator().clearCommands();

    const CliRun refused = CliRunner::runInHome(home, QStringLiteral(TOLV_CLI_PATH),
                                                QStringList {QStringLiteral("write"), edited} + device);
    QVERIFY2(refused.status == 1, qPrintable(refused.err));
    QVERIFY2(refused.failureLine().startsWith(QStringLiteral("tolv-conf-cli: в контроллер ничего не отправлено: ")),
             qPrintable(refused.err));
    // Both reasons: the archive's and the backup folder's.
    QVERIFY2(refused.failureLine().contains(QStringLiteral("tolv-conf/archive"))
                 && refused.failureLine().contains(QStringLiteral("tolv-conf/backups")),
             qPrintable(refused.err));
    // The reads come before the attempt to keep them, so the command list need not be empty. Only
    // write commands are ruled out.
    QCOMPARE(countOf(line.commandsSent(), "wrfile"), 0);

    const CliRun forced =
        CliRunner::runInHome(home, QStringLiteral(TOLV_CLI_PATH),
                             QStringList {QStringLiteral("write"), edited, QStringLiteral("--no-backup")} + device);
    QVERIFY2(forced.status == 0, qPrintable(forced.err));
    QVERIFY(countOf(line.commandsSent(), "wrfile") > 0);
    // The simulator has counted both runs, so a single reload also shows that the refused one did
    // not cause any.
    QCOMPARE(line.simulator().reloadCount(), 1);
    // What the write left is not kept either; the write stands, with a warning.
    QVERIFY2(forced.err.contains(QStringLiteral("tolv-conf-cli: записанное не сохранено в архиве: ")),
             qPrintable(forced.err));
}

// Only the chunk of the image that holds the change goes out; the image is still read back
// whole and reloaded.
void TestCliProgram::changedOnlyWritesTheChangedChunk()
{
    SimulatedLine line;
    ControllerSimulator& sim = line.simulator();
    const QString held = FDir.filePath(QStringLiteral("co-held.cfg"));
    QVERIFY(runOn(line, {QStringLiteral("read"), QStringLiteral("-o"), held}).status == 0);
    // A lower hmax leaves Р#1's table as the controller holds it up there: it is not written.
    const QString edited = FDir.filePath(QStringLiteral("co-edited.cfg"));
    changeHmax(held, edited, 2400);
    sim.clearCommands();

    const CliRun write = runOn(line, {QStringLiteral("write"), edited, QStringLiteral("--changed-only")});
    QVERIFY2(write.status == 0, qPrintable(write.err));
    const QList<QByteArray> commands = line.commandsSent();
    // Five reads of what the write overwrites; Р#1's hmax sits at byte 279.
    QCOMPARE(commands.mid(5), (QList<QByteArray> {commands.value(5), "rdfile config 0 0", "reload"}));
    // Chunks are 32 bytes long, so byte 279 lies in chunk 279 / 32 = 8, which begins at 8 * 32 =
    // 256. The two bytes of hmax, 279 and 280, both fit in it, so one chunk is enough.
    QCOMPARE(writeOffsets(commands, "config"), QList<int> {256});
    // A comparison with the controller confirms that the one chunk was enough to make it hold the
    // edited file.
    QCOMPARE(runOn(line, {QStringLiteral("diff"), edited}).status, 0);
}

void TestCliProgram::diffExitStatus_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<SimulatorFaults>("faults");
    QTest::addColumn<int>("status");

    SimulatorFaults none;
    SimulatorFaults silent;
    silent.silentAfterCommands = 0;
    // {a} is read from the controller, {b} is {a} with one Hmax changed.
    QTest::newRow("same files") << "diff {a} {a}" << none << 0;
    QTest::newRow("different files") << "diff {a} {b}" << none << 1;
    QTest::newRow("file as the controller holds it") << "diff {a} --device {dev}" << none << 0;
    QTest::newRow("file unlike the controller") << "diff {b} --device {dev}" << none << 1;
    QTest::newRow("missing file") << "diff {a} {dir}/missing.cfg" << none << 2;
    QTest::newRow("silent controller") << "diff {a} --device {dev}" << silent << 2;
    QTest::newRow("two files and a device") << "diff {a} {b} --device {dev}" << none << 2;
}

void TestCliProgram::diffExitStatus()
{
    QFETCH(QString, arguments);
    QFETCH(SimulatorFaults, faults);
    QFETCH(int, status);

    SimulatedLine line;
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.cfg"));
    const QString b = dir.filePath(QStringLiteral("b.cfg"));
    QVERIFY(runOn(line, {QStringLiteral("read"), QStringLiteral("-o"), a}).status == 0);
    changeHmax(a, b, 1000);
    // Both files are ready by now, so a silent controller affects the comparison alone.
    line.simulator().setFaults(faults);

    QStringList words = QString(arguments)
                            .replace(QLatin1String("{a}"), a)
                            .replace(QLatin1String("{b}"), b)
                            .replace(QLatin1String("{dir}"), dir.path())
                            .replace(QLatin1String("{dev}"), line.device())
                            .split(QLatin1Char(' '));
    // The time-out goes only to runs that name a device, so comparing two files is tried without
    // it.
    if (words.contains(QLatin1String("--device")))
        words << QStringLiteral("--timeout") << kTimeout;
    const CliRun run = CliRunner::run(words);
    QVERIFY2(run.status == status, qPrintable(run.err + QString::fromUtf8(run.out)));
    // Standard output follows the status: one fixed line for no differences, the changes beginning
    // with Hmax for 1, and nothing for 2, so a failed comparison cannot be taken for an equal one.
    if (status == 0)
        QCOMPARE(run.out, QByteArray("нет различий\n"));
    else if (status == 1)
        QVERIFY2(run.out.startsWith("Резервуары, Р#1, Hmax: "), run.out.constData());
    else
        QVERIFY(run.out.isEmpty());
}

// The sheet of a file read from the controller, as PDF pages: the settings, then the tables.
void TestCliProgram::reportWritesTheStationSheet()
{
    SimulatedLine line;
    const QString cfg = FDir.filePath(QStringLiteral("report.cfg"));
    const QString pdf = FDir.filePath(QStringLiteral("report.pdf"));
    QCOMPARE(runOn(line, {QStringLiteral("read"), QStringLiteral("-o"), cfg}).status, 0);

    // The report is made from the saved file with no device given, so the controller takes no part
    // in it.
    const CliRun run = CliRunner::run({QStringLiteral("report"), cfg, QStringLiteral("-o"), pdf});
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.isEmpty());
    const QByteArray bytes = readFile(pdf);
    QVERIFY2(bytes.startsWith("%PDF-"), bytes.left(20).constData());
    // The line break is part of the search because "/Type /Pages", the entry for the page tree,
    // would match without it. Just the three real pages are counted.
    QCOMPARE(bytes.count("/Type /Page\n"), 3);
}

QTEST_GUILESS_MAIN(TestCliProgram)
#include "test_cli_program.moc"
