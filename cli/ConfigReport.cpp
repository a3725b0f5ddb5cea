#include "ConfigReport.h"

#include "TTerminalConfig.h"
#include "WindowsText.h"

#include <QStringList>

namespace {

const QString kMask = QStringLiteral("****");
const QString kNone = QStringLiteral("-");

// Control characters from a file could move the cursor or recolour the user's terminal.
template <int N>
QString textOf(const TShortString<N>& field)
{
    QString text = fromWindows1251(TTerminalConfig::GetShortString(field));
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    return text;
}

template <int N>
QString quoted(const TShortString<N>& field)
{
    return QLatin1Char('"') + textOf(field) + QLatin1Char('"');
}

// Controller ports 1 to 4 by the names the editor gives them; any other number as it is.
QString portName(int port)
{
    static const char* const names[] = {"RS232", "RS485-1", "RS485-2", "UART"};
    if (port >= 1 && port <= 4)
        return QLatin1String(names[port - 1]);
    return QStringLiteral("%1 (нет такого порта)").arg(port);
}

QString onOff(int active)
{
    return active ? QStringLiteral("вкл") : QStringLiteral("выкл");
}

QString parityName(int parity)
{
    switch (parity) {
    case 0: return QStringLiteral("нет");
    case 1: return QStringLiteral("нечёт");
    case 2: return QStringLiteral("чёт");
    default: return QString::number(parity);
    }
}

QString fuelName(const TTerminalConfig& config, int fuel)
{
    if (fuel == ConfigLayout::NoIndex)
        return kNone;
    if (fuel < 0 || fuel >= ConfigLayout::FuelCount)
        return QStringLiteral("%1 (нет такого топлива)").arg(fuel + 1);
    const TFuelRec& record = config.fuels[fuel];
    const QString name = textOf(record.name);
    return record.active ? name : QStringLiteral("%1 (топливо %2 не активно)").arg(name, QString::number(fuel + 1));
}

QString tankName(const TTerminalConfig& config, int tank)
{
    if (tank == ConfigLayout::NoIndex)
        return kNone;
    if (tank < 0 || tank >= ConfigLayout::TankCount)
        return QStringLiteral("%1 (нет такого резервуара)").arg(tank + 1);
    const QString fuel = fuelName(config, config.tanks[tank].fuel_idx);
    const QString text = QStringLiteral("%1 [%2]").arg(tank + 1).arg(fuel);
    return config.tanks[tank].active ? text : text + QStringLiteral(" (не активен)");
}

void addPortDevice(QStringList& out, const QString& title, const TPortDeviceRec& device)
{
    out << title;
    out << QStringLiteral("  Состояние:  %1").arg(onOff(device.active));
    out << QStringLiteral("  Порт:       %1").arg(portName(device.port));
    out << QStringLiteral("  Скорость:   %1").arg(device.baudrate);
    out << QStringLiteral("  Четность:   %1").arg(parityName(device.parity));
    out << QStringLiteral("  Стоп-бит:   %1").arg(device.stopbits ? 2 : 1);
    out << QStringLiteral("  Таймаут:    %1").arg(device.timeout);
    out << QStringLiteral("  Адрес:      %1").arg(device.adr);
}

} // namespace

QString ConfigReport::text(const TTerminalConfig& config)
{
    QStringList out;
    out << QStringLiteral("Регистрационная информация");
    out << QStringLiteral("  Организация: %1").arg(quoted(config.azsinfo.organization));
    out << QStringLiteral("  АЗС:         %1").arg(quoted(config.azsinfo.name));
    out << QStringLiteral("  Адрес:       %1").arg(quoted(config.azsinfo.address));

    out << QString() << QStringLiteral("Виды топлива (активные)");
    int count = 0;
    for (int i = 0; i < ConfigLayout::FuelCount; ++i) {
        const TFuelRec& fuel = config.fuels[i];
        if (!fuel.active)
            continue;
        ++count;
        out << QStringLiteral("  %1. %2, код %3").arg(QStringLiteral("%1").arg(i + 1, 2), quoted(fuel.name), QString::number(fuel.code));
    }
    if (count == 0)
        out << QStringLiteral("  нет");

    out << QString() << QStringLiteral("Резервуары (активные)");
    count = 0;
    for (int i = 0; i < ConfigLayout::TankCount; ++i) {
        const TTankRec& tank = config.tanks[i];
        if (!tank.active)
            continue;
        ++count;
        QString line = QStringLiteral("  %1. топливо %2, Hmin %3, Hmax %4")
                           .arg(QStringLiteral("%1").arg(i + 1, 2), fuelName(config, tank.fuel_idx),
                                QString::number(tank.hmin), QString::number(tank.hmax));
        if (tank.adapter_type)
            line += QStringLiteral("; уровнемер тип %1, порт %2, адрес %3, H0 %4")
                        .arg(tank.adapter_type)
                        .arg(portName(tank.adapter_comport_no))
                        .arg(tank.adapter_adr)
                        .arg(tank.adapter_h0);
        else
            line += QStringLiteral("; без уровнемера");
        out << line;
    }
    if (count == 0)
        out << QStringLiteral("  нет");

    out << QString() << QStringLiteral("ТРК (активные)");
    count = 0;
    for (int i = 0; i < ConfigLayout::PumpCount; ++i) {
        const TPumpRec& pump = config.pumps[i];
        if (!pump.active)
            continue;
        ++count;
        if (pump.adapter_type)
            out << QStringLiteral("  %1. контроллер тип %2, порт %3, адрес %4")
                       .arg(i + 1)
                       .arg(pump.adapter_type)
                       .arg(portName(pump.adapter_comport_no))
                       .arg(pump.adapter_adr);
        else
            out << QStringLiteral("  %1. без контроллера").arg(i + 1);
        for (int n = 1; n <= ConfigLayout::NozzleCount; ++n)
            out << QStringLiteral("     пистолет %1 -> резервуар %2").arg(n).arg(tankName(config, pump.Nozzle(n)));
    }
    if (count == 0)
        out << QStringLiteral("  нет");

    out << QString() << QStringLiteral("Модем");
    out << QStringLiteral("  Состояние:   %1").arg(onOff(config.modem.active));
    out << QStringLiteral("  Порт:        %1").arg(portName(config.modem.port));
    out << QStringLiteral("  APN:         %1").arg(quoted(config.modem.apn));
    out << QStringLiteral("  CUSD:        %1").arg(quoted(config.modem.cusd));
    out << QStringLiteral("  Админ. тел:  %1").arg(quoted(config.modem.admin_tel));

    out << QString();
    addPortDevice(out, QStringLiteral("Принтер"), config.printer);

    out << QString() << QStringLiteral("WWW");
    out << QStringLiteral("  Состояние:      %1").arg(onOff(config.www.active));
    out << QStringLiteral("  Сервер:         %1").arg(quoted(config.www.server));
    out << QStringLiteral("  Порт:           %1").arg(config.www.port);
    out << QStringLiteral("  Каталог:        %1").arg(quoted(config.www.dir));
    out << QStringLiteral("  Период обмена:  %1 мин").arg(config.www.sync_time);

    out << QString();
    addPortDevice(out, QStringLiteral("Хост"), config.host);

    out << QString() << QStringLiteral("Пользователи");
    const auto masked = [](const auto& field) { return field.length ? kMask : QStringLiteral("(пусто)"); };
    out << QStringLiteral("  Пароль администратора: %1").arg(masked(config.users.admin_psw));
    out << QStringLiteral("  Пароль оператора:      %1").arg(masked(config.users.oper_psw));

    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
