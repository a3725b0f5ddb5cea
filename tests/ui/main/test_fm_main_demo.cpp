// The main window on its built-in demo controller: chosen in the connection dialog, read and
// written as a station, kept across runs, reset to the seeded station, and started by --demo
// without touching the settings file. Qt's test mode keeps the user's real folders out of reach.

#include "config/ConfigDiff.h"
#include "settings/AppPaths.h"
#include "sim/DemoController.h"
#include "terminal/TTerminal.h"
#include "tests/support/SimulatedLine.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWindow.h"
#include "tests/support/UserInput.h"
#include "ui/connection/TfmConn.h"
#include "ui/editor/ConfigEditor.h"
#include "ui/editor/RowTableModel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <memory>

namespace {

// The organization in the seeded station. Seeing it in the editor means that the demo controller
// is in its initial state.
const QString kSeedOrganization = QStringLiteral("ООО \"Нефтесервис\"");
const QString kDemoOpen = QStringLiteral("Демо-контроллер открыт");

} // namespace

// Runs the main window on the demo controller, mostly through real clicks and keys on the controls
// an engineer would use. What carries over from one window to the next is on disk: the settings
// file in FDir and the demo state folder. init() removes both, so each test starts from the seeded
// station and writes its own settings before it creates a window.
class TestFmMainDemo : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

    QString settingsPath() const { return FDir.filePath(QStringLiteral("tolv_conf.ini")); }

    // The settings file has to be in place before this call, since the start port is taken from it
    // unless StartPort::Demo is passed. The caller owns the window, and resetting the pointer
    // closes it.
    std::unique_ptr<TestWindow> newWindow(TfmMain::StartPort start = TfmMain::StartPort::FromSettings)
    {
        auto window = std::make_unique<TestWindow>(settingsPath(), start);
        window->show();
        // QVERIFY contains a plain "return;" and does not compile in a function that returns a
        // value, so a failure here ends the run with qFatal.
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the window was not shown");
        return window;
    }

    static QString panelText(TfmMain& window)
    {
        return window.findChild<QLabel*>(QStringLiteral("PortStatus"))->text();
    }
    static QLineEdit* organization(TfmMain& window)
    {
        return window.findChild<QLineEdit*>(QStringLiteral("eAzsInfoOrg"));
    }
    static void click(TfmMain& window, const char* actionName)
    {
        QAction* action = window.findChild<QAction*>(QLatin1String(actionName));
        // Clicks the toolbar button that belongs to the action, so it works only for actions
        // placed on the toolbar; acDemoReset is triggered by name instead. If the action opens a
        // modal dialog, the click does not return until that dialog is closed.
        QTest::mouseClick(window.findChild<QToolBar*>()->widgetForAction(action), Qt::LeftButton, {}, QPoint(8, 8));
    }

    // Reads as the engineer does; the demo controller answers at the line's real speed.
    static void readFromController(TestWindow& window)
    {
        click(window, "acIcRead");
        QVERIFY2(window.prompts().shown.isEmpty(), qPrintable(window.prompts().shown.join(QLatin1Char('\n'))));
    }

    // Clicks the field as the engineer does and checks that the control took the focus.
    static void focusByClick(TfmMain& window, QWidget* field, QWidget* control)
    {
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::mouseClick(field, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), control);
    }

    // Types into the field as the engineer does: click, select all, type.
    static void typeInto(TfmMain& window, QLineEdit* field, const QString& text)
    {
        focusByClick(window, field, field);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // init() deletes this folder with all it contains. The check makes sure that the path is
        // the test one before that can happen.
        QVERIFY(AppPaths::demoState().contains(QStringLiteral("qttest")));
    }

    void init()
    {
        QDir(AppPaths::demoState()).removeRecursively();
        QFile::remove(settingsPath());
    }

    void choosingTheDemoEntryOpensItAndAReadFillsTheEditor()
    {
        auto window = newWindow();
        // Without a settings file the window tries COM1, which may or may not open on the machine
        // running the test. Both results are accepted.
        QVERIFY(!window->terminal().Active() || window->terminal().PortName() == QStringLiteral("COM1"));

        QString shownSettings;
        // The click on acConfig below blocks while the dialog is open. A zero timer set beforehand
        // fires inside the dialog's event loop and operates it from there.
        QTimer::singleShot(0, window.get(), [&] {
            auto* dialog = window->findChild<TfmConn*>();
            QVERIFY(dialog);
            // Copied out now and compared after the click, because the dialog no longer exists by
            // then.
            shownSettings = dialog->findChild<QLabel*>(QStringLiteral("lbSettings"))->toolTip();
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("lvPorts"));
            QListWidgetItem* demo =
                list->findItems(QStringLiteral("Демо-контроллер (встроенный)"), Qt::MatchExactly).value(0);
            QVERIFY(demo);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(demo).center());
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
        });
        click(*window, "acConfig");
        QVERIFY(!window->findChild<TfmConn*>());
        QCOMPARE(shownSettings, QDir::toNativeSeparators(settingsPath()));

        QVERIFY(window->terminal().Active());
        QCOMPARE(panelText(*window), kDemoOpen);
        // The whole file is compared, so choosing the demo must write this one key and nothing
        // more.
        QCOMPARE(readFile(settingsPath()), QByteArray("[conn]\nport=demo\n"));
        QVERIFY(window->findChild<QAction*>(QStringLiteral("acDemoReset"))->isEnabled());

        readFromController(*window);
        QCOMPARE(organization(*window)->text(), kSeedOrganization);
        QCOMPARE(window->editor().tankTable()->rowCount(), 16);
        const QString done = window->findChild<QLabel*>(QStringLiteral("StatusDone"))->text();
        QVERIFY2(done.startsWith(QStringLiteral("Считано из контроллера Демо-контроллер, ")), qPrintable(done));

        // The console talks to the same controller.
        window->findChild<QTabWidget*>(QStringLiteral("pc"))->setCurrentIndex(1);
        auto* line = window->findChild<QComboBox*>(QStringLiteral("cbTx"));
        // The combo box and not its line edit is expected to have the focus, see focusByClick().
        focusByClick(*window, line->lineEdit(), line);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("help"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        auto* log = window->findChild<QPlainTextEdit*>(QStringLiteral("mLog"));
        QVERIFY(
            waitUntil([&] { return log->toPlainText().contains(QStringLiteral("rdfile NAME OFFSET LENGTH")); }, 5000));
        // Sending a command empties the input line, ready for the next one.
        QCOMPARE(line->currentText(), QString());
    }

    // Follows one changed field through a write, a restart and a reset. The read after each step
    // shows what the controller holds, not what the editor remembers.
    void writtenStateSurvivesARestartUntilReset()
    {
        writeFile(settingsPath(), "[conn]\nport=demo\n");
        auto window = newWindow();
        QCOMPARE(panelText(*window), kDemoOpen);
        readFromController(*window);
        typeInto(*window, organization(*window), QStringLiteral("Uchebnaya AZS"));
        click(*window, "acIcWrite");
        QVERIFY2(window->prompts().shown.isEmpty(), qPrintable(window->prompts().shown.join(QLatin1Char('\n'))));
        QCOMPARE(window->prompts().confirmations.size(), 1);
        const QStringList differences = window->prompts().confirmations.constFirst().text();
        // Exactly one difference: an edit of one field must not bring other changes along with it.
        QCOMPARE(differences.size(), 1);
        QVERIFY2(differences.constFirst().contains(QStringLiteral("Uchebnaya AZS")),
                 qPrintable(differences.constFirst()));
        // The first window must be gone before the second is created. Assigning newWindow()
        // directly would build the new one while the old one still had the demo controller open.
        window.reset();

        window = newWindow();
        readFromController(*window);
        QCOMPARE(organization(*window)->text(), QStringLiteral("Uchebnaya AZS"));

        UserInput::trigger(window.get(), QStringLiteral("acDemoReset"));
        // The reset leaves the port open, so the read below works without connecting again.
        QVERIFY(window->terminal().Active());
        readFromController(*window);
        QCOMPARE(organization(*window)->text(), kSeedOrganization);
    }

    void demoOptionLeavesTheSettingsFileAlone_data()
    {
        QTest::addColumn<QByteArray>("settings");
        // A null array stands for "no file at all", which the test tells apart with isNull(). An
        // empty but non-null array would create an empty file.
        QTest::newRow("no file") << QByteArray();
        // A comment, CRLF line ends and a section of ports: details that rewriting the file could
        // easily alter, so the byte comparison would show it.
        QTest::newRow("a port of its own") << QByteArray("; bench\r\n[conn]\r\nport=7\r\n[ports]\r\nCOM7=/nowhere\r\n");
    }
    void demoOptionLeavesTheSettingsFileAlone()
    {
        QFETCH(QByteArray, settings);
        if (!settings.isNull())
            writeFile(settingsPath(), settings);
        auto window = newWindow(TfmMain::StartPort::Demo);
        QVERIFY(window->terminal().Active());
        QCOMPARE(panelText(*window), kDemoOpen);
        // Closed before the file is looked at, so that anything written on closing is caught as
        // well.
        window.reset();
        QCOMPARE(QFile::exists(settingsPath()), !settings.isNull());
        if (!settings.isNull())
            QCOMPARE(readFile(settingsPath()), settings);
    }

    // The way back from the demo: typing a port number in the connection dialog is enough to leave
    // it, without touching the list.
    void aComPortLeavesTheDemo()
    {
        // Created before the window and so destroyed after it, which keeps the line in place while
        // the port is open.
        SimulatedLine station;
        writeFile(settingsPath(), "[conn]\nport=demo\n[ports]\nCOM7=" + QFile::encodeName(station.device()) + "\n");
        auto window = newWindow();
        QCOMPARE(panelText(*window), kDemoOpen);

        QTimer::singleShot(0, window.get(), [&] {
            auto* dialog = window->findChild<TfmConn*>();
            QVERIFY(dialog && dialog->demoChosen());
            auto* number = dialog->findChild<QLineEdit*>(QStringLiteral("eComPort"));
            // With the demo chosen the number field is empty, so the typed "7" is the whole
            // number.
            QCOMPARE(number->text(), QString());
            QTest::keyClicks(number, QStringLiteral("7"));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
        });
        click(*window, "acConfig");
        QCOMPARE(panelText(*window), QStringLiteral("COM7 открыт"));
        QCOMPARE(window->terminal().ComPort(), 7);
        QVERIFY(!window->findChild<QAction*>(QStringLiteral("acDemoReset"))->isEnabled());
        // Only the start is compared, because the section of ports written above may follow it.
        QVERIFY(readFile(settingsPath()).startsWith("[conn]\nport=7\n"));
    }
};

QTEST_MAIN(TestFmMainDemo)
#include "test_fm_main_demo.moc"
