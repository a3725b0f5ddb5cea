// The ".cfg" file: what is written, how every value is read back, and the failure paths.
#include "base/SystemError.h"
#include "config/ConfigFile.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"
#include "tests/support/FailureText.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <pugixml.hpp>
#include <sys/resource.h>

using namespace ConfigLayout;

namespace {

// Writes configurations to ".cfg" files and reads them back, checking bytes, stored fields and
// messages. Saving goes through saveToBytes(), which returns what WriteToFile put on disk; loading
// goes through ConfigDocument, which first parses and then applies to a record and its tables.
// Most loading checks wrap a fragment with document() and look at the fields it should set.
// fullConfig() and fillTables() supply data with odd values on purpose, and the round trip and the
// full-disk checks share them. Failures are caught as text by failureText().
const QByteArray Diesel("\xC4\xD2"); // "ДТ" in Windows-1251

QString fixture(const char* name)
{
    return QStringLiteral(FIXTURES_DIR "/") + QLatin1String(name);
}

template <int N>
void set(ShortString<N>& field, const QByteArray& text)
{
    TTerminalConfig::SetShortString(text, field);
}

template <int N>
QByteArray get(const ShortString<N>& field)
{
    return TTerminalConfig::GetShortString(field);
}

// What the window does around a load: parse, then its ClearConfig, then apply.
void load(const QByteArray& xml, TTerminalConfig& config, TankTables& tables,
          const QByteArray& legacyOperPsw = ConfigFile::DefaultLegacyOperPsw)
{
    // Drops the list of problems that Apply returns; checks of that list call Apply themselves.
    ConfigDocument::fromBytes(xml, QStringLiteral("test.cfg")).Apply(config, tables, legacyOperPsw);
}

QByteArray document(const QByteArray& body)
{
    // The body goes in as raw bytes and must already be Windows-1251, as the declaration says.
    return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<configure>" + body + "</configure>\n";
}

// A record with every field set, active and inactive entries, odd values included.
TTerminalConfig fullConfig()
{
    TTerminalConfig config;
    config.Reset();
    set(config.azsinfo.organization, "\xCE\xCE\xCE \"<&>'\"");
    set(config.azsinfo.name, "\xC0\xC7\xD1 5");
    set(config.azsinfo.address, QByteArray(39, '\xE0'));
    // Every second fuel is active, with codes counted down from 65535, the largest value the
    // 16-bit field holds.
    for (int i = 0; i < FuelCount; i += 2) {
        config.fuels[i].active = 1;
        config.fuels[i].code = quint16(65535 - i);
        set(config.fuels[i].name, Diesel + QByteArray::number(i));
    }
    config.fuels[1].code = 92; // inactive: lost
    for (int i = 0; i < TankCount; ++i) {
        TTankRec& tank = config.tanks[i];
        // Tank 15 is off and tank 4 has the flag 7, which a load turns into 1.
        tank.active = i == 15 ? 0 : (i == 4 ? 7 : 1);
        tank.fuel_idx = qint8(i % 3 == 0 ? -1 : i % 10);
        // Even tanks have no gauge, yet port, address and H0 are filled for them below. Those
        // values are not saved, and the round trip expects them to come back as 0.
        tank.adapter_type = quint8(i % 2 == 0 ? 0 : 3);
        tank.adapter_comport_no = 2;
        tank.adapter_adr = quint8(200 + i);
        tank.adapter_h0 = qint16(-300 + i);
        tank.hmin = qint16(-i);
        // Covers the table limits: 5000 lies above the last level 3990, -1 leaves no level at all,
        // and the others end in 5, so that tank 2 with 205 has its last point at level 200.
        tank.hmax = qint16(i == 0 ? 5000 : (i == 1 ? -1 : 100 * i + 5));
    }
    for (int i = 0; i < PumpCount; ++i) {
        TPumpRec& pump = config.pumps[i];
        // Pump 7 is off and pump 6 has the flag 2, which is kept as it is but loses its nozzles on
        // loading.
        pump.active = quint8(i == 7 ? 0 : (i == 6 ? 2 : 1));
        pump.adapter_type = quint8(i % 2 == 0 ? 5 : 0);
        pump.adapter_comport_no = 4;
        pump.adapter_adr = quint8(i + 1);
        // Nozzle 5 has no tank; the remainder keeps the others within indexes 0 to 15.
        for (int n = 1; n <= NozzleCount; ++n)
            pump.SetNozzle(n, qint8(n == 5 ? -1 : (i + n) % 16));
    }
    config.modem.active = 1;
    config.modem.port = 3;
    set(config.modem.apn, "internet");
    set(config.modem.cusd, "*100#");
    set(config.modem.admin_tel, "+79001234567");
    config.printer = {1, 2, 3, 115200, 2, 1, 65535};
    config.www.active = 1;
    set(config.www.server, "azs.example.ru");
    config.www.port = 65535;
    set(config.www.dir, "/in");
    config.www.sync_time = 60;
    config.host = {1, 9, 4, -1, 1, 0, 500};
    set(config.users.admin_psw, "admin");
    set(config.users.oper_psw, "370524");
    return config;
}

void fillTables(TankTables& tables)
{
    for (int i = 0; i < TankTables::Count; ++i) {
        tables[i].Loaded = true;
        // Puts a negative volume at entries 3, 10, 17 and so on, so signs are tested as well; the
        // 1000 * i part makes a mix-up between tanks visible.
        for (int j = 0; j < TankTable::Points; ++j)
            tables[i].Volumes[size_t(j)] = (j % 7 == 3) ? -j : 1000 * i + j * 13;
    }
}

QByteArray saveToBytes(const TTerminalConfig& config, const TankTables& tables)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.cfg"));
    ConfigFile::WriteToFile(path, config, tables);
    QFile file(path);
    // An empty result means the file could not be opened, so a caller should check for it before
    // drawing conclusions from the content.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

// A slot with a partner ending in _data runs once for each row of it. The class has no fields:
// each slot makes its own records, so none relies on the order of the calls.
class TestConfigFile : public QObject {
    Q_OBJECT

private slots:
    void writtenDocument();
    void roundTripWithItsLosses();
    void tablePointsUpToHmax_data();
    void tablePointsUpToHmax();
    void calibrationPointByLevel_data();
    void calibrationPointByLevel();
    void tankItems_data();
    void tankItems();
    void pumpActiveRules_data();
    void pumpActiveRules();
    void integerAttribute_data();
    void integerAttribute();
    void fuels_data();
    void fuels();
    void olderLayout();
    void latin1DeclarationKeepsWindows1251Texts();
    void namesInAnyLetterCase();
    void missingSections();
    void absentAzsinfoAndPrinterKeepTheirValues();
    void textsCutToCapacity();
    void loadResetsTheTables();
    void unreadableFileFails_data();
    void unreadableFileFails();
    void failedWriteLeavesTheOldFile();
    void saveToAMissingFolderFails();
    void saveOnAFullDiskLeavesTheOldFile_data();
    void saveOnAFullDiskLeavesTheOldFile();
    void onlyConfigurationsLoad_data();
    void onlyConfigurationsLoad();
    void valuesThatDoNotFitAreReported_data();
    void valuesThatDoNotFitAreReported();
    void savedFileLoadsWithoutReport();
};

// The exact bytes of a small configuration: declaration, element and attribute order, texts.
void TestConfigFile::writtenDocument()
{
    TTerminalConfig config;
    config.Reset();
    set(config.azsinfo.name, Diesel);
    // Only active entries are written, each with its index counted from 0, so the single fuel
    // appears as index 2 with no entries before it.
    config.fuels[2] = {1, 777, {}};
    set(config.fuels[2].name, Diesel);
    config.tanks[1] = {1, 2, 4, 1, 3, -20, 5, 15};
    // This pump has no adapter type, and the expected item has no adapter element. The four
    // nozzles not set here are written as -1, the value Reset() gives them.
    config.pumps[0].active = 1;
    config.pumps[0].P1 = 1;
    config.printer.baudrate = 9600;
    config.www.sync_time = 65535;
    TankTables tables;
    tables[1].Loaded = true;
    tables[1].Volumes[0] = -1;
    tables[1].Volumes[1] = 100;
    // Level 20 lies above hmax 15, so this volume must be missing from the expected text.
    tables[1].Volumes[2] = 200;

    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
        "<configure>\n"
        "\t<azsinfo organization=\"\" name=\"\xC4\xD2\" address=\"\" />\n"
        "\t<fuels>\n"
        "\t\t<item index=\"2\" active=\"1\" code=\"777\" name=\"\xC4\xD2\" />\n"
        "\t</fuels>\n"
        "\t<tanks>\n"
        "\t\t<item index=\"1\" active=\"1\" fuel_idx=\"2\" hmin=\"5\" hmax=\"15\">\n"
        "\t\t\t<adapter type=\"4\" port=\"1\" adr=\"3\" h0=\"-20\" />\n"
        "\t\t\t<tbl>\n"
        "\t\t\t\t<item level=\"0\" volume=\"-1\" />\n"
        "\t\t\t\t<item level=\"10\" volume=\"100\" />\n"
        "\t\t\t</tbl>\n"
        "\t\t</item>\n"
        "\t</tanks>\n"
        "\t<pumps>\n"
        "\t\t<item index=\"0\" active=\"1\" P1=\"1\" P2=\"-1\" P3=\"-1\" P4=\"-1\" P5=\"-1\" />\n"
        "\t</pumps>\n"
        "\t<modem active=\"0\" port=\"0\" apn=\"\" cusd=\"\" admin_tel=\"\" />\n"
        "\t<printer active=\"0\" port=\"0\" baudrate=\"9600\" parity=\"0\" stopbits=\"0\" timeout=\"0\" adr=\"0\" />\n"
        "\t<www active=\"0\" server=\"\" port=\"0\" dir=\"\" sync_time=\"65535\" />\n"
        "\t<host active=\"0\" port=\"0\" baudrate=\"0\" parity=\"0\" stopbits=\"0\" timeout=\"0\" adr=\"0\" />\n"
        "\t<users admin_psw=\"\" oper_psw=\"\" />\n"
        "</configure>\n";
    QCOMPARE(saveToBytes(config, tables), expected);
}

void TestConfigFile::roundTripWithItsLosses()
{
    const TTerminalConfig saved = fullConfig();
    TankTables savedTables;
    fillTables(savedTables);
    const QByteArray xml = saveToBytes(saved, savedTables);
    QVERIFY(!xml.isEmpty());

    TTerminalConfig loaded;
    TankTables tables;
    load(xml, loaded, tables);

    // Starts from what was saved and applies, one by one, the losses a save and load are allowed
    // to cause. Whatever is not adjusted below must come back unchanged.
    TTerminalConfig expected = saved;
    for (int i = 0; i < FuelCount; ++i)
        if (expected.fuels[i].active == 0)
            expected.fuels[i] = TFuelRec {};
    for (int i = 0; i < TankCount; ++i) {
        TTankRec& tank = expected.tanks[i];
        if (tank.active == 0) {
            tank = TTankRec {};
            // A tank left out of the file comes back without a fuel, not with fuel 0, which would
            // be the first one.
            tank.fuel_idx = NoIndex;
            continue;
        }
        tank.active = 1;
        // Without a gauge type no adapter element is written, so its other values are gone.
        if (tank.adapter_type == 0)
            tank.adapter_comport_no = tank.adapter_adr = 0, tank.adapter_h0 = 0;
    }
    for (int i = 0; i < PumpCount; ++i) {
        TPumpRec& pump = expected.pumps[i];
        if (pump.adapter_type == 0)
            pump.adapter_comport_no = pump.adapter_adr = 0;
        // Nozzles are read only for a flag of exactly 1. Pump 6 keeps its flag 2 and its adapter,
        // but all its nozzles become -1.
        if (pump.active != 1)
            for (int n = 1; n <= NozzleCount; ++n)
                pump.SetNozzle(n, NoIndex);
        if (pump.active == 0)
            pump.adapter_type = pump.adapter_comport_no = pump.adapter_adr = 0;
    }
    // Comparing the whole record as bytes catches a change in fields nobody listed; hex makes a
    // mismatch readable.
    QCOMPARE(recordBytes(loaded).toHex(' '), recordBytes(expected).toHex(' '));

    for (int i = 0; i < TankCount; ++i) {
        QCOMPARE(tables[i].Number, i + 1);
        const bool carried = saved.tanks[i].active != 0;
        QCOMPARE(tables[i].Loaded, carried);
        // A table taken from a file counts as modified as well as loaded. This holds even for tank
        // 1, whose hmax of -1 leaves it without a single point.
        QCOMPARE(tables[i].Modified, carried);
        const int hmax = saved.tanks[i].hmax;
        for (int j = 0; j < TankTable::Points; ++j) {
            // Tank 2 with hmax 205 gets back entries 0 to 20 and has zeros from entry 21 on. Tank
            // 0 with 5000 gets back all 400.
            const qint32 volume = carried && 10 * j <= hmax ? savedTables[i].Volumes[size_t(j)] : 0;
            QCOMPARE(tables[i].Volumes[size_t(j)], volume);
        }
    }
}

void TestConfigFile::tablePointsUpToHmax_data()
{
    QTest::addColumn<int>("hmax");
    QTest::addColumn<int>("points");

    // Levels are 10 apart and start at 0, so 1234 gives 1234 / 10 + 1 = 124 points.
    QTest::newRow("1234: levels 0 to 1230") << 1234 << 124;
    QTest::newRow("1230: the last level counts") << 1230 << 124;
    QTest::newRow("0: one point") << 0 << 1;
    QTest::newRow("3990: all") << 3990 << 400;
    QTest::newRow("5000: at most 400") << 5000 << 400;
    // Needs its own case: -1 / 10 is 0 in C++, so the plain formula would still give one point.
    QTest::newRow("negative: none") << -1 << 0;
}

void TestConfigFile::tablePointsUpToHmax()
{
    QFETCH(int, hmax);
    QFETCH(int, points);

    TTerminalConfig config;
    config.Reset();
    config.tanks[0].active = 1;
    config.tanks[0].hmax = qint16(hmax);
    TankTables tables;
    fillTables(tables);

    pugi::xml_document doc;
    const QByteArray xml = saveToBytes(config, tables);
    QVERIFY(doc.load_buffer(xml.constData(), size_t(xml.size())));
    const pugi::xml_node tbl = doc.child("configure").child("tanks").child("item").child("tbl");
    // The tbl element must exist even with no points in it.
    QVERIFY(tbl);
    int count = 0;
    for (pugi::xml_node point : tbl.children()) {
        // Levels must follow each other without gaps from 0, and each volume must come from the
        // entry of the same position.
        QCOMPARE(point.attribute("level").as_int(), 10 * count);
        QCOMPARE(point.attribute("volume").as_int(), tables[0].Volumes[size_t(count)]);
        ++count;
    }
    QCOMPARE(count, points);
}

void TestConfigFile::calibrationPointByLevel_data()
{
    QTest::addColumn<QByteArray>("point");
    QTest::addColumn<int>("entry"); // -1: skipped

    // The entry is the level divided by 10 with the fraction dropped, so 15 goes to entry 1 and
    // 3999 to 399, while 4000 would be entry 400, one past the end.
    QTest::newRow("15 fills entry 1") << QByteArray("level=\"15\"") << 1;
    QTest::newRow("3999 fills entry 399") << QByteArray("level=\"3999\"") << 399;
    QTest::newRow("4000 skipped") << QByteArray("level=\"4000\"") << -1;
    // Division drops the fraction towards zero, so -5 still lands in entry 0; -10 is the first
    // level to give a negative entry and be skipped.
    QTest::newRow("-5 fills entry 0") << QByteArray("level=\"-5\"") << 0;
    QTest::newRow("missing level fills entry 0") << QByteArray() << 0;
    QTest::newRow("-10 skipped") << QByteArray("level=\"-10\"") << -1;
    // Text that is no number reads as -1, and -1 / 10 is 0, so the point is not skipped.
    QTest::newRow("letters read as -1, entry 0") << QByteArray("level=\"ten\"") << 0;
    // The level keeps its low 32 bits before the division.
    QTest::newRow("2^32 + 20 fills entry 2") << QByteArray("level=\"4294967316\"") << 2;
}

void TestConfigFile::calibrationPointByLevel()
{
    QFETCH(QByteArray, point);
    QFETCH(int, entry);

    TTerminalConfig config;
    TankTables tables;
    // The item has no hmax, which loads as -1, and still its points go in: hmax limits what is
    // saved, not what is loaded.
    load(document("<tanks><item index=\"2\" active=\"1\"><tbl><item " + point
                  + " volume=\"-77\"/></tbl></item></tanks>"),
         config, tables);

    QVERIFY(tables[2].Loaded);
    QVERIFY(tables[2].Modified);
    // Checks all the entries, so a point written to a second or wrong place is found too.
    for (int j = 0; j < TankTable::Points; ++j)
        QCOMPARE(tables[2].Volumes[size_t(j)], j == entry ? -77 : 0);
}

void TestConfigFile::tankItems_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("fuelIdx");
    QTest::addColumn<int>("hmin");
    QTest::addColumn<int>("hmax");
    QTest::addColumn<bool>("tableLoaded");

