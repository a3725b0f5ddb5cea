// The main window against the simulator on a pty: settings, port supervision in the status
// bar, the connection dialog, the data actions and the busy bracket, the console, shutdown.

#include "base/Failure.h"
#include "sim/ControllerSimulator.h"
#include "station/PortSupervisor.h"
#include "terminal/TTerminal.h"
#include "tests/support/SimulatedLine.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWindow.h"
#include "tests/support/UserInput.h"
#include "ui/connection/TfmConn.h"
#include "ui/history/StationHistoryDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <sys/stat.h>

namespace {

// The order matters: enabledDataActions() walks this list and keeps the enabled names in turn, so
// comparing its result with the whole list holds only when all six actions are enabled. acConfig
// is left out because it follows other rules: it stays enabled on the second page and is disabled
// only while busy.
const QStringList kDataActions {QStringLiteral("acIcRead"),       QStringLiteral("acIcWrite"),
                                QStringLiteral("acWriteToFile"),  QStringLiteral("acSaveAs"),
                                QStringLiteral("acLoadFromFile"), QStringLiteral("acHistory")};

// Counts what a window's terminal reports, and what the status bar showed at each report.
struct PortWatch {
    // The callbacks below capture `this`, so a PortWatch has to stay where it was built; a copy
    // would hold callbacks that still count into the first object.
    TTerminalLink link;
    int opens = 0;
    int closes = 0;
    // Both panel lists are sampled inside the callback, because the label may change again before
    // the test gets to look at it.
    QStringList panelAtError;
    QStringList panelAtClose;
    QStringList errors;

    // Takes a window that already exists, so the open made at its start is not counted: after one
    // reopen `opens` is 1, not 2. The label is read at each report and must still exist when the
    // last one comes.
    PortWatch(TfmMain& window, QLabel* panel)
    {
        link.OnOpen = [this](TTerminal*) { ++opens; };
        link.OnClose = [this, panel](TTerminal*) {
            ++closes;
            panelAtClose.append(panel->text());
        };
        link.OnError = [this, panel](TTerminal*, const QString& text) {
            errors.append(text);
            panelAtError.append(panel->text());
        };
        // The expectations on panelAtError hold only if the window has already updated its label
        // by the time this link is called.
        window.terminal().AddLink(&link);
    }
};

} // namespace

// init() gives each test a new simulator and clears the settings file and device link of the one
// before; the test then builds a window with newWindow(), acts on it through object names and
// checks the terminal, the status bar label and the recorded prompts. The windows are locals of
// the tests, so they are gone before cleanup() ends the simulator they talk to. Whether a port can
// be opened is steered by the path in the settings: FDevice works at once, while a link that does
// not exist yet fails until the test creates it.
class TestFmMain : public QObject {
    Q_OBJECT

private:
    // A settings file whose COM7 and COM8 open `device`, with the engineer's own lines around.
    QString writeSettings(const QString& device, int port = 7)
    {
        const QString path = FDir.filePath(QStringLiteral("tolv_conf.ini"));
        QFile file(path);
        // QVERIFY returns without a value and cannot be used in a function that returns a string,
        // hence qFatal, which ends the whole run.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the settings file");
        file.write(settingsText(device, port));
        return path;
    }
    // Kept apart from writeSettings() so that a test can build the exact bytes it expects after a
    // save: the comment, the password line, the CRLF ends and the port lines must come back
    // untouched, with only `port=` differing.
    static QByteArray settingsText(const QString& device, int port)
    {
        // COM7 and COM8 lead to the same device, so going from 7 to 8 reopens the one simulator,
        // and only ComPort() and the label tell the two numbers apart.
        return "; bench PC\r\n[conn]\r\nport=" + QByteArray::number(port)
               + "\r\nlegacy_oper_psw=111111\r\n[ports]\r\nCOM7=" + QFile::encodeName(device)
               + "\r\nCOM8=" + QFile::encodeName(device) + "\r\n";
    }

