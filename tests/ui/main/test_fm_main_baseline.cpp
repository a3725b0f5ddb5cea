// Knowing what a write changes: the differences shown before it, the archive's version of
// what the controller held, the baseline that lasts only while the port stays open, the "*" and the
// questions that keep unsaved work, and working on without a controller.
#include "archive/ArchivedPasswords.h"
#include "archive/StationArchive.h"
#include "config/ConfigDiff.h"
#include "config/ConfigFile.h"
#include "record/ConfigImage.h"
#include "record/TankTables.h"
#include "sim/ControllerSimulator.h"
#include "station/ControllerBaseline.h"
#include "terminal/TTerminal.h"
#include "tests/support/SimulatedLine.h"
#include "tests/support/SimulatedStation.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWindow.h"
#include "tests/support/UserInput.h"
#include "tests/ui/editor/EditorTestSupport.h"
#include "ui/editor/ConfigEditor.h"
#include "ui/history/StationHistoryDialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// Looks for this name in window titles. The archive files the same station under "АЗС_12", the key
// the tests pass to history() and content().
const QString kStationName = QStringLiteral("АЗС №12");
// Title after a clean read: the port, then the station name. Unsaved work adds " *" to it, so the
// tests compare whole strings to catch a "*" that is missing or left over.
const QString kReadTitle = QStringLiteral("COM7 — ") + kStationName;

} // namespace

