#include "ConfigFile.h"

#include "Failure.h"
#include "TTerminalConfig.h"
#include "TankTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>
#include <pugixml.hpp>
#include <type_traits>

namespace {

using namespace ConfigLayout;

// utf8 forced: the texts are Windows-1251 whatever the declaration names, and a Latin-1
// declaration must not have them converted.
constexpr unsigned ParseOptions = pugi::parse_default;
constexpr pugi::xml_encoding ParseEncoding = pugi::encoding_utf8;

// Names are ASCII and compared without regard to letter case; lowerName is in lower case.
bool sameName(const char* name, const char* lowerName)
{
    for (;; ++name, ++lowerName) {
        const char x = *name, y = *lowerName;
        if (x != y && !(y >= 'a' && y <= 'z' && char(x | 0x20) == y))
            return false;
        if (y == '\0')
            return true;
    }
}

pugi::xml_node child(pugi::xml_node node, const char* name)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && sameName(c.name(), name))
            return c;
    return {};
}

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
        if (result < (min + digit) / 10)
            return false;
        result = result * 10 - digit;
    }
    while (blank(*text))
        ++text;
    if (*text != '\0')
        return false;
    if (!negative && result == min)
        return false;
    value = negative ? result : -result;
    return true;
}

// A value read from the file; stored into a field it keeps the low-order bits of the field's width.
struct FieldValue {
    qint64 value;
    template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
    operator T() const { return T(std::make_unsigned_t<T>(value)); }
};

// -1 when not an integer.
FieldValue intValue(pugi::xml_attribute a)
{
    qint64 value;
    return {parseInt64(a.value(), value) ? value : -1};
}

// The default when absent, -1 when not an integer.
FieldValue readInt(pugi::xml_node node, const char* name, qint64 absent)
{
    const pugi::xml_attribute a = attribute(node, name);
    return a ? intValue(a) : FieldValue{absent};
}

QByteArray readText(pugi::xml_node node, const char* name, const QByteArray& absent = {})
{
    const pugi::xml_attribute a = attribute(node, name);
    return a ? QByteArray(a.value()) : absent;
}

template <typename Visit>
void forEachElement(pugi::xml_node node, Visit visit)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            visit(c);
}

void readPortDevice(pugi::xml_node node, TPortDeviceRec& device)
{
    if (!node)
        return;
    device.active = readInt(node, "active", device.active);
    device.port = readInt(node, "port", device.port);
    device.baudrate = readInt(node, "baudrate", device.baudrate);
    device.parity = readInt(node, "parity", device.parity);
    device.stopbits = readInt(node, "stopbits", device.stopbits);
    device.timeout = readInt(node, "timeout", device.timeout);
    device.adr = readInt(node, "adr", device.adr);
}

void readFuels(pugi::xml_node fuels, TTerminalConfig& config)
{
    if (!fuels) {
        // Files without fuels hold diesel as fuel 0.
        TFuelRec& fuel = config.fuels[0];
        fuel.active = 1;
        fuel.code = 777;
        TTerminalConfig::SetShortString(QByteArrayLiteral("\xC4\xD2"), fuel.name);
        return;
    }
    forEachElement(fuels, [&config](pugi::xml_node item) {
        const qint32 index = readInt(item, "index", -1);
        if (index < 0 || index >= FuelCount)
            return;
        TFuelRec& fuel = config.fuels[index];
        fuel.active = readInt(item, "active", 0);
        fuel.code = readInt(item, "code", 0);
        TTerminalConfig::SetShortString(readText(item, "name", QByteArrayLiteral("-")), fuel.name);
    });
}