    const QByteArray tbl("><tbl><item level=\"0\" volume=\"5\"/></tbl></item>");
    // A skipped item leaves the tank as the reset made it: off, no fuel, limits 0. Its table is
    // ignored with it.
    QTest::newRow("active 0 skipped with its table")
        << "<item index=\"3\" active=\"0\" fuel_idx=\"1\" hmin=\"1\" hmax=\"2\"" + tbl << 0 << -1 << 0 << 0 << false;
    QTest::newRow("active 7 loads as 1") << "<item index=\"3\" active=\"7\" fuel_idx=\"1\" hmin=\"1\" hmax=\"2\"" + tbl
                                         << 1 << 1 << 1 << 2 << true;
    QTest::newRow("without active skipped") << "<item index=\"3\"" + tbl << 0 << -1 << 0 << 0 << false;
    // An active item with nothing else gets fuel 0 but -1 for both limits, so the defaults differ
    // from the values of a skipped one.
    QTest::newRow("defaults: fuel 0, hmin and hmax -1")
        << QByteArray("<item index=\"3\" active=\"1\"/>") << 1 << 0 << -1 << -1 << false;
    QTest::newRow("index 16 skipped") << "<item index=\"16\" active=\"1\"" + tbl << 0 << -1 << 0 << 0 << false;
    // The element is called "tank" here, not "item". Its hmax of 70000 keeps the low 16 bits:
    // 70000 - 65536 = 4464.
    QTest::newRow("any element name counts")
        << QByteArray("<tank index=\"3\" active=\"1\" hmax=\"70000\"></tank>") << 1 << 0 << -1 << 4464 << false;
}

