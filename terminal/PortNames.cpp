/*
 * Converts COM numbers to device paths and back; on POSIX both directions read kRanges, but the
 * reverse also spells the prefixes in its pattern, so a new range needs both.
 */
#include "terminal/PortNames.h"

#include <QRegularExpression>

namespace {

struct DeviceRange {
    int firstCom;
    const char* prefix;
};

// Thirty-two numbers for each kind of device, in the order COM numbers are handed out.
constexpr DeviceRange kRanges[] = {{1, "/dev/ttyS"}, {33, "/dev/ttyUSB"}, {65, "/dev/ttyACM"}};
constexpr int kDevicesPerRange = 32;

} // namespace

QString defaultDevicePath(int comPort)
{
#ifdef Q_OS_WIN
    return comPort > 0 ? QStringLiteral("\\\\.\\COM%1").arg(comPort) : QString();
#else
    for (const DeviceRange& range : kRanges) {
        // COM34 gives index 33 in the first range, which is too high, then index 1 in the second:
        // /dev/ttyUSB1.
        const int index = comPort - range.firstCom;
        if (index >= 0 && index < kDevicesPerRange)
            return QString::fromLatin1(range.prefix) + QString::number(index);
    }
    return QString();
#endif
}

int defaultComNumber(const QString& devicePath)
{
    static const QRegularExpression pattern(QStringLiteral("^(/dev/tty(?:S|USB|ACM))(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(devicePath);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    // The digits may overflow an int, which clears ok. Index 32 is refused too: /dev/ttyS32 would
    // otherwise become 33, the number of /dev/ttyUSB0.
    const int index = match.captured(2).toInt(&ok);
    if (!ok || index >= kDevicesPerRange)
        return 0;
    for (const DeviceRange& range : kRanges) {
        if (match.captured(1) == QLatin1String(range.prefix))
            return range.firstCom + index;
    }
    return 0;
}
