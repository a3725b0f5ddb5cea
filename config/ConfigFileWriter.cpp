/*
 * Turns a station record and its tank tables into an XML document in memory, then puts it on disk
 * in one step. saveXml builds the pugixml tree from the top down, passing nodes to helpers that
 * append children and attributes, and serializes it at the end through a writer that gathers the
 * bytes. Record text goes in as raw Windows-1251 bytes, so the tree, the declared encoding and the
 * save call have to agree. No file is opened until the whole document is ready.
 */
#include "base/SafeFile.h"
#include "config/ConfigFile.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"

#include <pugixml.hpp>

namespace {

using namespace ConfigLayout;

// pugixml hands over the output in consecutive chunks, so write appends to the array rather than
// assigning it.
class ByteArrayWriter : public pugi::xml_writer {
public:
    explicit ByteArrayWriter(QByteArray& out)
        : FOut(out)
    {
    }
    void write(const void* data, size_t size) override { FOut.append(static_cast<const char*>(data), qsizetype(size)); }

private:
    // Held by reference: the array has to outlive the writer, as it does in toXml.
    QByteArray& FOut;
};

// A pugixml node is a light handle, so changes made through the copy reach the same tree. Taking
// qint64 lets integer fields of different widths share one helper.
void addInt(pugi::xml_node node, const char* name, qint64 value)
{
    node.append_attribute(name).set_value(static_cast<long long>(value));
}

template <int N>
void addText(pugi::xml_node node, const char* name, const ShortString<N>& field)
{
    const QByteArray text = TTerminalConfig::GetShortString(field);
    // The length goes along with the data, so the value does not depend on a terminating zero.
    node.append_attribute(name).set_value(text.constData(), size_t(text.size()));
}

void addPortDevice(pugi::xml_node node, const TPortDeviceRec& device)
{
    addInt(node, "active", device.active);
    addInt(node, "port", device.port);
    addInt(node, "baudrate", device.baudrate);
    addInt(node, "parity", device.parity);
    addInt(node, "stopbits", device.stopbits);
    addInt(node, "timeout", device.timeout);
    addInt(node, "adr", device.adr);
}

void addTank(pugi::xml_node tanks, int index, const TTankRec& tank, const TTankTable& table)
{
    pugi::xml_node item = tanks.append_child("item");
    addInt(item, "index", index);
    addInt(item, "active", tank.active);
    addInt(item, "fuel_idx", tank.fuel_idx);
    addInt(item, "hmin", tank.hmin);
    addInt(item, "hmax", tank.hmax);
    // Type 0 stands for no adapter: the element is left out, and with it whatever the other
    // adapter fields still hold.
    if (tank.adapter_type != 0) {
        pugi::xml_node adapter = item.append_child("adapter");
        addInt(adapter, "type", tank.adapter_type);
        addInt(adapter, "port", tank.adapter_comport_no);
        addInt(adapter, "adr", tank.adapter_adr);
        addInt(adapter, "h0", tank.adapter_h0);
    }
    // A table that could not be read is left out: loading the file then leaves it not loaded.
    if (!table.Loaded)
        return;
    pugi::xml_node tbl = item.append_child("tbl");
    // Rows stop at the last level not above hmax: with hmax at 2.5 steps, rows 0, 1 and 2 are
    // written. A negative hmax leaves an empty tbl element.
    for (int j = 0; j < TankTable::Points && TankTable::LevelStep * j <= tank.hmax; ++j) {
        pugi::xml_node point = tbl.append_child("item");
        addInt(point, "level", TankTable::LevelStep * j);
        addInt(point, "volume", table.Volumes[size_t(j)]);
    }
}

void addPump(pugi::xml_node pumps, int index, const TPumpRec& pump)
{
    // Nozzle(n) counts from 1, this array from 0. If NozzleCount grows, the names have to grow
    // with it, as unfilled entries would be null pointers.
    static const char* const nozzleNames[NozzleCount] = {"P1", "P2", "P3", "P4", "P5"};
    pugi::xml_node item = pumps.append_child("item");
    addInt(item, "index", index);
    addInt(item, "active", pump.active);
    for (int n = 1; n <= NozzleCount; ++n)
        addInt(item, nozzleNames[n - 1], pump.Nozzle(n));
    if (pump.adapter_type != 0) {
        pugi::xml_node adapter = item.append_child("adapter");
        addInt(adapter, "type", pump.adapter_type);
        addInt(adapter, "port", pump.adapter_comport_no);
        addInt(adapter, "adr", pump.adapter_adr);
    }
}

void saveXml(const TTerminalConfig& config, const TankTables& tables, pugi::xml_writer& writer)
{
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    // A declaration added by hand keeps pugixml from writing its default one. The encoding named
    // here has to match the bytes that addText puts in.
    declaration.append_attribute("encoding").set_value("windows-1251");

    pugi::xml_node top = document.append_child("configure");

    pugi::xml_node azsinfo = top.append_child("azsinfo");
    addText(azsinfo, "organization", config.azsinfo.organization);
    addText(azsinfo, "name", config.azsinfo.name);
    addText(azsinfo, "address", config.azsinfo.address);

    pugi::xml_node fuels = top.append_child("fuels");
    for (int i = 0; i < FuelCount; ++i) {
        const TFuelRec& fuel = config.fuels[i];
        // Inactive entries are skipped but the index keeps the gaps: with fuels 0 and 2 active,
        // the items carry index 0 and 2, so a tank's fuel_idx still refers to the right one.
        if (fuel.active == 0)
            continue;
        pugi::xml_node item = fuels.append_child("item");
        addInt(item, "index", i);
        addInt(item, "active", fuel.active);
        addInt(item, "code", fuel.code);
        addText(item, "name", fuel.name);
    }

    pugi::xml_node tanks = top.append_child("tanks");
    for (int i = 0; i < TankCount; ++i)
        if (config.tanks[i].active != 0)
            addTank(tanks, i, config.tanks[i], tables[i]);

    pugi::xml_node pumps = top.append_child("pumps");
    for (int i = 0; i < PumpCount; ++i)
        if (config.pumps[i].active != 0)
            addPump(pumps, i, config.pumps[i]);

    pugi::xml_node modem = top.append_child("modem");
    addInt(modem, "active", config.modem.active);
    addInt(modem, "port", config.modem.port);
    addText(modem, "apn", config.modem.apn);
    addText(modem, "cusd", config.modem.cusd);
    addText(modem, "admin_tel", config.modem.admin_tel);

    addPortDevice(top.append_child("printer"), config.printer);

    pugi::xml_node www = top.append_child("www");
    addInt(www, "active", config.www.active);
    addText(www, "server", config.www.server);
    addInt(www, "port", config.www.port);
    addText(www, "dir", config.www.dir);
    addInt(www, "sync_time", config.www.sync_time);

    addPortDevice(top.append_child("host"), config.host);

    pugi::xml_node users = top.append_child("users");
    addText(users, "admin_psw", config.users.admin_psw);
    addText(users, "oper_psw", config.users.oper_psw);

    // utf8 output copies the Windows-1251 bytes through unchanged.
    document.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
}

} // namespace

namespace ConfigFile {

QByteArray toXml(const TTerminalConfig& config, const TankTables& tables)
{
    QByteArray out;
    ByteArrayWriter writer(out);
    saveXml(config, tables, writer);
    return out;
}

void WriteToFile(const QString& fileName, const TTerminalConfig& config, const TankTables& tables)
{
    // toXml finishes before replace starts. A failed write raises a Failure whose text begins with
    // this heading, with the path in place of %1.
    SafeFile::replace(fileName, toXml(config, tables), QStringLiteral("Не удалось записать файл \"%1\""));
}

} // namespace ConfigFile
