// What "show" prints of a record: converted texts, names in place of indexes, masked passwords.
#include "cli/ConfigReport.h"
#include "record/TTerminalConfig.h"

#include <QStringEncoder>
#include <QTest>

namespace {

// Prints one made-up station record through ConfigReport::text and looks for exact lines in the
// result. Each call to station() builds the record anew, so no check depends on another. A row of
// lines_data() names one whole printed line, and lines() splits the text at line feeds, so leading
// blanks and alignment count. The last two checks cover what must not appear, which a list of
// expected lines cannot show.
QByteArray cp1251(const QString& text)
{
    return QStringEncoder("windows-1251").encode(text);
}

// Two fuels, one of them no longer active and named with a placeholder's look; an address
// with a terminal escape; two tanks; one pump whose nozzles point at an
// active tank, an inactive one, none, and an index out of range.
TTerminalConfig station()
{
    TTerminalConfig config;
    config.Reset();
    TTerminalConfig::SetShortString(cp1251(QStringLiteral("ООО \"Ромашка\"")), config.azsinfo.organization);
    config.fuels[0] = {1, 92, {}};
    TTerminalConfig::SetShortString(cp1251(QStringLiteral("АИ-92")), config.fuels[0].name);
    // Switched off but still named, because tanks 4 and 5 refer to it by index 3. The "%3" in the
    // name would be replaced if a later QString::arg call ran over text already holding it.
    config.fuels[3] = {0, 50, {}};
    TTerminalConfig::SetShortString(cp1251(QStringLiteral("ДТ%3")), config.fuels[3].name);
    // Only the escape byte is expected to become "?"; the "[2J" after it is plain text and stays.
    TTerminalConfig::SetShortString("\x1b[2Jul. 1", config.azsinfo.address);
    config.tanks[0] = {1, 0, 2, 2, 7, -5, 100, 2500};
    config.tanks[4] = {0, 3, 0, 0, 0, 0, 0, 1000};
    config.tanks[5] = {1, 3, 0, 0, 0, 0, 0, 1000};
    // Nozzle values count tanks from 0 and are printed from 1: 0 gives tank 1, 4 gives tank 5, and
    // 40 gives 41, which does not exist.
    config.pumps[1] = {1, 1, 3, 9, 0, 4, ConfigLayout::NoIndex, 40, 5};
    config.modem.port = 4;
    config.host.port = 9;
    config.host.parity = 2;
    // The stored value is a choice, not a count: 1 is printed as two stop bits.
    config.host.stopbits = 1;
    TTerminalConfig::SetShortString("s3cret", config.users.admin_psw);
    return config;
}

} // namespace

class TestConfigReport : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void passwordsMasked();
    void inactiveEntriesLeftOut();
};

void TestConfigReport::lines_data()
{
    QTest::addColumn<QString>("line");

    QTest::newRow("texts from Windows-1251") << QStringLiteral("  Организация: \"ООО \"Ромашка\"\"");
    QTest::newRow("fuel") << QStringLiteral("   1. \"АИ-92\", код 92");
    QTest::newRow("tank with its fuel and gauge")
        << QStringLiteral("   1. топливо АИ-92, Hmin 100, Hmax 2500; уровнемер Гамма, порт RS485-1, адрес 7, H0 -5");
    QTest::newRow("tank of an inactive fuel, no gauge")
        << QStringLiteral("   6. топливо ДТ%3 (топливо 4 не активно), Hmin 0, Hmax 1000; без уровнемера");
    QTest::newRow("control characters") << QStringLiteral("  Адрес:       \"?[2Jul. 1\"");
    QTest::newRow("pump") << QStringLiteral("  2. контроллер Slavutich, порт RS485-2, адрес 9");
    QTest::newRow("nozzle to an active tank") << QStringLiteral("     пистолет 1 -> резервуар 1 [АИ-92]");
    QTest::newRow("nozzle to an inactive tank")
        << QStringLiteral("     пистолет 2 -> резервуар 5 [ДТ%3 (топливо 4 не активно)] (не активен)");
    QTest::newRow("nozzle to none") << QStringLiteral("     пистолет 3 -> резервуар -");
    QTest::newRow("nozzle out of range") << QStringLiteral("     пистолет 4 -> резервуар 41 (нет такого резервуара)");
    QTest::newRow("port by name") << QStringLiteral("  Порт:       UART");
    QTest::newRow("port out of range") << QStringLiteral("  Порт:      9 (нет такого порта)");
    QTest::newRow("parity") << QStringLiteral("  Четность:  чёт");
    QTest::newRow("two stop bits") << QStringLiteral("  Стоп-бит:  2");
    QTest::newRow("empty operator password") << QStringLiteral("  Оператор:      (пусто)");
}

void TestConfigReport::lines()
{
    QFETCH(QString, line);
    const QStringList printed = ConfigReport::text(station()).split(QLatin1Char('\n'));
    QVERIFY2(printed.contains(line), qPrintable(ConfigReport::text(station())));
}

void TestConfigReport::passwordsMasked()
{
    const QString printed = ConfigReport::text(station());
    QVERIFY(!printed.contains(QLatin1String("s3cret")));
    // Four stars stand for a password of six characters, so its length does not show either.
    QVERIFY(printed.contains(QStringLiteral("  Администратор: ****")));
}

void TestConfigReport::inactiveEntriesLeftOut()
{
    const QString printed = ConfigReport::text(station());
    // The code is looked for, not the name, since the name still appears in the lines of tanks
    // using this fuel.
    QVERIFY(!printed.contains(QStringLiteral("код 50")));
    QVERIFY(!printed.contains(QStringLiteral("   5. топливо")));
    QCOMPARE(printed.count(QStringLiteral("контроллер Slavutich")), 1);
}

QTEST_GUILESS_MAIN(TestConfigReport)
#include "test_config_report.moc"
