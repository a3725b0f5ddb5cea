/*
 * Loads a configuration in two stages. First the bytes are checked for size, decoded and parsed,
 * and a Failure is raised for anything that is not XML or has no known section. Then Apply resets
 * the record and the tables and runs one read function per section over the parsed tree. These
 * pass their values through a single DocumentReader, which stores what the field can hold and
 * collects a line for what did not fit. Since files are refused in the first stage, a bad one
 * leaves the current configuration untouched.
 */
#include "base/Failure.h"
#include "base/LowBits.h"
#include "base/SystemError.h"
#include "base/WindowsText.h"
#include "config/ConfigFields.h"
#include "config/ConfigFile.h"
#include "config/ConfigFileEncoding.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <bitset>
#include <limits>
#include <pugixml.hpp>
#include <type_traits>

namespace {

using namespace ConfigLayout;

// utf8 forced: the bytes are Windows-1251 or UTF-8 as ConfigFileEncoding found them, and a
// Latin-1 declaration must not have them converted.
constexpr unsigned ParseOptions = pugi::parse_default;
// Told UTF-8, pugixml neither converts nor validates its input, so Windows-1251 bytes above 127
// reach the attribute values as they stand.
constexpr pugi::xml_encoding ParseEncoding = pugi::encoding_utf8;

// Names are ASCII and compared without regard to letter case; lowerName is in lower case.
bool sameName(const char* name, const char* lowerName)
{
    for (;; ++name, ++lowerName) {
        const char x = *name, y = *lowerName;
        // Setting bit 0x20 turns "H" (0x48) into "h" (0x68). It is tried only where a letter is
        // wanted, so digits and "_" must match exactly. A name that ends early fails here too,
        // which keeps the loop from running past its terminator.
        if (x != y && !(y >= 'a' && y <= 'z' && char(x | 0x20) == y))
            return false;
        if (y == '\0')
            return true;
    }
}

// The first match in document order wins, and later elements of the same name are ignored. Both a
// missing element and a null node give a null handle, so callers can chain lookups without testing
// each step.
pugi::xml_node child(pugi::xml_node node, const char* name)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && sameName(c.name(), name))
            return c;
    return {};
}

// Like child, accepts a null node and then finds nothing; the older-layout branches rely on this
// when their element is absent.
pugi::xml_attribute attribute(pugi::xml_node node, const char* name)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (sameName(a.name(), name))
            return a;
    return {};
}

// Decimal, optionally signed and surrounded by blanks, within 64 bits.
bool parseInt64(const char* text, qint64& value)
{
    // Leaves value unchanged whenever it returns false. An empty text, blanks alone or a lone sign
    // fail for want of a digit.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (blank(*text))
        ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    if (*text < '0' || *text > '9')
        return false;
    // Accumulated negative, so that the most negative value fits.
    qint64 result = 0;
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    for (; *text >= '0' && *text <= '9'; ++text) {
        const int digit = *text - '0';
        // Tests before multiplying, since signed overflow is undefined. With -922337203685477580
        // accumulated, a next digit 8 gives exactly the minimum and passes; for 9 the bound is
        // -922337203685477579, and the number is refused.
        if (result < (min + digit) / 10)
            return false;
        result = result * 10 - digit;
    }
    while (blank(*text))
        ++text;
    // Anything left after the digits and trailing blanks refuses the whole text, so "12 " is 12
    // but "12.5" and "12 7" are no integers.
    if (*text != '\0')
        return false;
    // 9223372036854775808 without a minus accumulates to the minimum, which has no positive
    // counterpart to negate into.
    if (!negative && result == min)
        return false;
    value = negative ? result : -result;
    return true;
}

// Where a value sits, in the editor's words: "Резервуар 3, уровнемер". Texts are UTF-8 and
// joined only when a problem is noted, since a file holds thousands of values.
struct Place {
    // Not owned; the callers pass string literals. gridPage also compares this text to find the
    // grid, so it serves as a key as well as a label.
    const char* section;
    // Counted from one, as the user sees it. Zero leaves the number out of the text, and note
    // subtracts one to get the row index.
    int number = 0;
    const char* part = nullptr;
    int partNumber = 0;

