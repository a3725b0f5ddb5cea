// The command line: what each form asks for, and the forms refused before any port is touched.
#include "cli/CliArguments.h"

#include <QTest>

using Command = CliArguments::Command;

// Feeds word lists to CliArguments::parse() and checks either the fields it fills or the
// UsageError it throws. Two data tables carry most forms: accepted() compares the fields that many
// commands share, refused() looks for a telling piece of the message. The other tests cover what
// those columns leave out: station, force, demo, the table commands, and fromArgv(), which turns
// raw argv bytes into the list that parse() takes. No test opens a file or a port.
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

// Each row gives the words and the full expected result. Zero for port or timeoutMs and an empty
// device or file mean "not given", so a row also proves that parse() invents no value. The command
// is held as int, which spares registering the enum with Qt.
void TestCliArguments::accepted_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("timeoutMs");

    // A plain "a.cfg" fits a QString column because QTest turns a const char* into a QString,
    // reading it as UTF-8.
    QTest::newRow("read by port") << QStringList {QStringLiteral("read"), QStringLiteral("--port"), QStringLiteral("3"),
                                                  QStringLiteral("-o"), QStringLiteral("a.cfg")}
                                  << int(Command::Read) << 3 << QString() << "a.cfg" << 0;
    // The command need not come first: it is found among the words that are neither options nor
    // their values. The device uses the "=" form here, the output a separate word.
    QTest::newRow("read by device, options first")
        << QStringList {QStringLiteral("--device=/dev/ttyUSB0"), QStringLiteral("-o"), QStringLiteral("a.cfg"),
                        QStringLiteral("read")}
        << int(Command::Read) << 0 << QStringLiteral("/dev/ttyUSB0") << "a.cfg" << 0;
    // parse() does not look the port up. It leaves port 0 and device empty, which tells the caller
    // that no line was named.
    QTest::newRow("read from the settings' port")
        << QStringList {QStringLiteral("read"), QStringLiteral("--output=b.cfg")} << int(Command::Read) << 0
        << QString() << QStringLiteral("b.cfg") << 0;
    // Long form of -o; together with the row above it shows that "--output=b.cfg" and "--output
    // c.cfg" are read alike.
    QTest::newRow("output as a separate word")
        << QStringList {QStringLiteral("read"), QStringLiteral("--output"), QStringLiteral("c.cfg")}
        << int(Command::Read) << 0 << QString() << QStringLiteral("c.cfg") << 0;
    // Both option forms in one line, after the file name: port 2 comes from "--port=2", 400 from
    // the word after --timeout.
    QTest::newRow("write with time-out") << QStringList {QStringLiteral("write"), QStringLiteral("a.cfg"),
                                                         QStringLiteral("--port=2"), QStringLiteral("--timeout"),
                                                         QStringLiteral("400")}
                                         << int(Command::Write) << 2 << QString() << "a.cfg" << 400;
    QTest::newRow("show") << QStringList {QStringLiteral("show"), QStringLiteral("a.cfg")} << int(Command::Show) << 0
                          << QString() << QStringLiteral("a.cfg") << 0;
    // "--port x" alone would be refused, as COM1 is below. With --help present the bad value
    // raises no error, and port stays 0.
    QTest::newRow("help wins over the rest")
        << QStringList {QStringLiteral("read"), QStringLiteral("--help"), QStringLiteral("--port"), QStringLiteral("x")}
        << int(Command::Help) << 0 << QString() << QString() << 0;
    QTest::newRow("nothing but help") << QStringList {QStringLiteral("help")} << int(Command::Help) << 0 << QString()
                                      << QString() << 0;
    // file holds the first name only. The second has no column here; the row shows that diff
    // accepts it.
    QTest::newRow("diff of two files") << QStringList {QStringLiteral("diff"), QStringLiteral("a.cfg"),
                                                       QStringLiteral("b.cfg")}
                                       << int(Command::Diff) << 0 << QString() << "a.cfg" << 0;
    // One file and a line are the other legal pair for diff. Two files and a line together are
    // refused below.
    QTest::newRow("diff with the controller") << QStringList {QStringLiteral("diff"), QStringLiteral("a.cfg"),
                                                              QStringLiteral("--device"), QStringLiteral("/dev/x")}
                                              << int(Command::Diff) << 0 << QStringLiteral("/dev/x") << "a.cfg" << 0;
    QTest::newRow("stations of the archive")
        << QStringList {QStringLiteral("history")} << int(Command::History) << 0 << QString() << QString() << 0;
    // Two words form this one command. "archive" alone and "archive push" are refused below, so
    // the second word must be exactly sync.
    QTest::newRow("archive sync") << QStringList {QStringLiteral("archive"), QStringLiteral("sync")}
                                  << int(Command::ArchiveSync) << 0 << QString() << QString() << 0;
    // The station and version stay one string in file: parse() does not split at "@". The literal
    // holds Cyrillic and relies on the UTF-8 reading of a const char*.
    QTest::newRow("version for show") << QStringList {QStringLiteral("show"), QStringLiteral("АЗС_12@1a2b")}
                                      << int(Command::Show) << 0 << QString() << "АЗС_12@1a2b" << 0;
    // Without "--" the leading dash would make this an option; after it every word is taken as a
    // name.
    QTest::newRow("-- before a name that looks like an option")
        << QStringList {QStringLiteral("show"), QStringLiteral("--"), QStringLiteral("-a.cfg")} << int(Command::Show)
        << 0 << QString() << QStringLiteral("-a.cfg") << 0;
    // The port before "--" still counts, while "--force" after it becomes the file to write and
    // not the flag.
    QTest::newRow("options before --, names after")
        << QStringList {QStringLiteral("write"), QStringLiteral("--port"), QStringLiteral("2"), QStringLiteral("--"),
                        QStringLiteral("--force")}
        << int(Command::Write) << 2 << QString() << "--force" << 0;
    QTest::newRow("report") << QStringList {QStringLiteral("report"), QStringLiteral("a.cfg"), QStringLiteral("-o"),
                                            QStringLiteral("a.pdf")}
                            << int(Command::Report) << 0 << QString() << "a.cfg" << 0;
}

