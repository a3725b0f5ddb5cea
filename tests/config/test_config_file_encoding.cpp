// A ".cfg" file read in the encoding it declares, and the bounds of a load: its size and the
// length of its report.
#include "base/WindowsText.h"
#include "config/ConfigFile.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"
#include "tests/support/FailureText.h"
#include "tests/support/TestFiles.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every character here, "№" included, exists in Windows-1251, so the name converts without loss
// and the same expected bytes serve whichever encoding the file uses.
const QString kName = QStringLiteral("АЗС №12");

// The name goes in as raw bytes, with no conversion or escaping: the caller must pass bytes
// already in the encoding the declaration promises. An empty declaration gives a file that starts
// straight at the root element.
QByteArray declared(const QByteArray& declaration, const QByteArray& name)
{
    return declaration + "<configure><azsinfo name=\"" + name + "\"/></configure>\n";
}

QByteArray withDeclaration(const char* encoding, const QByteArray& name)
{
    return declared(QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n", name);
}

// The name is held as bytes taken from the record, not as a QString, so the tests compare the
// stored Windows-1251 form itself.
struct Loaded {
    QByteArray name;
    QStringList problems;
};

// Each call fills a fresh config and fresh tables, so no row sees what another loaded. A refusal
// is not caught here; tests that expect one wrap the call in failureText. The "a.cfg" given here
// is the name their messages quote.
Loaded load(const QByteArray& bytes)
{
    TTerminalConfig config;
    TankTables tables;
    const QStringList problems = ConfigDocument::fromBytes(bytes, QStringLiteral("a.cfg")).Apply(config, tables, {});
    return {TTerminalConfig::GetShortString(config.azsinfo.name), problems};
}

} // namespace

class TestConfigFileEncoding : public QObject {
    Q_OBJECT

private slots:
    void declaredEncoding_data();
    void declaredEncoding();
    void unknownEncodingIsRefused();
    void fileBeyondTheBoundIsRefusedUnread();
    void longReportEndsWithACount();
};

void TestConfigFileEncoding::declaredEncoding_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QStringList>("problems");

    const QByteArray cp1251 = toWindows1251(kName);
    const QByteArray utf8 = kName.toUtf8();
    QTest::newRow("windows-1251") << withDeclaration("windows-1251", cp1251) << cp1251 << QStringList();
    QTest::newRow("cp1251, upper case") << withDeclaration("CP1251", cp1251) << cp1251 << QStringList();
    // With no encoding stated, here and in the next row, the bytes are expected to be read as
    // Windows-1251.
    QTest::newRow("no declaration") << declared({}, cp1251) << cp1251 << QStringList();
    QTest::newRow("declaration without encoding")
        << declared("<?xml version=\"1.0\"?>", cp1251) << cp1251 << QStringList();
    QTest::newRow("UTF-8") << withDeclaration("UTF-8", utf8) << cp1251 << QStringList();
    QTest::newRow("utf8, single quotes") << declared("<?xml version='1.0' encoding='utf8'?>", utf8) << cp1251
                                         << QStringList();
    // The byte-order mark alone must select UTF-8: without it these bytes would look just like the
    // "no declaration" case.
    QTest::newRow("UTF-8 byte-order mark") << "\xEF\xBB\xBF" + declared({}, utf8) << cp1251 << QStringList();
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // The markup is built as UTF-8, turned into a QString, then encoded again, so that the tags
    // become UTF-16 along with the name.
    QTest::newRow("UTF-16 byte-order mark")
        << QByteArray(utf16.encode(QString::fromUtf8(withDeclaration("UTF-16", utf8)))) << cp1251 << QStringList();
    // Each character that cannot be stored becomes one "?", so three are replaced, but the report
    // names each distinct one once, in order of appearance: "✓", "中", "✓" gives "✓中".
    QTest::newRow("UTF-8, characters Windows-1251 lacks")
        << withDeclaration("utf-8", QStringLiteral("АЗС ✓ 中✓").toUtf8()) << toWindows1251(QStringLiteral("АЗС ? ??"))
        << QStringList {QStringLiteral("Регистрационная информация, name: в Windows-1251 нет символов \"✓中\", "
                                       "записано \"АЗС ? ??\"")};
}

void TestConfigFileEncoding::declaredEncoding()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, name);
    QFETCH(QStringList, problems);
    const Loaded loaded = load(file);
    QCOMPARE(loaded.name, name);
    QCOMPARE(loaded.problems, problems);
}

void TestConfigFileEncoding::unknownEncodingIsRefused()
{
    QCOMPARE(failureText([] { load(withDeclaration("koi8-r", "\xE1\xDA\xF3")); }),
             QStringLiteral("Файл \"a.cfg\" записан в кодировке \"koi8-r\", которую программа не читает: файл "
                            "конфигурации должен быть в Windows-1251 или UTF-8"));
}

void TestConfigFileEncoding::fileBeyondTheBoundIsRefusedUnread()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.cfg"));
    QByteArray big = withDeclaration("windows-1251", "x");
    // Spaces after the root element keep the XML well formed, so size is the only ground for
    // refusal. The padding brings the total to exactly one byte over the bound.
    big += QByteArray(ConfigFile::MaxFileBytes + 1 - big.size(), ' ');
    writeFile(path, big);
    const QString refused = QStringLiteral("Файл \"%1\" больше 4 МБ - это не файл конфигурации станции");
    QCOMPARE(failureText([&] { ConfigDocument::fromFile(path); }), refused.arg(QDir::toNativeSeparators(path)));
    QCOMPARE(failureText([&] { load(big); }), refused.arg(QStringLiteral("a.cfg")));
    // One byte less is exactly MaxFileBytes, which must still load: the bound is inclusive, and an
    // empty failure text means nothing was refused.
    big.chop(1);
    writeFile(path, big);
    QCOMPARE(failureText([&] { ConfigDocument::fromFile(path); }), QString());
}

void TestConfigFileEncoding::longReportEndsWithACount()
{
    QByteArray fuels;
    for (int i = 0; i < 250; ++i)
        fuels += "<item index=\"x" + QByteArray::number(i) + "\"/>";
    // The list is spliced in ahead of azsinfo, and each of its 250 items carries an index that is
    // not a number.
    const QStringList problems =
        load(withDeclaration("windows-1251", "x").replace("<azsinfo", "<fuels>" + fuels + "</fuels><azsinfo")).problems;
    QCOMPARE(problems.size(), ConfigFile::MaxListedProblems + 1);
    // Problems keep file order, and the text counts elements from 1 although the loop counts from
    // 0.
    QCOMPARE(problems.first(), QStringLiteral("Виды топлива, элемент 1, index: \"x0\" - не целое число, записано -1"));
    // With one problem per item, 100 are listed and this line counts the other 150. The number is
    // written out, so it must change along with MaxListedProblems.
    QCOMPARE(problems.last(), QStringLiteral("и ещё 150"));
}

QTEST_GUILESS_MAIN(TestConfigFileEncoding)
#include "test_config_file_encoding.moc"
