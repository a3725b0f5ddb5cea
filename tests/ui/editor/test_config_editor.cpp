// The editor on its own: start-up state, navigation, layout of the pages, the grids' lists and
// titles, and the conversions between the controls and the record.
#include "config/ChoiceList.h"
#include "record/ConfigImage.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"
#include "sim/StationSeed.h"
#include "tests/ui/editor/EditorTestSupport.h"
#include "ui/editor/EditorTables.h"
#include "ui/editor/GridDelegate.h"
#include "ui/editor/TwoLevelHeaderView.h"

#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QTreeWidget>

#include <functional>

namespace {

// Builds the record from the station seed. Expected values that a test does not set itself come
// from here, such as the printer speed 9600 or the H0 of -5 for tank index 1, so a change to the
// seed shows up as failures in this file.
TTerminalConfig seededConfig()
{
    TTerminalConfig config;
    ConfigImage::toConfig(StationSeed::configImage(), config);
    return config;
}

// Turns a length-prefixed Windows-1251 field into a QString that can be compared with what the
// test typed. N is deduced from the field, so fields of different capacity share this helper.
template <int N>
QString text(const ShortString<N>& field)
{
    QStringDecoder decoder("windows-1251");
    // The decoder call yields a lazy proxy that refers to the decoder and to the bytes. The
    // QString return type forces the conversion inside this statement, while both still exist;
    // returning the proxy through auto would leave it dangling.
    return decoder(TTerminalConfig::GetShortString(field));
}

using EditStep = std::function<void(ConfigEditor&, TTerminalConfig&)>;
using RecordCheck = std::function<void(const TTerminalConfig&)>;

} // namespace

// Lets the two std::function types travel through QVariant, which is how QTest columns and QFETCH
// carry them. The macro specializes a Qt template and therefore has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(EditStep)
Q_DECLARE_METATYPE(RecordCheck)

class TestConfigEditor : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test function and around each data row, so a test
    // may change the record, the tables or the editor without affecting the next one.
    void init();
    void cleanup();

    void startsEmptyOnRegistrationPage();
    void clearConfigResetsTablesAndControls();
    // Qt Test pairs a slot with its namesake ending in _data: the data slot runs first and fills
    // the table, then the test runs once per row. Renaming one of the two breaks the link.
    void treeTopicsShowTheirPages_data();
    void treeTopicsShowTheirPages();
    void settingsControlsSitWhereTheLayoutSays_data();
    void settingsControlsSitWhereTheLayoutSays();
    void gridsShowTheRecordWithTwoLevelTitles();
    void treeAndGridTitlesAreSpoken();
    void unknownKeysAreKeptAndWrittenBack();
    void storedValues_data();
    void storedValues();
    void switchingAFuelOffChangesTheLists();
    void ellipsisRequestsTheCurrentTanksTable();

private:
    // Kept out of the private slots section, because Qt Test would otherwise run it as a test of
    // its own.
    void fill();

    // The editor works on these very objects, not on copies taken at construction: tests change
    // the record through this pointer before fill() and read it back after ControlsToConfig().
    TTerminalConfig* FConfig = nullptr;
    TankTables* FTables = nullptr;
    ConfigEditor* FEditor = nullptr;
};

// Leaves the editor shown but not loaded. Loading is left to fill(), since
// startsEmptyOnRegistrationPage needs the state before it, and other tests alter the record first.
void TestConfigEditor::init()
{
    FConfig = new TTerminalConfig(seededConfig());
    FTables = new TankTables;
    FEditor = new ConfigEditor(*FConfig, *FTables);
    FEditor->resize(800, 480);
    FEditor->show();
    // Opening cell editors, visualRect and simulated mouse clicks depend on a window that is
    // really on show. When this check fails in init, Qt Test does not run the test function.
    QVERIFY(QTest::qWaitForWindowExposed(FEditor));
}

void TestConfigEditor::cleanup()
{
    // The editor goes first because it was given references to the other two; deleting the record
    // or the tables earlier would leave it with dangling references while it is being destroyed.
    delete FEditor;
    delete FTables;
    delete FConfig;
}

// Loads the record into the controls and grids. ClearConfig empties the editor but not the record,
// which is why ConfigToControls can still read the seeded values, or values a test has just set,
// right after it.
void TestConfigEditor::fill()
{
    FEditor->ClearConfig();
    FEditor->ConfigToControls();
}