// QTEST compares with the column of the given name. A UsageError is not caught here, so a row that
// parse() refuses fails by the exception.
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

// named is a piece the message must contain, so that the user can see what to correct. Depending
// on the row it is the option, the command, the surplus word or the bad value. Keep it narrow: a
// piece found in other messages too would let a refusal for the wrong reason pass.
void TestCliArguments::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named");

    QTest::newRow("no command") << QStringList {} << "команда";
    QTest::newRow("unknown command") << QStringList {QStringLiteral("dump"), QStringLiteral("a.cfg")}
                                     << QStringLiteral("dump");
    // The line is complete, so what is missing is the place to save to, and the message must name
    // -o.
    QTest::newRow("read without file") << QStringList {QStringLiteral("read"), QStringLiteral("--port"),
                                                       QStringLiteral("1")}
                                       << QStringLiteral("-o");
    // No typed word is at fault here, so the message names the command that lacks its file.
    QTest::newRow("write without file") << QStringList {QStringLiteral("write"), QStringLiteral("--port"),
                                                        QStringLiteral("1")}
                                        << QStringLiteral("write");
    // The first name is fine; the message must point at the surplus one.
    QTest::newRow("two files") << QStringList {QStringLiteral("write"), QStringLiteral("a.cfg"),
                                               QStringLiteral("b.cfg")}
                               << QStringLiteral("b.cfg");
    // Zero is what port holds when none was given, so accepting it would make "--port 0" look like
    // no port at all.
    QTest::newRow("port zero") << QStringList {QStringLiteral("read"), QStringLiteral("--port"), QStringLiteral("0"),
                                               QStringLiteral("-o"), QStringLiteral("a.cfg")}
                               << QStringLiteral("--port");
    // The message must repeat the value typed, not just the option, or the user would not see what
    // was read as the number.
    QTest::newRow("port not a number") << QStringList {
        QStringLiteral("read"), QStringLiteral("--port"), QStringLiteral("COM1"), QStringLiteral("-o"),
        QStringLiteral("a.cfg")} << QStringLiteral("COM1");
    // Either one alone names the line; with both there is no rule for which wins, so the pair is
    // refused.
    QTest::newRow("port and device") << QStringList {QStringLiteral("read"),   QStringLiteral("--port"),
                                                     QStringLiteral("1"),      QStringLiteral("--device"),
                                                     QStringLiteral("/dev/x"), QStringLiteral("-o"),
                                                     QStringLiteral("a")}
                                     << "--device";
    // The option is the last word. It must not pass as if it had not been typed, which would leave
    // port at 0.
    QTest::newRow("value missing") << QStringList {QStringLiteral("write"), QStringLiteral("a.cfg"),
                                                   QStringLiteral("--port")}
                                   << QStringLiteral("--port");
    // An unknown option is an error of its own and must not be taken for a second file name.
    QTest::newRow("unknown option") << QStringList {QStringLiteral("show"), QStringLiteral("a.cfg"),
                                                    QStringLiteral("--verbose")}
                                    << QStringLiteral("--verbose");
    // The message names the command, since --port itself is valid and it is show that has no use
    // for a line.
    QTest::newRow("show needs no line") << QStringList {QStringLiteral("show"), QStringLiteral("a.cfg"),
                                                        QStringLiteral("--port"), QStringLiteral("1")}
                                        << QStringLiteral("show");
    QTest::newRow("-o with write") << QStringList {QStringLiteral("write"), QStringLiteral("a.cfg"),
                                                   QStringLiteral("-o"), QStringLiteral("b.cfg")}
                                   << QStringLiteral("-o");
    // This row and those down to --changed-only give an option to a command it does not belong to.
    // They are refused rather than ignored: a user who typed --dry-run would otherwise believe it
    // had taken effect.
    QTest::newRow("--no-verify with read") << QStringList {QStringLiteral("read"), QStringLiteral("-o"),
                                                           QStringLiteral("a.cfg"), QStringLiteral("--no-verify")}
                                           << QStringLiteral("--no-verify");
    QTest::newRow("--force with read") << QStringList {QStringLiteral("read"), QStringLiteral("--force"),
                                                       QStringLiteral("-o"), QStringLiteral("a.cfg")}
                                       << QStringLiteral("--force");
    QTest::newRow("--force with show") << QStringList {QStringLiteral("show"), QStringLiteral("a.cfg"),
                                                       QStringLiteral("--force")}
                                       << QStringLiteral("--force");
    QTest::newRow("--dry-run with read") << QStringList {QStringLiteral("read"), QStringLiteral("-o"),
                                                         QStringLiteral("a.cfg"), QStringLiteral("--dry-run")}
                                         << QStringLiteral("--dry-run");
    QTest::newRow("--no-backup with diff")
        << QStringList {QStringLiteral("diff"), QStringLiteral("a.cfg"), QStringLiteral("--no-backup")}
        << QStringLiteral("--no-backup");
    QTest::newRow("--changed-only with read") << QStringList {QStringLiteral("read"), QStringLiteral("-o"),
                                                              QStringLiteral("a.cfg"), QStringLiteral("--changed-only")}
                                              << QStringLiteral("--changed-only");
    // The line gives only one side of the comparison; the other must come from a file.
    QTest::newRow("diff without file") << QStringList {QStringLiteral("diff"), QStringLiteral("--port"),
                                                       QStringLiteral("1")}
                                       << QStringLiteral("diff");
    // Two names are the most diff takes, so the third is the one reported.
    QTest::newRow("diff of three files") << QStringList {QStringLiteral("diff"), QStringLiteral("a.cfg"),
                                                         QStringLiteral("b.cfg"), QStringLiteral("c.cfg")}
                                         << QStringLiteral("c.cfg");
    // The two files already fill both sides, leaving nothing for the port to supply. Here the
    // option is named, because diff does accept --port with a single file.
    QTest::newRow("diff of two files and a port")
        << QStringList {QStringLiteral("diff"), QStringLiteral("a.cfg"), QStringLiteral("b.cfg"),
                        QStringLiteral("--port"), QStringLiteral("1")}
        << QStringLiteral("--port");
    // The whole word must be a number. A reading that stopped at the first letter would take "1s"
    // as 1.
    QTest::newRow("time-out not a number") << QStringList {QStringLiteral("write"), QStringLiteral("a.cfg"),
                                                           QStringLiteral("--timeout"), QStringLiteral("1s")}
                                           << QStringLiteral("--timeout");
    // --demo stands in the place of a line, so it conflicts with --port here and with --device in
    // the next row. Both messages name --demo.
    QTest::newRow("demo and port") << QStringList {QStringLiteral("read"),   QStringLiteral("--demo"),
                                                   QStringLiteral("--port"), QStringLiteral("1"),
                                                   QStringLiteral("-o"),     QStringLiteral("a")}
                                   << QStringLiteral("--demo");
    QTest::newRow("demo and device") << QStringList {
        QStringLiteral("write"), QStringLiteral("a.cfg"), QStringLiteral("--demo"), QStringLiteral("--device"),
        QStringLiteral("/dev/x")} << QStringLiteral("--demo");
    QTest::newRow("show needs no demo") << QStringList {QStringLiteral("show"), QStringLiteral("a.cfg"),
                                                        QStringLiteral("--demo")}
                                        << QStringLiteral("show");
    // The message offers the missing word, while the next row repeats the wrong one that was
    // typed.
    QTest::newRow("archive without sync") << QStringList {QStringLiteral("archive")} << QStringLiteral("sync");
    QTest::newRow("archive push") << QStringList {QStringLiteral("archive"), QStringLiteral("push")}
                                  << QStringLiteral("push");
    // The quotes belong to the expected piece: a bare b could turn up elsewhere in the message, a
    // quoted one is the surplus station.
    QTest::newRow("history of two stations")
        << QStringList {QStringLiteral("history"), QStringLiteral("a"), QStringLiteral("b")} << QStringLiteral("\"b\"");
    QTest::newRow("history needs no line")
        << QStringList {QStringLiteral("history"), QStringLiteral("--port"), QStringLiteral("1")}
        << QStringLiteral("history");
    // "--flag=no" would otherwise act as the flag.
    QTest::newRow("--force=no") << QStringList {QStringLiteral("write"), QStringLiteral("a.cfg"),
                                                QStringLiteral("--force=no")}
                                << QStringLiteral("--force не принимает значения");
    // The expected piece goes on past the option's name to say that it takes no value. The name
    // alone would also match a message that refuses the option for another reason.
    QTest::newRow("--no-verify=no") << QStringList {QStringLiteral("write"), QStringLiteral("a.cfg"),
                                                    QStringLiteral("--no-verify=no")}
                                    << QStringLiteral("--no-verify не принимает");
    QTest::newRow("--no-backup=no") << QStringList {QStringLiteral("write"), QStringLiteral("a.cfg"),
                                                    QStringLiteral("--no-backup=no")}
                                    << QStringLiteral("--no-backup не принимает");
    QTest::newRow("--dry-run=no") << QStringList {QStringLiteral("write"), QStringLiteral("a.cfg"),
                                                  QStringLiteral("--dry-run=no")}
                                  << QStringLiteral("--dry-run не принимает");
    QTest::newRow("--demo=1") << QStringList {QStringLiteral("read"), QStringLiteral("--demo=1"), QStringLiteral("-o"),
                                              QStringLiteral("a.cfg")}
                              << QStringLiteral("--demo не принимает");
    // An unset variable ("--device $DEV") must not fall back to the settings file's port.
    QTest::newRow("empty device") << QStringList {QStringLiteral("read"), QStringLiteral("--device"),
                                                  QStringLiteral(""), QStringLiteral("-o"), QStringLiteral("a.cfg")}
                                  << QStringLiteral("--device: пустое значение");
    // Nothing after "=" must end the same way as an empty separate word.
    QTest::newRow("empty device after =") << QStringList {QStringLiteral("read"), QStringLiteral("--device="),
                                                          QStringLiteral("-o"), QStringLiteral("a.cfg")}
                                          << QStringLiteral("--device: пустое");
    // An empty -o differs from a missing one: the message speaks of an empty value, where "read
    // without file" asks for the option.
    QTest::newRow("empty output") << QStringList {QStringLiteral("read"), QStringLiteral("-o"), QStringLiteral("")}
                                  << QStringLiteral("-o: пустое значение");
    // An empty word still counts as a name given, so the complaint is about its value and not
    // about a missing file.
    QTest::newRow("empty file name") << QStringList {QStringLiteral("show"), QStringLiteral("")}
                                     << QStringLiteral("имя файла: пустое значение");
    QTest::newRow("empty port") << QStringList {QStringLiteral("read"), QStringLiteral("--port"), QStringLiteral(""),
                                                QStringLiteral("-o"), QStringLiteral("a.cfg")}
                                << QStringLiteral("--port");
    // After "--" the word --force is a second file name, one too many for write. In the accepted
    // table the same word is the only name and passes.
    QTest::newRow("-- leaves no option") << QStringList {QStringLiteral("write"), QStringLiteral("--"),
                                                         QStringLiteral("a.cfg"), QStringLiteral("--force")}
                                         << QStringLiteral("--force");
    // report goes from file to file, so like show it refuses a line and names itself in the
    // message.
    QTest::newRow("report needs no line")
        << QStringList {QStringLiteral("report"), QStringLiteral("a.cfg"),  QStringLiteral("-o"),
                        QStringLiteral("a.pdf"),  QStringLiteral("--port"), QStringLiteral("1")}
        << QStringLiteral("report");
    QTest::newRow("report of two files") << QStringList {
        QStringLiteral("report"), QStringLiteral("a.cfg"), QStringLiteral("b.cfg"), QStringLiteral("-o"),
        QStringLiteral("a.pdf")} << QStringLiteral("b.cfg");
}

