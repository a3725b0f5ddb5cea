/*
 * Describes the configuration record as data: pages of titled fields, each with a getter that
 * reads its value from any record. The small builders make the fields, buildPages() arranges them,
 * and pages() hands out the one shared list. Code that walks the list calls sameIn() to compare
 * two records and shown() to get the text for one of them. Fuel and tank indexes are turned into
 * names by looking them up in the same record the index came from.
 */
#include "config/ConfigFields.h"

#include "base/WindowsText.h"
#include "record/TTerminalConfig.h"

namespace ConfigTitles {

QString tankName(int index)
{
    return QStringLiteral("Р#%1").arg(index + 1);
}

} // namespace ConfigTitles

namespace {

using namespace ConfigTitles;
using ConfigFields::printable;
using Kind = ConfigField::Kind;
using Record = TTerminalConfig;

const QString kNone = QStringLiteral("-");

// The getter is copied into the field, so it must not hold references to anything short-lived.
// Each integer type is widened to qint64, which lets one function type serve all the numeric
// fields.
template <typename Get>
ConfigField number(const QString& title, Get get)
{
    ConfigField field;
    field.title = title;
    field.number = [get](const Record& c, int item) { return qint64(get(c, item)); };
    return field;
}

// Comparison still works on the stored number; the list of choices matters only for display, so
// two values missing from the list are still told apart.
template <typename Get>
ConfigField choice(const QString& title, const ChoiceList& choices, Get get)
{
    ConfigField field = number(title, get);
    field.kind = Kind::Choice;
    field.choices = choices;
    return field;
}

// Holds an index into another table of the record; kind tells shown() whether to look it up among
// the fuels or the tanks.
template <typename Get>
ConfigField reference(const QString& title, Kind kind, Get get)
{
    ConfigField field = number(title, get);
    field.kind = kind;
    return field;
}

// Leaves the number getter unset, which is how sameIn() recognises a text field. The getters
// passed here are declared with "-> auto&" so that they return the record's own string; a plain
// lambda would return a copy.
template <typename Get>
ConfigField text(const QString& title, Get get, Kind kind = Kind::Text)
{
    ConfigField field;
    field.title = title;
    field.kind = kind;
    field.text = [get](const Record& c, int item) { return TTerminalConfig::GetShortString(get(c, item)); };
    return field;
}

QString twoLevel(const QString& upper, const QString& lower)
{
    return upper + QLatin1Char(' ') + lower;
}

// Items count from 0 in the record and from 1 on screen: item 0 reads "№1".
QString rowNumber(int item)
{
    return QStringLiteral("№%1").arg(item + 1);
}

// Builds the same seven fields for any device with these members. The accessor picks the device
// out of the record, and the item number is ignored because there is just one of each.
template <typename Device>
QList<ConfigField> portDevice(Device device)
{
    return {
        choice(State, Choices::onOff(), [device](const Record& c, int) { return device(c).active; }),
        choice(Port, Choices::ports(), [device](const Record& c, int) { return device(c).port; }),
        choice(Speed, Choices::lineSpeeds(), [device](const Record& c, int) { return qint32(device(c).baudrate); }),
        choice(ConfigTitles::Parity, Choices::parity(), [device](const Record& c, int) { return device(c).parity; }),
        choice(StopBits, Choices::stopBits(), [device](const Record& c, int) { return device(c).stopbits; }),
        number(Timeout, [device](const Record& c, int) { return device(c).timeout; }),
        number(Address, [device](const Record& c, int) { return device(c).adr; }),
    };
}

// The order of the pages and of the fields within them is the order in which a walk over the list
// reports them. A page with 0 rows describes a single form and is read with item 0.
QList<ConfigPage> buildPages()
{
    QList<ConfigPage> pages;

    ConfigPage azsinfo {AzsInfoPage, 0, {}, {}, {}};
    azsinfo.fields = {
        text(
            Organization, [](const Record& c, int) -> auto& { return c.azsinfo.organization; }),
        text(
            StationName, [](const Record& c, int) -> auto& { return c.azsinfo.name; }),
        text(
            Address, [](const Record& c, int) -> auto& { return c.azsinfo.address; }),
    };
    pages << azsinfo;

    ConfigPage fuels {FuelPage, ConfigLayout::FuelCount, {}, {}, rowNumber};
    // The on/off flag of a row is kept here and not among the fields, so that a caller can treat a
    // switched-off row as a whole. Single devices such as the modem have it as an ordinary State
    // field.
    fuels.active = [](const Record& c, int i) { return c.fuels[i].active != 0; };
    fuels.fields = {
        number(Code, [](const Record& c, int i) { return c.fuels[i].code; }),
        text(
            Name, [](const Record& c, int i) -> auto& { return c.fuels[i].name; }),
    };
    pages << fuels;

    // Unlike fuels and pumps, which use "№1", tanks are named "Р#1", the same name the calibration
    // lines use.
    ConfigPage tanks {TankPage, ConfigLayout::TankCount, {}, {}, ConfigTitles::tankName};
    tanks.active = [](const Record& c, int i) { return c.tanks[i].active != 0; };
    tanks.fields = {
        reference(Fuel, Kind::FuelIndex, [](const Record& c, int i) { return c.tanks[i].fuel_idx; }),
        number(Hmin, [](const Record& c, int i) { return c.tanks[i].hmin; }),
        number(Hmax, [](const Record& c, int i) { return c.tanks[i].hmax; }),
        choice(twoLevel(Gauge, Type), Choices::levelGaugeTypes(),
               [](const Record& c, int i) { return c.tanks[i].adapter_type; }),
        choice(twoLevel(Gauge, Port), Choices::ports(),
               [](const Record& c, int i) { return c.tanks[i].adapter_comport_no; }),
        number(twoLevel(Gauge, Address), [](const Record& c, int i) { return c.tanks[i].adapter_adr; }),
        number(twoLevel(Gauge, H0), [](const Record& c, int i) { return c.tanks[i].adapter_h0; }),
    };
    pages << tanks;

    ConfigPage pumps {PumpPage, ConfigLayout::PumpCount, {}, {}, rowNumber};
    pumps.active = [](const Record& c, int i) { return c.pumps[i].active != 0; };
    pumps.fields = {
        choice(twoLevel(Controller, Type), Choices::pumpControllerTypes(),
               [](const Record& c, int i) { return c.pumps[i].adapter_type; }),
        choice(twoLevel(Controller, Port), Choices::ports(),
               [](const Record& c, int i) { return c.pumps[i].adapter_comport_no; }),
        number(twoLevel(Controller, Address), [](const Record& c, int i) { return c.pumps[i].adapter_adr; }),
    };
    // Nozzles are numbered from 1 here, both in the title and in the call to Nozzle(). The getter
    // must capture n by value, since it is called long after the loop has ended.
    for (int n = 1; n <= ConfigLayout::NozzleCount; ++n)
        pumps.fields << reference(twoLevel(Nozzles, QString::number(n)), Kind::TankIndex,
                                  [n](const Record& c, int i) { return c.pumps[i].Nozzle(n); });
    pages << pumps;

    ConfigPage modem {ModemPage, 0, {}, {}, {}};
    modem.fields = {
        choice(State, Choices::onOff(), [](const Record& c, int) { return c.modem.active; }),
        choice(Port, Choices::ports(), [](const Record& c, int) { return c.modem.port; }),
        text(
            Apn, [](const Record& c, int) -> auto& { return c.modem.apn; }),
        text(
            Cusd, [](const Record& c, int) -> auto& { return c.modem.cusd; }),
        text(
            AdminTel, [](const Record& c, int) -> auto& { return c.modem.admin_tel; }),
    };
    pages << modem;

    pages << ConfigPage {PrinterPage, 0, portDevice([](const Record& c) -> auto& { return c.printer; }), {}, {}};

    ConfigPage www {WwwPage, 0, {}, {}, {}};
    www.fields = {
        choice(State, Choices::onOff(), [](const Record& c, int) { return c.www.active; }),
        text(
            Server, [](const Record& c, int) -> auto& { return c.www.server; }),
        number(Port, [](const Record& c, int) { return c.www.port; }),
        text(
            Directory, [](const Record& c, int) -> auto& { return c.www.dir; }),
        number(SyncPeriod, [](const Record& c, int) { return c.www.sync_time; }),
    };
    pages << www;

    pages << ConfigPage {HostPage, 0, portDevice([](const Record& c) -> auto& { return c.host; }), {}, {}};

    // Password fields are read and compared like texts; the kind only changes how they are shown.
    ConfigPage users {UsersPage, 0, {}, {}, {}};
    users.fields = {
        text(
            AdminPassword, [](const Record& c, int) -> auto& { return c.users.admin_psw; }, Kind::Password),
        text(
            OperatorPassword, [](const Record& c, int) -> auto& { return c.users.oper_psw; }, Kind::Password),
    };
    pages << users;
    return pages;
}

} // namespace

