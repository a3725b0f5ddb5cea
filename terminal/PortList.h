#pragma once
// The serial ports of this machine as the connection dialog lists them, each with the COM
// number that opens it in the program's numbering. No widgets, so the numbering is testable.

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

struct PortDevice {
    QString location; // "/dev/ttyUSB0", "\\.\COM3"
    QString description;
};

struct PortEntry {
    QString label;
    QString location;
    // None when no number opens the device: it is shown but cannot be chosen.
    std::optional<int> comNumber;
};

// Numbers the settings file's "ports" section gives to devices of the engineer's choosing.
using MappedDevices = QMap<int, QString>;

// Windows numbers its ports up to 256; a mapping above that is not looked for.
constexpr int kHighestListedComNumber = 256;

// The ports the system reports, then the mapped devices that exist but the system does not
// report (a pty, a link under /dev/serial/by-id).
QList<PortDevice> machinePorts(const MappedDevices& mapped);

// The numbers whose device differs from the default numbering, found by asking the resolver
// the dialog is given for each number up to kHighestListedComNumber.
MappedDevices mappedDevices(const std::function<QString(int)>& resolve);

// A mapped number naming the device (the lowest), else its default number unless the
// mapping sends that number elsewhere. Paths are compared through links as well.
std::optional<int> comNumberFor(const QString& location, const MappedDevices& mapped);

// One entry per device (a device reported twice, or by a link, is listed once); numbered
// entries by number, then the rest by location.
QList<PortEntry> portEntries(const QList<PortDevice>& devices, const MappedDevices& mapped);
