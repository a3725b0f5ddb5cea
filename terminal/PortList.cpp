/*
 * Builds the list of ports to choose from: the devices of the machine and those the user's mapping
 * names, each with its COM number where it has one. mappedDevices keeps only the numbers that
 * resolve away from their default device; machinePorts uses that to add devices, and comNumberFor
 * to number them. portEntries then merges duplicates, labels and sorts.
 */
#include "terminal/PortList.h"

#include "terminal/PortNames.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>

namespace {

QString canonical(const QString& path)
{
    // canonicalFilePath() is empty for a path that does not exist; the path itself then stands in,
    // so that two missing devices do not compare equal.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

bool sameDevice(const QString& a, const QString& b)
{
    return a == b || canonical(a) == canonical(b);
}

int defaultNumberOf(const QString& location)
{
#ifdef Q_OS_WIN
    static const QRegularExpression pattern(QStringLiteral("^\\\\\\\\\\.\\\\COM(\\d+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(location);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
#else
    return defaultComNumber(location);
#endif
}

QString shownLocation(const QString& location)
{
    // "\\.\COM3" is COM3 to the engineer.
    return location.startsWith(QLatin1String("\\\\.\\")) ? location.mid(4) : location;
}

} // namespace

QList<PortDevice> machinePorts(const MappedDevices& mapped)
{
    QList<PortDevice> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        devices.append({info.systemLocation(), info.description()});
    for (const QString& path : mapped) {
        if (!path.isEmpty() && QFileInfo::exists(path))
            devices.append({path, QString()});
    }
    return devices;
}

MappedDevices mappedDevices(const std::function<QString(int)>& resolve)
{
    MappedDevices mapped;
    if (!resolve)
        return mapped;
    for (int number = 1; number <= kHighestListedComNumber; ++number) {
        const QString device = resolve(number);
        // An empty answer differs from the default too and is kept: the number then belongs to no
        // device, and comNumberFor will not give it out by default.
        if (device != defaultDevicePath(number))
            mapped.insert(number, device);
    }
    return mapped;
}

std::optional<int> comNumberFor(const QString& location, const MappedDevices& mapped)
{
    for (auto it = mapped.cbegin(); it != mapped.cend(); ++it) {
        if (!it.value().isEmpty() && sameDevice(it.value(), location))
            return it.key();
    }
    const int number = defaultNumberOf(location);
    // A number mapped elsewhere is not reused: with 3 mapped to another device, the default device
    // of COM3 is left without a number.
    if (number > 0 && !mapped.contains(number))
        return number;
    return std::nullopt;
}

QList<PortEntry> portEntries(const QList<PortDevice>& devices, const MappedDevices& mapped)
{
    QList<PortEntry> entries;
    for (const PortDevice& device : devices) {
        // The first of two paths to one device wins, so a system entry with its description,
        // listed earlier by machinePorts, is kept over the mapped path.
        const bool listed = std::any_of(entries.cbegin(), entries.cend(), [&](const PortEntry& entry) {
            return sameDevice(entry.location, device.location);
        });
        if (listed)
            continue;
        PortEntry entry;
        entry.location = device.location;
        entry.comNumber = comNumberFor(device.location, mapped);
        const QString where = shownLocation(device.location);
        const QString prefix =
            entry.comNumber ? QStringLiteral("COM%1").arg(*entry.comNumber) : QStringLiteral("без номера");
        // On Windows the location already is the COM name.
        entry.label = where.compare(prefix, Qt::CaseInsensitive) == 0 ? where : prefix + QStringLiteral(": ") + where;
        if (!device.description.isEmpty())
            entry.label += QStringLiteral(" — ") + device.description;
        entries.append(entry);
    }
    // Numbered ports come first, compared as numbers so that COM3 precedes COM10; the rest follow
    // by location.
    std::stable_sort(entries.begin(), entries.end(), [](const PortEntry& a, const PortEntry& b) {
        if (a.comNumber.has_value() != b.comNumber.has_value())
            return a.comNumber.has_value();
        return a.comNumber ? *a.comNumber < *b.comNumber : a.location < b.location;
    });
    return entries;
}