bool ConfigField::sameIn(const TTerminalConfig& a, const TTerminalConfig& b, int item) const
{
    // Texts are compared as stored, before decoding, so a difference that printable() would hide
    // still counts. Indexes are compared as numbers: renaming a fuel changes the fuel's own row,
    // not every tank that refers to it.
    if (text)
        return text(a, item) == text(b, item);
    return number(a, item) == number(b, item);
}

QString ConfigField::shown(const TTerminalConfig& config, int item) const
{
    switch (kind) {
    case Kind::Text:
        return QLatin1Char('"') + printable(text(config, item)) + QLatin1Char('"');
    case Kind::Password:
        // The mask has a fixed length, so it does not give away how long the password is; only an
        // empty one is told apart.
        return text(config, item).isEmpty() ? QStringLiteral("(пусто)") : QStringLiteral("****");
    case Kind::Choice:
        return choices.displayText(number(config, item));
    case Kind::FuelIndex:
        // The lookup uses the record passed in, so the old and the new side of a change each show
        // the fuel name they held themselves.
        return ConfigFields::fuelText(config, int(number(config, item)));
    case Kind::TankIndex:
        return ConfigFields::tankText(config, int(number(config, item)));
    case Kind::Number:
        break;
    }
    return QString::number(number(config, item));
}