// Deliberately runs without fill(). The record is already seeded at this point, so the empty
// controls and tables show that constructing and showing the editor does not load it.
void TestConfigEditor::startsEmptyOnRegistrationPage()
{
    QCOMPARE(FEditor->pages()->currentWidget()->objectName(), QStringLiteral("tsAzsInfo"));
    QCOMPARE(FEditor->captionLabel()->text(), QStringLiteral("Регистрационная информация"));
    QVERIFY(FEditor->captionLabel()->font().bold());
    QCOMPARE(FEditor->tree()->width(), 185);
    // Nine is also the number of distinct page names in the rows of treeTopicsShowTheirPages_data;
    // a new page needs a change in both places.
    QCOMPARE(FEditor->pages()->count(), 9);
    // The iterator visits nested items as well as top-level ones. Leaves pass by having no
    // children; an item with children must be expanded, so that the whole tree is visible at the
    // start.
    for (QTreeWidgetItemIterator it(FEditor->tree()); *it; ++it)
        QVERIFY((*it)->childCount() == 0 || (*it)->isExpanded());

    QCOMPARE(FEditor->fuelTable()->rowCount(), 0);
    QCOMPARE(FEditor->tankTable()->rowCount(), 0);
    QCOMPARE(FEditor->pumpTable()->rowCount(), 0);
    for (QLineEdit* edit : FEditor->findChildren<QLineEdit*>())
        QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    // Index -1 alone does not prove a box is empty: in unknownKeysAreKeptAndWrittenBack a box
    // stands at -1 and still carries 4800 back to the record. Hence the separate check of value().
    for (ChoiceBox* box : FEditor->findChildren<ChoiceBox*>()) {
        QCOMPARE(box->currentIndex(), -1);
        QVERIFY2(!box->value(), qPrintable(box->objectName()));
    }
}

void TestConfigEditor::clearConfigResetsTablesAndControls()
{
    // Values are put in first, both in the controls and in one calibration table, so that the
    // checks below see a real reset and not the initial state.
    fill();
    (*FTables)[3].Loaded = true;
    (*FTables)[3].Modified = true;
    (*FTables)[3].HMax = 1234;
    (*FTables)[3].Volumes[7] = 99;
    FEditor->ClearConfig();

    QCOMPARE(FEditor->tankTable()->rowCount(), 0);
    QVERIFY(control<QLineEdit>(*FEditor, "eModemAPN")->text().isEmpty());
    QVERIFY(control<QLineEdit>(*FEditor, "eAzsInfoOrg")->text().isEmpty());
    QVERIFY(!control<ChoiceBox>(*FEditor, "cbHostBr")->value());
    QVERIFY(!control<NumberEdit>(*FEditor, "ePrinterTimeout")->value());
    // Number counts from 1 while the tables are indexed from 0, so index 3 has to carry number 4
    // after the reset.
    QCOMPARE((*FTables)[3].Number, 4);
    QVERIFY(!(*FTables)[3].Loaded);
    QVERIFY(!(*FTables)[3].Modified);
    QCOMPARE((*FTables)[3].Volumes[7], 0);
    // HMax is not part of the reset: the 1234 set above survives, although the flags and the
    // volumes are cleared. Code that reads a table after ClearConfig can meet an old HMax beside
    // Loaded being false.
    QCOMPARE((*FTables)[3].HMax, 1234);
}

// Thirteen topics lead to nine pages. A group topic opens the page of the first topic listed after
// it and shows that topic's caption: "Устройства" gives page tsModem with caption "Модем". That is
// why page and caption are separate columns.
void TestConfigEditor::treeTopicsShowTheirPages_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("caption");
    const struct {
        const char* topic;
        const char* page;
        const char* caption;
    } rows[] = {
        {"Регистрационная информация", "tsAzsInfo", "Регистрационная информация"},
        {"Конфигурация АЗС", "tsFuel", "Виды топлива"},
        {"Виды топлива", "tsFuel", "Виды топлива"},
        {"Резервуары", "tsTank", "Резервуары"},
        {"ТРК", "tsConfigPump", "ТРК"},
        {"Устройства", "tsModem", "Модем"},
        {"Модем", "tsModem", "Модем"},
        {"Принтер", "TabSheet1", "Принтер"},
        {"Связь", "tsWWW", "WWW"},
        {"WWW", "tsWWW", "WWW"},
        {"Хост", "tsHost", "Хост"},
        {"Сервис", "tsUsers", "Пользователи"},
        {"Пользователи", "tsUsers", "Пользователи"},
    };
    // The topic also serves as the row name, so topics have to stay unique for a failure to point
    // at one row. Cyrillic texts go through fromUtf8; object names are plain ASCII, for which
    // fromLatin1 is enough.
    for (const auto& row : rows)
        QTest::newRow(row.topic) << QString::fromUtf8(row.topic) << QString::fromLatin1(row.page)
                                 << QString::fromUtf8(row.caption);
}

void TestConfigEditor::treeTopicsShowTheirPages()
{
    QFETCH(QString, topic);
    QFETCH(QString, page);
    QFETCH(QString, caption);
    // Start elsewhere, so that the page really changes.
    QVERIFY(FEditor->selectTopic(topic == QStringLiteral("ТРК") ? QStringLiteral("Хост") : QStringLiteral("ТРК")));
    // A false result would mean that the topic was not selected, and the checks below would then
    // describe the page chosen in the step before.
    QVERIFY(FEditor->selectTopic(topic));
    QCOMPARE(FEditor->pages()->currentWidget()->objectName(), page);
    QCOMPARE(FEditor->captionLabel()->text(), caption);
    QVERIFY(FEditor->tree()->editTriggers() == QAbstractItemView::NoEditTriggers);
}

