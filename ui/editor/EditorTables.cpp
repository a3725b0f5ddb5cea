/*
 * Builds the table models behind the fuel, tank and pump grids: each function lists the stored
 * fields and, separately, the visible columns, then hands both to a new RowTableModel. Small
 * helpers fill one GridColumn per kind, so a column's range, list and alignment follow from the
 * helper that made it. Columns refer to fields by name, so a column's field string must match one
 * in the field list. The order of the columns matters as well, because EditorTables.h gives the
 * places of some of them as constants.
 */
#include "ui/editor/EditorTables.h"

#include "config/ConfigFields.h"
#include "record/TTerminalConfig.h"

#include <limits>

namespace EditorTables {

namespace {

using Kind = GridColumn::Kind;
using Type = TableField::Type;

// A whole number with no text length and no calculation; the on/off flags and the keys of the
// choice lists are kept in such fields too.
TableField integer(const QString& name)
{
    return {name, Type::Integer, 0, {}};
}

// The row number is calculated from the row's place instead of being stored: row 0 shows 1, row 7
// shows 8.
TableField rowNumber()
{
    return {QStringLiteral("npp"), Type::Calculated, 0, [](int row) { return QVariant(row + 1); }};
}

// The common base of the helpers below. Range, choices, hint, spoken title and ellipsis keep their
// defaults here, for the caller to set on the returned column.
GridColumn column(const QString& field, const QString& upper, const QString& title, int width, Kind kind,
                  Qt::Alignment alignment = Qt::AlignRight)
{
    GridColumn result;
    result.field = field;
    result.upperTitle = upper;
    result.title = title;
    result.width = width;
    result.kind = kind;
    // A check column is centred whatever alignment was passed; activeColumn relies on this, since
    // it passes none and would otherwise get right alignment.
    result.alignment = kind == Kind::Check ? Qt::AlignHCenter : alignment;
    return result;
}

// A number column takes what the record field of type T holds.
template <typename T>
GridColumn number(const QString& field, const QString& upper, const QString& title, int width)
{
    GridColumn result = column(field, upper, title, width, Kind::Number);
    // For the integer types used here these are the true ends of the range: quint8 gives 0 to 255,
    // quint16 0 to 65535, qint16 -32768 to 32767. GridDelegate refuses input outside the range,
    // and GridView widens the column until both ends fit.
    result.minimum = std::numeric_limits<T>::min();
    result.maximum = std::numeric_limits<T>::max();
    return result;
}

// The list is held by shared pointer, so copies of the column point to the same ChoiceList. Two
// columns whose lists may differ therefore need separate lists.
GridColumn choice(const QString& field, const QString& upper, const QString& title, int width,
                  std::shared_ptr<ChoiceList> choices, Qt::Alignment alignment)
{
    GridColumn result = column(field, upper, title, width, Kind::Choice, alignment);
    result.choices = std::move(choices);
    return result;
}

// The switch of a row: no room for a title in its narrow column, so only spoken.
GridColumn activeColumn()
{
    GridColumn result = column(QStringLiteral("active"), {}, QStringLiteral(" "), 20, Kind::Check);
    result.spokenTitle = QStringLiteral("Активен");
    return result;
}

} // namespace

RowTableModel* createFuelTable(QObject* parent)
{
    // idx has no grid column here or in the other tables: the row carries it, but the user neither
    // sees nor edits it.
    const QList<TableField> fields = {
        integer(QStringLiteral("idx")),
        rowNumber(),
        integer(QStringLiteral("active")),
        integer(QStringLiteral("code")),
        {QStringLiteral("name"), Type::Text, FuelNameLength, {}},
    };
    const QList<GridColumn> columns = {
        column(QStringLiteral("npp"), {}, QStringLiteral("#"), 21, Kind::ReadOnly),
        activeColumn(),
        number<quint16>(QStringLiteral("code"), {}, ConfigTitles::Code, 75),
        column(QStringLiteral("name"), {}, ConfigTitles::Name, 272, Kind::Text, Qt::AlignLeft),
    };
    auto* model = new RowTableModel(fields, columns, parent);
    model->setObjectName(QStringLiteral("dsFuel"));
    return model;
}

RowTableModel* createTankTable(QObject* parent)
{
    const QList<TableField> fields = {
        integer(QStringLiteral("idx")),
        rowNumber(),
        integer(QStringLiteral("active")),
        integer(QStringLiteral("fuel_idx")),
        integer(QStringLiteral("hmin")),
        integer(QStringLiteral("hmax")),
        integer(QStringLiteral("adapter_type")),
        integer(QStringLiteral("adapter_comport_no")),
        integer(QStringLiteral("adapter_adr")),
        integer(QStringLiteral("adapter_h0")),
        {QStringLiteral("tbl"), Type::Calculated, 0, [](int) { return QVariant(CalibrationText); }},
    };
    const QString gauge = ConfigTitles::Gauge;
    // Rebuilt from the fuel table each time the page is shown; a tank without fuel shows "-",
    // as a nozzle without a tank does.
    GridColumn fuel =
        choice(QStringLiteral("fuel_idx"), {}, ConfigTitles::Fuel, 75, std::make_shared<ChoiceList>(), Qt::AlignLeft);
    fuel.noneText = QStringLiteral("-");
    GridColumn calibration =
        column(QStringLiteral("tbl"), {}, ConfigTitles::Calibration, 80, Kind::ReadOnly, Qt::AlignLeft);
    // The field behind this cell is calculated and gives the same text in each row, so the cell
    // holds no levels itself. The ellipsis makes GridDelegate draw a button and report its use
    // through ellipsisClicked.
    calibration.ellipsis = true;
    using ConfigTitles::Millimetres;
    using ConfigTitles::withUnit;
    // A number column checks one value by itself; the relation between Hmin and Hmax is told to
    // the user in the hints.
    GridColumn hmin = number<qint16>(QStringLiteral("hmin"), {}, withUnit(ConfigTitles::Hmin, Millimetres), 58);
    hmin.hint = QStringLiteral("Наименьший уровень, мм: меньше Hmax");
    GridColumn hmax = number<qint16>(QStringLiteral("hmax"), {}, withUnit(ConfigTitles::Hmax, Millimetres), 58);
    hmax.hint = QStringLiteral("Наибольший уровень, мм: больше Hmin. Градуировочная таблица - уровни 0-3990 мм; "
                               "выше 3990 таблица не продолжается");
    GridColumn h0 = number<qint16>(QStringLiteral("adapter_h0"), gauge, withUnit(ConfigTitles::H0, Millimetres), 40);
    h0.hint = QStringLiteral("Поправка нуля уровнемера, мм");
    GridColumn address = number<quint8>(QStringLiteral("adapter_adr"), gauge, ConfigTitles::Address, 40);
    address.hint = QStringLiteral("Адрес уровнемера на его линии: у двух устройств одной линии RS485 адреса разные");
    // The order is tied to EditorTables.h: counting npp as 0, the fuel stands at 2
    // (TankFuelColumn) and the calibration at 9 (TankCalibrationColumn). A column inserted before
    // either needs the constant changed too.
    const QList<GridColumn> columns = {
        column(QStringLiteral("npp"), {}, QStringLiteral("#"), 20, Kind::ReadOnly),
        activeColumn(),
        fuel,
        hmin,
        hmax,
        choice(QStringLiteral("adapter_type"), gauge, ConfigTitles::Type, 81,
               std::make_shared<ChoiceList>(Choices::levelGaugeTypes()), Qt::AlignLeft),
        choice(QStringLiteral("adapter_comport_no"), gauge, ConfigTitles::Port, 40,
               std::make_shared<ChoiceList>(Choices::ports()), Qt::AlignRight),
        address,
        h0,
        calibration,
    };
    auto* model = new RowTableModel(fields, columns, parent);
    model->setObjectName(QStringLiteral("dsTank"));
    return model;
}

RowTableModel* createPumpTable(QObject* parent)
{
    // Not const, unlike the lists of the other tables, because the nozzle fields and columns are
    // appended below.
    QList<TableField> fields = {
        integer(QStringLiteral("idx")),
        rowNumber(),
        integer(QStringLiteral("active")),
        integer(QStringLiteral("adapter_type")),
        integer(QStringLiteral("adapter_comport_no")),
        integer(QStringLiteral("adapter_adr")),
    };
    const QString controller = ConfigTitles::Controller;
    QList<GridColumn> columns = {
        column(QStringLiteral("npp"), {}, QStringLiteral("#"), 20, Kind::ReadOnly),
        activeColumn(),
        choice(QStringLiteral("adapter_type"), controller, ConfigTitles::Type, 81,
               std::make_shared<ChoiceList>(Choices::pumpControllerTypes()), Qt::AlignLeft),
        choice(QStringLiteral("adapter_comport_no"), controller, ConfigTitles::Port, 40,
               std::make_shared<ChoiceList>(Choices::ports()), Qt::AlignRight),
        number<quint8>(QStringLiteral("adapter_adr"), controller, ConfigTitles::Address, 40),
    };
    // The nozzle widths are ours to choose: room for a tank number and a fuel name.
    constexpr int NozzleWidth = 70;
    // Nozzles count from 1 and columns from 0. The fixed columns take places 0 to 4, so P1 stands
    // at PumpFirstNozzleColumn, 5, and P3 at 7; another fixed column would shift the nozzles and
    // that constant with them.
    for (int n = 1; n <= ConfigLayout::NozzleCount; ++n) {
        const QString field = QStringLiteral("P%1").arg(n);
        fields.append(integer(field));
        // Each nozzle column gets its own copy of the tank list.
        columns.append(choice(field, ConfigTitles::Nozzles, QString::number(n), NozzleWidth,
                              std::make_shared<ChoiceList>(), Qt::AlignLeft));
    }
    auto* model = new RowTableModel(fields, columns, parent);
    model->setObjectName(QStringLiteral("dsPump"));
    return model;
}

} // namespace EditorTables