    QString text() const
    {
        // For example {"Резервуар", 3, "градуировка, точка", 7} reads "Резервуар 3, градуировка,
        // точка 7".
        QString result = QString::fromUtf8(section);
        if (number > 0)
            result += QLatin1Char(' ') + QString::number(number);
        if (part)
            result += QStringLiteral(", ") + QString::fromUtf8(part);
        if (partNumber > 0)
            result += QLatin1Char(' ') + QString::number(partNumber);
        return result;
    }
};

// The name of the field's type for the report. Any type not listed is called int32, so a field of
// another width needs a branch of its own.
template <typename T>
const char* typeName()
{
    if constexpr (std::is_same_v<T, quint8>)
        return "uint8";
    else if constexpr (std::is_same_v<T, qint8>)
        return "int8";
    else if constexpr (std::is_same_v<T, quint16>)
        return "uint16";
    else if constexpr (std::is_same_v<T, qint16>)
        return "int16";
    else
        return "int32";
}

// Joins neighbouring levels into ranges. Needs them in ascending order, as gaps collects them. If
// the step were 10, the levels 10, 20, 30 and 50 would read "10–30, 50".
QString levelRanges(const QList<int>& levels)
{
    QStringList ranges;
    for (qsizetype i = 0; i < levels.size();) {
        qsizetype last = i;
        while (last + 1 < levels.size() && levels[last + 1] == levels[last] + TankTable::LevelStep)
            ++last;
        ranges.append(last == i ? QString::number(levels[i])
                                : QStringLiteral("%1–%2").arg(levels[i]).arg(levels[last]));
        i = last + 1;
    }
    return ranges.join(QStringLiteral(", "));
}

// Reads values into the record the way files rely on (the low-order bits of the field's
// width, texts cut to their field) and notes every value that did not survive that whole.
class DocumentReader {
public:
    explicit DocumentReader(bool utf8)
        : FUtf8(utf8)
    {
    }

    // The default when absent; otherwise the value's low bits, -1 for a text that is no integer.
    template <typename T>
    T number(pugi::xml_node node, const char* name, qint64 absent, const Place& place)
    {
        const pugi::xml_attribute a = attribute(node, name);
        // A default is cut to the field as well, but without a note: an absent value of -1 is
        // stored as 255 in a quint8 and as 65535 in a quint16.
        return a ? checked<T>(a, name, place) : lowBits<T>(absent);
    }

    template <typename T>
    T checked(pugi::xml_attribute a, const char* name, const Place& place)
    {
        qint64 value;
        if (!parseInt64(a.value(), value)) {
            const T stored = lowBits<T>(-1);
            note(place, name,
                 QStringLiteral("\"%1\" - не целое число, записано %2")
                     .arg(ConfigFileEncoding::display(a.value(), FUtf8), QString::number(qint64(stored))));
            return stored;
        }
        const T stored = lowBits<T>(value);
        // Comparing after widening catches lost bits and a changed sign alike: in a quint8, 300 is
        // stored as 44 and -1 as 255, and both are reported.
        if (qint64(stored) != value) {
            note(place, name,
                 QStringLiteral("%1 не помещается в поле (%2), записано %3")
                     .arg(value)
                     .arg(QLatin1String(typeName<T>()))
                     .arg(qint64(stored)));
        }
        return stored;
    }

    template <int N>
    void text(pugi::xml_node node, const char* name, const QByteArray& absent, ShortString<N>& field,
              const Place& place)
    {
        const pugi::xml_attribute a = attribute(node, name);
        QString unfit;
        // The default is already in Windows-1251 and skips the conversion. The length is compared
        // with N only afterwards, so it counts bytes of the stored encoding and not those of
        // UTF-8.
        const QByteArray value = a ? ConfigFileEncoding::toWindows1251(a.value(), FUtf8, unfit) : absent;
        TTerminalConfig::SetShortString(value, field);
        // At most one line per text: when characters were replaced, a cut is not mentioned
        // separately. Both messages read the field back, so they quote what was really stored.
        if (!unfit.isEmpty()) {
            note(place, name,
                 QStringLiteral("в Windows-1251 нет символов \"%1\", записано \"%2\"")
                     .arg(unfit, fromWindows1251(TTerminalConfig::GetShortString(field))));
        } else if (value.size() > N) {
            note(place, name,
                 QStringLiteral("текст обрезан до длины поля %1, записано \"%2\"")
                     .arg(N)
                     .arg(fromWindows1251(TTerminalConfig::GetShortString(field))));
        }
    }