void TestConfigFile::tankItems()
{
    QFETCH(QByteArray, item);
    QFETCH(int, active);
    QFETCH(int, fuelIdx);
    QFETCH(int, hmin);
    QFETCH(int, hmax);
    QFETCH(bool, tableLoaded);

    TTerminalConfig config;
    TankTables tables;
    load(document("<tanks>" + item + "</tanks>"), config, tables);

    const TTankRec& tank = config.tanks[3];
    QCOMPARE(int(tank.active), active);
    QCOMPARE(int(tank.fuel_idx), fuelIdx);
    QCOMPARE(int(tank.hmin), hmin);
    QCOMPARE(int(tank.hmax), hmax);
    QCOMPARE(tables[3].Loaded, tableLoaded);
    QCOMPARE(tables[3].Volumes[0], tableLoaded ? 5 : 0);
}

void TestConfigFile::pumpActiveRules_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<int>("active");
    QTest::addColumn<QList<int>>("nozzles");

    const QByteArray all(" P1=\"1\" P2=\"2\" P3=\"3\" P4=\"4\" P5=\"5\"");
    QTest::newRow("active 0: all -1") << "active=\"0\"" + all << 0 << QList<int> {-1, -1, -1, -1, -1};
    QTest::newRow("active 1 reads them") << "active=\"1\"" + all << 1 << QList<int> {1, 2, 3, 4, 5};
    // A missing nozzle attribute gives 0, which is the first tank, while "no tank" has to be
    // written as -1.
    QTest::newRow("active 1 without P3: 0")
        << QByteArray("active=\"1\" P1=\"1\" P2=\"2\" P4=\"4\" P5=\"-1\"") << 1 << QList<int> {1, 2, 0, 4, -1};
    QTest::newRow("active 2: all -1") << "active=\"2\"" + all << 2 << QList<int> {-1, -1, -1, -1, -1};
    // The flag is cut to 8 bits before it is tested: 257 - 256 = 1, so the nozzles are read.
    QTest::newRow("active 257 is stored as 1") << "active=\"257\"" + all << 1 << QList<int> {1, 2, 3, 4, 5};
}

