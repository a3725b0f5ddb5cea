// The command line: what each form asks for, and the forms refused before any port is touched.
#include "cli/CliArguments.h"

#include <QTest>

using Command = CliArguments::Command;

class TestCliArguments : public QObject {
    Q_OBJECT
private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void historyOfOneStation();
    void forceOnlyWhenGiven();
    void demoInPlaceOfALine();
    void namesAsTyped();
    void tableCommands();
};

void TestCliArguments::accepted_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("timeoutMs");

    QTest::newRow("read by port") << QStringList {"read", "--port", "3", "-o", "a.cfg"} << int(Command::Read) << 3
                                  << QString() << "a.cfg" << 0;
    QTest::newRow("read by device, options first")
        << QStringList {"--device=/dev/ttyUSB0", "-o", "a.cfg", "read"} << int(Command::Read) << 0 << "/dev/ttyUSB0"
        << "a.cfg" << 0;
    QTest::newRow("read from the settings' port")
        << QStringList {"read", "--output=b.cfg"} << int(Command::Read) << 0 << QString() << "b.cfg" << 0;
    QTest::newRow("output as a separate word")
        << QStringList {"read", "--output", "c.cfg"} << int(Command::Read) << 0 << QString() << "c.cfg" << 0;
    QTest::newRow("write with time-out") << QStringList {"write", "a.cfg", "--port=2", "--timeout", "400"}
                                         << int(Command::Write) << 2 << QString() << "a.cfg" << 400;
    QTest::newRow("show") << QStringList {"show", "a.cfg"} << int(Command::Show) << 0 << QString() << "a.cfg" << 0;
    QTest::newRow("help wins over the rest")
        << QStringList {"read", "--help", "--port", "x"} << int(Command::Help) << 0 << QString() << QString() << 0;
    QTest::newRow("nothing but help") << QStringList {"help"} << int(Command::Help) << 0 << QString() << QString() << 0;
    QTest::newRow("diff of two files") << QStringList {"diff", "a.cfg", "b.cfg"} << int(Command::Diff) << 0 << QString()
                                       << "a.cfg" << 0;
    QTest::newRow("diff with the controller")
        << QStringList {"diff", "a.cfg", "--device", "/dev/x"} << int(Command::Diff) << 0 << "/dev/x"
        << "a.cfg" << 0;
    QTest::newRow("stations of the archive")
        << QStringList {"history"} << int(Command::History) << 0 << QString() << QString() << 0;
    QTest::newRow("archive sync") << QStringList {"archive", "sync"} << int(Command::ArchiveSync) << 0 << QString()
                                  << QString() << 0;
    QTest::newRow("version for show") << QStringList {"show", "АЗС_12@1a2b"} << int(Command::Show) << 0 << QString()
                                      << "АЗС_12@1a2b" << 0;
    QTest::newRow("-- before a name that looks like an option")
        << QStringList {"show", "--", "-a.cfg"} << int(Command::Show) << 0 << QString() << "-a.cfg" << 0;
    QTest::newRow("options before --, names after") << QStringList {"write", "--port", "2", "--", "--force"}
                                                    << int(Command::Write) << 2 << QString() << "--force" << 0;
    QTest::newRow("report") << QStringList {"report", "a.cfg", "-o", "a.pdf"} << int(Command::Report) << 0 << QString()
                            << "a.cfg" << 0;
}

void TestCliArguments::accepted()
{
    QFETCH(QStringList, arguments);
    const CliArguments parsed = CliArguments::parse(arguments);
    QTEST(int(parsed.command), "command");
    QTEST(parsed.port, "port");
    QTEST(parsed.device, "device");
    QTEST(parsed.file, "file");
    QTEST(parsed.timeoutMs, "timeoutMs");
}

