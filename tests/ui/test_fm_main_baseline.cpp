// Knowing what a write changes: the differences shown before it, the backup of what the
// controller held, the baseline that lasts only while the port stays open, the "*" and the
// questions that keep unsaved work, and working on without a controller.
#include "ConfigDiff.h"
#include "ConfigEditor.h"
#include "ConfigFile.h"
#include "ConfigImage.h"
#include "ControllerBaseline.h"
#include "ControllerSimulator.h"
#include "EditorTestSupport.h"
#include "SimulatedLine.h"
#include "SimulatedStation.h"
#include "StationArchive.h"
#include "StationHistoryDialog.h"
#include "TTerminal.h"
#include "TankTables.h"
#include "TestFiles.h"
#include "TfmMain.h"
#include "UserInput.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

// Runs the main window against a simulated controller and checks what is sent, asked, shown and
// archived around reads and writes. Modal questions, file choice and calibration are replaced by
// callbacks that record their calls and answer from the F fields, so a test sets the answer first
// and then calls the action. Station and window are rebuilt for each test, while the temporary
// folder is shared by them all. Tests clear the simulator's command list just before the action
// whose traffic they examine.
class TestFmMainBaseline : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // The station has to outlive the window that talks to it; cleanup() therefore resets the
    // window first.
    std::unique_ptr<SimulatedStation> FStation;
    std::unique_ptr<TfmMain> FWindow;
    // Failure texts land here instead of in a message box. A test that expects success checks that
    // the list is empty and prints it otherwise.
    QStringList FShown;
    QStringList FQuestions;
    bool FAnswer = true;
    QList<ConfigDifferences> FConfirmations;
    bool FConfirm = true;
    QStringList FAskedFolders;
    QString FChosenFile;
    // What the calibration dialog does to the table it is given.
    std::function<void(TTankTable&)> FCalibration;

    ControllerSimulator& simulator() { return FStation->simulator(); }
    TfmMain& window() { return *FWindow; }
    TConfigEditor& editor() { return FWindow->editor(); }
    QString backupsFolder() const { return FDir.filePath(QStringLiteral("backups")); }
    QStringList backups() const { return QDir(backupsFolder()).entryList({QStringLiteral("*.cfg")}, QDir::Files); }
    QString archiveFolder() const { return FDir.filePath(QStringLiteral("archive")); }
    QString statusText() const { return FWindow->findChild<QLabel*>(QStringLiteral("StatusDone"))->text(); }

    // Types the value into tank 1's Hmax cell as a user does: the cell, then the keys to
    // whatever has the focus, then Tab.
    void typeHmax(const QString& value)
    {
        // Keyboard focus needs an active window; without the wait the keys could go nowhere.
        window().show();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
        QVERIFY(editor().selectTopic(QStringLiteral("Резервуары")));
        QWidget* cell = openCellEditor(editor().tankGrid(), 0, QStringLiteral("hmax"));
        QVERIFY(cell);
        cell->setFocus();
        // Focus may arrive only after some events are handled, so this retries rather than
        // comparing once.
        QTRY_COMPARE(QApplication::focusWidget(), cell);
        // Selecting all makes the typed digits replace the old value instead of being added to it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), value);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }

    QList<QByteArray> commandsStarting(const QByteArray& prefix)
    {
        // The matches keep the order in which they were sent and reach back to the last
        // clearCommands().
        QList<QByteArray> found;
        for (const QByteArray& command : simulator().commands())
            if (command.startsWith(prefix))
                found << command;
        return found;
    }

private slots:
    void init()
    {
        const QString settings = FDir.filePath(QStringLiteral("tolv_conf.ini"));
        // The station is set up with the settings path before the window is created from the same
        // path.
        FStation = std::make_unique<SimulatedStation>(settings);
        // The temporary folder lives as long as the test object, so files left by an earlier test
        // would spoil the checks on backups and versions.
        QDir(backupsFolder()).removeRecursively();
        QDir(archiveFolder()).removeRecursively();

        FShown.clear();
        FQuestions.clear();
        FAnswer = true;
        FConfirmations.clear();
        FConfirm = true;
        FAskedFolders.clear();
        FChosenFile.clear();
        FCalibration = [](TTankTable&) {};
        FWindow = std::make_unique<TfmMain>(settings);
        window().terminal().SetCommandTimeoutMs(SimulatedLine::kTestTimeoutMs);
        window().setFailureDisplay([this](const QString& text) { FShown << text; });
        // The callbacks read the fields when they are called, so a test can change FAnswer or
        // FConfirm between two actions without installing them again.
        window().setQuestion([this](const QString& text, const QString&) {
            FQuestions << text;
            return FAnswer;
        });
        window().setWriteConfirmation([this](const ConfigDifferences& differences) {
            FConfirmations << differences;
            return FConfirm;
        });
        window().setFileChooser([this](TfmMain::FileDialogKind, const QString& folder) {
            FAskedFolders << folder;
            return FChosenFile;
        });
        // Goes through FCalibration rather than passing it directly, so a function assigned later
        // in a test takes effect.
        window().setCalibrationDialog([this](TTankTable& table) { FCalibration(table); });
        window().setBackupFolder(backupsFolder());
        QVERIFY(window().terminal().Active());
    }

    void cleanup()
    {
        FWindow.reset();
        FStation.reset();
    }

    void oneEditOneDifferenceAndABackup()
    {
        // Taken before anything is written, because the write replaces the simulator's own copy.
        const QByteArray held = simulator().file("config");
        window().acIcReadExecute();
        QVERIFY2(FShown.isEmpty(), qPrintable(FShown.join('\n')));
        QVERIFY(statusText().startsWith(QStringLiteral("Считано из контроллера COM7, ")));
        QCOMPARE(window().windowTitle(), QStringLiteral("tolv-conf v1.1"));

        typeHmax(QStringLiteral("2400"));
        QVERIFY(window().unsaved());
        QCOMPARE(window().windowTitle(), QStringLiteral("tolv-conf v1.1*"));

        // Drops the traffic of the read, so that command 0 below is the first one of the write.
        simulator().clearCommands();
        window().acIcWriteExecute();
        QVERIFY2(FShown.isEmpty(), qPrintable(FShown.join('\n')));
        QCOMPARE(FConfirmations.size(), 1);
        QCOMPARE(FConfirmations.first().text(), QStringList{QStringLiteral("Резервуары, Р#1, Hmax: 2500 → 2400")});
        // The baseline of the read stands: nothing is read again before the write.
        QVERIFY(simulator().commands().value(0).startsWith("wrfile config 0 "));
        QCOMPARE(commandsStarting("wrfile config ").size(), 29);

        // The archive holds what the controller held (the version of the read) and what it holds now.
        QVERIFY(backups().isEmpty());
        // Opened anew on the folder, so the check sees what reached the disk and not the window's
        // state. Versions come newest first: 0 is the write, 1 the configuration as it was read.
        const StationArchive archive(archiveFolder());
        const QList<StationVersion> versions = archive.history(QStringLiteral("АЗС_12"));
        QCOMPARE(versions.size(), 2);
        QCOMPARE(versions[0].title, QStringLiteral("Запись в контроллер: 1 изменение"));
        QCOMPARE(versions[0].body, QStringLiteral("Резервуары, Р#1, Hmax: 2500 → 2400"));
        TTerminalConfig before;
        // The held bytes pass through the same conversion as the archived configuration, so both
        // sides are compared as images built by fromConfig().
        ConfigImage::toConfig(held, before);
        QCOMPARE(ConfigImage::fromConfig(archive.content(QStringLiteral("АЗС_12"), versions[1].id).config),
                 ConfigImage::fromConfig(before));

        QVERIFY2(statusText().startsWith(QStringLiteral("Записано в контроллер и проверено, ")), qPrintable(statusText()));
        // The status line ends with the short id of the newest version, which ties the message to
        // the archive entry.
        QVERIFY2(statusText().endsWith(QStringLiteral("версия архива ") + versions[0].shortId()), qPrintable(statusText()));
        QCOMPARE(window().windowTitle(), QStringLiteral("tolv-conf v1.1"));
    }

    void cancelSendsNothing()
    {
        window().acIcReadExecute();
        typeHmax(QStringLiteral("2400"));
        simulator().clearCommands();
        FConfirm = false;
        window().acIcWriteExecute();
        QCOMPARE(FConfirmations.size(), 1);
        // The differences come from the baseline of the read, so even the comparison sends nothing
        // before the user confirms.
        QVERIFY(simulator().commands().isEmpty());
        QVERIFY(backups().isEmpty());
        QVERIFY(window().unsaved());
    }

    void reopenedPortReadsTheControllerAgain()
    {
        window().acIcReadExecute();
        QVERIFY(window().baseline().valid());
        // Another station on the line while the port was closed.
        QByteArray other = simulator().file("config");
        // The two bytes hold the value low byte first: 0x10 and 0x0E make 0x0E10, which is 3600,
        // the old value expected in the difference below.
        other[270 + 9] = char(0x10);
        other[270 + 10] = char(0x0E);
        window().terminal().Close();
        // No other call stands between Close() and this one, so Active() has to bring the port
        // back. The baseline must not survive that, as another controller may now be connected.
        QVERIFY(window().terminal().Active());
        QVERIFY(!window().baseline().valid());
        simulator().setFile("config", other);

        simulator().clearCommands();
        window().acIcWriteExecute();
        // With no valid baseline the write starts by reading the controller. The difference then
        // runs from what it holds, 3600, to what the editor holds, 2500.
        QCOMPARE(simulator().commands().value(0), QByteArray("rdfile config 0 0"));
        QCOMPARE(FConfirmations.size(), 1);
        QCOMPARE(FConfirmations.first().text(), QStringList{QStringLiteral("Резервуары, Р#1, Hmax: 3600 → 2500")});
    }

    void emptyEditorSaidFirst()
    {
        // The simulator stays silent from the start, so the read fails and the editor remains
        // empty.
        simulator().setFaults(silentAfter(0));
        window().acIcReadExecute();
        // The controller must answer again, because the write has no baseline and needs to read
        // one before it can ask for confirmation.
        simulator().setFaults(SimulatorFaults());
        FConfirm = false;
        window().acIcWriteExecute();
        QCOMPARE(FConfirmations.size(), 1);
        QCOMPARE(FConfirmations.first().warnings, QStringList{QStringLiteral("Конфигурация в редакторе пуста")});
        QCOMPARE(FConfirmations.first().text().first(), QStringLiteral("Конфигурация в редакторе пуста"));
    }

    void unsavedWorkIsAskedFor()
    {
        window().acIcReadExecute();
        FCalibration = [](TTankTable& table) {
            // Both steps matter: the changed volume is the edit, and Modified is how the dialog
            // reports that there is one.
            table.Volumes[3] += 1;
            table.Modified = true;
        };
        window().DBGridEh1Columns10EditButtonClick(0, 2500);
        QVERIFY(window().unsaved());
        QCOMPARE(window().windowTitle(), QStringLiteral("tolv-conf v1.1*"));

        const QString question = QStringLiteral("Изменения не записаны в контроллер и не сохранены в файл.");
        // Refusing must stop all three actions that would lose the edit: reading, loading a file
        // and closing.
        FAnswer = false;
        simulator().clearCommands();
        window().acIcReadExecute();
        window().acLoadFromFileExecute();
        window().show();
        QVERIFY(!window().close());
        QCOMPARE(FQuestions, QStringList({question, question, question}));
        // No command was sent and no file was asked for, so the question comes before the action
        // has done anything.
        QVERIFY(simulator().commands().isEmpty());
        QVERIFY(FAskedFolders.isEmpty());
        QVERIFY(window().isVisible());

        FAnswer = true;
        QVERIFY(window().close());
    }

    void calibrationEnteredByHandWithoutController()
    {
        simulator().setFaults(silentAfter(0));
        FAnswer = false;
        // The arguments are the tank's index and its Hmax. No table was read, so the click first
        // tries the controller, reports the timeout and then asks about entering the table by
        // hand.
        window().DBGridEh1Columns10EditButtonClick(0, 20);
        QCOMPARE(FShown, QStringList{QStringLiteral("Таймаут")});
        QCOMPARE(FQuestions.size(), 1);
        QVERIFY2(FQuestions.first().contains(QStringLiteral("Р#1")), qPrintable(FQuestions.first()));

        // Cancelled: nothing is taken, zeros never pass for a table.
        FAnswer = true;
        // Counts the calls, since the checks inside the callback would prove nothing if it were
        // never run.
        int opened = 0;
        FCalibration = [&](TTankTable& table) {
            ++opened;
            QVERIFY(table.Loaded);
            QCOMPARE(table.HMax, 20);
        };
        window().DBGridEh1Columns10EditButtonClick(0, 20);
        QCOMPARE(opened, 1);
        // The dialog was handed a table marked as loaded, yet leaving it unchanged must not turn
        // the window's own table into a loaded one.
        QVERIFY(!window().tankTables()[0].Loaded);
        QVERIFY(!window().unsaved());

        FCalibration = [](TTankTable& table) {
            table.Volumes[0] = 10;
            table.Volumes[1] = 20;
            table.Volumes[2] = 30;
            // Setting Modified is what makes the window take the entered volumes.
            table.Modified = true;
        };
        window().DBGridEh1Columns10EditButtonClick(0, 20);
        const TTankTable& entered = window().tankTables()[0];
        QVERIFY(entered.Loaded && entered.Modified);
        QCOMPARE(entered.Volumes[2], 30);
        QVERIFY(window().unsaved());
    }

    void savedWithoutUnreadableTables()
    {
        window().acIcReadExecute();
        // The configuration was read, but the tables were not; saving has to fetch them and now
        // gets no answer for any of the four.
        simulator().setFaults(silentAfter(0));
        FChosenFile = FDir.filePath(QStringLiteral("no-tables.cfg"));
        // Removed first so that the existence checks below speak only of this test's saves.
        QFile::remove(FChosenFile);

        FAnswer = false;
        window().acWriteToFileExecute();
        QCOMPARE(FQuestions.size(), 1);
        QVERIFY2(FQuestions.first().contains(QStringLiteral("Р#1, Р#2, Р#3, Р#4 (Таймаут)")),
                 qPrintable(FQuestions.first()));
        // A refusal leaves no file behind, not even an empty one.
        QVERIFY(!QFile::exists(FChosenFile));

        FAnswer = true;
        window().acWriteToFileExecute();
        QVERIFY(QFile::exists(FChosenFile));
        QVERIFY(statusText().startsWith(QStringLiteral("Сохранено в файл no-tables.cfg, ")));
        // Saving to a file is enough to clear the unsaved state, so the load below raises no
        // question about lost work.
        QVERIFY(!window().unsaved());

        window().acLoadFromFileExecute();
        QVERIFY2(FShown.isEmpty(), qPrintable(FShown.join('\n')));
        for (int i = 0; i < TTankTables::Count; ++i) {
            // Tables left out of the file must come back as not loaded, rather than as loaded
            // tables full of zeros.
            QVERIFY(!window().tankTables()[i].Loaded);
            QVERIFY(!window().tankTables()[i].Modified);
        }
        QCOMPARE(editor().tankTable()->rowCount(), 16);
    }

    void historyOpensAVersionLikeAFile()
    {
        window().acIcReadExecute();
        typeHmax(QStringLiteral("2400"));
        window().acIcWriteExecute();
        // The version of the read, before the edit.
        UserInput::whenModal<StationHistoryDialog>(this, [](StationHistoryDialog* dialog) {
            auto* versions = dialog->findChild<QTreeWidget*>(QStringLiteral("tvVersions"));
            QWidget* viewport = versions->viewport();
            // Item 1 is the second newest version, the one from before the edit. The click goes to
            // the viewport because item rectangles are in its coordinates.
            UserInput::click(viewport, versions->visualItemRect(versions->topLevelItem(1)).center());
            UserInput::click(dialog->findChild<QPushButton*>(QStringLiteral("btnOpen")));
        });
        // The handler above has to be registered before this call, which opens the modal dialog
        // the handler then operates.
        window().acHistoryExecute();
        QVERIFY2(statusText().startsWith(QStringLiteral("Открыта версия архива АЗС_12@")), qPrintable(statusText()));
        QCOMPARE(editor().tankTable()->rowCount(), 16);
        // Written back, it undoes the edit; the question comes as for any write.
        FConfirm = false;
        window().acIcWriteExecute();
        // Opening a version changes only the editor. The baseline is still the last write, so the
        // difference runs from 2400 back to 2500.
        QCOMPARE(FConfirmations.last().text(), QStringList{QStringLiteral("Резервуары, Р#1, Hmax: 2400 → 2500")});
    }
};

QTEST_MAIN(TestFmMainBaseline)
#include "test_fm_main_baseline.moc"