    // Widgets and actions are looked up by object name and used without a null check, so renaming
    // one in the window means renaming it here.
    static QLabel* panel(TfmMain& window) { return window.findChild<QLabel*>(QStringLiteral("PortStatus")); }
    static QAction* action(TfmMain& window, const QString& name) { return window.findChild<QAction*>(name); }
    static QStringList enabledDataActions(TfmMain& window)
    {
        QStringList enabled;
        for (const QString& name : kDataActions) {
            if (action(window, name)->isEnabled())
                enabled.append(name);
        }
        return enabled;
    }

    // Runs the connection dialog, typing `number` (null: leave it) and pressing `button`.
    static void runConnectionDialog(TfmMain& window, const QString& number, const char* button)
    {
        // Queued before the action is triggered, because the trigger does not return until the
        // modal dialog closes; the timer then fires inside the dialog's own event loop. `number`
        // and `button` are captured by value.
        QTimer::singleShot(0, &window, [&window, number, button] {
            auto* dialog = window.findChild<TfmConn*>();
            QVERIFY(dialog && dialog->isModal());
            // Null and empty differ here: a null string leaves the field as the dialog filled it,
            // an empty one would clear it.
            if (!number.isNull())
                dialog->findChild<QLineEdit*>(QStringLiteral("eComPort"))->setText(number);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
        });
        UserInput::trigger(&window, QStringLiteral("acConfig"));
        // Checks that the dialog has been destroyed, not merely hidden: a hidden child would still
        // be found.
        QVERIFY(!window.findChild<TfmConn*>());
    }

    QTemporaryDir FDir;
    // Unlike the simulator, which is made anew for each test, this folder is shared by all of
    // them.
    QTemporaryDir FState;
    std::unique_ptr<ControllerSimulator> FSimulator;
    QString FDevice;

    // The default interval is long enough for a test to act before the timer does; tests that wait
    // for a retry, or want to catch an unwanted one, pass 50 or 20 ms. Questions are answered with
    // a refusal unless the test changes it.
    std::unique_ptr<TestWindow> newWindow(const QString& settingsPath, int retryMs = PortSupervisor::IntervalMs)
    {
        auto window = std::make_unique<TestWindow>(settingsPath, TfmMain::StartPort::FromSettings, retryMs);
        window->prompts().confirm = false;
        return window;
    }

private slots:
    void init()
    {
        // A leftover "device" link would let the port open at start in the tests that need it
        // closed, and QFile::link() does not replace an existing file. A leftover settings file
        // would spoil the test of the defaults.
        QFile::remove(FDir.filePath(QStringLiteral("tolv_conf.ini")));
        QFile::remove(FDir.filePath(QStringLiteral("device")));
        FSimulator = std::make_unique<ControllerSimulator>(SimulatorOptions {FState.path()});
        // The device path is known only once the simulator has started, so writeSettings(FDevice)
        // is valid from here on.
        FDevice = FSimulator->start();
    }
    void cleanup() { FSimulator.reset(); }

    void noSettingsFileGivesCom1()
    {
        const QString path = FDir.filePath(QStringLiteral("tolv_conf.ini"));
        auto window = newWindow(path);
        QCOMPARE(window->terminal().ComPort(), 1);
        // The window is destroyed before the check, so a file written on closing would be noticed
        // too.
        window.reset();
        QVERIFY(!QFile::exists(path));
    }

