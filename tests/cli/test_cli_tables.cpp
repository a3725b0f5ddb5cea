// tolv-conf-cli's tables and checks, run as a program on files: a table goes out to CSV and
// back unchanged, a certificate comes in, and a station with errors is not written.
#include "config/ConfigFile.h"
#include "record/ConfigImage.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"
#include "sim/StationSeed.h"
#include "tests/support/TestFiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

struct Run {
    int status = -1;
    QByteArray out;
    QString err;
};

class TestCliTables : public QObject {
    Q_OBJECT

private slots:
    void init();
    void exportThenImportIsByteIdentical();
    void certificateComesIn();
    void tableThatFailsTheChecks_data();
    void tableThatFailsTheChecks();
    void stationWithErrorsIsNotWritten();

private:
    Run run(const QStringList& arguments) const;
    QString path(const QString& name) const { return FFolder->filePath(name); }

    // Replaced by init() before every test and data row; dropping the old object deletes its
    // folder with all files in it.
    std::unique_ptr<QTemporaryDir> FFolder;
};

Run TestCliTables::run(const QStringList& arguments) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Away from the user's own settings and demo controller.
    environment.insert(QStringLiteral("HOME"), FFolder->path());
    // Where XDG_CONFIG_HOME is set it wins over HOME/.config, so changing HOME alone would still
    // let the user's settings in.
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TOLV_CLI_PATH), arguments);
    // False on a timeout of 20 seconds and also when the program could not be started.
    if (!process.waitForFinished(20000))
        return {};
    return {process.exitCode(), process.readAllStandardOutput(),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// The demo station with its tables, as "read" saves it.
void TestCliTables::init()
{
    // tableThatFailsTheChecks() relies on this fresh folder: an out.cfg left by an earlier test
    // would break its check that none was written.
    FFolder = std::make_unique<QTemporaryDir>();
    TTerminalConfig config;
    const QByteArray image = StationSeed::configImage();
    ConfigImage::toConfig(image, config);
    const QByteArray tables = StationSeed::tankTables(image);
    TankTables cache;
    for (int i = 0; i < TankTables::Count; ++i) {
        cache[i].Loaded = config.tanks[i].active != 0;
        // The tables lie one after another as little-endian 32-bit values, so point 2 of the
        // second tank is at TankTable::Bytes + 8.
        for (int j = 0; j < TankTable::Points; ++j)
            cache[i].Volumes[size_t(j)] = qFromLittleEndian<qint32>(tables.constData() + i * TankTable::Bytes + 4 * j);
    }
    ConfigFile::WriteToFile(path(QStringLiteral("station.cfg")), config, cache);
}

void TestCliTables::exportThenImportIsByteIdentical()
{
    for (const QString& tank : {QStringLiteral("1"), QStringLiteral("2")}) {
        const Run exported = run({QStringLiteral("table"), QStringLiteral("export"),
                                  path(QStringLiteral("station.cfg")), QStringLiteral("--tank"), tank});
        QCOMPARE(exported.status, 0);
        // Levels start at 0 and go in steps of 10, so a table has height / 10 + 1 lines: the 251
        // of tank 1 end at 2500.
        QVERIFY(exported.out.startsWith("0;0\r\n10;"));
        // Tank 2 stands 3990 high: all 400 levels.
        QCOMPARE(exported.out.count('\n'), tank == QLatin1String("1") ? 251 : 400);
        writeFile(path(QStringLiteral("t.csv")), exported.out);
        const Run imported =
            run({QStringLiteral("table"), QStringLiteral("import"), path(QStringLiteral("station.cfg")),
                 QStringLiteral("--tank"), tank, path(QStringLiteral("t.csv")), QStringLiteral("-o"),
                 path(QStringLiteral("out.cfg"))});
        QCOMPARE(imported.status, 0);
        // Comparing the whole file also catches an import that disturbs another tank or setting.
        QCOMPARE(readFile(path(QStringLiteral("out.cfg"))), readFile(path(QStringLiteral("station.cfg"))));
    }
    QCOMPARE(run({QStringLiteral("table"), QStringLiteral("export"), path(QStringLiteral("station.cfg")),
                  QStringLiteral("--tank"), QStringLiteral("3"), QStringLiteral("-o"), path(QStringLiteral("t3.csv"))})
                 .status,
             0);
    QCOMPARE(readFile(path(QStringLiteral("t3.csv"))).count('\n'), 124);
    // Tank 5 is inactive in the demo station, so export has to refuse it by name instead of
    // printing a table.
    const Run off = run({QStringLiteral("table"), QStringLiteral("export"), path(QStringLiteral("station.cfg")),
                         QStringLiteral("--tank"), QStringLiteral("5")});
    QCOMPARE(off.status, 1);
    QVERIFY2(off.err.contains(QStringLiteral("резервуар 5 выключен")), qPrintable(off.err));
}

// A certificate every 50 mm in m³ with decimal commas, as a spreadsheet saves it.
void TestCliTables::certificateComesIn()
{
    // Written as byte escapes because a plain literal would carry the encoding of this source
    // file, not Windows-1251.
    QByteArray csv = "\xD3\xF0\xEE\xE2\xE5\xED\xFC;\xCE\xE1\xFA\xB8\xEC\r\n"; // "Уровень;Объём" in Windows-1251
    // Runs to 1250, past the tank's last level of 1230, so that level too lies between two
    // certificate points.
    for (int level = 0; level <= 1250; level += 50)
        csv += QByteArray::number(level) + ";"
               + QByteArray::number(level * level / 1000.0 + level * 0.01, 'f', 4).replace('.', ',') + "\r\n";
    writeFile(path(QStringLiteral("cert.csv")), csv);
    const Run imported = run({QStringLiteral("table"), QStringLiteral("import"), path(QStringLiteral("station.cfg")),
                              QStringLiteral("--tank"), QStringLiteral("3"), path(QStringLiteral("cert.csv")),
                              QStringLiteral("--factor"), QStringLiteral("1000"), QStringLiteral("-o"),
                              path(QStringLiteral("out.cfg"))});
    QCOMPARE(imported.status, 0);
    QVERIFY2(imported.err.contains(QStringLiteral("пропущено строк заголовка: 1")), qPrintable(imported.err));

    const Run exported = run({QStringLiteral("table"), QStringLiteral("export"), path(QStringLiteral("out.cfg")),
                              QStringLiteral("--tank"), QStringLiteral("3")});
    const QList<QByteArray> lines = exported.out.split('\n');
    // Splitting at \n leaves the \r, and the index is level / 10. At 50 the certificate says 2.5 +
    // 0.5 = 3 m³, which factor 1000 turns into 3000.
    QCOMPARE(lines.at(5), QByteArray("50;3000\r"));
    // Linear: 3000 + 8000 * 20 / 50 = 6200, whereas the formula behind the certificate would give
    // 5600 at 70.
    QCOMPARE(lines.at(7), QByteArray("70;6200\r")); // between 3000 at 50 and 11000 at 100
    // From 1452000 at 1200 and 1575000 at 1250: 1452000 + 123000 * 30 / 50 = 1525800.
    QCOMPARE(lines.at(123), QByteArray("1230;1525800\r"));
    const Run shown = run({QStringLiteral("show"), path(QStringLiteral("out.cfg"))});
    QVERIFY2(shown.out.contains("замечаний нет"), shown.out.constData());
}

// Qt Test pairs this with the test by the _data suffix and runs that test once per row, with
// init() before each.
void TestCliTables::tableThatFailsTheChecks_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("reason");

    QTest::newRow("falls") << QByteArray("0;1\n10;5\n20;3\n")
                           << "t.csv, строка 3: #20: Значение должно быть больше предыдущего";
    // The values rise correctly but end at 20, so the first level without a value, 30, is the one
    // reported.
    QTest::newRow("stops below hmax") << QByteArray("0;1\n10;2\n20;3\n") << "t.csv: #30: нет значения";
    QTest::newRow("not a number") << QByteArray("0;1\n10;x\n") << "t.csv: строка 2: \"x\" - не число";
}