// Top is the y position inside the control's own page, so the same number recurs on different
// pages. The x position is not a column because the test expects 104 for every row. Kind selects
// which widget class the test demands.
void TestConfigEditor::settingsControlsSitWhereTheLayoutSays_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("kind");
    const struct {
        const char* name;
        int top;
        int width;
        const char* kind;
    } rows[] = {
        {"eAzsInfoOrg", 12, 225, "text"},
        {"eAzsInfoAzs", 36, 225, "text"},
        {"eAzsInfoAddress", 60, 225, "text"},
        {"eModemActive", 8, 129, "choice"},
        {"eModemPort", 32, 129, "choice"},
        {"eModemAPN", 60, 225, "text"},
        {"eModemCusd", 84, 225, "text"},
        {"eModemAdminTel", 108, 225, "text"},
        {"ePrinterActive", 8, 129, "choice"},
        {"ePrinterPort", 40, 129, "choice"},
        {"cbPrinterBr", 64, 129, "choice"},
        {"cbPrinterParity", 88, 129, "choice"},
        {"cbPrinterStopBits", 112, 129, "choice"},
        {"ePrinterTimeout", 136, 129, "number"},
        {"ePrinterAdr", 176, 129, "number"},
        {"eWwwActive", 8, 129, "choice"},
        {"eWWWServer", 36, 225, "text"},
        {"eWWWPort", 60, 225, "number"},
        {"eWWWDir", 84, 225, "text"},
        {"eWWWSyncTime", 108, 225, "number"},
        {"eHostActive", 8, 129, "choice"},
        {"eHostPort", 40, 129, "choice"},
        {"cbHostBr", 64, 129, "choice"},
        {"cbHostParity", 88, 129, "choice"},
        {"cbHostStopBits", 112, 129, "choice"},
        {"eHostTimeout", 136, 129, "number"},
        {"eHostAdr", 176, 129, "number"},
        {"eUsersAdmin", 12, 225, "password"},
        {"eUsersOper", 36, 225, "password"},
    };
    for (const auto& row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.name) << row.top << row.width
                                << QString::fromLatin1(row.kind);
}

void TestConfigEditor::settingsControlsSitWhereTheLayoutSays()
{
    QFETCH(QString, name);
    QFETCH(int, top);
    QFETCH(int, width);
    QFETCH(QString, kind);
    // The lookup is by object name and reaches controls on pages that are not current. The page is
    // not opened first, so the positions have to be right before it is ever shown.
    auto* widget = FEditor->findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry().topLeft(), QPoint(104, top));
    QCOMPARE(widget->width(), width);
    if (kind == QStringLiteral("choice"))
        QVERIFY(qobject_cast<ChoiceBox*>(widget));
    else if (kind == QStringLiteral("number"))
        QVERIFY(qobject_cast<NumberEdit*>(widget));
    else {
        auto* edit = qobject_cast<QLineEdit*>(widget);
        // The second condition keeps a number field from passing as a text or password field; kind
        // has only those two values left in this branch.
        QVERIFY(edit && !qobject_cast<NumberEdit*>(widget));
        QCOMPARE(edit->echoMode(), kind == QStringLiteral("password") ? QLineEdit::Password : QLineEdit::Normal);
    }
    // Its label sits on the same row at the left edge, and nothing of its text is cut.
    const auto labels = widget->parentWidget()->findChildren<QLabel*>();
    // Labels are matched by position, not by name: the first one in the same parent whose y equals
    // the control's top counts as its label. A label shifted by one pixel would not be found.
    const auto label = std::find_if(labels.begin(), labels.end(), [&](QLabel* l) { return l->y() == top; });
    QVERIFY(label != labels.end());
    QCOMPARE((*label)->x(), 8);
    // The label starts at x 8, so one that is exactly 90 wide ends at 98, leaving 6 pixels before
    // the control at 104. The next check asks for more width where the text needs it.
    QVERIFY((*label)->width() >= 90);
    QVERIFY((*label)->width() >= (*label)->fontMetrics().horizontalAdvance((*label)->text()));
    // A screen reader names the control by its label.
    QCOMPARE((*label)->buddy(), widget);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(spoken);
    // The label ends in a colon and the spoken name does not, so the colon is added before
    // comparing.
    QCOMPARE(spoken->text(QAccessible::Name) + QLatin1Char(':'), (*label)->text());
}