void TestConfigFile::pumpActiveRules()
{
    QFETCH(QByteArray, attributes);
    QFETCH(int, active);
    QFETCH(QList<int>, nozzles);

    TTerminalConfig config;
    TankTables tables;
    load(document("<pumps><item index=\"7\" " + attributes + "><adapter type=\"2\" port=\"3\"/></item></pumps>"),
         config, tables);

    const TPumpRec& pump = config.pumps[7];
    QCOMPARE(int(pump.active), active);
    for (int n = 1; n <= NozzleCount; ++n)
        QCOMPARE(int(pump.Nozzle(n)), nozzles[n - 1]);
    // The adapter is read whatever the flag says, even for a pump that is off.
    QCOMPARE(int(pump.adapter_type), 2);
    QCOMPARE(int(pump.adapter_comport_no), 3);
    // The adapter has no adr attribute; the default -1 becomes 255 in an unsigned 8-bit field.
    QCOMPARE(int(pump.adapter_adr), 255);
}

void TestConfigFile::integerAttribute_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<int>("stored");

    // A failed reading gives -1, which is 65535 in this unsigned 16-bit field. A number followed
    // by letters fails as a whole; its leading digits are not used.
    QTest::newRow("letters: -1 in 16 bits") << QByteArray("code=\"abc\"") << 65535;
    QTest::newRow("digits then letters") << QByteArray("code=\"12abc\"") << 65535;
    QTest::newRow("empty") << QByteArray("code=\"\"") << 65535;
    QTest::newRow("blanks around") << QByteArray("code=\" 12 \"") << 12;
    QTest::newRow("plus sign") << QByteArray("code=\"+12\"") << 12;
    QTest::newRow("-1") << QByteArray("code=\"-1\"") << 65535;
    QTest::newRow("low 16 bits of 70000") << QByteArray("code=\"70000\"") << 4464;
    // The low 16 bits of 2^63 - 1 are all ones, giving 65535, and those of -2^63 are all zeros,
    // giving 0. One more than the largest value fails to parse and also ends up as 65535, but
    // through -1.
    QTest::newRow("largest 64-bit") << QByteArray("code=\"9223372036854775807\"") << 65535;
    QTest::newRow("smallest 64-bit") << QByteArray("code=\"-9223372036854775808\"") << 0;
    QTest::newRow("beyond 64 bits: -1") << QByteArray("code=\"9223372036854775808\"") << 65535;
    // A missing code is 0, unlike a present but empty one, which is -1.
    QTest::newRow("absent: 0") << QByteArray() << 0;
    QTest::newRow("name in capitals") << QByteArray("CODE=\"5\"") << 5;
}