void TestCliTables::tableThatFailsTheChecks()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, reason);
    writeFile(path(QStringLiteral("t.csv")), csv);
    const Run imported = run({QStringLiteral("table"), QStringLiteral("import"), path(QStringLiteral("station.cfg")),
                              QStringLiteral("--tank"), QStringLiteral("3"), path(QStringLiteral("t.csv")),
                              QStringLiteral("-o"), path(QStringLiteral("out.cfg"))});
    QCOMPARE(imported.status, 1);
    // An exact match, so a second message or a changed prefix fails too.
    QCOMPARE(imported.err.trimmed(), QStringLiteral("tolv-conf-cli: ") + reason);
    QVERIFY(!QFile::exists(path(QStringLiteral("out.cfg"))));
}

void TestCliTables::stationWithErrorsIsNotWritten()
{
    QByteArray xml = readFile(path(QStringLiteral("station.cfg")));
    // Replaces nothing if the saved attributes change order or spacing; the check of the show
    // output below would then fail.
    xml.replace("hmin=\"100\" hmax=\"2500\"", "hmin=\"5000\" hmax=\"2500\"");
    writeFile(path(QStringLiteral("bad.cfg")), xml);

    const Run shown = run({QStringLiteral("show"), path(QStringLiteral("bad.cfg"))});
    // Showing a station with errors still succeeds; the errors are part of the report on standard
    // output.
    QCOMPARE(shown.status, 0);
    QVERIFY2(shown.out.contains("Ошибка: Резервуары, Р#1, Hmin: 5000 мм не меньше Hmax 2500 мм"),
             shown.out.constData());

    // Refused before any line is opened: the port named does not exist.
    const Run written = run({QStringLiteral("write"), path(QStringLiteral("bad.cfg")), QStringLiteral("--device"),
                             path(QStringLiteral("no-such-line"))});
    QCOMPARE(written.status, 1);
    QVERIFY2(written.err.contains(QStringLiteral("проверка станции нашла ошибки")), qPrintable(written.err));
    QVERIFY2(!written.err.contains(QStringLiteral("no-such-line")), qPrintable(written.err));
    // With --force the same station gets past the check, and the port name in the error shows that
    // the program went on to open the line.
    const Run forced = run({QStringLiteral("write"), path(QStringLiteral("bad.cfg")), QStringLiteral("--device"),
                            path(QStringLiteral("no-such-line")), QStringLiteral("--force")});
    QVERIFY2(forced.err.contains(QStringLiteral("no-such-line")), qPrintable(forced.err));
}

} // namespace

// Needs no display. The moc include has to follow because the Q_OBJECT class is defined in this
// source file, not in a header.
QTEST_GUILESS_MAIN(TestCliTables)
#include "test_cli_tables.moc"
