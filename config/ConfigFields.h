#pragma once
// The configuration in the editor's words: page captions, the labels of the settings pages,
// the titles of the grid columns and the lists their choices show. The editor builds its
// pages from these titles; the differences and the command line's report name fields by them.

#include "config/ChoiceList.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class TTerminalConfig;

namespace ConfigTitles {

inline const QString FuelPage = QStringLiteral("Виды топлива");
inline const QString TankPage = QStringLiteral("Резервуары");
inline const QString PumpPage = QStringLiteral("ТРК");
inline const QString ModemPage = QStringLiteral("Модем");
inline const QString WwwPage = QStringLiteral("WWW");
inline const QString HostPage = QStringLiteral("Хост");
inline const QString UsersPage = QStringLiteral("Пользователи");
inline const QString AzsInfoPage = QStringLiteral("Регистрационная информация");
inline const QString PrinterPage = QStringLiteral("Принтер");

// Settings page labels; the pages show them followed by ":".
inline const QString Organization = QStringLiteral("Организация");
inline const QString StationName = QStringLiteral("АЗС");
inline const QString Address = QStringLiteral("Адрес");
inline const QString State = QStringLiteral("Состояние");
inline const QString Port = QStringLiteral("Порт");
inline const QString Apn = QStringLiteral("APN");
inline const QString Cusd = QStringLiteral("CUSD");
inline const QString AdminTel = QStringLiteral("Админ. тел");
inline const QString Speed = QStringLiteral("Скорость");
inline const QString Parity = QStringLiteral("Четность");
inline const QString StopBits = QStringLiteral("Стоп-бит");
inline const QString Timeout = QStringLiteral("Таймаут");
inline const QString Server = QStringLiteral("Сервер");
inline const QString Directory = QStringLiteral("Каталог");
inline const QString SyncPeriod = QStringLiteral("Период обмена");
inline const QString AdminPassword = QStringLiteral("Администратор");
inline const QString OperatorPassword = QStringLiteral("Оператор");

// Grid column titles; an upper title spans the columns below it.
inline const QString Code = QStringLiteral("Код");
inline const QString Name = QStringLiteral("Наименование");
inline const QString Fuel = QStringLiteral("Вид топлива");
inline const QString Hmin = QStringLiteral("Hmin");
inline const QString Hmax = QStringLiteral("Hmax");
inline const QString Gauge = QStringLiteral("Уровнемер");
inline const QString Controller = QStringLiteral("Контроллер");
inline const QString Type = QStringLiteral("Тип");
inline const QString H0 = QStringLiteral("H0");
inline const QString Calibration = QStringLiteral("Град. табл.");
inline const QString Nozzles = QStringLiteral("Пистолет->Резервуар");

// Units beside the fields whose meaning is known: levels (Hmin, Hmax, H0 and the calibration
// table's levels), the line speed, the web exchange period ("sync_time_min" in the older layout).
inline const QString Millimetres = QStringLiteral("мм");
inline const QString Baud = QStringLiteral("бод");
inline const QString Minutes = QStringLiteral("мин");
// "Hmin, мм".
inline QString withUnit(const QString& title, const QString& unit)
{
    return title + QStringLiteral(", ") + unit;
}

// A tank as the calibration editor names it: "Р#1" (Cyrillic Р) for index 0.
QString tankName(int index);

} // namespace ConfigTitles

// One value of the record as the editor shows it, read from a record.
struct ConfigField {
    enum class Kind {
        Number,
        Text,
        // Shown masked by the editor; never printed.
        Password,
        Choice,
        // An index into the record's fuels or tanks, shown by the name the editor gives it.
        FuelIndex,
        TankIndex,
    };

    QString title;
    Kind kind = Kind::Number;
    ChoiceList choices;
    // Number, Choice, FuelIndex and TankIndex; item is the row's index for grid fields.
    std::function<qint64(const TTerminalConfig&, int item)> number;
    // Text and Password.
    std::function<QByteArray(const TTerminalConfig&, int item)> text;

    bool sameIn(const TTerminalConfig& a, const TTerminalConfig& b, int item) const;
    // The value in the editor's words: texts quoted, choices by their text, passwords masked.
    QString shown(const TTerminalConfig& config, int item) const;
};

// The fields of one settings page, or of the rows of one grid, in the editor's order.
struct ConfigPage {
    QString caption;
    // 0 for a settings page; else the rows of the grid, by index.
    int rows = 0;
    QList<ConfigField> fields;
    // Grid rows are switched on by this field; the others are kept only while it is on.
    std::function<bool(const TTerminalConfig&, int item)> active;
    // A grid row by the name the editor gives it ("Р#1", "№2").
    std::function<QString(int item)> rowName;
};

namespace ConfigFields {

// Windows-1251 bytes as a person reads them, control characters shown as "?".
QString printable(const QByteArray& bytes);

// Every page of the editor, grids first, in the order of the editor's tree.
const QList<ConfigPage>& pages();

// The fuel's name as the tank grid offers it; "-" for none.
QString fuelText(const TTerminalConfig& config, int fuel);
// The tank as the nozzle columns offer it: its number and its fuel in brackets; "-" for none.
QString tankText(const TTerminalConfig& config, int tank);

} // namespace ConfigFields