void TestConfigFile::integerAttribute()
{
    QFETCH(QByteArray, code);
    QFETCH(int, stored);

    TTerminalConfig config;
    TankTables tables;
    load(document("<fuels><item index=\"4\" active=\"1\" " + code + "/></fuels>"), config, tables);
    QCOMPARE(int(config.fuels[4].code), stored);
}

void TestConfigFile::fuels_data()
{
    QTest::addColumn<QByteArray>("fuels");
    QTest::addColumn<QList<int>>("active");
    QTest::addColumn<int>("code0");
    QTest::addColumn<QByteArray>("name0");

    const QList<int> none(FuelCount, 0);
    QList<int> first = none;
    first[0] = 1;
    // A document without the fuels section gets one built-in fuel, while an empty section means
    // that there are none. Saving keeps the two apart by writing the section even when no fuel is
    // active.
    QTest::newRow("no element: diesel as fuel 0") << QByteArray("<pumps/>") << first << 777 << Diesel;
    QTest::newRow("empty element: none") << QByteArray("<fuels/>") << none << 0 << QByteArray();
    QTest::newRow("item without name: \"-\"")
        << QByteArray("<fuels><item index=\"0\" active=\"1\"/></fuels>") << first << 0 << QByteArray("-");
    QTest::newRow("index out of range skipped")
        << QByteArray("<fuels><item index=\"10\" active=\"1\"/><item index=\"-1\" active=\"1\"/></fuels>") << none << 0
        << QByteArray();
}

void TestConfigFile::fuels()
{
    QFETCH(QByteArray, fuels);
    QFETCH(QList<int>, active);
    QFETCH(int, code0);
    QFETCH(QByteArray, name0);

    TTerminalConfig config;
    TankTables tables;
    load(document(fuels), config, tables);
    // Checks every slot, so an out-of-range index that ended up in another slot would show.
    for (int i = 0; i < FuelCount; ++i)
        QCOMPARE(int(config.fuels[i].active), active[i]);
    QCOMPARE(int(config.fuels[0].code), code0);
    QCOMPARE(get(config.fuels[0].name), name0);
}

void TestConfigFile::olderLayout()
{
    TTerminalConfig config;
    TankTables tables;
    // The operator password expected below is the third argument of Apply, "123456", so the caller
    // decides what an older file gets.
    ConfigDocument::fromFile(fixture("legacy.cfg")).Apply(config, tables, "123456");

    QCOMPARE(get(config.azsinfo.organization), QByteArray("\xCE\xCE\xCE \xD0\xEE\xEC\xE0\xF8\xEA\xE0"));
    QCOMPARE(int(config.modem.active), 1);
    QCOMPARE(int(config.modem.port), 1);
    QCOMPARE(get(config.modem.apn), QByteArray("internet.mts.ru"));
    QCOMPARE(get(config.modem.cusd), QByteArray());
    QCOMPARE(int(config.www.active), 1);
    QCOMPARE(get(config.www.server), QByteArray("azs.example.ru"));
    QCOMPARE(int(config.www.port), 8080);
    QCOMPARE(get(config.www.dir), QByteArray("/upload"));
    QCOMPARE(int(config.www.sync_time), 15);
    QCOMPARE(get(config.users.admin_psw), QByteArray("4321"));
    QCOMPARE(get(config.users.oper_psw), QByteArray("123456"));
    QCOMPARE(tables[0].Volumes[2], 250);
    QVERIFY(tables[0].Modified);
}

void TestConfigFile::latin1DeclarationKeepsWindows1251Texts()
{
    TTerminalConfig config;
    TankTables tables;
    ConfigDocument::fromFile(fixture("latin1-declared.cfg")).Apply(config, tables, {});

    // Compares bytes, because the declared encoding would turn these letters into other
    // characters. The texts must be taken as Windows-1251 despite the declaration.
    QCOMPARE(get(config.azsinfo.organization), QByteArray("\xCE\xCE\xCE \xD0\xEE\xEC\xE0\xF8\xEA\xE0"));
    QCOMPARE(get(config.azsinfo.name), QByteArray("\xC0\xC7\xD1"));
    QCOMPARE(get(config.fuels[0].name), Diesel);
    QCOMPARE(get(config.users.admin_psw), QByteArray("\xEF\xE0\xF0\xEE\xEB\xFC"));
}

void TestConfigFile::namesInAnyLetterCase()
{
    TTerminalConfig config;
    TankTables tables;
    ConfigDocument::fromFile(fixture("mixed-case.cfg")).Apply(config, tables, {});

    QCOMPARE(get(config.azsinfo.name), QByteArray("\xC0\xC7\xD1"));
    QCOMPARE(int(config.fuels[3].code), 92);
    QCOMPARE(get(config.fuels[3].name), QByteArray("\xC0\xC8-92"));
    const TTankRec& tank = config.tanks[1];
    QCOMPARE(int(tank.active), 1);
    QCOMPARE(int(tank.fuel_idx), 3);
    QCOMPARE(int(tank.hmax), 10);
    QCOMPARE(int(tank.adapter_type), 2);
    QCOMPARE(int(tank.adapter_h0), -4);
    QCOMPARE(tables[1].Volumes[1], 99);
    QCOMPARE(int(config.pumps[0].P1), 1);
    QCOMPARE(int(config.pumps[0].P2), -1);
    QCOMPARE(int(config.modem.port), 2);
    QCOMPARE(int(config.www.sync_time), 30);
    QCOMPARE(get(config.users.admin_psw), QByteArray("9"));
}

