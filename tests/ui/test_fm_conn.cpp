// The connection dialog: the number editor guards "OK", Enter and Esc close it, and the
// device a number opens is shown beside it.

#include "TfmConn.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Builds a new dialog for each case, finds its widgets by object name and drives them with key
// events, then compares what the widgets show with what the dialog returns. A stub resolver stands
// in for the lookup of devices, so no real port is needed. Cases that depend on focus, visibility
// or layout show the dialog and wait for it to be exposed before they check anything.
class TestFmConn : public QObject {
    Q_OBJECT

private:
    static QString resolve(int comPort)
    {
        // Three outcomes are covered: 3 gives a path too long for the label, 1 a short one, and
        // any other number an empty string, which the dialog shows as "нет устройства".
        return comPort == 3 ? QStringLiteral("/tmp/a/rather/long/folder/name/for/the/simulator/device") : comPort == 1 ? QStringLiteral("/dev/ttyS0") : QString();
    }

private slots:
    void okFollowsEditor_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("okEnabled");
        QTest::addColumn<QString>("shown");
        QTest::newRow("number") << "12" << true << "12";
        QTest::newRow("empty") << "" << false << "";
        // A lone minus has to be let in, or "-3" could not be typed, but it is not yet a number,
        // so OK stays off.
        QTest::newRow("minus alone") << "-" << false << "-";
        QTest::newRow("negative") << "-3" << true << "-3";
        QTest::newRow("letters refused") << "4a" << true << "4";
        // Only the refused key is lost: "4.5" loses the point and the following 5 still arrives,
        // leaving "45".
        QTest::newRow("decimal point refused") << "4.5" << true << "45";
    }
    void okFollowsEditor()
    {
        QFETCH(QString, typed);
        QFETCH(bool, okEnabled);
        QFETCH(QString, shown);
        TfmConn dialog;
        // Starting from a valid number makes OK enabled first, so a disabled button later can only
        // come from the typing.
        dialog.setComPort(7);
        auto* editor = dialog.findChild<QLineEdit*>(QStringLiteral("eComPort"));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("btnOk"));
        QVERIFY(ok->isEnabled());
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, typed);
        QCOMPARE(editor->text(), shown);
        QCOMPARE(ok->isEnabled(), okEnabled);
        // The button and the returned value must agree: OK is enabled exactly when comPort() holds
        // a number.
        QCOMPARE(dialog.comPort().has_value(), okEnabled);
    }

    void enterAcceptsEscRejects_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("enter") << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("esc") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    }
    void enterAcceptsEscRejects()
    {
        QFETCH(int, key);
        QFETCH(int, result);
        TfmConn dialog;
        dialog.setComPort(4);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* editor = dialog.findChild<QLineEdit*>(QStringLiteral("eComPort"));
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key(key));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), result);
        // The number stays readable after Esc too, so a caller has to look at result() to tell a
        // cancel from an acceptance.
        QCOMPARE(dialog.comPort(), std::optional<int>(4));
    }

    void enterWithEmptyEditorDoesNotAccept()
    {
        TfmConn dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* editor = dialog.findChild<QLineEdit*>(QStringLiteral("eComPort"));
        editor->setFocus();
        editor->clear();
        // Return in the editor must respect the same guard as the OK button; with no number the
        // dialog stays open.
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
    }

    void deviceShownForNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("device");
        QTest::newRow("known") << "1" << "/dev/ttyS0";
        QTest::newRow("long path") << "3" << resolve(3);
        QTest::newRow("no device") << "0" << QStringLiteral("нет устройства");
        // An empty editor gives an empty device text, unlike 0, which is a number without a
        // device.
        QTest::newRow("no number") << "" << "";
    }
    void deviceShownForNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, device);
        TfmConn dialog(nullptr, resolve);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* editor = dialog.findChild<QLineEdit*>(QStringLiteral("eComPort"));
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("lbDevice"));
        editor->clear();
        QTest::keyClicks(editor, typed);
        // deviceText() and the tooltip carry the whole path, while the label's own text may be
        // shortened.
        QCOMPARE(dialog.deviceText(), device);
        QCOMPARE(label->toolTip(), device);
        // The label never pushes the fixed dialog wider: long paths are elided inside it.
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
        QVERIFY(dialog.rect().contains(label->geometry()));
    }

    void noResolverNoDevice()
    {
        TfmConn dialog;
        // Child widgets count as invisible until their window is shown, so without this the check
        // below would pass for any label.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!dialog.findChild<QLabel*>(QStringLiteral("lbDevice"))->isVisible());
    }

    void everythingFitsTheFixedSize()
    {
        TfmConn dialog(nullptr, resolve);
        // Number 3 brings the longest device text, the hardest case for the layout.
        dialog.setComPort(3);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.size(), QSize(248, 106));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Настройки подключения"));
        for (QWidget* child : dialog.findChildren<QWidget*>()) {
            // geometry() is relative to the parent, so only direct children can be compared with
            // the dialog's rectangle.
            if (!child->isVisible() || child->parentWidget() != &dialog)
                continue;
            QVERIFY2(dialog.rect().contains(child->geometry()), qPrintable(child->objectName()));
            // A widget narrower than its minimum hint would have its content cut off even though
            // it lies inside the dialog. The object name tells which one failed.
            QVERIFY2(child->width() >= child->minimumSizeHint().width(), qPrintable(child->objectName()));
        }
    }
};

QTEST_MAIN(TestFmConn)
#include "test_fm_conn.moc"