void TestCliArguments::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named");

    QTest::newRow("no command") << QStringList {} << "команда";
    QTest::newRow("unknown command") << QStringList {"dump", "a.cfg"} << "dump";
    QTest::newRow("read without file") << QStringList {"read", "--port", "1"} << "-o";
    QTest::newRow("write without file") << QStringList {"write", "--port", "1"} << "write";
    QTest::newRow("two files") << QStringList {"write", "a.cfg", "b.cfg"} << "b.cfg";
    QTest::newRow("port zero") << QStringList {"read", "--port", "0", "-o", "a.cfg"} << "--port";
    QTest::newRow("port not a number") << QStringList {"read", "--port", "COM1", "-o", "a.cfg"} << "COM1";
    QTest::newRow("port and device") << QStringList {"read", "--port", "1", "--device", "/dev/x", "-o", "a"}
                                     << "--device";
    QTest::newRow("value missing") << QStringList {"write", "a.cfg", "--port"} << "--port";
    QTest::newRow("unknown option") << QStringList {"show", "a.cfg", "--verbose"} << "--verbose";
    QTest::newRow("show needs no line") << QStringList {"show", "a.cfg", "--port", "1"} << "show";
    QTest::newRow("-o with write") << QStringList {"write", "a.cfg", "-o", "b.cfg"} << "-o";
    QTest::newRow("--no-verify with read") << QStringList {"read", "-o", "a.cfg", "--no-verify"} << "--no-verify";
    QTest::newRow("--force with read") << QStringList {"read", "--force", "-o", "a.cfg"} << "--force";
    QTest::newRow("--force with show") << QStringList {"show", "a.cfg", "--force"} << "--force";
    QTest::newRow("--dry-run with read") << QStringList {"read", "-o", "a.cfg", "--dry-run"} << "--dry-run";
    QTest::newRow("--no-backup with diff") << QStringList {"diff", "a.cfg", "--no-backup"} << "--no-backup";
    QTest::newRow("--changed-only with read")
        << QStringList {"read", "-o", "a.cfg", "--changed-only"} << "--changed-only";
    QTest::newRow("diff without file") << QStringList {"diff", "--port", "1"} << "diff";
    QTest::newRow("diff of three files") << QStringList {"diff", "a.cfg", "b.cfg", "c.cfg"} << "c.cfg";
    QTest::newRow("diff of two files and a port") << QStringList {"diff", "a.cfg", "b.cfg", "--port", "1"} << "--port";
    QTest::newRow("time-out not a number") << QStringList {"write", "a.cfg", "--timeout", "1s"} << "--timeout";
    QTest::newRow("demo and port") << QStringList {"read", "--demo", "--port", "1", "-o", "a"} << "--demo";
    QTest::newRow("demo and device") << QStringList {"write", "a.cfg", "--demo", "--device", "/dev/x"} << "--demo";
    QTest::newRow("show needs no demo") << QStringList {"show", "a.cfg", "--demo"} << "show";
    QTest::newRow("archive without sync") << QStringList {"archive"} << "sync";
    QTest::newRow("archive push") << QStringList {"archive", "push"} << "push";
    QTest::newRow("history of two stations") << QStringList {"history", "a", "b"} << "\"b\"";
    QTest::newRow("history needs no line") << QStringList {"history", "--port", "1"} << "history";
    // "--flag=no" would otherwise act as the flag.
    QTest::newRow("--force=no") << QStringList {"write", "a.cfg", "--force=no"} << "--force не принимает значения";
    QTest::newRow("--no-verify=no") << QStringList {"write", "a.cfg", "--no-verify=no"} << "--no-verify не принимает";
    QTest::newRow("--no-backup=no") << QStringList {"write", "a.cfg", "--no-backup=no"} << "--no-backup не принимает";
    QTest::newRow("--dry-run=no") << QStringList {"write", "a.cfg", "--dry-run=no"} << "--dry-run не принимает";
    QTest::newRow("--demo=1") << QStringList {"read", "--demo=1", "-o", "a.cfg"} << "--demo не принимает";
    // An unset variable ("--device $DEV") must not fall back to the settings file's port.
    QTest::newRow("empty device") << QStringList {"read", "--device", "", "-o", "a.cfg"} << "--device: пустое значение";
    QTest::newRow("empty device after =") << QStringList {"read", "--device=", "-o", "a.cfg"} << "--device: пустое";
    QTest::newRow("empty output") << QStringList {"read", "-o", ""} << "-o: пустое значение";
    QTest::newRow("empty file name") << QStringList {"show", ""} << "имя файла: пустое значение";
    QTest::newRow("empty port") << QStringList {"read", "--port", "", "-o", "a.cfg"} << "--port";
    QTest::newRow("-- leaves no option") << QStringList {"write", "--", "a.cfg", "--force"} << "--force";
    QTest::newRow("report needs no line") << QStringList {"report", "a.cfg", "-o", "a.pdf", "--port", "1"} << "report";
    QTest::newRow("report of two files") << QStringList {"report", "a.cfg", "b.cfg", "-o", "a.pdf"} << "b.cfg";
}