// QFAIL records the failure and returns, so an accepted row never reaches the check in the
// handler. Only UsageError is caught: an exception of another type fails the row instead of
// passing for a refusal.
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

// The name lands in station, not in file, with its space and number sign intact. Without a name
// station is empty, which is how the caller tells a list of stations from the history of one.
void TestCliArguments::historyOfOneStation()
{
    QCOMPARE(CliArguments::parse({QStringLiteral("history"), QStringLiteral("АЗС №12")}).station,
             QStringLiteral("АЗС №12"));
    QCOMPARE(CliArguments::parse({QStringLiteral("history")}).station, QString());
}

// Checks both directions: a flag that was on by default would pass the first line and be caught by
// the second.
void TestCliArguments::forceOnlyWhenGiven()
{
    QVERIFY(CliArguments::parse({QStringLiteral("write"), QStringLiteral("a.cfg"), QStringLiteral("--force")}).force);
    QVERIFY(!CliArguments::parse({QStringLiteral("write"), QStringLiteral("a.cfg")}).force);
}

void TestCliArguments::demoInPlaceOfALine()
{
    const CliArguments read = CliArguments::parse(
        {QStringLiteral("--demo"), QStringLiteral("read"), QStringLiteral("-o"), QStringLiteral("a.cfg")});
    QCOMPARE(int(read.command), int(Command::Read));
    QVERIFY(read.demo);
    // Port and device look just as they do when no line was given, so a caller has to look at demo
    // before it turns to the settings' port.
    QCOMPARE(read.port, 0);
    QVERIFY(read.device.isEmpty());
    QVERIFY(!CliArguments::parse({QStringLiteral("read"), QStringLiteral("-o"), QStringLiteral("a.cfg")}).demo);
}

