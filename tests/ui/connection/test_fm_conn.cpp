// The connection dialog: the number editor guards "OK", Enter and Esc close it, the device a
// number opens is shown beside it, and the machine's ports can be chosen from a list.

#include "terminal/PortNames.h"
#include "ui/connection/TfmConn.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

// Lets a list of ports travel through QVariant, as the data column of dialogFitsItsTitleAndItsList
// and its QFETCH need. It has to stay outside the class and ahead of that use.
Q_DECLARE_METATYPE(QList<PortDevice>)

class TestFmConn : public QObject {
    Q_OBJECT

private:
    // Covers three cases: a path too long for the label, a short one, and an empty string for a
    // number that has no device.
    static QString resolve(int comPort)
    {
        return comPort == 3   ? QStringLiteral("/tmp/a/rather/long/folder/name/for/the/simulator/device")
               : comPort == 1 ? QStringLiteral("/dev/ttyS0")
                              : QString();
    }
    // As the main window resolves numbers with a "ports" section that maps COM7.
    static QString resolveMapped(int comPort)
    {
        // 7 is the one number with a mapping; the others take the default path, by which 1 is
        // /dev/ttyS0 and 33 is /dev/ttyUSB0.
        return comPort == 7 ? QStringLiteral("/dev/pts/5") : defaultDevicePath(comPort);
    }
    // Stands in for the machine's real ports, so the result does not depend on where the test
    // runs.
    static QList<PortDevice> noPorts(const MappedDevices&) { return {}; }
    // One port of each kind the list must handle: two with a default number (COM1 and COM33, the
    // second with a description), one numbered by the mapping alone (COM7) and one that has no
    // number.
    static QList<PortDevice> somePorts(const MappedDevices&)
    {
        return {{QStringLiteral("/dev/ttyS0"), QStringLiteral("")},
                {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT232R USB UART")},
                {QStringLiteral("/dev/pts/5"), QStringLiteral("")},
                {QStringLiteral("/dev/ttyXR0"), QStringLiteral("XR21V")}};
    }
    // Matches the start of the text, because a row goes on with the device after its number.
    // Callers include the colon, so that "COM1:" cannot match a row for COM10. Gives -1 if no row
    // matches.
    static int rowOf(QListWidget* list, const QString& start)
    {
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->text().startsWith(start))
                return row;
        }
        return -1;
    }
    // The click goes to the viewport, since that is the widget that gets a list's mouse events and
    // the one whose coordinates visualItemRect uses. The row must exist.
    static void clickRow(QListWidget* list, int row)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