    // Levels up to hmax that no point of the table gave a volume.
    void gaps(const std::bitset<TankTable::Points>& filled, qint16 hmax, const Place& place)
    {
        // A negative hmax, such as the -1 of a tank that names none, ends the loop at once and
        // nothing is reported. Levels beyond the table's last point are not looked for either.
        QList<int> missing;
        for (int j = 0; j < TankTable::Points && TankTable::LevelStep * j <= hmax; ++j)
            if (!filled[size_t(j)])
                missing.append(TankTable::LevelStep * j);
        if (missing.size() == 1)
            add(QStringLiteral("%1: нет точки для уровня %2").arg(place.text()).arg(missing.first()));
        else if (!missing.isEmpty())
            add(QStringLiteral("%1: нет точек для уровней %2").arg(place.text(), levelRanges(missing)));
    }

    QStringList problems() const
    {
        // The closing line is made on request and never stored, so it does not count towards the
        // limit: 105 problems give 100 lines and "и ещё 5".
        if (FNotListed == 0)
            return FProblems;
        return FProblems + QStringList {QStringLiteral("и ещё %1").arg(FNotListed)};
    }
    QList<ConfigMisfit> misfits() const { return FMisfits; }

private:
    void note(const Place& place, const char* name, const QString& what)
    {
        const QString problem = QStringLiteral("%1, %2: %3").arg(place.text(), QLatin1String(name), what);
        add(problem);
        // Misfits are collected even after add has stopped listing lines, so the editor's marks
        // are not bound by the report's limit. A bad index attribute yields none, because its
        // place names the list and not a row.
        if (const QString page = gridPage(place); !page.isEmpty() && place.number > 0)
            FMisfits.append({page, place.number - 1, recordField(place, name), problem});
    }

    // The grid a value of a numbered fuel, tank or pump shows in.
    static QString gridPage(const Place& place)
    {
        // Must match, letter for letter, the section texts that readFuels, readTanks and readPumps
        // put into their places. A text changed on one side only would stay in the report but drop
        // out of the misfits.
        const QString section = QString::fromUtf8(place.section);
        if (section == QStringLiteral("Вид топлива"))
            return ConfigTitles::FuelPage;
        if (section == QStringLiteral("Резервуар"))
            return ConfigTitles::TankPage;
        if (section == QStringLiteral("ТРК"))
            return ConfigTitles::PumpPage;
        return {};
    }

    // The record field of an attribute: an adapter's attributes are its adapter_ fields, a
    // table's points the table.
    static QString recordField(const Place& place, const char* name)
    {
        const QString attribute = QString::fromLatin1(name);
        // Of the attributes read for a numbered row without a part, only the nozzles p1 to p5
        // begin with "p", so "p3" becomes "P3". An adapter's "port" comes with a part and is
        // mapped below.
        if (!place.part)
            return attribute.startsWith(QLatin1Char('p')) ? attribute.toUpper() : attribute;
        if (QString::fromUtf8(place.part).startsWith(QStringLiteral("градуировка")))
            return QStringLiteral("tbl");
        static const QHash<QString, QString> adapter = {{QStringLiteral("type"), QStringLiteral("adapter_type")},
                                                        {QStringLiteral("port"), QStringLiteral("adapter_comport_no")},
                                                        {QStringLiteral("adr"), QStringLiteral("adapter_adr")},
                                                        {QStringLiteral("h0"), QStringLiteral("adapter_h0")}};
        return adapter.value(attribute, attribute);
    }

    // A file of millions of bad values must not print millions of lines.
    void add(const QString& problem)
    {
        if (FProblems.size() < ConfigFile::MaxListedProblems)
            FProblems.append(problem);
        else
            ++FNotListed;
    }

    bool FUtf8;
    QStringList FProblems;
    qint64 FNotListed = 0;
    QList<ConfigMisfit> FMisfits;
};

