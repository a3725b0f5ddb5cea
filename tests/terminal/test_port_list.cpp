// The port list of the connection dialog: device names to COM numbers and back in the
// program's numbering, with the settings file's "ports" section taking precedence.

#include "terminal/PortList.h"
#include "terminal/PortNames.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// MappedDevices and the optional number are data columns below, and QTest passes those through
// QVariant.
Q_DECLARE_METATYPE(MappedDevices)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// What a number opens, as the main window resolves it.
QString resolve(const MappedDevices& mapped, int number)
{
    // A number mapped to an empty string counts as mapped and opens nothing; the default path
    // serves just the numbers absent from the section.
    return mapped.value(number, defaultDevicePath(number));
}

} // namespace

// The tests follow a port from the system's device name to the line shown in the dialog:
// comNumberFor() finds the number, mappedDevices() recovers the user's mapping, machinePorts()
// collects the devices and portEntries() labels and sorts them. The rule behind them is that a
// number shown beside a device must open that same device.
class TestPortList : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
#ifdef Q_OS_WIN
        // A skip in initTestCase() skips all the tests of the class.
        QSKIP("device paths and the \"ports\" section are POSIX only");
#endif
    }

    void numberOfDevice_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<MappedDevices>("mapped");
        QTest::addColumn<std::optional<int>>("number");
        const std::optional<int> none;
        QTest::newRow("ttyS0") << "/dev/ttyS0" << MappedDevices {} << std::optional(1);
        // The default number of a ttyS device is its index plus one, up to 32. The ttyUSB devices
        // follow from 33, and ttyACM3 at 68 puts ttyACM0 at 65.
        QTest::newRow("ttyS31") << "/dev/ttyS31" << MappedDevices {} << std::optional(32);
        QTest::newRow("ttyUSB0") << "/dev/ttyUSB0" << MappedDevices {} << std::optional(33);
        QTest::newRow("ttyACM3") << "/dev/ttyACM3" << MappedDevices {} << std::optional(68);
        // Index 32 would give 33, which belongs to ttyUSB0, so the device gets no number.
        QTest::newRow("beyond the numbering") << "/dev/ttyS32" << MappedDevices {} << none;
        QTest::newRow("unknown kind") << "/dev/ttyXRUSB0" << MappedDevices {} << none;
        QTest::newRow("pts mapped") << "/dev/pts/5" << MappedDevices {{7, QStringLiteral("/dev/pts/5")}}
                                    << std::optional(7);
        QTest::newRow("pts not mapped") << "/dev/pts/5" << MappedDevices {{7, QStringLiteral("/dev/pts/6")}} << none;
        // By default this device is 33, but the user's 2 is the number shown.
        QTest::newRow("mapping beats default")
            << "/dev/ttyUSB0" << MappedDevices {{2, QStringLiteral("/dev/ttyUSB0")}} << std::optional(2);
        // Both 4 and 9 open the device; the lower is taken although it is written second.
        QTest::newRow("lowest of two mappings")
            << "/dev/pts/1" << MappedDevices {{9, QStringLiteral("/dev/pts/1")}, {4, QStringLiteral("/dev/pts/1")}}
            << std::optional(4);
        // COM1 now opens ttyUSB0. Showing 1 beside ttyS0 would lead to the wrong device, so it is
        // left without a number.
        QTest::newRow("default number sent elsewhere")
            << "/dev/ttyS0" << MappedDevices {{1, QStringLiteral("/dev/ttyUSB0")}} << none;
        // ttyS4 would be 5, but an empty mapping switches that number off, and the default must
        // not come back through it.
        QTest::newRow("default number mapped to nothing")
            << "/dev/ttyS4" << MappedDevices {{5, QStringLiteral("")}} << none;
        QTest::newRow("other mappings leave the default")
            << "/dev/ttyS4" << MappedDevices {{7, QStringLiteral("/dev/pts/2")}} << std::optional(5);
    }
    void numberOfDevice()
    {
        QFETCH(QString, location);
        QFETCH(MappedDevices, mapped);
        QFETCH(std::optional<int>, number);
        QCOMPARE(comNumberFor(location, mapped), number);
        // And back: the number shown opens this very device.
        if (number)
            QCOMPARE(resolve(mapped, *number), location);
    }

    // mappedDevices() sees no settings file, just a function from number to path. It has to ask
    // for each number and keep the answers that differ from the default.
    void mappingFoundThroughTheResolver()
    {
        // One entry of each kind: a device elsewhere, a number switched off, a mapping equal to
        // the default, and a high number that a search ending too early would miss.
        const MappedDevices section {{7, QStringLiteral("/dev/pts/5")},
                                     {5, QString()},
                                     {1, QStringLiteral("/dev/ttyS0")},
                                     {200, QStringLiteral("/dev/ttyUSB1")}};
        const MappedDevices found = mappedDevices([&](int number) { return resolve(section, number); });
        // A mapping that names the default device changes nothing and need not be found.
        QCOMPARE(found, (MappedDevices {{7, QStringLiteral("/dev/pts/5")},
                                        {5, QStringLiteral("")},
                                        {200, QStringLiteral("/dev/ttyUSB1")}}));
        // Without a resolver there is nothing to ask, and the result is empty.
        QVERIFY(mappedDevices({}).isEmpty());
    }

    void deviceNamedThroughALink()
    {
        // The engineer maps a stable /dev/serial/by-id name; the system reports the device.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString device = dir.filePath(QStringLiteral("ttyFTDI"));
        const QString link = dir.filePath(QStringLiteral("usb-FTDI_FT232R-if00-port0"));
        QFile file(device);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The link points to the device file, which was created first so that the link can be
        // resolved to it.
        QVERIFY(QFile::link(device, link));
        const MappedDevices mapped {{5, link}};

        // The system lists the device and machinePorts() may add the mapped link, so both are
        // passed in. They must merge into one entry that keeps the device's own path and takes the
        // number 5 mapped to the link.
        const QList<PortEntry> entries =
            portEntries({{device, QStringLiteral("FT232R USB UART")}, {link, QStringLiteral("")}}, mapped);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().location, device);
        QCOMPARE(entries.first().comNumber, std::optional(5));
    }

    // Ordinary files serve as devices, since it is existence that decides. A mapping to a missing
    // path or to an empty one adds nothing.
    void machinePortsAddMappedDevicesThatExist()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString present = dir.filePath(QStringLiteral("com7"));
        QFile file(present);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QList<PortDevice> devices =
            machinePorts({{7, present}, {8, dir.filePath(QStringLiteral("gone"))}, {9, QString()}});
        QStringList locations;
        for (const PortDevice& device : devices)
            locations.append(device.location);
        // The machine's real ports are in the list too, so the test looks for single paths and
        // does not compare the whole list.
        QVERIFY(locations.contains(present));
        QVERIFY(!locations.contains(dir.filePath(QStringLiteral("gone"))));
        QVERIFY(!locations.contains(QString()));
    }

    // Five devices go in, out of order and with ttyUSB0 twice; four labels come out. Numbered
    // ports are sorted by number and the one without a number comes last. The description follows
    // a dash, and the dash is dropped when there is none.
    void entriesLabelledAndOrdered()
    {
        const QList<PortEntry> entries =
            portEntries({{QStringLiteral("/dev/ttyXR0"), QStringLiteral("XR21V1410 USB-UART")},
                         {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT232R USB UART")},
                         {QStringLiteral("/dev/pts/5"), QStringLiteral("")},
                         {QStringLiteral("/dev/ttyS0"), QStringLiteral("")},
                         {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT232R USB UART")}},
                        {{7, QStringLiteral("/dev/pts/5")}});
        QStringList labels;
        for (const PortEntry& entry : entries)
            labels.append(entry.label);
        QCOMPARE(labels, (QStringList {QStringLiteral("COM1: /dev/ttyS0"), QStringLiteral("COM7: /dev/pts/5"),
                                       QStringLiteral("COM33: /dev/ttyUSB0 — FT232R USB UART"),
                                       QStringLiteral("без номера: /dev/ttyXR0 — XR21V1410 USB-UART")}));
        QCOMPARE(entries.last().comNumber, std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestPortList)
#include "test_port_list.moc"