private slots:
    // A minus alone is the start of a number, so the editor keeps it but OK stays off. Refused
    // characters are dropped one at a time while the rest goes in: "4.5" loses its point and
    // becomes 45.
    void okFollowsEditor_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("okEnabled");
        QTest::addColumn<QString>("shown");
        QTest::newRow("number") << "12" << true << "12";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("minus alone") << "-" << false << "-";
        QTest::newRow("negative") << "-3" << true << "-3";
        QTest::newRow("letters refused") << "4a" << true << "4";
        QTest::newRow("decimal point refused") << "4.5" << true << "45";
    }
    void okFollowsEditor()
    {
        QFETCH(QString, typed);
        QFETCH(bool, okEnabled);
        QFETCH(QString, shown);
        TfmConn dialog(nullptr, {}, noPorts);
        // Starting from a valid number has OK enabled first, so a disabled button later is the
        // effect of the typing.
        dialog.setComPort(7);
        auto* editor = dialog.findChild<QLineEdit*>(QStringLiteral("eComPort"));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("btnOk"));
        QVERIFY(ok->isEnabled());
        // The old number is deleted with a key of its own, because in the "empty" case nothing is
        // typed that would replace it.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, typed);
        QCOMPARE(editor->text(), shown);
        QCOMPARE(ok->isEnabled(), okEnabled);
        // comPort() is empty exactly when OK is off, so a caller cannot get a number from
        // half-typed text such as "-".
        QCOMPARE(dialog.comPort().has_value(), okEnabled);
    }

    void networkAddressGuardsOk_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("okEnabled");
        QTest::newRow("host and port") << "moxa-7:4001"
                                       << "rfc2217://moxa-7:4001" << true;
        QTest::newRow("ipv6") << "[::1]:7000"
                              << "rfc2217://[::1]:7000" << true;
        QTest::newRow("whole address sets the mode") << "tcp://10.0.0.5:7000"
                                                     << "tcp://10.0.0.5:7000" << true;
        QTest::newRow("no port") << "moxa-7"
                                 << "rfc2217://moxa-7" << false;
        QTest::newRow("shell text") << "a;reboot:7000"
                                    << "rfc2217://a;reboot:7000" << false;
    }
    void networkAddressGuardsOk()
    {
        QFETCH(QString, typed);
        QFETCH(QString, address);
        QFETCH(bool, okEnabled);
        TfmConn dialog(nullptr, {}, noPorts);
        // A number is set first to show that typing an address pushes it out: comPort() must be
        // empty at the end even though 7 was there.
        dialog.setComPort(7);
        auto* editor = dialog.findChild<QLineEdit*>(QStringLiteral("eAddress"));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("btnOk"));
        QTest::keyClicks(editor, typed);
        QCOMPARE(dialog.address(), address);
        QCOMPARE(ok->isEnabled(), okEnabled);
        // isHidden is asked because the dialog is not shown here: isVisible would be false for the
        // label in both cases.
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lbAddressProblem"))->isHidden(), okEnabled);
        // The address stands in place of the number.
        QVERIFY(!dialog.comPort().has_value());
        QVERIFY(!dialog.demoChosen());
    }
    void numberLeavesTheNetwork()
    {
        TfmConn dialog(nullptr, {}, noPorts);
        // The scheme and the rest are kept apart: the editor shows "[::1]:7000" alone, and
        // address() joins the two again.
        dialog.setAddress(QStringLiteral("tcp://[::1]:7000"));
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("eAddress"))->text(), QStringLiteral("[::1]:7000"));
        QCOMPARE(dialog.address(), QStringLiteral("tcp://[::1]:7000"));
        // One typed digit is enough to switch back. The address becomes empty and the number
        // counts, so the two can't both be in force.
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("eComPort")), QStringLiteral("3"));
        QCOMPARE(dialog.address(), QString());
        QCOMPARE(dialog.comPort(), std::optional<int>(3));
    }

    void enterAcceptsEscRejects_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("enter") << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("esc") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    }
    // Both keys close the dialog, and only result() tells them apart. The number is still there
    // after Esc, so a caller has to look at the result before using comPort().
    void enterAcceptsEscRejects()
    {
        QFETCH(int, key);
        QFETCH(int, result);
        TfmConn dialog(nullptr, {}, noPorts);
        // Without a number OK would be disabled and Enter would not close the dialog.
        dialog.setComPort(4);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* editor = dialog.findChild<QLineEdit*>(QStringLiteral("eComPort"));
        // The key is sent to the editor and has to get from there to the dialog, as it does for a
        // user who has just typed the number.
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key(key));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), result);
        QCOMPARE(dialog.comPort(), std::optional<int>(4));
    }

    void enterWithEmptyEditorDoesNotAccept()
    {
        TfmConn dialog(nullptr, {}, noPorts);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* editor = dialog.findChild<QLineEdit*>(QStringLiteral("eComPort"));
        editor->setFocus();
        // With the editor empty OK is disabled, and Enter must not get round that by closing the
        // dialog.
        editor->clear();
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
    }

    // A number without a device and no number at all are different: 0 gives the words "нет
    // устройства", an empty editor gives no text.
    void deviceShownForNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("device");
        QTest::newRow("known") << "1"
                               << "/dev/ttyS0";
        QTest::newRow("long path") << "3" << resolve(3);
        QTest::newRow("no device") << "0" << QStringLiteral("нет устройства");
        QTest::newRow("no number") << ""
                                   << "";
    }
    void deviceShownForNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, device);
        TfmConn dialog(nullptr, resolve, noPorts);
        // The dialog is shown because the label gets its real width from the layout, and the width
        // check below depends on it.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* editor = dialog.findChild<QLineEdit*>(QStringLiteral("eComPort"));
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("lbDevice"));
        editor->clear();
        QTest::keyClicks(editor, typed);
        // deviceText() and the tooltip give the full path, while the label's own text may be
        // shortened to fit.
        QCOMPARE(dialog.deviceText(), device);
        QCOMPARE(label->toolTip(), device);
        // The label never pushes the dialog wider: long paths are elided inside it.
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
        QVERIFY(dialog.rect().contains(label->geometry()));
    }

    void noResolverNoDevice()
    {
        TfmConn dialog(nullptr, {}, noPorts);
        // Shown first, since in a hidden dialog the label would count as invisible whatever its
        // own state.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!dialog.findChild<QLabel*>(QStringLiteral("lbDevice"))->isVisible());
    }

    void choosingAPortSetsTheNumber()
    {
        TfmConn dialog(nullptr, resolveMapped, somePorts);
        dialog.setComPort(1);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lvPorts"));
        auto* editor = dialog.findChild<QLineEdit*>(QStringLiteral("eComPort"));
        // The number set from code has already selected its row, before any click.
        QCOMPARE(list->currentRow(), rowOf(list, QStringLiteral("COM1:")));

        // One click goes through the whole chain: the row sets 33 in the editor, and the resolver
        // turns 33 into the device shown. The next click does the same for COM7, whose device
        // comes from the mapping.
        clickRow(list, rowOf(list, QStringLiteral("COM33:")));
        QCOMPARE(editor->text(), QStringLiteral("33"));
        QCOMPARE(dialog.deviceText(), QStringLiteral("/dev/ttyUSB0"));
        clickRow(list, rowOf(list, QStringLiteral("COM7:")));
        QCOMPARE(editor->text(), QStringLiteral("7"));
        QCOMPARE(dialog.deviceText(), QStringLiteral("/dev/pts/5"));

        // Enter in the list still presses "OK".
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.comPort(), std::optional<int>(7));
    }

    // selected is the start of the expected row's text; an empty string means that no row may be
    // selected.
    void typedNumberSelectsItsPort_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("selected");
        QTest::newRow("default number") << "33"
                                        << "COM33:";
        QTest::newRow("mapped number") << "7"
                                       << "COM7:";
        QTest::newRow("number of no listed port") << "12"
                                                  << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void typedNumberSelectsItsPort()
    {
        QFETCH(QString, typed);
        QFETCH(QString, selected);
        TfmConn dialog(nullptr, resolveMapped, somePorts);
        // COM1 is selected at the start, so a selection that was not cleared for 12 or for an
        // empty editor would be noticed.
        dialog.setComPort(1);
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lvPorts"));
        auto* editor = dialog.findChild<QLineEdit*>(QStringLiteral("eComPort"));
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, typed);
        QCOMPARE(editor->text(), typed);
        // The current row and the selection are separate states in a Qt item view, and one can be
        // cleared without the other, so both are checked.
        QCOMPARE(list->currentRow(), selected.isEmpty() ? -1 : rowOf(list, selected));
        QCOMPARE(list->selectedItems().size(), selected.isEmpty() ? 0 : 1);
    }

    void portWithoutNumberCannotBeChosen()
    {
        TfmConn dialog(nullptr, resolveMapped, somePorts);
        dialog.setComPort(33);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lvPorts"));
        const int row = rowOf(list, QStringLiteral("без номера: /dev/ttyXR0"));
        // Checked first because item() returns null for a row that does not exist, and the next
        // line uses the result.
        QVERIFY(row >= 0);
        // The port stays in the list so that the user sees it was found, but it can be neither
        // selected nor enabled, as there is no number to put in the editor.
        QVERIFY(!(list->item(row)->flags() & (Qt::ItemIsSelectable | Qt::ItemIsEnabled)));
        // The click must change nothing: 33 stays in the editor and its row stays current.
        clickRow(list, row);
        QCOMPARE(dialog.comPort(), std::optional<int>(33));
        QCOMPARE(list->currentRow(), rowOf(list, QStringLiteral("COM33:")));
    }

    void demoControllerIsChosenFromTheList()
    {
        TfmConn dialog(nullptr, resolveMapped, somePorts);
        dialog.setComPort(33);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lvPorts"));
        auto* editor = dialog.findChild<QLineEdit*>(QStringLiteral("eComPort"));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("btnOk"));
        // First, where a newcomer without a controller looks.
        QCOMPARE(list->item(0)->text(), QStringLiteral("Демо-контроллер (встроенный)"));
        QVERIFY(!dialog.demoChosen());

        // Choosing the demo controller empties the editor, yet OK stays enabled. This is the
        // exception to the rule that an empty editor blocks OK, so a check of the number alone
        // would be wrong here.
        clickRow(list, 0);
        QVERIFY(dialog.demoChosen());
        QCOMPARE(editor->text(), QString());
        QVERIFY(ok->isEnabled());
        QCOMPARE(dialog.comPort(), std::nullopt);

        // A number typed leaves the demo controller for its port.
        editor->setFocus();
        // Just the digit is typed, because the demo choice has already emptied the editor; the
        // result is 7, whose row is then selected.
        QTest::keyClicks(editor, QStringLiteral("7"));
        QVERIFY(!dialog.demoChosen());
        QCOMPARE(list->currentRow(), rowOf(list, QStringLiteral("COM7:")));

        // Choosing it from code has to give the same state as the click did, including the
        // selected row. The choice must also survive closing, since the caller asks for it after
        // the dialog has been accepted.
        dialog.setDemoChosen();
        QCOMPARE(list->currentRow(), 0);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.demoChosen());
    }

    void settingsFileIsNamed()
    {
        TfmConn dialog(nullptr, resolve, noPorts);
        // Built from the home directory of whoever runs the test, so that the shortening to "~" is
        // tested for any user. The tooltip keeps the full path.
        const QString path = QDir::homePath() + QStringLiteral("/.config/tolv-conf/tolv_conf.ini");
        dialog.setSettingsPath(path);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("lbSettings"));
        QVERIFY(label->isVisible());
        QCOMPARE(label->toolTip(), path);
        QCOMPARE(label->text(), QStringLiteral("~/.config/tolv-conf/tolv_conf.ini"));
        QVERIFY(dialog.rect().contains(label->geometry()));
    }

    // The lists go from empty to more rows than are shown at once, and from short texts to a path
    // with 200 letters, because both the number of rows and the longest text affect the dialog's
    // size.
    void dialogFitsItsTitleAndItsList_data()
    {
        QTest::addColumn<QList<PortDevice>>("devices");
        QTest::newRow("no ports") << QList<PortDevice> {};
        QTest::newRow("one short") << QList<PortDevice> {{QStringLiteral("/dev/ttyS0"), QStringLiteral("")}};
        QList<PortDevice> many;
        for (int i = 0; i < 10; ++i)
            many.append({QStringLiteral("/dev/ttyS%1").arg(i), QStringLiteral("")});
        QTest::newRow("more than fit") << many;
        QTest::newRow("long description") << QList<PortDevice> {
            {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT232R USB UART (Future Technology Devices)")}};
        QTest::newRow("very long path") << QList<PortDevice> {
            {QStringLiteral("/dev/ttyUSB1"), QString(200, QLatin1Char('x'))}};
    }
    void dialogFitsItsTitleAndItsList()
    {
        QFETCH(QList<PortDevice>, devices);
        // The lambda returns the fetched list and captures it by reference, so devices has to
        // outlive the dialog; it is declared first.
        TfmConn dialog(nullptr, resolve, [&](const MappedDevices&) { return devices; });
        dialog.setComPort(1);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Настройки подключения"));
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lvPorts"));

        // The title bar's text, bold and larger than the dialog's, is never cut.
        QFont titleFont = dialog.font();
        titleFont.setBold(true);
        QVERIFY(dialog.minimumWidth() >= QFontMetrics(titleFont).horizontalAdvance(dialog.windowTitle()) + 60);
        // At most 248 * 2 + 32 = 528 pixels at the start, also for the path with 200 letters: a
        // long text must not stretch the dialog without limit. The real width is printed on
        // failure.
        QVERIFY2(dialog.width() <= 248 * 2 + 32, qPrintable(QString::number(dialog.width())));
        QVERIFY(dialog.height() >= 106);

        // Up to six ports are all in view.
        for (int row = 0; row < std::min(int(list->count()), 6); ++row)
            QVERIFY(list->visualItemRect(list->item(row)).bottom() <= list->viewport()->rect().bottom());
        // Only visible direct children are checked, because geometry() is relative to the parent
        // and can be compared with the dialog's rectangle for these alone. A child narrower than
        // its minimum size hint would have its content cut.
        const auto everythingInside = [&dialog] {
            for (QWidget* child : dialog.findChildren<QWidget*>()) {
                if (!child->isVisible() || child->parentWidget() != &dialog)
                    continue;
                QVERIFY2(dialog.rect().contains(child->geometry()), qPrintable(child->objectName()));
                QVERIFY2(child->width() >= child->minimumSizeHint().width(), qPrintable(child->objectName()));
            }
        };
        everythingInside();

        // The user widens and heightens it: the list takes the room, long labels show whole.
        QVERIFY(dialog.maximumWidth() > dialog.minimumWidth());
        const QSize listBefore = list->size();
        // Much wider than the 528 allowed at the start, so the list has clear room to grow in both
        // directions.
        dialog.resize(1400, 600);
        // Retried for a while, since the new size may reach the list only after events have been
        // processed.
        QTRY_VERIFY(list->width() > listBefore.width());
        QVERIFY(list->height() > listBefore.height());
        // Rows that need 1000 pixels or more, as the path with 200 letters may, are exempt;
        // shorter ones must fit without scrolling sideways.
        if (list->sizeHintForColumn(0) < 1000)
            QVERIFY(list->sizeHintForColumn(0) <= list->viewport()->width());
        everythingInside();
    }

    // A warning needs a path that does not exist. 0 resolves to no path at all, so there is
    // nothing to look for and no warning.
    void missingDeviceWarnedBeforeOk_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("warned");
        QTest::newRow("device there") << "2" << false;
        QTest::newRow("device missing") << "9" << true;
        QTest::newRow("no device for the number") << "0" << false;
        QTest::newRow("no number") << "" << false;
    }
    void missingDeviceWarnedBeforeOk()
    {
        QFETCH(QString, typed);
        QFETCH(bool, warned);
        QTemporaryDir dir;
        const QString present = dir.filePath(QStringLiteral("ttyUSB0"));
        // Opening for writing creates the file, and the temporary QFile closes it at the end of
        // the statement. An empty ordinary file is enough to count as a device that is there.
        QFile(present).open(QIODevice::WriteOnly);
        // Just a name in the same folder; the file is not created, so this is the missing device.
        const QString absent = dir.filePath(QStringLiteral("ttyUSB9"));
        TfmConn dialog(
            nullptr, [&](int comPort) { return comPort == 2   ? present
                                               : comPort == 9 ? absent
                                                              : QString(); }, noPorts);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* editor = dialog.findChild<QLineEdit*>(QStringLiteral("eComPort"));
        auto* warning = dialog.findChild<QLabel*>(QStringLiteral("lbDeviceMissing"));
        editor->clear();
        QTest::keyClicks(editor, typed);

        QCOMPARE(warning->isVisible(), warned);
        if (warned) {
            QVERIFY2(warning->text().startsWith(QStringLiteral("Нет такого устройства: ") + absent),
                     qPrintable(warning->text()));
            // The warning appears while the dialog is already on screen, so the layout may need a
            // moment to make room for it.
            QTRY_VERIFY(dialog.rect().contains(warning->geometry()));
            // The text wraps, so its height depends on its width; a smaller height would cut off
            // the last lines.
            QVERIFY(warning->height() >= warning->heightForWidth(warning->width()));
        }
        // A device that may yet be plugged in is no reason to refuse the number.
        QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("btnOk"))->isEnabled(), !typed.isEmpty());
    }
};

// Builds a main with a QApplication, which the widgets need, and runs the slots. The .moc include
// after it has to stay, as the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestFmConn)
#include "test_fm_conn.moc"
