// End to end over the simulated controller: read its configuration, show it, edit a cell of
// each grid and a field of each settings page, write it back, and compare the controller's
// image byte by byte with one patched by hand from the image read at the start.
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"
#include "station/StationOperation.h"
#include "tests/support/SimulatedLine.h"
#include "tests/ui/editor/EditorTestSupport.h"

#include <QStackedWidget>
#include <QtEndian>

namespace {

// Where the tool's records sit in the 898-byte image; every other byte is unused.
const struct {
    int offset;
    int size;
} UsedRanges[] = {
    {0, 100},  {100, 13}, {117, 13}, {134, 13}, {151, 13}, {168, 13}, {185, 13}, {202, 13}, {219, 13}, {236, 13},
    {253, 13}, {270, 11}, {286, 11}, {302, 11}, {318, 11}, {334, 11}, {350, 11}, {366, 11}, {382, 11}, {398, 11},
    {414, 11}, {430, 11}, {446, 11}, {462, 11}, {478, 11}, {494, 11}, {510, 11}, {526, 9},  {543, 9},  {560, 9},
    {577, 9},  {594, 9},  {611, 9},  {628, 9},  {645, 9},  {662, 60}, {742, 11}, {760, 69}, {860, 11}, {878, 20},
};

QByteArray withUnusedBytesZero(const QByteArray& image)
{
    QByteArray result(image.size(), '\0');
    for (const auto& range : UsedRanges)
        result.replace(range.offset, range.size, image.mid(range.offset, range.size));
    return result;
}

void putU16(QByteArray& image, int offset, quint16 value)
{
    qToLittleEndian(value, image.data() + offset);
}

void putS32(QByteArray& image, int offset, qint32 value)
{
    qToLittleEndian(value, image.data() + offset);
}

// A short string in a freshly zeroed field: the length, the characters, zeros after them.
void putShortString(QByteArray& image, int offset, int capacity, const QByteArray& bytes)
{
    image.replace(offset, capacity + 1, QByteArray(capacity + 1, '\0'));
    image[offset] = char(bytes.size());
    image.replace(offset + 1, bytes.size(), bytes);
}

} // namespace

class TestConfigEditorWrite : public QObject {
    Q_OBJECT

private slots:
    void editedConfigurationReachesTheController();
};

void TestConfigEditorWrite::editedConfigurationReachesTheController()
{
    SimulatedLine line;
    const QByteArray original = line.simulator().file("config");
    QCOMPARE(original.size(), 898);

    TTerminalConfig config;
    TankTables tables;
    ConfigEditor editor(config, tables);
    editor.resize(800, 480);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));

    editor.ClearConfig();
    line.terminal().ReadConfig(config);
    editor.ConfigToControls();

    QCOMPARE(editor.fuelTable()->rowCount(), 10);
    QCOMPARE(editor.tankTable()->rowCount(), 16);
    QCOMPARE(editor.pumpTable()->rowCount(), 8);
    QCOMPARE(control<QLineEdit>(editor, "eAzsInfoOrg")->text(), QStringLiteral("ООО \"Нефтесервис\""));
    QCOMPARE(control<QLineEdit>(editor, "eModemAPN")->text(), QStringLiteral("internet.mts.ru"));
    QCOMPARE(control<ChoiceBox>(editor, "eModemPort")->currentText(), QStringLiteral("UART"));
    QCOMPARE(control<ChoiceBox>(editor, "cbHostBr")->currentText(), QStringLiteral("19200"));
    QCOMPARE(control<ChoiceBox>(editor, "ePrinterActive")->currentText(), QStringLiteral("вкл"));
    QCOMPARE(control<NumberEdit>(editor, "eWWWPort")->text(), QStringLiteral("8080"));
    QCOMPARE(control<QLineEdit>(editor, "eUsersOper")->text(), QStringLiteral("370524"));

    QByteArray expected = withUnusedBytesZero(original);

    // Fuel 2: code 95 -> 98.
    QVERIFY(editor.selectTopic(QStringLiteral("Виды топлива")));
    typeIntoCell(editor.fuelGrid(), 1, QStringLiteral("code"), QStringLiteral("98"));
    QTest::keyClick(editor.fuelGrid()->indexWidget(editor.fuelGrid()->currentIndex()), Qt::Key_Tab);
    putU16(expected, 100 + 17 * 1 + 1, 98);

    // Tank 3: hmax 1234 -> 1500, gauge type -> "Гамма".
    QVERIFY(editor.selectTopic(QStringLiteral("Резервуары")));
    typeIntoCell(editor.tankGrid(), 2, QStringLiteral("hmax"), QStringLiteral("1500"));
    chooseInCell(editor.tankGrid(), 2, QStringLiteral("adapter_type"), QStringLiteral("Гамма"));
    putU16(expected, 270 + 16 * 2 + 9, 1500);
    expected[270 + 16 * 2 + 2] = char(2);

    // Pump 1, nozzle 3: tank 3 -> none; pump 6 switched on with nozzle 1 on tank 4.
    QVERIFY(editor.selectTopic(QStringLiteral("ТРК")));
    chooseInCell(editor.pumpGrid(), 0, QStringLiteral("P3"), QStringLiteral("-"));
    chooseInCell(editor.pumpGrid(), 5, QStringLiteral("P1"), QStringLiteral("Р#4 [АИ-80]"));
    RowTableModel* pumps = editor.pumpTable();
    QVERIFY(pumps->setData(pumps->index(5, 1), Qt::Checked, Qt::CheckStateRole));
    expected[526 + 0 + 4 + 2] = char(0xFF);
    expected[526 + 17 * 5] = char(1);
    expected[526 + 17 * 5 + 4] = char(3);

    // One field on each settings page.
    control<QLineEdit>(editor, "eAzsInfoAzs")->setText(QStringLiteral("АЗС №7"));
    // azsinfo is not emptied before storing: the old tail stays after the shorter text.
    expected[40] = char(6);
    expected.replace(41, 6, QByteArray("\xC0\xC7\xD1 \xB9\x37"));
    control<QLineEdit>(editor, "eModemAPN")->setText(QStringLiteral("apn.ru"));
    putShortString(expected, 662 + 2, 31, "apn.ru");
    control<NumberEdit>(editor, "ePrinterTimeout")->setText(QStringLiteral("250"));
    putU16(expected, 742 + 9, 250);
    control<NumberEdit>(editor, "eWWWSyncTime")->setText(QStringLiteral("30"));
    putU16(expected, 760 + 67, 30);
    auto* hostSpeed = control<ChoiceBox>(editor, "cbHostBr");
    hostSpeed->setCurrentIndex(hostSpeed->findText(QStringLiteral("115200")));
    putS32(expected, 860 + 3, 115200);
    control<QLineEdit>(editor, "eUsersOper")->setText(QStringLiteral("4321"));
    putShortString(expected, 878 + 10, 9, "4321");

    editor.ControlsToConfig();
    StationOperation write(line.terminal());
    write.addWrite(config, tables, StationOperation::WriteOptions {false});
    write.run();

    const QByteArray written = line.simulator().file("config");
    QCOMPARE(written.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        if (written[i] != expected[i])
            QFAIL(qPrintable(QStringLiteral("byte %1: written %2, expected %3")
                                 .arg(i)
                                 .arg(quint8(written[i]), 2, 16, QLatin1Char('0'))
                                 .arg(quint8(expected[i]), 2, 16, QLatin1Char('0'))));
    }
    QCOMPARE(line.simulator().reloadCount(), 1);
}

QTEST_MAIN(TestConfigEditorWrite)
#include "test_config_editor_write.moc"