    // A FIFO would hang the window at start; the defaults apply and the status bar says why.
    void unusableSettingsFileNamedInTheStatusBar()
    {
        const QString path = FDir.filePath(QStringLiteral("tolv_conf.ini"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        auto window = newWindow(path);
        QCOMPARE(window->terminal().ComPort(), 1);
        const auto* notice = window->statusBar()->findChild<QLabel*>(QStringLiteral("SettingsProblem"));
        QVERIFY(notice);
        QCOMPARE(notice->text(),
                 QStringLiteral("Файл настроек %1 не прочитан (это не обычный файл), настройки по умолчанию")
                     .arg(QDir::toNativeSeparators(path)));
        window.reset();
        // The FIFO has to go before writeSettings() uses the same path: opening a FIFO for writing
        // waits until somebody reads it. The regular file then gives a window without the notice.
        QFile::remove(path);
        QVERIFY(!newWindow(writeSettings(FDevice))->findChild<QLabel*>(QStringLiteral("SettingsProblem")));
    }

    void simulatorPortOpensAtStart()
    {
        auto window = newWindow(writeSettings(FDevice));
        QVERIFY(window->terminal().Active());
        QCOMPARE(panel(*window)->text(), QStringLiteral("COM7 открыт"));
        QCOMPARE(window->windowTitle(), QStringLiteral("tolv-conf v1.1"));
        QCOMPARE(window->findChild<QTabWidget*>(QStringLiteral("pc"))->currentWidget()->objectName(),
                 QStringLiteral("tsConfig"));
    }

    void unopenablePortIsRetriedByTheTimer()
    {
        const QString link = FDir.filePath(QStringLiteral("device"));
        // Nothing exists at this path yet, so the open at start fails. The 50 ms interval lets the
        // timer retry soon after the link appears.
        auto window = newWindow(writeSettings(link), 50);
        QVERIFY(!window->terminal().Active());
        QVERIFY2(panel(*window)->text().startsWith(QStringLiteral("COM7: ")), qPrintable(panel(*window)->text()));
        // A port that cannot be opened is reported in the status bar only; a message box at every
        // retry would be unbearable.
        QVERIFY(window->prompts().shown.isEmpty());

        // Creates `link` pointing to the simulator's device. The path in the settings stays the
        // same and now leads somewhere.
        QVERIFY(QFile::link(FDevice, link));
        QVERIFY(waitUntil([&] { return panel(*window)->text() == QStringLiteral("COM7 открыт"); }));
        QVERIFY(window->terminal().Active());
    }

    void hangUpShowsErrorThenImmediateReopen()
    {
        auto window = newWindow(writeSettings(FDevice));
        PortWatch watch(*window, panel(*window));
        FSimulator->hangUp();
        // The close is awaited rather than the error, since it comes last; by then both reports
        // are recorded.
        QVERIFY(waitUntil([&] { return watch.closes == 1; }));

        QCOMPARE(watch.errors.size(), 1);
        QVERIFY(watch.errors.first().startsWith(QStringLiteral("COM7: ")));
        // The label puts its own prefix before the error: an error "COM7: x" is shown as "COM7 -
        // COM7: x". The failed reopen replaces this with the plain "COM7: " form checked below.
        QCOMPARE(watch.panelAtError, QStringList {QStringLiteral("COM7 - ") + watch.errors.first()});
        // By the time the close is reported the reopen has been tried, long before the timer.
        QVERIFY2(watch.panelAtClose.first().startsWith(QStringLiteral("COM7: ")),
                 qPrintable(watch.panelAtClose.first()));
        QVERIFY(!window->terminal().Active());
        QVERIFY(window->prompts().shown.isEmpty());
    }

    void okReopensAndWrites_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("port");
        // Both rows start from port 7. Confirming the same number must also close and reopen the
        // port, so the expected counts are the same for the two rows.
        QTest::newRow("new number") << "8" << 8;
        QTest::newRow("same number") << "7" << 7;
    }
    void okReopensAndWrites()
    {
        QFETCH(QString, typed);
        QFETCH(int, port);
        const QString path = writeSettings(FDevice);
        auto window = newWindow(path);
        PortWatch watch(*window, panel(*window));

        runConnectionDialog(*window, typed, "btnOk");
        QCOMPARE(window->terminal().ComPort(), port);
        QCOMPARE(watch.closes, 1);
        QCOMPARE(watch.opens, 1);
        QVERIFY(window->terminal().Active());
        QCOMPARE(panel(*window)->text(), QStringLiteral("COM%1 открыт").arg(port));
        // The whole file is compared, so a save that reordered lines, dropped the comment or
        // changed the line ends would fail here.
        QCOMPARE(readFile(path), settingsText(FDevice, port));
        QVERIFY(window->prompts().shown.isEmpty());

        // The next start uses the number.
        window.reset();
        QCOMPARE(newWindow(path)->terminal().ComPort(), port);
    }

    void cancelChangesNothingButTicks()
    {
        const QString link = FDir.filePath(QStringLiteral("device"));
        const QString path = writeSettings(link);
        const QByteArray before = readFile(path);
        auto window = newWindow(path);
        QVERIFY(!window->terminal().Active());

        // Only the tick after the dialog can open the port now; the timer is 5 s away.
        QVERIFY(QFile::link(FDevice, link));
        // An 8 is typed and then cancelled. Both numbers lead to the same device, so the open port
        // alone proves little; the 7 in ComPort() and in the label shows that the typed number was
        // dropped.
        runConnectionDialog(*window, QStringLiteral("8"), "btnCancel");
        QCOMPARE(window->terminal().ComPort(), 7);
        QCOMPARE(readFile(path), before);
        QVERIFY(window->terminal().Active());
        QCOMPARE(panel(*window)->text(), QStringLiteral("COM7 открыт"));
    }

    void settingsWriteFailureKeepsTheNewNumber()
    {
        QTemporaryDir folder;
        // A folder of its own, because this test destroys it; FDir is needed by the tests that
        // follow.
        const QString path = folder.filePath(QStringLiteral("tolv_conf.ini"));
        QFile::copy(writeSettings(FDevice), path);
        // The window has to read its settings while the folder still exists; only the later save
        // is meant to fail.
        auto window = newWindow(path);
        // A file where the folder was: the folder cannot be made again, nor the file written.
        QVERIFY(folder.remove());
        writeFile(folder.path(), "not a folder");

        runConnectionDialog(*window, QStringLiteral("8"), "btnOk");
        QCOMPARE(window->prompts().shown.size(), 1);
        QVERIFY2(window->prompts().shown.first().contains(path), qPrintable(window->prompts().shown.first()));
        // The failed save is told once and does not undo the change: the new number is in force
        // and its port is open.
        QCOMPARE(window->terminal().ComPort(), 8);
        QVERIFY(window->terminal().Active());
        QFile::remove(folder.path());
    }

    void dataActionsFollowPageAndBusy()
    {
        auto window = newWindow(writeSettings(FDevice));
        auto* pages = window->findChild<QTabWidget*>(QStringLiteral("pc"));
        QAction* connection = action(*window, QStringLiteral("acConfig"));
        QCOMPARE(enabledDataActions(*window), kDataActions);

        // The second page is the console. Its data actions are off, while the connection dialog
        // stays available from either page.
        pages->setCurrentIndex(1);
        QCOMPARE(enabledDataActions(*window), QStringList());
        QVERIFY(connection->isEnabled());
        pages->setCurrentIndex(0);
        QCOMPARE(enabledDataActions(*window), kDataActions);

        QStringList enabledAtDisplay;
        // Records the actions at the moment the message appears, which the test could not see
        // after runBusy() has returned.
        window->prompts().whenShown = [&] { enabledAtDisplay = enabledDataActions(*window); };
        window->runBusy([&] {
            QVERIFY(window->busy());
            QCOMPARE(enabledDataActions(*window), QStringList());
            // Its OK would close the port under the running transfer.
            QVERIFY(!connection->isEnabled());
            // Changing pages works out the enabled actions anew, and this must not switch them on
            // while the transfer runs.
            pages->setCurrentIndex(1);
            pages->setCurrentIndex(0);
            QCOMPARE(enabledDataActions(*window), QStringList());
            // A bracket inside the bracket leaves the outer one busy.
            window->runBusy([] {});
            QVERIFY(window->busy());
            QCOMPARE(enabledDataActions(*window), QStringList());
            // The exception does not leave runBusy(): it ends the busy state first and then shows
            // the text, so the actions are already enabled when the message appears.
            throw Failure(QStringLiteral("Таймаут"));
        });
        QVERIFY(!window->busy());
        QCOMPARE(window->prompts().shown, QStringList {QStringLiteral("Таймаут")});
        QCOMPARE(enabledAtDisplay, kDataActions);
        QVERIFY(connection->isEnabled());

        // "История станций" is a modal dialog: closed as soon as it shows.
        UserInput::whenModal<StationHistoryDialog>(this, [](StationHistoryDialog* dialog) { dialog->reject(); });
        // Whatever way an action ends, it has to leave the window ready for the next. The dialog
        // closer is armed before the loop since acHistory, the last name, would otherwise block
        // it.
        for (const QString& name : kDataActions) {
            UserInput::trigger(window.get(), name);
            QCOMPARE(enabledDataActions(*window), kDataActions);
        }
    }

    void consoleShowsReceivedAndSendsTyped()
    {
        auto window = newWindow(writeSettings(FDevice));
        auto* log = window->findChild<QPlainTextEdit*>(QStringLiteral("mLog"));
        auto* line = window->findChild<QComboBox*>(QStringLiteral("cbTx"));

        // "Привет" in windows-1251, then CRLF and a prompt without a line end. The log has to show
        // the CRLF as one line break and the unfinished last line at once.
        FSimulator->sendRaw("\xcf\xf0\xe8\xe2\xe5\xf2\r\n>");
        QVERIFY(waitUntil([&] { return log->toPlainText() == QStringLiteral("Привет\n>"); }));

        // As a user: the page, then the keys to whatever has the focus there.
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto* pages = window->findChild<QTabWidget*>(QStringLiteral("pc"));
        UserInput::click(pages->tabBar(), pages->tabBar()->tabRect(1).center());
        // Only the tab was clicked, so the page itself has to put the focus into the input line.
        QVERIFY(UserInput::focusIsIn(line));
        UserInput::type(QStringLiteral("help"));
        UserInput::press(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return FSimulator->commands().contains("help"); }));
        // A sent line leaves the field and enters the history, which the combo box holds as its
        // items.
        QCOMPARE(line->currentText(), QString());
        QCOMPARE(line->count(), 1);
    }

    void sendOpensAClosedPort()
    {
        const QString link = FDir.filePath(QStringLiteral("device"));
        auto window = newWindow(writeSettings(link));
        auto* line = window->findChild<QComboBox*>(QStringLiteral("cbTx"));
        // Kept for the end of the test, where the label must still show this text although the
        // port is open.
        const QString failure = panel(*window)->text();

        QCOMPARE(failure, QStringLiteral("COM7: нет такого устройства — повтор каждые 5 с"));

        // Still unopenable: the failure is told in the console, no box; the line and the
        // history stay.
        auto* log = window->findChild<QPlainTextEdit*>(QStringLiteral("mLog"));
        line->setEditText(QStringLiteral("ver"));
        QTest::keyClick(line->lineEdit(), Qt::Key_Return);
        QVERIFY(window->prompts().shown.isEmpty());
        QVERIFY2(log->toPlainText().contains(QStringLiteral("[Строка не отправлена: COM7: ")),
                 qPrintable(log->toPlainText()));
        // The text stays in the field, so the second Return below sends it without typing it
        // again; the history grows only with a line that was sent.
        QCOMPARE(line->currentText(), QStringLiteral("ver"));
        QCOMPARE(line->count(), 0);

        QVERIFY(QFile::link(FDevice, link));
        QTest::keyClick(line->lineEdit(), Qt::Key_Return);
        QVERIFY(window->terminal().Active());
        QVERIFY(waitUntil([&] { return FSimulator->commands().contains("ver"); }));
        QCOMPARE(line->count(), 1);
        // The status bar learns of the open port at the next tick only.
        QCOMPARE(panel(*window)->text(), failure);
        // Runs the tick by hand instead of waiting 5 s. The port is already open, so only the
        // label changes.
        window->portSupervisor().openIfClosed();
        QCOMPARE(panel(*window)->text(), QStringLiteral("COM7 открыт"));
    }

    void closingTheWindowDoesNotReopen()
    {
        // With retries every 20 ms, a supervisor still at work during the shutdown would soon
        // reopen the port and show up in `opens`.
        auto window = newWindow(writeSettings(FDevice), 20);
        PortWatch watch(*window, panel(*window));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->close();
        window.reset();
        QCOMPARE(watch.closes, 1);
        QCOMPARE(watch.opens, 0);
        // The device is free again: nothing of the window holds it.
        TTerminal probe;
        const QString device = FDevice;
        // The probe resolves every number to the simulator's device, so it needs no settings file.
        probe.SetDeviceResolver([device](int) { return device; });
        probe.SetComPort(7);
        probe.Open();
        QVERIFY(probe.Active());
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after the class.
QTEST_MAIN(TestFmMain)
#include "test_fm_main.moc"