// What a screen reader says of the tree and of the grids' column titles.
void TestConfigEditor::treeAndGridTitlesAreSpoken()
{
    QAccessibleInterface* tree =
        QAccessible::queryAccessibleInterface(FEditor->findChild<QTreeWidget*>(QStringLiteral("tvConfig")));
    QCOMPARE(tree->text(QAccessible::Name), QStringLiteral("Разделы конфигурации"));

    // Titles are expected as a screen reader says them, which differs from the painted ones: the
    // tick column is painted with a blank title but spoken as "Активен", and a two-level title is
    // joined, upper part first, as in "Контроллер Порт".
    const struct {
        const char* topic;
        std::function<QAbstractItemView*(ConfigEditor&)> grid;
        QStringList titles;
    } grids[] = {
        {"Виды топлива",
         [](ConfigEditor& e) { return e.fuelGrid(); },
         {QStringLiteral("#"), QStringLiteral("Активен"), QStringLiteral("Код"), QStringLiteral("Наименование")}},
        {"ТРК",
         [](ConfigEditor& e) { return e.pumpGrid(); },
         {QStringLiteral("#"), QStringLiteral("Активен"), QStringLiteral("Контроллер Тип"),
          QStringLiteral("Контроллер Порт"), QStringLiteral("Контроллер Адрес"),
          QStringLiteral("Пистолет->Резервуар 1")}},
    };
    for (const auto& g : grids) {
        // The grid's page is opened before the query, and the accessible name of the grid is
        // expected to equal the topic that leads to it.
        QVERIFY(FEditor->selectTopic(QString::fromUtf8(g.topic)));
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(g.grid(*FEditor));
        QVERIFY(table);
        QCOMPARE(table->text(QAccessible::Name), QString::fromUtf8(g.topic));
        QStringList spoken;
        // An accessible table hands out its headers and cells as one flat list of children.
        // Filtering by role leaves the column headers in column order.
        for (int i = 0; i < table->childCount(); ++i) {
            QAccessibleInterface* child = table->child(i);
            if (child && child->role() == QAccessible::ColumnHeader)
                spoken << child->text(QAccessible::Name);
        }
        QVERIFY2(spoken.size() >= g.titles.size(), qPrintable(spoken.join(QLatin1Char('|'))));
        // Only the leading titles are compared: six are listed for the pump grid, which has ten
        // columns. The size check above comes first and prints what was spoken if there are too
        // few.
        QCOMPARE(spoken.mid(0, g.titles.size()), g.titles);
    }
    // The tank grid's "..." is painted in its cell; a screen reader hears it from the cell.
    fill();
    // Rows must exist before a cell can be asked for; the tables are empty until the fill() above.
    QVERIFY(FEditor->selectTopic(QStringLiteral("Резервуары")));
    QAccessibleInterface* tanks = QAccessible::queryAccessibleInterface(FEditor->tankGrid());
    QVERIFY(tanks && tanks->tableInterface());
    QAccessibleInterface* cell = tanks->tableInterface()->cellAt(0, EditorTables::TankCalibrationColumn);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("<таблица>, кнопка «...»"));
    QVERIFY(cell->text(QAccessible::Description).contains(QStringLiteral("градуировочную таблицу")));
}