// Visits the direct child elements whatever they are called, so the lists depend on each item's
// attributes and not on its element name. A null node has no children and visits nothing.
template <typename Visit>
void forEachElement(pugi::xml_node node, Visit visit)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            visit(c);
}

// Serves both the printer and the host. Each default is the field's present value, so an attribute
// left out keeps what the record held after Reset, and a missing element keeps the whole device.
void readPortDevice(DocumentReader& reader, pugi::xml_node node, TPortDeviceRec& device, const char* section)
{
    if (!node)
        return;
    const Place place {section};
    device.active = reader.number<quint8>(node, "active", device.active, place);
    device.port = reader.number<quint8>(node, "port", device.port, place);
    device.baudrate = reader.number<qint32>(node, "baudrate", device.baudrate, place);
    device.parity = reader.number<quint8>(node, "parity", device.parity, place);
    device.stopbits = reader.number<quint8>(node, "stopbits", device.stopbits, place);
    device.timeout = reader.number<quint16>(node, "timeout", device.timeout, place);
    device.adr = reader.number<quint8>(node, "adr", device.adr, place);
}

// A missing element keeps all three texts, but an element that lacks one of the attributes empties
// that field.
void readAzsInfo(DocumentReader& reader, pugi::xml_node azsinfo, TAzsInfoRec& info)
{
    if (!azsinfo)
        return;
    const Place place {"Регистрационная информация"};
    reader.text(azsinfo, "organization", {}, info.organization, place);
    reader.text(azsinfo, "name", {}, info.name, place);
    reader.text(azsinfo, "address", {}, info.address, place);
}

void readFuels(DocumentReader& reader, pugi::xml_node fuels, TTerminalConfig& config)
{
    // Only a missing element brings in this fuel; an empty one leaves the fuels as Reset made
    // them.
    if (!fuels) {
        // Files without fuels hold diesel as fuel 0.
        TFuelRec& fuel = config.fuels[0];
        fuel.active = 1;
        fuel.code = 777;
        // Written as byte escapes so that the name is Windows-1251 whatever encoding this source
        // file is in.
        TTerminalConfig::SetShortString(QByteArrayLiteral("\xC4\xD2"), fuel.name);
        return;
    }
    int position = 0;
    forEachElement(fuels, [&](pugi::xml_node item) {
        // The row is not known until its index is read, so a bad index is reported by the
        // element's position, counted from one. An absent index becomes -1 and the item is skipped
        // without a note; a text that is no integer also gives -1, but is reported.
        const qint32 index = reader.number<qint32>(item, "index", -1, Place {"Виды топлива, элемент", ++position});
        if (index < 0 || index >= FuelCount)
            return;
        const Place place {"Вид топлива", index + 1};
        // Every field is written each time, so of two items with the same index the later one
        // wins.
        TFuelRec& fuel = config.fuels[index];
        fuel.active = reader.number<quint8>(item, "active", 0, place);
        fuel.code = reader.number<quint16>(item, "code", 0, place);
        reader.text(item, "name", QByteArrayLiteral("-"), fuel.name, place);
    });
}

// Needs the tank's hmax already read, since the gaps are reported against it once all points are
// in.
void readTable(DocumentReader& reader, pugi::xml_node tbl, int index, qint16 hmax, TankTables& tables)
{
    TTankTable& table = tables[index];
    table.Number = index + 1;
    std::bitset<TankTable::Points> filled;
    int position = 0;
    // The bulk of a file: one pass over each point's attributes; the first of a name counts.
    forEachElement(tbl, [&](pugi::xml_node point) {
        const Place place {"Резервуар", index + 1, "градуировка, точка", ++position};
        qint32 level = -1, volume = -1;
        bool haveLevel = false, haveVolume = false;
        for (pugi::xml_attribute a = point.first_attribute(); a; a = a.next_attribute()) {
            if (!haveLevel && sameName(a.name(), "level")) {
                level = reader.checked<qint32>(a, "level", place);
                haveLevel = true;
            } else if (!haveVolume && sameName(a.name(), "volume")) {
                volume = reader.checked<qint32>(a, "volume", place);
                haveVolume = true;
            }
        }
        const qint32 j = level / TankTable::LevelStep;
        if (j >= 0 && j < TankTable::Points) {
            // A level given twice keeps the volume of its later point.
            table.Volumes[size_t(j)] = volume;
            filled.set(size_t(j));
        }
    });
    // Set even for an element without points, so toXml writes the table out again. A tank that has
    // no tbl element never gets here and keeps the table state left by Reset.
    table.Loaded = true;
    table.Modified = true;
    reader.gaps(filled, hmax, Place {"Резервуар", index + 1, "градуировка"});
}