void readTable(pugi::xml_node tbl, int index, TTankTables& tables)
{
    TTankTable& table = tables[index];
    table.Number = index + 1;
    // The bulk of a file: one pass over each point's attributes; the first of a name counts.
    forEachElement(tbl, [&table](pugi::xml_node point) {
        FieldValue level{-1}, volume{-1};
        bool haveLevel = false, haveVolume = false;
        for (pugi::xml_attribute a = point.first_attribute(); a; a = a.next_attribute()) {
            if (!haveLevel && sameName(a.name(), "level")) {
                level = intValue(a);
                haveLevel = true;
            } else if (!haveVolume && sameName(a.name(), "volume")) {
                volume = intValue(a);
                haveVolume = true;
            }
        }
        const qint32 j = qint32(level) / TankTable::LevelStep;
        if (j >= 0 && j < TankTable::Points)
            table.Volumes[size_t(j)] = volume;
    });
    table.Loaded = true;
    table.Modified = true;
}

void readTanks(pugi::xml_node tanks, TTerminalConfig& config, TTankTables& tables)
{
    forEachElement(tanks, [&config, &tables](pugi::xml_node item) {
        const qint32 index = readInt(item, "index", -1);
        if (index < 0 || index >= TankCount)
            return;
        if (readInt(item, "active", 0).value == 0)
            return;
        TTankRec& tank = config.tanks[index];
        tank.active = 1;
        tank.fuel_idx = readInt(item, "fuel_idx", 0);
        tank.hmin = readInt(item, "hmin", -1);
        tank.hmax = readInt(item, "hmax", -1);
        if (const pugi::xml_node adapter = child(item, "adapter")) {
            tank.adapter_type = readInt(adapter, "type", -1);
            tank.adapter_comport_no = readInt(adapter, "port", -1);
            tank.adapter_adr = readInt(adapter, "adr", -1);
            tank.adapter_h0 = readInt(adapter, "h0", -1);
        }
        if (const pugi::xml_node tbl = child(item, "tbl"))
            readTable(tbl, index, tables);
    });
}

void readPumps(pugi::xml_node pumps, TTerminalConfig& config)
{
    static const char* const nozzleNames[NozzleCount] = {"p1", "p2", "p3", "p4", "p5"};
    forEachElement(pumps, [&config](pugi::xml_node item) {
        const qint32 index = readInt(item, "index", -1);
        if (index < 0 || index >= PumpCount)
            return;
        TPumpRec& pump = config.pumps[index];
        pump.active = readInt(item, "active", 0);
        for (int n = 1; n <= NozzleCount; ++n)
            pump.SetNozzle(n, pump.active == 1 ? qint8(readInt(item, nozzleNames[n - 1], 0)) : NoIndex);
        if (const pugi::xml_node adapter = child(item, "adapter")) {
            pump.adapter_type = readInt(adapter, "type", -1);
            pump.adapter_comport_no = readInt(adapter, "port", -1);
            pump.adapter_adr = readInt(adapter, "adr", -1);
        }
    });
}

void readModem(pugi::xml_node top, TModemRec& modem)
{
    if (const pugi::xml_node node = child(top, "modem")) {
        modem.active = readInt(node, "active", 0);
        modem.port = readInt(node, "port", 1);
        TTerminalConfig::SetShortString(readText(node, "apn"), modem.apn);
        TTerminalConfig::SetShortString(readText(node, "cusd"), modem.cusd);
        TTerminalConfig::SetShortString(readText(node, "admin_tel"), modem.admin_tel);
        return;
    }
    modem.active = 1;
    modem.port = 1;
    TTerminalConfig::SetShortString(readText(child(top, "gprs"), "apn"), modem.apn);
}

void readWww(pugi::xml_node top, TWwwRec& www)
{
    if (const pugi::xml_node node = child(top, "www")) {
        www.active = readInt(node, "active", 0);
        TTerminalConfig::SetShortString(readText(node, "server"), www.server);
        www.port = readInt(node, "port", 1);
        TTerminalConfig::SetShortString(readText(node, "dir"), www.dir);
        www.sync_time = readInt(node, "sync_time", -1);
        return;
    }
    const pugi::xml_node http = child(top, "http");
    www.active = 1;
    TTerminalConfig::SetShortString(readText(http, "name"), www.server);
    www.port = readInt(http, "port", -1);
    TTerminalConfig::SetShortString(readText(http, "dir"), www.dir);
    www.sync_time = readInt(http, "sync_time_min", -1);
}