// Neither the section nor its older-layout counterpart: the fallbacks with empty texts.
void TestConfigFile::missingSections()
{
    TTerminalConfig config;
    TankTables tables;
    // Both entries are on before the load, so the loops below prove that a missing section
    // switches its entries off instead of leaving them alone.
    config.tanks[0].active = 1;
    config.pumps[0].active = 1;
    load(document("<fuels/>"), config, tables);

    for (const TTankRec& tank : config.tanks)
        QCOMPARE(int(tank.active), 0);
    for (const TPumpRec& pump : config.pumps)
        QCOMPARE(int(pump.active), 0);
    QCOMPARE(int(config.modem.active), 1);
    QCOMPARE(int(config.modem.port), 1);
    QCOMPARE(get(config.modem.apn), QByteArray());
    QCOMPARE(int(config.www.active), 1);
    QCOMPARE(get(config.www.server), QByteArray());
    // The fallback is -1, stored as 65535 in 16 bits; an empty www element gives port 1 instead.
    QCOMPARE(int(config.www.port), 65535);
    QCOMPARE(int(config.www.sync_time), 65535);
    QCOMPARE(get(config.users.admin_psw), QByteArray());
    QCOMPARE(get(config.users.oper_psw), QByteArray("370524"));
    // The host section has no fallback values: its part of the record must equal that of a new
    // one.
    QCOMPARE(recordBytes(TTerminalConfig()).mid(offsetof(TTerminalConfig, host), sizeof(TPortDeviceRec)),
             recordBytes(config).mid(offsetof(TTerminalConfig, host), sizeof(TPortDeviceRec)));

    // Present but without attributes: their own defaults.
    load(document("<modem/><www/><users/>"), config, tables);
    QCOMPARE(int(config.modem.active), 0);
    QCOMPARE(int(config.modem.port), 1);
    QCOMPARE(int(config.www.active), 0);
    QCOMPARE(int(config.www.port), 1);
    QCOMPARE(int(config.www.sync_time), 65535);
    // An empty users element gives an empty operator password; the default one is only for a
    // document without the section.
    QCOMPARE(get(config.users.oper_psw), QByteArray());
}

void TestConfigFile::absentAzsinfoAndPrinterKeepTheirValues()
{
    TTerminalConfig config;
    set(config.azsinfo.name, "before");
    // The second member is adr and the last is timeout, as the later checks for 2 and 100 show.
    config.printer = {1, 2, 3, 19200, 1, 1, 100};
    config.host = {1, 2, 3, 19200, 1, 1, 100};
    const TTerminalConfig before = config;
    TankTables tables;

    load(document("<fuels/>"), config, tables);
    QCOMPARE(get(config.azsinfo.name), QByteArray("before"));
    // Compares the printer part byte for byte, so no field of it may change when its section is
    // absent.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&config.printer), sizeof config.printer),
             QByteArray(reinterpret_cast<const char*>(&before.printer), sizeof before.printer));
    // Unlike the printer, the host is reset by a load before its section is read.
    QCOMPARE(config.host.baudrate, 0);

    // Present with some attributes: the others keep the current value; host's is the reset's 0.
    load(document("<azsinfo/><printer baudrate=\"4800\"/><host port=\"2\"/>"), config, tables);
    // An azsinfo element without a name clears the name; for texts only the absence of the whole
    // element keeps the old value.
    QCOMPARE(get(config.azsinfo.name), QByteArray());
    QCOMPARE(config.printer.baudrate, 4800);
    QCOMPARE(int(config.printer.timeout), 100);
    QCOMPARE(int(config.printer.adr), 2);
    QCOMPARE(int(config.host.port), 2);
    QCOMPARE(int(config.host.timeout), 0);
}

void TestConfigFile::textsCutToCapacity()
{
    TTerminalConfig config;
    TankTables tables;
    load(document("<modem apn=\"" + QByteArray(40, 'a') + "\"/>"), config, tables);
    // The field holds 31 characters, so the last nine of the 40 are dropped.
    QCOMPARE(get(config.modem.apn), QByteArray(31, 'a'));
}

void TestConfigFile::loadResetsTheTables()
{
    TTerminalConfig config;
    TankTables tables;
    fillTables(tables);
    tables[5].Modified = true;
    tables[5].HMax = 1234;
    // An empty tbl element is enough to mark table 0 as loaded and modified. The other tables,
    // filled beforehand, must be cleared.
    load(document("<tanks><item index=\"0\" active=\"1\"><tbl/></item></tanks>"), config, tables);

    QVERIFY(tables[0].Loaded && tables[0].Modified);
    for (int i = 1; i < TankTables::Count; ++i) {
        QVERIFY(!tables[i].Loaded);
        QVERIFY(!tables[i].Modified);
        QCOMPARE(tables[i].Volumes[1], 0);
    }
    // Loading must leave HMax of a table alone, although it clears the flags and volumes beside
    // it.
    QCOMPARE(tables[5].HMax, 1234);
}

void TestConfigFile::unreadableFileFails_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("message");

    // The message must give line and position, so that the faulty place in the file can be found.
    QTest::newRow("malformed") << fixture("malformed.cfg") << QStringLiteral("строка 5, позиция 54");
    QTest::newRow("missing") << fixture("no-such-file.cfg") << QStringLiteral("Не удалось открыть файл");
    QTest::newRow("a folder") << QStringLiteral(FIXTURES_DIR) << QStringLiteral("не обычный файл");