void readTanks(DocumentReader& reader, pugi::xml_node tanks, TTerminalConfig& config, TankTables& tables)
{
    int position = 0;
    forEachElement(tanks, [&](pugi::xml_node item) {
        const qint32 index = reader.number<qint32>(item, "index", -1, Place {"Резервуары, элемент", ++position});
        if (index < 0 || index >= TankCount)
            return;
        // Any active but 0 makes the tank active.
        const pugi::xml_attribute active = attribute(item, "active");
        // No attribute means off, while a text that is no integer means on, and neither is
        // reported. The full 64-bit value is tested because cutting it to a byte first would turn
        // 256 into 0 and switch the tank off.
        qint64 activeValue = 0;
        if (active && !parseInt64(active.value(), activeValue))
            activeValue = -1;
        // An inactive tank keeps its Reset values: the rest of its attributes, its adapter and its
        // table are not read, so nothing in them is reported.
        if (activeValue == 0)
            return;
        const Place place {"Резервуар", index + 1};
        TTankRec& tank = config.tanks[index];
        tank.active = 1;
        tank.fuel_idx = reader.number<qint8>(item, "fuel_idx", 0, place);
        tank.hmin = reader.number<qint16>(item, "hmin", -1, place);
        tank.hmax = reader.number<qint16>(item, "hmax", -1, place);
        if (const pugi::xml_node adapter = child(item, "adapter")) {
            const Place gauge {"Резервуар", index + 1, "уровнемер"};
            // An adapter that leaves out type, port or adr gets 255 in these byte fields, while h0
            // is signed and keeps -1. Without an adapter element all four stay as Reset left them.
            tank.adapter_type = reader.number<quint8>(adapter, "type", -1, gauge);
            tank.adapter_comport_no = reader.number<quint8>(adapter, "port", -1, gauge);
            tank.adapter_adr = reader.number<quint8>(adapter, "adr", -1, gauge);
            tank.adapter_h0 = reader.number<qint16>(adapter, "h0", -1, gauge);
        }
        if (const pugi::xml_node tbl = child(item, "tbl"))
            readTable(reader, tbl, index, tank.hmax, tables);
    });
}

void readPumps(DocumentReader& reader, pugi::xml_node pumps, TTerminalConfig& config)
{
    // In lower case, as sameName needs. SetNozzle counts from one, hence the n - 1 into this
    // array.
    static const char* const nozzleNames[NozzleCount] = {"p1", "p2", "p3", "p4", "p5"};
    int position = 0;
    forEachElement(pumps, [&](pugi::xml_node item) {
        const qint32 index = reader.number<qint32>(item, "index", -1, Place {"ТРК, элемент", ++position});
        if (index < 0 || index >= PumpCount)
            return;
        const Place place {"ТРК", index + 1};
        TPumpRec& pump = config.pumps[index];
        pump.active = reader.number<quint8>(item, "active", 0, place);
        // Depends on active having been read just before. Only the value 1 lets the nozzles be
        // read; for any other, 2 included, all become NoIndex and their attributes are neither
        // used nor checked.
        for (int n = 1; n <= NozzleCount; ++n)
            pump.SetNozzle(n, pump.active == 1 ? reader.number<qint8>(item, nozzleNames[n - 1], 0, place) : NoIndex);
        if (const pugi::xml_node adapter = child(item, "adapter")) {
            const Place controller {"ТРК", index + 1, "контроллер"};
            pump.adapter_type = reader.number<quint8>(adapter, "type", -1, controller);
            pump.adapter_comport_no = reader.number<quint8>(adapter, "port", -1, controller);
            pump.adapter_adr = reader.number<quint8>(adapter, "adr", -1, controller);
        }
    });
}

