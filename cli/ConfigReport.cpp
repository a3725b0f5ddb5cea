#include "cli/ConfigReport.h"

#include "config/ConfigFields.h"
#include "record/TTerminalConfig.h"

#include <QStringList>

#include <type_traits>

namespace {

using namespace ConfigTitles;

const QString kMask = QStringLiteral("****");

template <int N>
QString quoted(const ShortString<N>& field)
{
    return QLatin1Char('"') + ConfigFields::printable(TTerminalConfig::GetShortString(field)) + QLatin1Char('"');
}

// The editor's name for a value of a list; a value the list lacks as it is, said so.
QString named(const ChoiceList& choices, int value, const QString& lacking)
{
    if (choices.indexOfValue(value) < 0)
        return QStringLiteral("%1 (нет такого %2)").arg(value).arg(lacking);
    return choices.displayText(value);
}

QString portName(int port)
{
    return named(Choices::ports(), port, QStringLiteral("порта"));
}

// "  Порт:       ", the editor's label in a column of the given width.
QString field(const QString& title, int width)
{
    return QStringLiteral("  ") + (title + QLatin1Char(':')).leftJustified(width);
}

template <typename T>
QString valueText(T value)
{
    if constexpr (std::is_arithmetic_v<T>)
        return QString::number(value);
    else
        return value;
}

QString onOff(int active)
{
    return Choices::onOff().displayText(active ? 1 : 0);
}

void addPortDevice(QStringList& out, const QString& title, const TPortDeviceRec& device)
{
    out << title;
    out << field(State, 12) + valueText(onOff(device.active));
    out << field(Port, 12) + valueText(portName(device.port));
    out << field(Speed, 12) + valueText(device.baudrate);
    out << field(ConfigTitles::Parity, 12)
               + valueText(named(Choices::parity(), device.parity, QStringLiteral("значения")));
    out << field(StopBits, 12) + valueText(named(Choices::stopBits(), device.stopbits, QStringLiteral("значения")));
    out << field(Timeout, 12) + valueText(device.timeout);
    out << field(Address, 12) + valueText(device.adr);
}

} // namespace

QString ConfigReport::text(const TTerminalConfig& config)
{
    QStringList out;
    out << AzsInfoPage;
    out << field(Organization, 13) + valueText(quoted(config.azsinfo.organization));
    out << field(StationName, 13) + valueText(quoted(config.azsinfo.name));
    out << field(Address, 13) + valueText(quoted(config.azsinfo.address));

    out << QString() << FuelPage + QStringLiteral(" (активные)");
    int count = 0;
    for (int i = 0; i < ConfigLayout::FuelCount; ++i) {
        const TFuelRec& fuel = config.fuels[i];
        if (!fuel.active)
            continue;
        ++count;
        out << QStringLiteral("  %1. %2, код %3")
                   .arg(QStringLiteral("%1").arg(i + 1, 2), quoted(fuel.name), QString::number(fuel.code));
    }
    if (count == 0)
        out << QStringLiteral("  нет");

    out << QString() << TankPage + QStringLiteral(" (активные)");
    count = 0;
    for (int i = 0; i < ConfigLayout::TankCount; ++i) {
        const TTankRec& tank = config.tanks[i];
        if (!tank.active)
            continue;
        ++count;
        QString line = QStringLiteral("  %1. топливо %2, Hmin %3, Hmax %4")
                           .arg(QStringLiteral("%1").arg(i + 1, 2), ConfigFields::fuelText(config, tank.fuel_idx),
                                QString::number(tank.hmin), QString::number(tank.hmax));
        if (tank.adapter_type)
            line += QStringLiteral("; уровнемер %1, порт %2, адрес %3, H0 %4")
                        .arg(named(Choices::levelGaugeTypes(), tank.adapter_type, QStringLiteral("типа")))
                        .arg(portName(tank.adapter_comport_no))
                        .arg(tank.adapter_adr)
                        .arg(tank.adapter_h0);
        else
            line += QStringLiteral("; без уровнемера");
        out << line;
    }
    if (count == 0)
        out << QStringLiteral("  нет");

    out << QString() << PumpPage + QStringLiteral(" (активные)");
    count = 0;
    for (int i = 0; i < ConfigLayout::PumpCount; ++i) {
        const TPumpRec& pump = config.pumps[i];
        if (!pump.active)
            continue;
        ++count;
        if (pump.adapter_type)
            out << QStringLiteral("  %1. контроллер %2, порт %3, адрес %4")
                       .arg(i + 1)
                       .arg(named(Choices::pumpControllerTypes(), pump.adapter_type, QStringLiteral("типа")))
                       .arg(portName(pump.adapter_comport_no))
                       .arg(pump.adapter_adr);
        else
            out << QStringLiteral("  %1. без контроллера").arg(i + 1);
        for (int n = 1; n <= ConfigLayout::NozzleCount; ++n)
            out << QStringLiteral("     пистолет %1 -> резервуар %2")
                       .arg(n)
                       .arg(ConfigFields::tankText(config, pump.Nozzle(n)));
    }
    if (count == 0)
        out << QStringLiteral("  нет");

    out << QString() << ModemPage;
    out << field(State, 13) + valueText(onOff(config.modem.active));
    out << field(Port, 13) + valueText(portName(config.modem.port));
    out << field(Apn, 13) + valueText(quoted(config.modem.apn));
    out << field(Cusd, 13) + valueText(quoted(config.modem.cusd));
    out << field(AdminTel, 13) + valueText(quoted(config.modem.admin_tel));

    out << QString();
    addPortDevice(out, PrinterPage, config.printer);

    out << QString() << WwwPage;
    out << field(State, 16) + valueText(onOff(config.www.active));
    out << field(Server, 16) + valueText(quoted(config.www.server));
    out << field(Port, 16) + valueText(config.www.port);
    out << field(Directory, 16) + valueText(quoted(config.www.dir));
    out << field(SyncPeriod, 16) + QStringLiteral("%1 мин").arg(config.www.sync_time);

    out << QString();
    addPortDevice(out, HostPage, config.host);

    out << QString() << UsersPage;
    const auto masked = [](const auto& field) { return field.length ? kMask : QStringLiteral("(пусто)"); };
    out << QStringLiteral("  Пароль администратора: %1").arg(masked(config.users.admin_psw));
    out << QStringLiteral("  Пароль оператора:      %1").arg(masked(config.users.oper_psw));

    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