#ifndef Q_OS_WIN
    // Reading this device never reaches an end, so it has to be refused by its kind, before its
    // content is read.
    QTest::newRow("a device") << QStringLiteral("/dev/zero") << QStringLiteral("не обычный файл");
#endif
    // Well-formed, but loading it would switch off every tank and pump on the controller.
    QTest::newRow("not a configuration") << fixture("not-a-config.cfg") << QStringLiteral("не файл конфигурации");
}

void TestConfigFile::unreadableFileFails()
{
    QFETCH(QString, fileName);
    QFETCH(QString, message);

    const QString raised = failureText([&] { ConfigDocument::fromFile(fileName); });
    // Messages show the path with the separators of the platform, so the expected path is
    // converted first.
    QVERIFY2(raised.contains(QDir::toNativeSeparators(fileName)), qPrintable(raised));
    QVERIFY2(raised.contains(message), qPrintable(raised));
}

// The disk fills up during the write: the temporary goes, the old file stays.
void TestConfigFile::failedWriteLeavesTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("station.cfg"));
    // The tables made here live until the end of the statement, long enough for the save.
    const QByteArray old = saveToBytes(TTerminalConfig(), *std::make_unique<TankTables>());
    writeFile(path, old);
    TTerminalConfig config = fullConfig();
    TankTables tables;
    fillTables(tables);

    rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Lowers only the soft limit, which a process may raise again up to the hard one. The full
    // record with its tables needs far more than 4096 bytes, so the write has to break off
    // partway.
    small.rlim_cur = 4096;
    // By default this signal ends the process when a write passes the limit; ignored, the write
    // fails with an error that WriteToFile can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString raised = failureText([&] { ConfigFile::WriteToFile(path, config, tables); });
    // Limit and handler are put back before the first check, because a failed check returns from
    // the slot at once and would leave the limit in force for the slots after it.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY2(raised.contains(QDir::toNativeSeparators(path)), qPrintable(raised));
    QCOMPARE(readFile(path), old);
    // The old file must be the only one left, so a temporary file that stays behind also fails the
    // check.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("station.cfg")});
}

void TestConfigFile::saveToAMissingFolderFails()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/station.cfg"));
    TTerminalConfig config;
    TankTables tables;
    const QString raised = failureText([&] { ConfigFile::WriteToFile(path, config, tables); });
    // The folder is not created for the caller; the error names the full path.
    QVERIFY2(raised.contains(QDir::toNativeSeparators(path)), qPrintable(raised));
}

void TestConfigFile::saveOnAFullDiskLeavesTheOldFile_data()
{
    QTest::addColumn<bool>("full");
    // A small document goes out in one last write, which a save file's commit took for done.
    QTest::newRow("small document") << false;
    QTest::newRow("every field and table") << true;
}

void TestConfigFile::saveOnAFullDiskLeavesTheOldFile()
{
    QFETCH(bool, full);
    SmallFileSystem disk;
    // Skips the check, with the reason, where the small file system cannot be set up.
    if (!disk.valid())
        QSKIP(qPrintable(disk.reason()));
    const QString path = disk.filePath(QStringLiteral("station.cfg"));
    const QByteArray old = document("<azsinfo name=\"old\"/>");
    // Has to come before fill(), since afterwards there is no room for the old file.
    writeFile(path, old);
    disk.fill();
    TTerminalConfig config;
    config.Reset();
    TankTables tables;
    if (full) {
        config = fullConfig();
        fillTables(tables);
    }

    const QString raised = failureText([&] { ConfigFile::WriteToFile(path, config, tables); });
    // Compares the whole message, so the cause must be the full disk and not some later error,
    // such as one from removing the temporary file.
    QCOMPARE(raised, QStringLiteral("Не удалось записать файл \"%1\": %2")
                         .arg(QDir::toNativeSeparators(path), SystemError::text(ENOSPC)));
    QCOMPARE(readFile(path), old);
    // Besides the old file only the filler may remain; a leftover temporary file would keep space
    // in use on a disk that has none.
    QCOMPARE(disk.entries(), (QStringList {QStringLiteral("filler"), QStringLiteral("station.cfg")}));
}

void TestConfigFile::onlyConfigurationsLoad_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("loads");

    QTest::newRow("html") << QByteArray("<html><body/></html>") << false;
    QTest::newRow("configure without sections") << QByteArray("<configure/>") << false;
    QTest::newRow("unknown sections only") << QByteArray("<configure><station/><tank/></configure>") << false;
    // Sections count only as direct children of the top element.
    QTest::newRow("sections one level too deep") << QByteArray("<x><configure><fuels/></configure></x>") << false;
    QTest::newRow("one section") << QByteArray("<configure><pumps/></configure>") << true;
    // A section known only from the older layout is enough to accept the document.
    QTest::newRow("older layout only") << QByteArray("<configure><http name=\"a\"/></configure>") << true;
    // The name of the top element does not matter, and section names match in any letter case.
    QTest::newRow("any top element name") << QByteArray("<CONFIG><Tanks/></CONFIG>") << true;
}

void TestConfigFile::onlyConfigurationsLoad()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, loads);
    const QString raised = failureText([&] { ConfigDocument::fromBytes(xml, QStringLiteral("x.cfg")); });
    // failureText() gives an empty text when nothing was raised, so a document that loads is
    // expected to return one.
    QCOMPARE(raised, loads ? QString()
                           : QStringLiteral("Файл \"x.cfg\" - не файл конфигурации: в нём нет ни одного её раздела"));
}