// Reads the filled grids through their models: first cell values, then titles and header spans,
// then column widths, and last the flags of the calculated columns.
void TestConfigEditor::gridsShowTheRecordWithTwoLevelTitles()
{
    fill();
    QCOMPARE(FEditor->fuelTable()->rowCount(), 10);
    QCOMPARE(FEditor->tankTable()->rowCount(), 16);
    QCOMPARE(FEditor->pumpTable()->rowCount(), 8);
    RowTableModel* tanks = FEditor->tankTable();
    for (int row = 0; row < 16; ++row) {
        // Column 0 is the row number counted from 1, while fields such as fuel_idx and the nozzles
        // store the index counted from 0.
        QCOMPARE(tanks->index(row, 0).data().toString(), QString::number(row + 1));
        QCOMPARE(tanks->index(row, EditorTables::TankCalibrationColumn).data().toString(), QStringLiteral("<таблица>"));
    }
    // Choices show their texts; signed fields read as signed.
    QCOMPARE(tanks->index(1, tanks->columnOfField(QStringLiteral("adapter_type"))).data().toString(),
             QStringLiteral("Гамма"));
    QCOMPARE(tanks->index(1, tanks->columnOfField(QStringLiteral("adapter_comport_no"))).data().toString(),
             QStringLiteral("RS485-1"));
    QCOMPARE(tanks->value(1, QStringLiteral("adapter_h0")).toInt(), -5);
    QCOMPARE(tanks->value(7, QStringLiteral("fuel_idx")).toInt(), -1);
    // This -1 means "no tank" for a nozzle. In the record it is the byte 255, as the row "nozzle
    // set to - is 255" checks; shown unsigned it would match no choice.
    QCOMPARE(FEditor->pumpTable()->value(2, QStringLiteral("P3")).toInt(), -1);
    QCOMPARE(FEditor->fuelTable()->value(2, QStringLiteral("name")).toString(), QStringLiteral("ДТ"));
    QCOMPARE(FEditor->fuelTable()->index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // First and last give the inclusive column range under the upper title; -1 in both marks a
    // grid without one.
    const struct {
        GridView* grid;
        QStringList titles;
        QString upper;
        int first;
        int last;
    } grids[] = {
        {FEditor->fuelGrid(),
         {QStringLiteral("#"), QStringLiteral(" "), QStringLiteral("Код"), QStringLiteral("Наименование")},
         {},
         -1,
         -1},
        {FEditor->tankGrid(),
         {QStringLiteral("#"), QStringLiteral(" "), QStringLiteral("Вид топлива"), QStringLiteral("Hmin, мм"),
          QStringLiteral("Hmax, мм"), QStringLiteral("Тип"), QStringLiteral("Порт"), QStringLiteral("Адрес"),
          QStringLiteral("H0, мм"), QStringLiteral("Град. табл.")},
         QStringLiteral("Уровнемер"),
         5,
         8},
        {FEditor->pumpGrid(),
         {QStringLiteral("#"), QStringLiteral(" "), QStringLiteral("Тип"), QStringLiteral("Порт"),
          QStringLiteral("Адрес"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
          QStringLiteral("5")},
         QStringLiteral("Контроллер"),
         2,
         4},
    };
    for (const auto& grid : grids) {
        QStringList titles;
        for (int c = 0; c < grid.grid->model()->columnCount(); ++c)
            titles << grid.grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, grid.titles);
        // The fuel grid stops here. Going on would start the loop below at column -1.
        if (grid.first < 0)
            continue;
        // Each column in the group has to report the same upper title and the full range, because
        // the span can be asked for from any of them: in the tank grid columns 5, 6, 7 and 8 all
        // answer (5, 8).
        for (int c = grid.first; c <= grid.last; ++c) {
            QCOMPARE(grid.grid->model()->headerData(c, Qt::Horizontal, RowTableModel::UpperTitleRole).toString(),
                     grid.upper);
            QCOMPARE(grid.grid->twoLevelHeader()->spanOf(c), std::make_pair(grid.first, grid.last));
        }
        // A column without an upper title fills both levels alone.
        QCOMPARE(grid.grid->twoLevelHeader()->spanOf(0), std::make_pair(0, 0));
    }
    // The pump grid has two groups side by side, 2 to 4 and 5 to 9. Asking from column 7, in the
    // middle of the second, shows that the span grows both ways and stops at the neighbouring
    // group.
    QCOMPARE(FEditor->pumpGrid()->twoLevelHeader()->spanOf(7), std::make_pair(5, 9));
    QCOMPARE(FEditor->pumpGrid()->model()->headerData(7, Qt::Horizontal, RowTableModel::UpperTitleRole).toString(),
             QStringLiteral("Пистолет->Резервуар"));
    // The level titles say what makes sense, Hmax that the table ends at 3990.
    QVERIFY(FEditor->tankGrid()
                ->model()
                ->headerData(4, Qt::Horizontal, Qt::ToolTipRole)
                .toString()
                .contains(QStringLiteral("3990")));
    // The widest values a cell holds are shown whole: the field's extremes, and on the current
    // row the calibration text beside its button.
    GridView* tankGrid = FEditor->tankGrid();
    const QFontMetrics metrics = tankGrid->fontMetrics();
    for (const char* field : {"hmin", "hmax", "adapter_h0"}) {
        // The comparison is strict, so a column exactly as wide as the six characters of "-32768"
        // fails, as there would be no room for the cell's margins.
        QVERIFY2(tankGrid->columnWidth(tanks->columnOfField(QLatin1String(field)))
                     > metrics.horizontalAdvance(QStringLiteral("-32768")),
                 field);
    }
    const int calibration = EditorTables::TankCalibrationColumn;
    const QRect cell = tankGrid->visualRect(tanks->index(0, calibration));
    // The space for the text runs from the left edge of the cell to the left edge of the button,
    // so the width of the button itself is not counted.
    QVERIFY(GridDelegate::ellipsisRect(cell).left() - cell.left()
            > metrics.horizontalAdvance(EditorTables::CalibrationText));
    // Rows are neither added nor deleted, and calculated columns are not edited.
    QVERIFY(!(FEditor->tankTable()->flags(tanks->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(!(FEditor->tankTable()->flags(tanks->index(0, EditorTables::TankCalibrationColumn)) & Qt::ItemIsEditable));
}

// Values that no list offers must survive a round trip through the editor. They are put into the
// record before fill(), then shown, written back and compared, once for setting controls and once
// for grid cells.
void TestConfigEditor::unknownKeysAreKeptAndWrittenBack()
{
    FConfig->printer.baudrate = 4800;
    FConfig->host.port = 0;
    FConfig->modem.active = 7;
    FConfig->pumps[0].P1 = 9; // an inactive tank: named, but not among the nozzle keys
    FConfig->tanks[0].adapter_comport_no = 0;
    fill();

    auto* speed = control<ChoiceBox>(*FEditor, "cbPrinterBr");
    // An unknown key selects nothing and shows no text, so the box looks empty although the value
    // is still held.
    QCOMPARE(speed->currentIndex(), -1);
    QVERIFY(speed->currentText().isEmpty());
    QCOMPARE(control<ChoiceBox>(*FEditor, "eHostPort")->currentIndex(), -1);

    // A cell editor opened and left without a choice does not lose the value.
    QVERIFY(FEditor->selectTopic(QStringLiteral("ТРК")));
    auto* box = qobject_cast<QComboBox*>(openCellEditor(FEditor->pumpGrid(), 0, QStringLiteral("P1")));
    QVERIFY(box);
    QCOMPARE(box->currentIndex(), -1);
    // Tab closes the cell editor while its index is still -1. Writing the empty selection to the
    // model at this point would destroy the stored 9.
    QTest::keyClick(box, Qt::Key_Tab);
    RowTableModel* pumps = FEditor->pumpTable();
    // The stored 9 is a tank index, so the text shows number 9 + 1 = 10 and says that the tank is
    // switched off, instead of leaving the cell blank.
    QCOMPARE(pumps->index(0, pumps->columnOfField(QStringLiteral("P1"))).data().toString(),
             QStringLiteral("Р#10 (выключен)"));

    FEditor->ControlsToConfig();
    QCOMPARE(int(FConfig->printer.baudrate), 4800);
    QCOMPARE(int(FConfig->host.port), 0);
    QCOMPARE(int(FConfig->modem.active), 7);
    QCOMPARE(int(FConfig->pumps[0].P1), 9);
    QCOMPARE(int(FConfig->tanks[0].adapter_comport_no), 0);

    // A choice made by the user replaces the kept value.
    speed->setCurrentIndex(speed->findText(QStringLiteral("57600")));
    FEditor->ControlsToConfig();
    QCOMPARE(int(FConfig->printer.baudrate), 57600);
}

// Each row pairs an edit step with a check of the record. Both are only stored here and run later
// by storedValues, after this function has returned, so locals such as apn45 are captured by
// value.
void TestConfigEditor::storedValues_data()
{
    using Edit = EditStep;
    using Check = RecordCheck;
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<Check>("check");

    const QString apn45 = QString(45, QLatin1Char('a'));
    QTest::newRow("45-character APN keeps 31")
        << Edit([apn45](ConfigEditor& e, TTerminalConfig&) { control<QLineEdit>(e, "eModemAPN")->setText(apn45); })
        << Check([apn45](const TTerminalConfig& c) { QCOMPARE(text(c.modem.apn), apn45.left(31)); });
    QTest::newRow("organization field takes the 39 its record keeps") << Edit([](ConfigEditor& e, TTerminalConfig&) {
        auto* edit = control<QLineEdit>(e, "eAzsInfoOrg");
        edit->setText(QString(50, QChar(u'Ж')));
        // The limit acts in the control: of 50 letters set, 39 remain before anything is stored.
        QCOMPARE(edit->text().size(), 39);
    }) << Check([](const TTerminalConfig& c) {
        QCOMPARE(int(c.azsinfo.organization.length), 39);
        // Index 38 is the last of the 39 bytes. Windows-1251 uses one byte per letter, with 0xC6
        // for "Ж", so 39 letters fill 39 bytes; in UTF-8 they would take 78.
        QCOMPARE(quint8(c.azsinfo.organization.chars[38]), quint8(0xC6));
    });
    QTest::newRow("Cyrillic fuel name in Windows-1251") << Edit([](ConfigEditor& e, TTerminalConfig&) {
        e.fuelTable()->setValue(3, QStringLiteral("name"), QStringLiteral("ДТ-Зимнее-арктика"));
    }) << Check([](const TTerminalConfig& c) {
        // The name set has 17 characters and the record keeps the first 9, "ДТ-Зимнее", at one
        // byte each. The value goes straight into the model, so the cut does not depend on a cell
        // editor's limit.
        QCOMPARE(TTerminalConfig::GetShortString(c.fuels[3].name), QByteArray("\xC4\xD2-\xC7\xE8\xEC\xED\xE5\xE5"));
    });
    QTest::newRow("nozzle set to - is 255") << Edit([](ConfigEditor& e, TTerminalConfig&) {
        QVERIFY(e.selectTopic(QStringLiteral("ТРК")));
        chooseInCell(e.pumpGrid(), 1, QStringLiteral("P2"), QStringLiteral("-"));
    }) << Check([](const TTerminalConfig& c) { QCOMPARE(quint8(c.pumps[1].P2), quint8(255)); });
    QTest::newRow("an 8-bit cell refuses the 0 that would make 300") << Edit([](ConfigEditor& e, TTerminalConfig&) {
        QVERIFY(e.selectTopic(QStringLiteral("Резервуары")));
        // Keys are judged one at a time: 3 and 30 are accepted, the last 0 would give 300, above
        // the 255 an 8-bit field holds, and is dropped. The cell keeps 30 and is not emptied.
        typeIntoCell(e.tankGrid(), 2, QStringLiteral("adapter_adr"), QStringLiteral("300"));
    }) << Check([](const TTerminalConfig& c) { QCOMPARE(int(c.tanks[2].adapter_adr), 30); });
    QTest::newRow("hmax refuses the 0 that would make 40000") << Edit([](ConfigEditor& e, TTerminalConfig&) {
        QVERIFY(e.selectTopic(QStringLiteral("Резервуары")));
        // Here 4, 40, 400 and 4000 pass and the fifth key is refused. The 4000 is accepted
        // although the column's tooltip speaks of 3990, so that figure is advice and not an input
        // limit.
        typeIntoCell(e.tankGrid(), 0, QStringLiteral("hmax"), QStringLiteral("40000"));
    }) << Check([](const TTerminalConfig& c) { QCOMPARE(int(c.tanks[0].hmax), 4000); });
    QTest::newRow("value still being typed counts") << Edit([](ConfigEditor& e, TTerminalConfig&) {
        QVERIFY(e.selectTopic(QStringLiteral("Виды топлива")));
        // The cell editor is left open on purpose, without Tab or Enter, so ControlsToConfig has
        // to take in the unfinished edit.
        typeIntoCell(e.fuelGrid(), 0, QStringLiteral("code"), QStringLiteral("76"));
    }) << Check([](const TTerminalConfig& c) { QCOMPARE(int(c.fuels[0].code), 76); });
    QTest::newRow("empty cell stores 0") << Edit([](ConfigEditor& e, TTerminalConfig&) {
        QVERIFY(e.selectTopic(QStringLiteral("Резервуары")));
        typeIntoCell(e.tankGrid(), 1, QStringLiteral("hmin"), QString());
        // The cell must still be current, so that the emptied editor is what gets stored as 0.
        QVERIFY(e.tankGrid()->currentIndex().isValid());
    }) << Check([](const TTerminalConfig& c) { QCOMPARE(int(c.tanks[1].hmin), 0); });
    QTest::newRow("empty host number stores 0")
        << Edit([](ConfigEditor& e, TTerminalConfig&) { control<NumberEdit>(e, "eHostTimeout")->clear(); })
        << Check([](const TTerminalConfig& c) { QCOMPARE(int(c.host.timeout), 0); });
    // Printer fields differ from the host field in the row above: when empty they leave the record
    // alone instead of storing 0.
    QTest::newRow("empty printer number keeps the record's value") << Edit([](ConfigEditor& e, TTerminalConfig& c) {
        control<NumberEdit>(e, "ePrinterTimeout")->clear();
        control<ChoiceBox>(e, "cbPrinterParity")->clearValue();
        // Set after the controls are cleared and after fill(), so 777 and 2 were never shown in
        // them; finding these values afterwards means the record was not overwritten.
        c.printer.timeout = 777;
        c.printer.parity = 2;
    }) << Check([](const TTerminalConfig& c) {
        QCOMPARE(int(c.printer.timeout), 777);
        QCOMPARE(int(c.printer.parity), 2);
        QCOMPARE(int(c.printer.baudrate), 9600);
    });
    QTest::newRow("parity chosen by its Russian name stores its number") << Edit([](ConfigEditor& e, TTerminalConfig&) {
        auto* parity = control<ChoiceBox>(e, "cbHostParity");
        QCOMPARE(parity->itemText(0), QStringLiteral("нет"));
        parity->setCurrentIndex(parity->findText(QStringLiteral("нечёт")));
    }) << Check([](const TTerminalConfig& c) { QCOMPARE(int(c.host.parity), 1); });
    QTest::newRow("number fields take whole numbers their field holds") << Edit([](ConfigEditor& e, TTerminalConfig&) {
        // QCOMPARE and QVERIFY leave a function with a plain return, so they cannot be used in
        // this lambda, which returns the text. The comparisons are made by the caller.
        const auto typeInto = [&e](const char* name, const QString& keys) {
            auto* edit = control<NumberEdit>(e, name);
            edit->clear();
            QTest::keyClicks(edit, keys);
            return edit->text();
        };
        QCOMPARE(typeInto("ePrinterTimeout", QStringLiteral("12,5")), QStringLiteral("125"));
        QCOMPARE(typeInto("ePrinterAdr", QStringLiteral("300")), QStringLiteral("30"));
        QCOMPARE(typeInto("eWWWPort", QStringLiteral("70000")), QStringLiteral("7000"));
        // The letter and the point are refused, leaving the digits 1, 2, 3, 4, 5. After 123 the
        // next digit would give 1234, above 255, and so would the 5 after it as 1235, so 123
        // remains.
        QCOMPARE(typeInto("eHostAdr", QStringLiteral("1a2.345")), QStringLiteral("123"));
    }) << Check([](const TTerminalConfig& c) {
        QCOMPARE(int(c.printer.timeout), 125);
        QCOMPARE(int(c.printer.adr), 30);
        QCOMPARE(int(c.www.port), 7000);
        QCOMPARE(int(c.host.adr), 123);
    });
}

// The order matters: the record is loaded, the edit acts on the controls, ControlsToConfig writes
// them back, and the check sees the record alone.
void TestConfigEditor::storedValues()
{
    QFETCH(EditStep, edit);
    QFETCH(RecordCheck, check);
    fill();
    edit(*FEditor, *FConfig);
    // A failed check inside the edit step returns from that lambda only. Without this test the
    // function would go on and report further errors that merely follow from the first.
    if (QTest::currentTestFailed())
        return;
    FEditor->ControlsToConfig();
    check(*FConfig);
}

// Follows one change down the chain: the fuel list feeds the tanks' fuel choices, and tanks with
// their fuels feed the nozzle choices. The lists are checked after the page that uses them has
// been selected.
void TestConfigEditor::switchingAFuelOffChangesTheLists()
{
    fill();
    RowTableModel* fuels = FEditor->fuelTable();
    RowTableModel* tanks = FEditor->tankTable();
    RowTableModel* pumps = FEditor->pumpTable();
    const int fuelColumn = EditorTables::TankFuelColumn;
    const int nozzleColumn = EditorTables::PumpFirstNozzleColumn;

    QVERIFY(FEditor->selectTopic(QStringLiteral("Виды топлива")));
    QVERIFY(fuels->setData(fuels->index(1, 1), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(FEditor->selectTopic(QStringLiteral("Резервуары")));
    // Keys are fuel row indices, not positions in the list. With row 1 off, 0, 2 and 3 remain and
    // keep their meaning, so tanks that use them need no change.
    QCOMPARE(tanks->column(fuelColumn).choices->keys(),
             QStringList({QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("3")}));
    QCOMPARE(tanks->column(fuelColumn).choices->texts(),
             QStringList({QStringLiteral("АИ-92"), QStringLiteral("ДТ"), QStringLiteral("АИ-80")}));
    // The tank that holds the fuel switched off keeps it.
    QCOMPARE(tanks->value(1, QStringLiteral("fuel_idx")).toInt(), 1);
    // With no matching entry in the list, the cell falls back to the bare key "1".
    QCOMPARE(tanks->index(1, fuelColumn).data().toString(), QStringLiteral("1"));

    // A tank off, and a tank whose fuel names no fuel row.
    tanks->setValue(2, QStringLiteral("active"), 0);
    // There are ten fuel rows, 0 to 9, so 12 matches none. The tank is still offered to the
    // nozzles, with empty brackets, as "Р#4 []".
    tanks->setValue(3, QStringLiteral("fuel_idx"), 12);
    QVERIFY(FEditor->selectTopic(QStringLiteral("ТРК")));
    // Key 2 is missing because that tank was switched off above. Tank index 1 stays, and keeps the
    // name "АИ-95" although that fuel is off: the tank's own state decides, not its fuel's.
    const QStringList expectedKeys = {QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1"),
                                      QStringLiteral("3")};
    const QStringList expectedTexts = {QStringLiteral("-"), QStringLiteral("Р#1 [АИ-92]"),
                                       QStringLiteral("Р#2 [АИ-95]"), QStringLiteral("Р#4 []")};
    // Each of the five nozzle columns has its own choices pointer, so each is checked.
    for (int n = 0; n < 5; ++n) {
        QCOMPARE(pumps->column(nozzleColumn + n).choices->keys(), expectedKeys);
        QCOMPARE(pumps->column(nozzleColumn + n).choices->texts(), expectedTexts);
    }
    // Column 0 of pump 1 draws from tank index 0; its text follows the list.
    QCOMPARE(pumps->index(0, nozzleColumn).data().toString(), QStringLiteral("Р#1 [АИ-92]"));
    // A nozzle on the tank switched off names it by its number, never by its index.
    pumps->setValue(0, QStringLiteral("P2"), 2);
    QCOMPARE(pumps->index(0, nozzleColumn + 1).data().toString(), QStringLiteral("Р#3 (выключен)"));

    // The fuel list is rebuilt each time its page comes back.
    QVERIFY(fuels->setData(fuels->index(1, 1), Qt::Checked, Qt::CheckStateRole));
    // The pump page is current here, so this really changes the page and triggers the rebuild;
    // ticking the fuel alone is not what the test relies on.
    QVERIFY(FEditor->selectTopic(QStringLiteral("Резервуары")));
    QCOMPARE(tanks->column(fuelColumn).choices->keys(),
             QStringList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

void TestConfigEditor::ellipsisRequestsTheCurrentTanksTable()
{
    fill();
    QVERIFY(FEditor->selectTopic(QStringLiteral("Резервуары")));
    GridView* grid = FEditor->tankGrid();
    // The spy has to exist before the click, since it records only signals sent after it was
    // created.
    QSignalSpy spy(FEditor, &ConfigEditor::calibrationRequested);

    // An hmax still being typed is what the grid shows.
    typeIntoCell(grid, 2, QStringLiteral("hmax"), QStringLiteral("1500"));
    const QModelIndex cell = grid->model()->index(2, EditorTables::TankCalibrationColumn);
    // Moves away from the hmax cell while its editor is open, so the typed 1500 has to reach the
    // model before the click asks for it.
    grid->setCurrentIndex(cell);
    // The button is painted, not a widget, so it is hit by coordinates: the delegate computes its
    // rectangle from the cell's, both in viewport coordinates, which is why the click goes to the
    // viewport.
    const QPoint button = GridDelegate::ellipsisRect(grid->visualRect(cell)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, button);
    QCOMPARE(spy.count(), 1);
    // The signal carries the tank's index counted from 0, then its hmax.
    QCOMPARE(spy.at(0).at(0).toInt(), 2);
    QCOMPARE(spy.at(0).at(1).toInt(), 1500);

    // The text of the cell is no button.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).topLeft() + QPoint(4, 4));
    QCOMPARE(spy.count(), 1);
}

// Supplies main() with an application object and runs the private slots. The moc output is
// included below because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestConfigEditor)
#include "test_config_editor.moc"