void readModem(DocumentReader& reader, pugi::xml_node top, TModemRec& modem)
{
    const Place place {"Модем"};
    // A modem element settles the matter: a gprs element beside it is ignored.
    if (const pugi::xml_node node = child(top, "modem")) {
        modem.active = reader.number<quint8>(node, "active", 0, place);
        modem.port = reader.number<quint8>(node, "port", 1, place);
        reader.text(node, "apn", {}, modem.apn, place);
        reader.text(node, "cusd", {}, modem.cusd, place);
        reader.text(node, "admin_tel", {}, modem.admin_tel, place);
        return;
    }
    // The older layout's gprs supplies only the APN, so the modem is taken as on, at port 1. This
    // also applies when there is no gprs element either; the APN is then empty.
    modem.active = 1;
    modem.port = 1;
    reader.text(child(top, "gprs"), "apn", {}, modem.apn, place);
}

void readWww(DocumentReader& reader, pugi::xml_node top, TWwwRec& www)
{
    const Place place {"WWW"};
    if (const pugi::xml_node node = child(top, "www")) {
        www.active = reader.number<quint8>(node, "active", 0, place);
        reader.text(node, "server", {}, www.server, place);
        www.port = reader.number<quint16>(node, "port", 1, place);
        reader.text(node, "dir", {}, www.dir, place);
        // Left out, the period becomes 65535, the quint16 form of -1.
        www.sync_time = reader.number<quint16>(node, "sync_time", -1, place);
        return;
    }
    // The older layout keeps the server under "name" and the period under "sync_time_min". If http
    // is missing too, the exchange is still marked active, with empty texts and 65535 for both the
    // port and the period.
    const pugi::xml_node http = child(top, "http");
    www.active = 1;
    reader.text(http, "name", {}, www.server, place);
    www.port = reader.number<quint16>(http, "port", -1, place);
    reader.text(http, "dir", {}, www.dir, place);
    www.sync_time = reader.number<quint16>(http, "sync_time_min", -1, place);
}

void readUsers(DocumentReader& reader, pugi::xml_node top, TUsersRec& users, const QByteArray& legacyOperPsw)
{
    const Place place {"Пользователи"};
    if (const pugi::xml_node node = child(top, "users")) {
        reader.text(node, "admin_psw", {}, users.admin_psw, place);
        reader.text(node, "oper_psw", {}, users.oper_psw, place);
        return;
    }
    reader.text(child(top, "admin"), "psw", {}, users.admin_psw, place);
    // Older files carry no operator password, so the caller's is used. It goes straight into the
    // field, past the reader, and therefore adds nothing to the report. When a users element
    // exists it is not used at all.
    TTerminalConfig::SetShortString(legacyOperPsw, users.oper_psw);
}

// The sections of both layouts; a document with none of them is no configuration.
bool hasConfigurationSection(pugi::xml_node top)
{
    // Lower case, as sameName needs. A new section belongs in this list too, or a file holding
    // nothing else would be refused.
    static const char* const sections[] = {"azsinfo", "fuels", "tanks", "pumps", "modem", "printer",
                                           "www",     "host",  "users", "gprs",  "http",  "admin"};
    return std::any_of(std::begin(sections), std::end(sections),
                       [top](const char* name) { return bool(child(top, name)); });
}

QString nativeName(const QString& fileName)
{
    return QDir::toNativeSeparators(fileName);
}

// Far beyond any station's file: refused before a parser spends memory on it.
Failure tooLarge(const QString& sourceName)
{
    return Failure(QStringLiteral("Файл \"%1\" больше %2 МБ - это не файл конфигурации станции")
                       .arg(sourceName)
                       .arg(ConfigFile::MaxFileBytes / (1024 * 1024)));
}

} // namespace

ConfigDocument::ConfigDocument()
    : FDocument(std::make_unique<pugi::xml_document>())
{
}
// The moves and the destructor are defined here because the header only declares
// pugi::xml_document, and unique_ptr needs the complete type to delete it. A moved-from object
// holds no document, so Apply must not be called on it.
ConfigDocument::ConfigDocument(ConfigDocument&&) noexcept = default;
ConfigDocument& ConfigDocument::operator=(ConfigDocument&&) noexcept = default;
ConfigDocument::~ConfigDocument() = default;