namespace ConfigFields {

// Control characters from a file or a controller could move the cursor or recolour a terminal.
QString printable(const QByteArray& bytes)
{
    QString text = fromWindows1251(bytes);
    // Each control character is replaced in place after decoding, so the length stays the same: a
    // line break inside a name becomes "?" and the text remains on one line.
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    return text;
}

const QList<ConfigPage>& pages()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The list is const because all of them share it.
    static const QList<ConfigPage> all = buildPages();
    return all;
}

QString fuelText(const TTerminalConfig& config, int fuel)
{
    // Tested before the range, so that an unset index reads as a dash and not as a missing fuel.
    if (fuel == ConfigLayout::NoIndex)
        return kNone;
    // A bad index can come from a damaged record, so it is caught before the array is touched. The
    // text counts from 1, as the rows on the fuel page do.
    if (fuel < 0 || fuel >= ConfigLayout::FuelCount)
        return QStringLiteral("%1 (нет такого топлива)").arg(fuel + 1);
    const TFuelRec& record = config.fuels[fuel];
    const QString name = printable(TTerminalConfig::GetShortString(record.name));
    return record.active ? name : QStringLiteral("%1 (топливо %2 не активно)").arg(name).arg(fuel + 1);
}

QString tankText(const TTerminalConfig& config, int tank)
{
    if (tank == ConfigLayout::NoIndex)
        return kNone;
    if (tank < 0 || tank >= ConfigLayout::TankCount)
        return QStringLiteral("%1 (нет такого резервуара)").arg(tank + 1);
    // Tank index 2 with no fuel set reads "3 [-]". The note about an inactive fuel goes inside the
    // brackets and the one about an inactive tank after them, so both can appear together.
    const QString text = QStringLiteral("%1 [%2]").arg(tank + 1).arg(fuelText(config, config.tanks[tank].fuel_idx));
    return config.tanks[tank].active ? text : text + QStringLiteral(" (не активен)");
}

} // namespace ConfigFields