// A name reaches the system as the bytes typed, or is refused: never another file's name.
void TestCliArguments::namesAsTyped()
{
    // The count 3 includes the program's name, which fromArgv() drops. The six escaped bytes are
    // the UTF-8 form of three Cyrillic letters, so two words come back, the second with those
    // letters decoded.
    const char* typed[] = {"tolv-conf-cli", "show", "\xD0\x90\xD0\x97\xD0\xA1.cfg"};
    QCOMPARE(CliArguments::fromArgv(3, typed), (QStringList {QStringLiteral("show"), QStringLiteral("АЗС.cfg")}));
    // The same three letters, one byte each in Windows-1251. These bytes are not valid UTF-8, and
    // decoding them with replacement characters would yield a name that no longer matches the
    // file.
    const char* windows1251[] = {"tolv-conf-cli", "read", "-o", "\xC0\xC7\xD1.cfg"};
    try {
        CliArguments::fromArgv(4, windows1251);
        QFAIL("a name the system would get changed was accepted");
    } catch (const UsageError& error) {
        // The message spells the bytes as \xC0\xC7\xD1, since they cannot be shown as letters, and
        // keeps the readable ".cfg" as it is.
        QVERIFY2(error.message().startsWith(QStringLiteral("\"\\xC0\\xC7\\xD1.cfg\" - не в кодировке имён файлов")),
                 qPrintable(error.message()));
    }
}