void readUsers(pugi::xml_node top, TUsersRec& users, const QByteArray& legacyOperPsw)
{
    if (const pugi::xml_node node = child(top, "users")) {
        TTerminalConfig::SetShortString(readText(node, "admin_psw"), users.admin_psw);
        TTerminalConfig::SetShortString(readText(node, "oper_psw"), users.oper_psw);
        return;
    }
    TTerminalConfig::SetShortString(readText(child(top, "admin"), "psw"), users.admin_psw);
    TTerminalConfig::SetShortString(legacyOperPsw, users.oper_psw);
}

QString nativeName(const QString& fileName)
{
    return QDir::toNativeSeparators(fileName);
}

} // namespace

TConfigDocument::TConfigDocument() : FDocument(std::make_unique<pugi::xml_document>()) {}
TConfigDocument::TConfigDocument(TConfigDocument&&) noexcept = default;
TConfigDocument& TConfigDocument::operator=(TConfigDocument&&) noexcept = default;
TConfigDocument::~TConfigDocument() = default;

TConfigDocument TConfigDocument::fromFile(const QString& fileName)
{
    // pugixml would take a folder or a device for a file of endless length.
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile())
        throw Failure(QStringLiteral("Не удалось открыть файл \"%1\": это не обычный файл").arg(nativeName(fileName)));
    TConfigDocument document;
    // pugixml reads the file itself: one buffer, parsed in place.
#ifdef Q_OS_WIN
    const pugi::xml_parse_result result = document.FDocument->load_file(
        reinterpret_cast<const wchar_t*>(fileName.utf16()), ParseOptions, ParseEncoding);
#else
    const pugi::xml_parse_result result =
        document.FDocument->load_file(QFile::encodeName(fileName).constData(), ParseOptions, ParseEncoding);
#endif
    if (result)
        return document;
    // Failed: read it again to name the cause and the position of a syntax error.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(nativeName(fileName), file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Failure(QStringLiteral("Не удалось прочитать файл \"%1\": %2").arg(nativeName(fileName), file.errorString()));
    return fromBytes(bytes, nativeName(fileName));
}

TConfigDocument TConfigDocument::fromBytes(const QByteArray& bytes, const QString& sourceName)
{
    TConfigDocument document;
    const pugi::xml_parse_result result =
        document.FDocument->load_buffer(bytes.constData(), size_t(bytes.size()), ParseOptions, ParseEncoding);
    if (!result) {
        const qsizetype offset = qBound(qsizetype(0), qsizetype(result.offset), bytes.size());
        const QByteArray before = QByteArray::fromRawData(bytes.constData(), offset);
        const qsizetype line = before.count('\n') + 1;
        const qsizetype column = offset - (before.lastIndexOf('\n') + 1) + 1;
        throw Failure(QStringLiteral("Файл \"%1\" не является правильным XML: строка %2, позиция %3: %4")
                          .arg(sourceName, QString::number(line), QString::number(column),
                               QString::fromLatin1(result.description())));
    }
    return document;
}

void TConfigDocument::Apply(TTerminalConfig& config, TTankTables& tables, const QByteArray& legacyOperPsw) const
{
    config.Reset();
    tables.Reset();
    const pugi::xml_node top = FDocument->document_element();

    if (const pugi::xml_node azsinfo = child(top, "azsinfo")) {
        TTerminalConfig::SetShortString(readText(azsinfo, "organization"), config.azsinfo.organization);
        TTerminalConfig::SetShortString(readText(azsinfo, "name"), config.azsinfo.name);
        TTerminalConfig::SetShortString(readText(azsinfo, "address"), config.azsinfo.address);
    }
    readFuels(child(top, "fuels"), config);
    readTanks(child(top, "tanks"), config, tables);
    readPumps(child(top, "pumps"), config);
    readModem(top, config.modem);
    readPortDevice(child(top, "printer"), config.printer);
    readWww(top, config.www);
    readPortDevice(child(top, "host"), config.host);
    readUsers(top, config.users, legacyOperPsw);
}