void TestCliArguments::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    try {
        CliArguments::parse(arguments);
        QFAIL("accepted");
    } catch (const UsageError& error) {
        QVERIFY2(error.message().contains(named), qPrintable(error.message()));
    }
}

void TestCliArguments::historyOfOneStation()
{
    QCOMPARE(CliArguments::parse({"history", "АЗС №12"}).station, QStringLiteral("АЗС №12"));
    QCOMPARE(CliArguments::parse({"history"}).station, QString());
}

void TestCliArguments::forceOnlyWhenGiven()
{
    QVERIFY(CliArguments::parse({"write", "a.cfg", "--force"}).force);
    QVERIFY(!CliArguments::parse({"write", "a.cfg"}).force);
}

void TestCliArguments::demoInPlaceOfALine()
{
    const CliArguments read = CliArguments::parse({"--demo", "read", "-o", "a.cfg"});
    QCOMPARE(int(read.command), int(Command::Read));
    QVERIFY(read.demo);
    QCOMPARE(read.port, 0);
    QVERIFY(read.device.isEmpty());
    QVERIFY(!CliArguments::parse({"read", "-o", "a.cfg"}).demo);
}

// A name reaches the system as the bytes typed, or is refused: never another file's name.
void TestCliArguments::namesAsTyped()
{
    const char* typed[] = {"tolv-conf-cli", "show", "\xD0\x90\xD0\x97\xD0\xA1.cfg"};
    QCOMPARE(CliArguments::fromArgv(3, typed), (QStringList {"show", QStringLiteral("АЗС.cfg")}));
    const char* windows1251[] = {"tolv-conf-cli", "read", "-o", "\xC0\xC7\xD1.cfg"};
    try {
        CliArguments::fromArgv(4, windows1251);
        QFAIL("a name the system would get changed was accepted");
    } catch (const UsageError& error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("\"\\xC0\\xC7\\xD1.cfg\" - не в кодировке имён файлов")),
                 qPrintable(error.message()));
    }
}

void TestCliArguments::tableCommands()
{
    const CliArguments exported = CliArguments::parse({"table", "export", "a.cfg", "--tank", "3"});
    QCOMPARE(int(exported.command), int(Command::TableExport));
    QCOMPARE(exported.file, QStringLiteral("a.cfg"));
    QCOMPARE(exported.tank, 3);
    QVERIFY(exported.output.isEmpty());

    const CliArguments imported =
        CliArguments::parse({"table", "import", "a.cfg", "--tank=16", "t.csv", "--factor", "1000", "-o", "b.cfg"});
    QCOMPARE(int(imported.command), int(Command::TableImport));
    QCOMPARE(imported.file, QStringLiteral("a.cfg"));
    QCOMPARE(imported.tableFile, QStringLiteral("t.csv"));
    QCOMPARE(imported.output, QStringLiteral("b.cfg"));
    QCOMPARE(imported.factor, 1000.0);
    QCOMPARE(CliArguments::parse({"table", "import", "a.cfg", "--tank", "1", "t.csv", "--factor", "0,001", "-o", "b"})
                 .factor,
             0.001);

    const QList<QPair<QStringList, QString>> refused = {
        {{"table", "a.cfg", "--tank", "1"}, "export или import"},
        {{"table", "export", "a.cfg"}, "--tank"},
        {{"table", "export", "a.cfg", "--tank", "17"}, "17"},
        {{"table", "import", "a.cfg", "--tank", "1", "t.csv"}, "-o"},
        {{"table", "import", "a.cfg", "--tank", "1", "-o", "b.cfg"}, "CSV"},
        {{"table", "import", "a.cfg", "--tank", "1", "t.csv", "--factor", "0", "-o", "b"}, "--factor"},
        {{"table", "export", "a.cfg", "--tank", "1", "--factor", "2"}, "--factor"},
        {{"table", "export", "a.cfg", "--tank", "1", "--demo"}, "только с файлами"},
        {{"show", "a.cfg", "--tank", "1"}, "--tank"},
    };
    for (const auto& [arguments, named] : refused) {
        try {
            CliArguments::parse(arguments);
            QFAIL(qPrintable(arguments.join(QLatin1Char(' ')) + QStringLiteral(": accepted")));
        } catch (const UsageError& error) {
            QVERIFY2(error.message().contains(named), qPrintable(error.message()));
        }
    }
}

QTEST_GUILESS_MAIN(TestCliArguments)
#include "test_cli_arguments.moc"