// The table commands fill tank, tableFile, factor and output, which the shared columns do not
// carry, so their accepted and refused forms are checked here together.
void TestCliArguments::tableCommands()
{
    const CliArguments exported =
        CliArguments::parse({QStringLiteral("table"), QStringLiteral("export"), QStringLiteral("a.cfg"),
                             QStringLiteral("--tank"), QStringLiteral("3")});
    QCOMPARE(int(exported.command), int(Command::TableExport));
    QCOMPARE(exported.file, QStringLiteral("a.cfg"));
    QCOMPARE(exported.tank, 3);
    // For export an empty output is legal and parse() leaves it empty. Import without -o is
    // refused in the list below.
    QVERIFY(exported.output.isEmpty());

    // Names are told apart by their order, not by their place among the options: a.cfg comes first
    // and is the station file, t.csv comes second and is the table. Tank 16 passes here and 17 is
    // refused below, which fixes the upper limit.
    const CliArguments imported =
        CliArguments::parse({QStringLiteral("table"), QStringLiteral("import"), QStringLiteral("a.cfg"),
                             QStringLiteral("--tank=16"), QStringLiteral("t.csv"), QStringLiteral("--factor"),
                             QStringLiteral("1000"), QStringLiteral("-o"), QStringLiteral("b.cfg")});
    QCOMPARE(int(imported.command), int(Command::TableImport));
    QCOMPARE(imported.file, QStringLiteral("a.cfg"));
    QCOMPARE(imported.tableFile, QStringLiteral("t.csv"));
    QCOMPARE(imported.output, QStringLiteral("b.cfg"));
    QCOMPARE(imported.factor, 1000.0);
    // A decimal comma is accepted: "0,001" means 0.001. Read as a thousands separator the comma
    // would give 1, and every imported value would be scaled wrongly.
    QCOMPARE(CliArguments::parse({QStringLiteral("table"), QStringLiteral("import"), QStringLiteral("a.cfg"),
                                  QStringLiteral("--tank"), QStringLiteral("1"), QStringLiteral("t.csv"),
                                  QStringLiteral("--factor"), QStringLiteral("0,001"), QStringLiteral("-o"),
                                  QStringLiteral("b")})
                 .factor,
             0.001);

    // Pairs of words and expected message piece, in the same sense as refused_data(). They cover a
    // missing export or import, a missing or too high tank, an import without its output or its
    // CSV, a zero factor, and options given to a command that has no use for them, such as
    // --factor with export or --tank with show.
    const QList<QPair<QStringList, QString>> refused = {
        {{QStringLiteral("table"), QStringLiteral("a.cfg"), QStringLiteral("--tank"), QStringLiteral("1")},
         QStringLiteral("export или import")},
        {{QStringLiteral("table"), QStringLiteral("export"), QStringLiteral("a.cfg")}, QStringLiteral("--tank")},
        {{QStringLiteral("table"), QStringLiteral("export"), QStringLiteral("a.cfg"), QStringLiteral("--tank"),
          QStringLiteral("17")},
         QStringLiteral("17")},
        {{QStringLiteral("table"), QStringLiteral("import"), QStringLiteral("a.cfg"), QStringLiteral("--tank"),
          QStringLiteral("1"), QStringLiteral("t.csv")},
         QStringLiteral("-o")},
        {{QStringLiteral("table"), QStringLiteral("import"), QStringLiteral("a.cfg"), QStringLiteral("--tank"),
          QStringLiteral("1"), QStringLiteral("-o"), QStringLiteral("b.cfg")},
         QStringLiteral("CSV")},
        {{QStringLiteral("table"), QStringLiteral("import"), QStringLiteral("a.cfg"), QStringLiteral("--tank"),
          QStringLiteral("1"), QStringLiteral("t.csv"), QStringLiteral("--factor"), QStringLiteral("0"),
          QStringLiteral("-o"), QStringLiteral("b")},
         QStringLiteral("--factor")},
        {{QStringLiteral("table"), QStringLiteral("export"), QStringLiteral("a.cfg"), QStringLiteral("--tank"),
          QStringLiteral("1"), QStringLiteral("--factor"), QStringLiteral("2")},
         QStringLiteral("--factor")},
        {{QStringLiteral("table"), QStringLiteral("export"), QStringLiteral("a.cfg"), QStringLiteral("--tank"),
          QStringLiteral("1"), QStringLiteral("--demo")},
         QStringLiteral("только с файлами")},
        {{QStringLiteral("show"), QStringLiteral("a.cfg"), QStringLiteral("--tank"), QStringLiteral("1")},
         QStringLiteral("--tank")},
    };
    // These are not data rows, so the first failure returns from the test and the later pairs are
    // not tried.
    for (const auto& [arguments, named] : refused) {
        try {
            CliArguments::parse(arguments);
            // With no row name to identify the pair, the words themselves go into the failure
            // text.
            QFAIL(qPrintable(arguments.join(QLatin1Char(' ')) + QStringLiteral(": accepted")));
        } catch (const UsageError& error) {
            QVERIFY2(error.message().contains(named), qPrintable(error.message()));
        }
    }
}

QTEST_GUILESS_MAIN(TestCliArguments)
#include "test_cli_arguments.moc"