ConfigDocument ConfigDocument::fromFile(const QString& fileName)
{
    // A folder or a device would be read as a file of endless length.
    const QFileInfo info(fileName);
    // A missing file passes this test and the next, its size being 0, and fails at open, whose
    // error text gives the reason.
    if (info.exists() && !info.isFile())
        throw Failure(QStringLiteral("Не удалось открыть файл \"%1\": это не обычный файл").arg(nativeName(fileName)));
    if (info.size() > ConfigFile::MaxFileBytes)
        throw tooLarge(nativeName(fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Failure(QStringLiteral("Не удалось открыть файл \"%1\": %2")
                          .arg(nativeName(fileName), SystemError::fromQt(file.errorString())));
    }
    // One byte past the bound tells a file that grew since it was looked at.
    const QByteArray bytes = file.read(ConfigFile::MaxFileBytes + 1);
    // read returns whatever it got before an error, so without this check a partly read file would
    // go on to the parser.
    if (file.error() != QFileDevice::NoError) {
        throw Failure(QStringLiteral("Не удалось прочитать файл \"%1\": %2")
                          .arg(nativeName(fileName), SystemError::fromQt(file.errorString())));
    }
    // fromBytes repeats the size check, and that is what refuses the one extra byte requested
    // above.
    return fromBytes(bytes, nativeName(fileName));
}

ConfigDocument ConfigDocument::fromBytes(const QByteArray& bytes, const QString& sourceName)
{
    if (bytes.size() > ConfigFile::MaxFileBytes)
        throw tooLarge(sourceName);
    const ConfigFileEncoding::Source source = ConfigFileEncoding::decode(bytes, sourceName);
    ConfigDocument document;
    document.FUtf8 = source.utf8;
    // load_buffer parses a copy of its own, so the document may outlive source, which ends with
    // this function.
    const pugi::xml_parse_result result = document.FDocument->load_buffer(
        source.bytes.constData(), size_t(source.bytes.size()), ParseOptions, ParseEncoding);
    if (!result) {
        const qsizetype offset = qBound(qsizetype(0), qsizetype(result.offset), source.bytes.size());
        // Shares the bytes of source without copying them, so it must not be used after source is
        // gone.
        const QByteArray before = QByteArray::fromRawData(source.bytes.constData(), offset);
        const qsizetype line = before.count('\n') + 1;
        const qsizetype column = offset - (before.lastIndexOf('\n') + 1) + 1;
        throw Failure(QStringLiteral("Файл \"%1\" не является правильным XML: строка %2, позиция %3: %4")
                          .arg(sourceName, QString::number(line), QString::number(column),
                               QString::fromLatin1(result.description())));
    }
    document.checkIsConfiguration(sourceName);
    return document;
}

void ConfigDocument::checkIsConfiguration(const QString& sourceName) const
{
    if (!hasConfigurationSection(FDocument->document_element()))
        throw Failure(
            QStringLiteral("Файл \"%1\" - не файл конфигурации: в нём нет ни одного её раздела").arg(sourceName));
}

QStringList ConfigDocument::Apply(TTerminalConfig& config, TankTables& tables, const QByteArray& legacyOperPsw,
                                  QList<ConfigMisfit>* misfits) const
{
    // Resetting first matters because the read functions skip absent sections and inactive rows;
    // without it, values of the previous configuration would remain there.
    config.Reset();
    tables.Reset();
    const pugi::xml_node top = FDocument->document_element();

    // One reader serves all sections, so the report follows the order of the calls below and its
    // limit covers the whole file.
    DocumentReader reader(FUtf8);
    readAzsInfo(reader, child(top, "azsinfo"), config.azsinfo);
    readFuels(reader, child(top, "fuels"), config);
    readTanks(reader, child(top, "tanks"), config, tables);
    readPumps(reader, child(top, "pumps"), config);
    readModem(reader, top, config.modem);
    readPortDevice(reader, child(top, "printer"), config.printer, "Принтер");
    readWww(reader, top, config.www);
    readPortDevice(reader, child(top, "host"), config.host, "Хост");
    readUsers(reader, top, config.users, legacyOperPsw);
    // Replaces whatever the caller's list held, also with an empty one when every grid value fits.
    if (misfits)
        *misfits = reader.misfits();
    return reader.problems();
}