void TestConfigFile::valuesThatDoNotFitAreReported_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("problems");

    QTest::newRow("hmax beyond 16 bits")
        << QByteArray("<tanks><item index=\"0\" active=\"1\" hmax=\"70000\"/></tanks>")
        << QStringList {QStringLiteral("Резервуар 1, hmax: 70000 не помещается в поле (int16), записано 4464")};
    // 2^32 has only zeros in its low 32 bits, so the entry lands in fuel 1. The message names it
    // by its position in the section, since the index itself is what went wrong.
    QTest::newRow("index beyond 32 bits")
        << QByteArray("<fuels><item index=\"4294967296\" active=\"1\" code=\"1\"/></fuels>")
        << QStringList {
               QStringLiteral("Виды топлива, элемент 1, index: 4294967296 не помещается в поле (int32), записано 0")};
    // The exponent form is no integer, so -1 is stored. Indexes are shown from 1: tank index 2 is
    // "Резервуар 3".
    QTest::newRow("volume not an integer")
        << QByteArray("<tanks><item index=\"2\" active=\"1\" hmax=\"0\"><tbl><item level=\"0\" volume=\"1e30\"/></tbl>"
                      "</item></tanks>")
        << QStringList {
               QStringLiteral("Резервуар 3, градуировка, точка 1, volume: \"1e30\" - не целое число, записано -1")};
    // The adapter also lacks adr, which is stored as 255 too, but a missing attribute is not
    // reported; only a written value that does not fit is.
    QTest::newRow("-1 in an unsigned field")
        << QByteArray("<pumps><item index=\"7\" active=\"1\"><adapter type=\"-1\" port=\"2\"/></item></pumps>")
        << QStringList {QStringLiteral("ТРК 8, контроллер, type: -1 не помещается в поле (uint8), записано 255")};
    QTest::newRow("-1 where signed fits")
        << QByteArray("<pumps><item index=\"0\" active=\"1\" P1=\"-1\"/></pumps>") << QStringList {};
    QTest::newRow("text cut") << QByteArray("<modem apn=\"" + QByteArray(32, 'a') + "\"/>")
                              << QStringList {QStringLiteral("Модем, apn: текст обрезан до длины поля 31, записано \"")
                                              + QString(31, QLatin1Char('a')) + QLatin1Char('"')};
    // The byte C0 is the letter U+0410 in Windows-1251. The length counts bytes of that encoding,
    // one per letter, so 19 of the 20 letters stay.
    QTest::newRow("Windows-1251 text cut")
        << QByteArray("<azsinfo name=\"" + QByteArray(20, '\xC0') + "\"/>")
        << QStringList {QStringLiteral("Регистрационная информация, name: текст обрезан до длины поля 19, записано \"")
                        + QString(19, QChar(0x0410)) + QLatin1Char('"')};
    // hmax 55 asks for levels 0 to 50. Points exist for 0, 10 and 40, so 20 and 30 are joined into
    // a range and 50 stands alone.
    QTest::newRow("gaps up to hmax")
        << QByteArray("<tanks><item index=\"1\" active=\"1\" hmax=\"55\"><tbl><item level=\"0\" volume=\"1\"/>"
                      "<item level=\"10\" volume=\"2\"/><item level=\"40\" volume=\"3\"/></tbl></item></tanks>")
        << QStringList {QStringLiteral("Резервуар 2, градуировка: нет точек для уровней 20–30, 50")};
    // hmax 5 asks for level 0 only, and the message then uses the singular.
    QTest::newRow("one level missing")
        << QByteArray("<tanks><item index=\"0\" active=\"1\" hmax=\"5\"><tbl/></item></tanks>")
        << QStringList {QStringLiteral("Резервуар 1, градуировка: нет точки для уровня 0")};
    QTest::newRow("levels above hmax are no gap")
        << QByteArray("<tanks><item index=\"0\" active=\"1\" hmax=\"10\"><tbl><item level=\"0\" volume=\"1\"/>"
                      "<item level=\"10\" volume=\"2\"/></tbl></item></tanks>")
        << QStringList {};
    // Gaps are looked for only where the item has a tbl element.
    QTest::newRow("no table, no gap") << QByteArray("<tanks><item index=\"0\" active=\"1\" hmax=\"100\"/></tanks>")
                                      << QStringList {};
    // Problems come in the order of the values read, not sorted by kind, and one bad value does
    // not stop the reading of the next.
    QTest::newRow("every problem, one line each")
        << QByteArray("<fuels><item index=\"0\" active=\"1\" code=\"x\"/></fuels>"
                      "<host baudrate=\"4294967296\" timeout=\"65536\"/>")
        << QStringList {QStringLiteral("Вид топлива 1, code: \"x\" - не целое число, записано 65535"),
                        QStringLiteral("Хост, baudrate: 4294967296 не помещается в поле (int32), записано 0"),
                        QStringLiteral("Хост, timeout: 65536 не помещается в поле (uint16), записано 0")};
}

// The low-order bits are kept, as files rely on, and each value that lost some is named.
void TestConfigFile::valuesThatDoNotFitAreReported()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, problems);

    TTerminalConfig config;
    TankTables tables;
    const QStringList reported =
        ConfigDocument::fromBytes(document(body), QStringLiteral("test.cfg")).Apply(config, tables, {});
    QCOMPARE(reported, problems);
}

void TestConfigFile::savedFileLoadsWithoutReport()
{
    TankTables tables;
    fillTables(tables);
    const QByteArray saved = saveToBytes(fullConfig(), tables);
    TTerminalConfig config;
    TankTables loaded;
    // What fullConfig() loses in a save must not be reported on loading. Nor may tank 0, whose
    // hmax of 5000 lies beyond the last level 3990, be said to have gaps.
    QCOMPARE(ConfigDocument::fromBytes(saved, QStringLiteral("saved.cfg")).Apply(config, loaded, {}), QStringList {});
}

QTEST_GUILESS_MAIN(TestConfigFile)
#include "test_config_file.moc"