// Drives a real main window against a simulated controller and checks three sides of each step:
// the commands the controller received, the questions and messages that FakePrompts recorded, and
// the window's own title, status and "unsaved" flag. init() builds a new station and window for
// each test and cleanup() drops them, while FDir and the settings path in it are shared by the
// whole run. Most tests begin with a read, because it fills the editor and sets the baseline that
// a write compares with.
class TestFmMainBaseline : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Declared before the window, so that even without cleanup() the window would be destroyed
    // first and the simulated controller would outlive it.
    std::unique_ptr<SimulatedStation> FStation;
    std::unique_ptr<TestWindow> FWindow;

    // This accessor and those below dereference the pointers, so they may be used only between
    // init() and cleanup().
    ControllerSimulator& simulator() { return FStation->simulator(); }
    TestWindow& window() { return *FWindow; }
    FakePrompts& prompts() { return FWindow->prompts(); }
    ConfigEditor& editor() { return FWindow->editor(); }
    QString backupsFolder() const { return FWindow->backupFolder(); }
    // Lists only "*.cfg" files lying directly in the folder. A folder that does not exist gives an
    // empty list too, so an empty result means that no backup was written, not that the folder is
    // there.
    QStringList backups() const { return QDir(backupsFolder()).entryList({QStringLiteral("*.cfg")}, QDir::Files); }
    // The window keeps its archive beside the backups.
    QString archiveFolder() const { return QFileInfo(backupsFolder()).dir().filePath(QStringLiteral("archive")); }
    // Finds the label by object name and reads its text at the moment of the call. Take a copy
    // before an action if the old text is needed later, as failedReadLeavesTheWindowAsItWas()
    // does.
    QString statusText() const { return FWindow->findChild<QLabel*>(QStringLiteral("StatusDone"))->text(); }

    // Types the value into tank 1's Hmax cell as a user does: the cell, then the keys to
    // whatever has the focus, then Tab.
    void typeHmax(const QString& value)
    {
        // The window has to be shown and active before the keys are sent, since
        // QApplication::focusWidget() is null while no window of the application has the focus. A
        // check that fails in this helper returns from the helper only; the test is marked as
        // failed, but the caller's next line still runs.
        window().show();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
        QVERIFY(editor().selectTopic(QStringLiteral("Резервуары")));
        QWidget* cell = openCellEditor(editor().tankGrid(), 0, QStringLiteral("hmax"));
        QVERIFY(cell);
        cell->setFocus();
        // Focus may arrive some event loop turns after setFocus(), so this waits for it. Keys sent
        // earlier would go to another widget or to none.
        QTRY_COMPARE(QApplication::focusWidget(), cell);
        // Selects the old value so that typing replaces it. Without this the new digits would be
        // added to those already in the cell.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), value);
        // Tab leaves the cell, which hands the typed value to the table. The callers look at the
        // title and unsaved() right after it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }

    // Filters the simulator's command log and keeps its order. The prefix decides how much is
    // caught: "wrfile config " counts chunks of the configuration alone, while plain "wrfile"
    // counts a write to any file. The log grows until clearCommands(), so clear it just before the
    // action to be measured.
    QList<QByteArray> commandsStarting(const QByteArray& prefix)
    {
        QList<QByteArray> found;
        for (const QByteArray& command : simulator().commands())
            if (command.startsWith(prefix))
                found << command;
        return found;
    }

private slots:
    // The station comes first because the window is built on the same settings path. Prompts
    // answer "yes" by default, so a test that needs a refusal sets answer or confirm itself.
    void init()
    {
        const QString settings = FDir.filePath(QStringLiteral("tolv_conf.ini"));
        FStation = std::make_unique<SimulatedStation>(settings);
        FWindow = std::make_unique<TestWindow>(settings);
        prompts().answer = true;
        // Active() opens the port if it is closed, as reopenedPortReadsTheControllerAgain() shows
        // by calling it straight after Close(). From here on each test has an open line.
        QVERIFY(window().terminal().Active());
    }

    void cleanup()
    {
        // The window goes first, as it holds the port open on the station's line.
        FWindow.reset();
        FStation.reset();
    }

    void oneEditOneDifferenceAndABackup()
    {
        // Taken before any command is sent, so it is what the controller held at the start. The
        // archived version of the read is compared with it further down.
        const QByteArray held = simulator().file("config");
        UserInput::trigger(&window(), QStringLiteral("acIcRead"));
        QVERIFY2(prompts().shown.isEmpty(), qPrintable(prompts().shown.join(QLatin1Char('\n'))));
        QVERIFY(statusText().startsWith(QStringLiteral("Считано из контроллера COM7, ")));
        QCOMPARE(window().windowTitle(), kReadTitle);

        typeHmax(QStringLiteral("2400"));
        QVERIFY(window().unsaved());
        QCOMPARE(window().windowTitle(), kReadTitle + QStringLiteral(" *"));

        // Drops the commands of the read, so that value(0) below is the first command of the write
        // itself.
        simulator().clearCommands();
        UserInput::trigger(&window(), QStringLiteral("acIcWrite"));
        QVERIFY2(prompts().shown.isEmpty(), qPrintable(prompts().shown.join(QLatin1Char('\n'))));
        QCOMPARE(prompts().confirmations.size(), 1);
        QCOMPARE(prompts().confirmations.first().text(),
                 QStringList {QStringLiteral("Резервуары, Р#1, Hmax: 2500 → 2400")});
        // The baseline of the read stands: nothing is read again before the write.
        QVERIFY(simulator().commands().value(0).startsWith("wrfile config 0 "));
        // One changed value still sends the whole image, 29 chunks. With "changed only" switched
        // on the same edit takes a single chunk, see changedOnlyWritesTheChunkThatDiffers().
        QCOMPARE(commandsStarting("wrfile config ").size(), 29);

        // The archive holds what the controller held (the version of the read) and what it holds now.
        QVERIFY(backups().isEmpty());
        // A second archive object opened on the same folder, so the checks see what reached the
        // disk and not what the window remembers.
        const StationArchive archive(archiveFolder());
        const QList<StationVersion> versions = archive.history(QStringLiteral("АЗС_12"));
        // Newest first: versions[0] was made by the write and versions[1] by the read before it.
        // The checks below rely on this order.
        QCOMPARE(versions.size(), 2);
        QCOMPARE(versions[0].title, QStringLiteral("Запись в контроллер: 1 изменение"));
        QCOMPARE(versions[0].body, QStringLiteral("Резервуары, Р#1, Hmax: 2500 → 2400"));
        TTerminalConfig before;
        ConfigImage::toConfig(held, before);
        // The archive keeps versions without passwords, so they are taken out of the expected side
        // as well. Both sides are rebuilt by fromConfig(), which leaves the comparison to the
        // fields and not to the bytes between them.
        QCOMPARE(ConfigImage::fromConfig(archive.content(QStringLiteral("АЗС_12"), versions[1].id).config),
                 ConfigImage::fromConfig(ArchivedPasswords::withoutPasswords(before)));

        QVERIFY2(statusText().startsWith(QStringLiteral("Записано в контроллер и проверено, ")),
                 qPrintable(statusText()));
        // The status bar names the version of what the controller holds now, versions[0]. The
        // result message below names versions[1], the one needed to go back.
        QVERIFY2(statusText().endsWith(QStringLiteral("версия архива ") + versions[0].shortId()),
                 qPrintable(statusText()));
        QCOMPARE(window().windowTitle(), kReadTitle);
        // The whole result, with the version of what the controller held, in a message of its own.
        QVERIFY2(prompts().writeResults.first().contains(QStringLiteral("версия архива ") + versions[1].shortId()),
                 qPrintable(prompts().writeResults.first()));
    }

    void cancelSendsNothing()
    {
        UserInput::trigger(&window(), QStringLiteral("acIcRead"));
        typeHmax(QStringLiteral("2400"));
        // After this even a single read command would show, so the empty log below also proves
        // that the differences were worked out from the baseline of the read.
        simulator().clearCommands();
        prompts().confirm = false;
        UserInput::trigger(&window(), QStringLiteral("acIcWrite"));
        QCOMPARE(prompts().confirmations.size(), 1);
        QVERIFY(simulator().commands().isEmpty());
        QVERIFY(backups().isEmpty());
        // Refusing the confirmation must not count as saving: the edit stays and so does the "*".
        QVERIFY(window().unsaved());
    }

    // Neither the archive nor a backup file can keep what the controller holds: the write sends
    // nothing unless the engineer answers that it should go on without a copy.
    void noWriteWithoutACopyOfWhatItOverwrites()
    {
        // Files in the folders' place: no write can land there, even root's.
        writeFile(archiveFolder(), "not a folder");
        // Both places have to be blocked. With only the archive out of reach the write could still
        // keep its copy in a backup file, and the question would not be asked.
        writeFile(backupsFolder(), "not a folder");
        UserInput::trigger(&window(), QStringLiteral("acIcRead"));
        QVERIFY2(prompts().shown.isEmpty(), qPrintable(prompts().shown.join(QLatin1Char('\n'))));
        // The read itself succeeds and opens no message; the failed archiving is told in the
        // status bar alone.
        QVERIFY2(statusText().contains(QStringLiteral("считанное не сохранено в архиве: ")), qPrintable(statusText()));
        typeHmax(QStringLiteral("2400"));
        simulator().clearCommands();

        prompts().answer = false;
        UserInput::trigger(&window(), QStringLiteral("acIcWrite"));
        QCOMPARE(prompts().questions.size(), 1);
        const QString question = prompts().questions.first();
        QVERIFY2(question.startsWith(QStringLiteral("В контроллер ничего не отправлено: ")), qPrintable(question));
        QVERIFY2(question.contains(QDir::toNativeSeparators(backupsFolder())), qPrintable(question));
        // The prefix has no file name, so a write to any file would be counted, not just one to
        // "config".
        QCOMPARE(commandsStarting("wrfile").size(), 0);
        QVERIFY(prompts().writeResults.isEmpty());
        QVERIFY(window().unsaved());

        // The same write again, now with "yes": it goes through in full, and the result message
        // still has to say that no copy was kept.
        prompts().answer = true;
        UserInput::trigger(&window(), QStringLiteral("acIcWrite"));
        QVERIFY2(prompts().shown.isEmpty(), qPrintable(prompts().shown.join(QLatin1Char('\n'))));
        QCOMPARE(commandsStarting("wrfile config ").size(), 29);
        QVERIFY(!window().unsaved());
        QCOMPARE(prompts().writeResults.size(), 1);
        QVERIFY2(prompts().writeResults.first().contains(QStringLiteral("не сохранено")),
                 qPrintable(prompts().writeResults.first()));
    }

    // A read that fails changes nothing: the values, the title with its "*", what the write
    // compares with, what the status bar says was done last.
    void failedReadLeavesTheWindowAsItWas()
    {
        UserInput::trigger(&window(), QStringLiteral("acIcRead"));
        typeHmax(QStringLiteral("2400"));
        const QString title = window().windowTitle();
        const QString status = statusText();

        // The simulator gives no answer from the first command on, so the read ends in "Таймаут".
        // The edit is unsaved at this point, and the "yes" set in init() lets the read get past
        // the question about it.
        simulator().setFaults(silentAfter(0));
        UserInput::trigger(&window(), QStringLiteral("acIcRead"));
        QCOMPARE(prompts().shown, QStringList {QStringLiteral("Таймаут")});
        QCOMPARE(window().windowTitle(), title);
        QVERIFY(window().unsaved());
        QCOMPARE(editor().tankTable()->value(0, QStringLiteral("hmax")).toInt(), 2400);
        QCOMPARE(statusText(), status);
        QVERIFY(window().baseline().valid());

        // Default faults mean none, so the controller answers again and the write below can run.
        simulator().setFaults(SimulatorFaults());
        simulator().clearCommands();
        UserInput::trigger(&window(), QStringLiteral("acIcWrite"));
        QCOMPARE(prompts().confirmations.size(), 1);
        QCOMPARE(prompts().confirmations.first().text(),
                 QStringList {QStringLiteral("Резервуары, Р#1, Hmax: 2500 → 2400")});
        // A write without a baseline would begin with "rdfile config 0 0". Beginning with "wrfile"
        // proves that the baseline of the first read outlived the failed one.
        QVERIFY(simulator().commands().value(0).startsWith("wrfile config "));
    }

    // The window's "changed only" setting: the one chunk holding the edit, then the whole
    // image read back and "reload". The first, full write leaves the controller holding what
    // the record holds, bytes between the fields included.
    void changedOnlyWritesTheChunkThatDiffers()
    {
        UserInput::trigger(&window(), QStringLiteral("acIcRead"));
        UserInput::trigger(&window(), QStringLiteral("acIcWrite"));
        typeHmax(QStringLiteral("2400"));
        UserInput::trigger(&window(), QStringLiteral("acWriteChangedOnly"));
        simulator().clearCommands();
        UserInput::trigger(&window(), QStringLiteral("acIcWrite"));
        QVERIFY2(prompts().shown.isEmpty(), qPrintable(prompts().shown.join(QLatin1Char('\n'))));
        const QList<QByteArray> commands = simulator().commands();
        QCOMPARE(commands.size(), 3);
        // Tank 1's Hmax lies at bytes 279 and 280 of the image (270 + 9 and 270 + 10, as in the
        // next test), which puts it in the chunk that starts at 256.
        QVERIFY(commands.at(0).startsWith("wrfile config 256 "));
        QCOMPARE(commands.at(1), QByteArray("rdfile config 0 0"));
        QCOMPARE(commands.at(2), QByteArray("reload"));
        TTerminalConfig written;
        // Decodes the simulator's own file, so the value is checked where it was written. Index 0
        // is the tank shown as "Р#1".
        ConfigImage::toConfig(simulator().file("config"), written);
        QCOMPARE(int(written.tanks[0].hmax), 2400);
        QVERIFY(!window().unsaved());
    }

    // The baseline belongs to one opening of the port, because another controller may be on the
    // line afterwards. Without one, a write has to read the controller first and compare with
    // that.
    void reopenedPortReadsTheControllerAgain()
    {
        UserInput::trigger(&window(), QStringLiteral("acIcRead"));
        QVERIFY(window().baseline().valid());
        // Another station on the line while the port was closed.
        QByteArray other = simulator().file("config");
        // Hmax is stored low byte first: 0x10 then 0x0E is 0x0E10, that is 3600 in place of 2500.
        other[270 + 9] = char(0x10);
        other[270 + 10] = char(0x0E);
        window().terminal().Close();
        QVERIFY(window().terminal().Active());
        // Reopening alone has dropped the baseline: the other station's file is put in place only
        // on the next line, and no command has been needed to notice it.
        QVERIFY(!window().baseline().valid());
        simulator().setFile("config", other);

        simulator().clearCommands();
        // Nothing was edited, yet there is a difference: the editor still has 2500 from the first
        // station, while the controller now has 3600.
        UserInput::trigger(&window(), QStringLiteral("acIcWrite"));
        QCOMPARE(simulator().commands().value(0), QByteArray("rdfile config 0 0"));
        QCOMPARE(prompts().confirmations.size(), 1);
        QCOMPARE(prompts().confirmations.first().text(),
                 QStringList {QStringLiteral("Резервуары, Р#1, Hmax: 3600 → 2500")});
    }

    void emptyEditorSaidFirst()
    {
        // The read fails on a window that has just been opened, so the editor stays empty while
        // the port stays open and usable.
        simulator().setFaults(silentAfter(0));
        UserInput::trigger(&window(), QStringLiteral("acIcRead"));
        simulator().setFaults(SimulatorFaults());
        prompts().confirm = false;
        UserInput::trigger(&window(), QStringLiteral("acIcWrite"));
        QCOMPARE(prompts().confirmations.size(), 1);
        // The warning is kept apart in warnings and also comes first in text(), ahead of the
        // differences, so it is the first thing the engineer reads.
        QCOMPARE(prompts().confirmations.first().warnings,
                 QStringList {QStringLiteral("Конфигурация в редакторе пуста")});
        QCOMPARE(prompts().confirmations.first().text().first(), QStringLiteral("Конфигурация в редакторе пуста"));
    }

    void unsavedWorkIsAskedFor()
    {
        UserInput::trigger(&window(), QStringLiteral("acIcRead"));
        // Stands in for the calibration dialog: the callback gets the table by reference, and
        // setting Modified is what counts as accepting the change. A callback that leaves it unset
        // acts as a cancelled dialog.
        prompts().calibration = [](TTankTable& table) {
            table.Volumes[3] += 1;
            table.Modified = true;
        };
        window().editCalibrationTable(0, 2500);
        QVERIFY(window().unsaved());
        QCOMPARE(window().windowTitle(), kReadTitle + QStringLiteral(" *"));

        const QString question = QStringLiteral("Изменения не записаны в контроллер и не сохранены в файл.");
        prompts().answer = false;
        simulator().clearCommands();
        UserInput::trigger(&window(), QStringLiteral("acIcRead"));
        UserInput::trigger(&window(), QStringLiteral("acLoadFromFile"));
        // Reading and loading each ask once, with the same words. After "no" the read sends no
        // command and the load does not even get to choosing a file.
        QCOMPARE(prompts().questions, QStringList({question, question}));
        QVERIFY(simulator().commands().isEmpty());
        QVERIFY(prompts().askedFolders.isEmpty());

        // Closing offers "Сохранить" / "Не сохранять" / "Отмена"; saving that is cancelled
        // keeps the window, as "Отмена" does.
        window().show();
        prompts().saveChoice = Prompts::SaveChoice::Cancel;
        QVERIFY(!window().close());
        // No file has been chosen so far, so the save dialog comes back cancelled and the window
        // has to stay open.
        prompts().saveChoice = Prompts::SaveChoice::Save;
        QVERIFY(!window().close());
        QCOMPARE(prompts().saveQuestions, QStringList({question, question}));
        // Two close attempts but one file dialog: "Отмена" stops before it, "Сохранить" opens it.
        QCOMPARE(prompts().askedKinds, QList<Prompts::FileKind> {Prompts::FileKind::Save});
        QVERIFY(window().isVisible());

        // saveChoice is still Save, so with a file name to give, the third attempt saves and
        // closes.
        prompts().chosenFile = FDir.filePath(QStringLiteral("on-close.cfg"));
        QVERIFY(window().close());
        QVERIFY(QFile::exists(prompts().chosenFile));
    }

    // A file keeps its name: the title names it, Ctrl+S saves to it without a dialog, and
    // "Сохранить как…" asks.
    void namedFileIsSavedWhereItCameFrom()
    {
        UserInput::trigger(&window(), QStringLiteral("acIcRead"));
        prompts().chosenFile = FDir.filePath(QStringLiteral("station.cfg"));
        UserInput::trigger(&window(), QStringLiteral("acSaveAs"));
        QCOMPARE(window().windowTitle(), QStringLiteral("station.cfg — ") + kStationName);

        typeHmax(QStringLiteral("2400"));
        QCOMPARE(window().windowTitle(), QStringLiteral("station.cfg — %1 *").arg(kStationName));
        const QByteArray before = readFile(prompts().chosenFile);
        // With no file to offer, a dialog opened by Ctrl+S would be cancelled and the file left as
        // it was. The changed bytes below therefore prove that the remembered name was used.
        prompts().chosenFile.clear();
        UserInput::press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(prompts().askedKinds.size(), 1);
        QVERIFY(readFile(FDir.filePath(QStringLiteral("station.cfg"))) != before);
        QCOMPARE(window().windowTitle(), QStringLiteral("station.cfg — ") + kStationName);

        UserInput::trigger(&window(), QStringLiteral("acSaveAs"));
        // Counts dialogs opened, not files saved: chosenFile is still empty here, so this second
        // one is cancelled.
        QCOMPARE(prompts().askedKinds.size(), 2);
    }

    // When the table cannot be read, the window shows the error and then asks whether to enter it
    // by hand. "No" ends it there; "yes" opens the calibration dialog on a table for the given
    // height.
    void calibrationEnteredByHandWithoutController()
    {
        simulator().setFaults(silentAfter(0));
        prompts().answer = false;
        window().editCalibrationTable(0, 20);
        QCOMPARE(prompts().shown, QStringList {QStringLiteral("Таймаут")});
        QCOMPARE(prompts().questions.size(), 1);
        QVERIFY2(prompts().questions.first().contains(QStringLiteral("Р#1")), qPrintable(prompts().questions.first()));

        // Cancelled: nothing is taken, zeros never pass for a table.
        prompts().answer = true;
        int opened = 0;
        prompts().calibration = [&](TTankTable& table) {
            ++opened;
            // The dialog gets a table already marked Loaded and sized for the requested height.
            // That mark must not reach the window's own tables unless the entry is accepted, which
            // is checked after the call.
            QVERIFY(table.Loaded);
            QCOMPARE(table.HMax, 20);
        };
        window().editCalibrationTable(0, 20);
        QCOMPARE(opened, 1);
        QVERIFY(!window().tankTables()[0].Loaded);
        QVERIFY(!window().unsaved());

        prompts().calibration = [](TTankTable& table) {
            table.Volumes[0] = 10;
            table.Volumes[1] = 20;
            table.Volumes[2] = 30;
            table.Modified = true;
        };
        // Accepted this time, so the table is taken as Loaded and Modified and counts as unsaved
        // work.
        window().editCalibrationTable(0, 20);
        const TTankTable& entered = window().tankTables()[0];
        QVERIFY(entered.Loaded && entered.Modified);
        QCOMPARE(entered.Volumes[2], 30);
        QVERIFY(window().unsaved());
    }

    // Saving to a file needs the calibration tables, which the read of the configuration has not
    // loaded. If the controller does not give them, the engineer chooses between no file and a
    // file without them.
    void savedWithoutUnreadableTables()
    {
        UserInput::trigger(&window(), QStringLiteral("acIcRead"));
        simulator().setFaults(silentAfter(0));
        prompts().chosenFile = FDir.filePath(QStringLiteral("no-tables.cfg"));
        QFile::remove(prompts().chosenFile);

        prompts().answer = false;
        UserInput::trigger(&window(), QStringLiteral("acWriteToFile"));
        QCOMPARE(prompts().questions.size(), 1);
        // One question names all the tanks whose tables failed, with the reason, and not one
        // question for each tank.
        QVERIFY2(prompts().questions.first().contains(QStringLiteral("Р#1, Р#2, Р#3, Р#4 (Таймаут)")),
                 qPrintable(prompts().questions.first()));
        QVERIFY(!QFile::exists(prompts().chosenFile));

        prompts().answer = true;
        UserInput::trigger(&window(), QStringLiteral("acWriteToFile"));
        QVERIFY(QFile::exists(prompts().chosenFile));
        QVERIFY(statusText().startsWith(QStringLiteral("Сохранено в файл no-tables.cfg, ")));
        QVERIFY(!window().unsaved());

        UserInput::trigger(&window(), QStringLiteral("acLoadFromFile"));
        QVERIFY2(prompts().shown.isEmpty(), qPrintable(prompts().shown.join(QLatin1Char('\n'))));
        // Tables left out of the file must come back as not loaded. If they came back as loaded
        // zeros, they would pass for real calibration.
        for (int i = 0; i < TankTables::Count; ++i) {
            QVERIFY(!window().tankTables()[i].Loaded);
            QVERIFY(!window().tankTables()[i].Modified);
        }
        QCOMPARE(editor().tankTable()->rowCount(), 16);
    }

    void historyOpensAVersionLikeAFile()
    {
        UserInput::trigger(&window(), QStringLiteral("acIcRead"));
        typeHmax(QStringLiteral("2400"));
        UserInput::trigger(&window(), QStringLiteral("acIcWrite"));
        // The version of the read, before the edit.
        UserInput::whenModal<StationHistoryDialog>(this, [](StationHistoryDialog* dialog) {
            auto* versions = dialog->findChild<QTreeWidget*>(QStringLiteral("tvVersions"));
            QWidget* viewport = versions->viewport();
            // Row 1 is the older version, the one made by the read; row 0 is the write just done.
            // The click goes to the viewport because that is the widget which receives a tree's
            // mouse events.
            UserInput::click(viewport, versions->visualItemRect(versions->topLevelItem(1)).center());
            UserInput::click(dialog->findChild<QPushButton*>(QStringLiteral("btnOpen")));
        });
        // Opens the modal dialog and returns once it is closed, so the handler above has to be set
        // up before this line.
        UserInput::trigger(&window(), QStringLiteral("acHistory"));
        QVERIFY2(statusText().startsWith(QStringLiteral("Открыта версия архива АЗС_12@")), qPrintable(statusText()));
        QVERIFY2(window().windowTitle().startsWith(QStringLiteral("архив АЗС_12@")),
                 qPrintable(window().windowTitle()));
        QCOMPARE(editor().tankTable()->rowCount(), 16);
        // Written back, it undoes the edit; the question comes as for any write.
        prompts().confirm = false;
        UserInput::trigger(&window(), QStringLiteral("acIcWrite"));
        // last(), because the first confirmation belongs to the write of 2400 earlier in this
        // test.
        QCOMPARE(prompts().confirmations.last().text(),
                 QStringList {QStringLiteral("Резервуары, Р#1, Hmax: 2400 → 2500")});
    }
};

// Supplies main() with a QApplication. The ".moc" include after it is needed because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(TestFmMainBaseline)
#include "test_fm_main_baseline.moc"
