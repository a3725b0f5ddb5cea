// The window's data actions end to end against the simulator: read, write, the calibration
// table behind the tank grid, and ".cfg" files through the two file actions.
#include "config/StationChecks.h"
#include "record/TankTables.h"
#include "sim/ControllerSimulator.h"
#include "terminal/TTerminal.h"
#include "tests/support/SimulatedLine.h"
#include "tests/support/SimulatedStation.h"
#include "tests/support/TestWindow.h"
#include "tests/support/UserInput.h"
#include "ui/editor/ConfigEditor.h"
#include "ui/editor/GridView.h"
#include "ui/editor/RowTableModel.h"
#include "ui/main/TransferProgress.h"
#include "ui/terminal/TerminalPage.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <memory>

// Each test drives the window's actions as a user would and then checks both ends: the editor's
// tables and prompts on one side, the simulator's files and its command log on the other. init()
// starts a fresh station, opens a window on it and clears the log, so a test counts only the
// commands it caused itself. FakePrompts stands in for the dialogs: it supplies the chosen file,
// the answers and the calibration edit, and records the messages and questions. Failures are
// produced by giving the simulator faults before the action is triggered.
class TestFmMainActions : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Fresh for every test: a write must not leak into the next test's station.
    std::unique_ptr<SimulatedStation> FStation;
    std::unique_ptr<TestWindow> FWindow;
    // Counts calls of the calibration prompt, so 0 proves that the table editor was never opened.
    int FCalibrationOpened = 0;

    ControllerSimulator& simulator() { return FStation->simulator(); }
    TestWindow& window() { return *FWindow; }
    FakePrompts& prompts() { return FWindow->prompts(); }
    ConfigEditor& editor() { return FWindow->editor(); }

    QString text(const char* control) const { return FWindow->findChild<QLineEdit*>(QLatin1String(control))->text(); }

    // All zeros is the editor before anything was read or loaded; 10, 16 and 8 are the row counts
    // once a configuration is in, however few items it came from.
    void expectRows(int fuels, int tanks, int pumps)
    {
        QCOMPARE(editor().fuelTable()->rowCount(), fuels);
        QCOMPARE(editor().tankTable()->rowCount(), tanks);
        QCOMPARE(editor().pumpTable()->rowCount(), pumps);
    }

private slots:
    void init()
    {
        const QString settings = FDir.filePath(QStringLiteral("tolv_conf.ini"));
        // The station comes before the window, which opens the port while it is being built. The
        // password line is what an older file without an operator password falls back on.
        FStation = std::make_unique<SimulatedStation>(settings, "legacy_oper_psw=111111\n");

        FCalibrationOpened = 0;
        // Every write is confirmed; questions are answered "Отмена".
        FWindow = std::make_unique<TestWindow>(settings);
        // Takes the place of the table dialog: entry 5 grows by 7, and Modified marks the table as
        // one the next write has to send. editedTableIsWrittenAfterTheConfiguration() expects
        // exactly this change in the controller's file.
        prompts().calibration = [this](TTankTable& table) {
            ++FCalibrationOpened;
            table.Volumes[5] += 7;
            table.Modified = true;
        };
        QVERIFY(window().terminal().Active());
        // Drops whatever was sent while the window started, so that command lists and their sizes
        // start from zero in each test.
        simulator().clearCommands();
    }

    void cleanup()
    {
        // The window goes first, while the simulator at the other end of its port still exists.
        FWindow.reset();
        FStation.reset();
    }

    void readFillsTheEditor()
    {
        expectRows(0, 0, 0);
        UserInput::trigger(&window(), QStringLiteral("acIcRead"));
        QVERIFY2(prompts().shown.isEmpty(), qPrintable(prompts().shown.join(QLatin1Char('\n'))));
        expectRows(10, 16, 8);
        QStringDecoder decoder("windows-1251");
        const QByteArray image = simulator().file("config");
        // The string is stored as a length byte followed by that many windows-1251 bytes, so a
        // first byte of 11 means the text is bytes 1 to 11. The quint8 cast keeps a length above
        // 127 from turning negative.
        QCOMPARE(text("eAzsInfoOrg"), QString(decoder(image.mid(1, quint8(image.at(0))))));
        QCOMPARE(simulator().commands(), QList<QByteArray> {"rdfile config 0 0"});
        // Progress counts commands, not bytes: reading the configuration takes a single rdfile.
        QCOMPARE(window().progress().done(), 1);
        QVERIFY(!window().progress().isVisible());
    }

    void writeAfterFailedReadSendsTheResetConfiguration()
    {
        // The simulator gives no answer from the first command on, so the read ends with a timeout
        // and the editor keeps its empty tables.
        simulator().setFaults(silentAfter(0));
        UserInput::trigger(&window(), QStringLiteral("acIcRead"));
        QCOMPARE(prompts().shown, QStringList {QStringLiteral("Таймаут")});
        expectRows(0, 0, 0);
        QVERIFY(!window().busy());

        simulator().setFaults(SimulatorFaults());
        simulator().clearCommands();
        UserInput::trigger(&window(), QStringLiteral("acIcWrite"));
        // Still the one message from the failed read: the write itself added none.
        QCOMPARE(prompts().shown.size(), 1);

        // Everything zero but the "none" markers of tank fuels and nozzles.
        QByteArray expected(898, '\0');
        // Tank records are 16 bytes long from offset 270, with the fuel in byte 1: tank 0 is
        // marked at 271, tank 15 at 511. The last record ends at 526, where the pumps begin.
        for (int tank = 0; tank < 16; ++tank)
            expected[270 + 16 * tank + 1] = char(0xFF);
        // Pump records are 17 bytes long, with five nozzles from byte 4: pump 0 is marked at 530
        // to 534, pump 7 at 649 to 653.
        for (int pump = 0; pump < 8; ++pump)
            for (int nozzle = 0; nozzle < 5; ++nozzle)
                expected[526 + 17 * pump + 4 + nozzle] = char(0xFF);
        QCOMPARE(simulator().file("config"), expected);
        // With no read standing, what the controller holds is read first, to show what
        // changes; then the image, its read-back and "reload".
        const QList<QByteArray> commands = simulator().commands();
        // One read of the old contents, then 29 wrfile commands, one read-back and one reload: 32
        // in all. The read-back is therefore at index 30 and reload at 31.
        QCOMPARE(commands.size(), 1 + 31);
        QCOMPARE(commands.first(), QByteArray("rdfile config 0 0"));
        QCOMPARE(commands.at(1 + 29), QByteArray("rdfile config 0 0"));
        QCOMPARE(commands.last(), QByteArray("reload"));
    }

    void editedTableIsWrittenAfterTheConfiguration()
    {
        // With this read standing, the write below does not need to fetch the old configuration
        // first, so its commands start directly with wrfile.
        UserInput::trigger(&window(), QStringLiteral("acIcRead"));
        const QByteArray tablesBefore = simulator().file("tanks.tbl");
        simulator().clearCommands();

        // Tables lie one after another, 1600 bytes each, so index 1 is read from offset 1600. The
        // second argument becomes the table's HMax.
        window().editCalibrationTable(1, 3990);
        QCOMPARE(FCalibrationOpened, 1);
        QCOMPARE(simulator().commands(), QList<QByteArray> {"rdfile tanks.tbl 1600 1600"});
        // A reference, not a copy: the check of Modified at the end sees the state after the
        // write.
        const TTankTable& table = window().tankTables()[1];
        QVERIFY(table.Loaded);
        QCOMPARE(table.HMax, 3990);

        simulator().clearCommands();
        UserInput::trigger(&window(), QStringLiteral("acIcWrite"));
        QVERIFY2(prompts().shown.isEmpty(), qPrintable(prompts().shown.join(QLatin1Char('\n'))));
        const QList<QByteArray> commands = simulator().commands();
        // Each file is read back after it is written.
        QCOMPARE(commands.size(), 29 + 1 + 1 + 50 + 1);
        QCOMPARE(commands.at(29), QByteArray("rdfile config 0 0"));
        QCOMPARE(commands.at(30), QByteArray("reload"));
        QCOMPARE(commands.last(), QByteArray("rdfile tanks.tbl 1600 1600"));
        const QList<QByteArray> tableWrites = startingWith(commands, "wrfile tanks.tbl ");
        QCOMPARE(tableWrites.size(), 50);
        QVERIFY(tableWrites.first().startsWith("wrfile tanks.tbl 1600 "));
        // From 1600 to 3168 in 49 steps gives 32 bytes a command; the last one covers 3168 to
        // 3199, the end of the table.
        QVERIFY(tableWrites.last().startsWith("wrfile tanks.tbl 3168 "));
        QCOMPARE(window().progress().done(), 29 + 1 + 1 + 50 + 1);

        QByteArray expected = tablesBefore;
        // Volumes are 4-byte little-endian integers, so entry 5 of the second table is at 1600 +
        // 20 = 1620. All other bytes of the file, other tanks' tables included, have to stay as
        // they were.
        const qint32 volume = qFromLittleEndian<qint32>(expected.constData() + 1600 + 4 * 5) + 7;
        qToLittleEndian<qint32>(volume, expected.data() + 1600 + 4 * 5);
        QCOMPARE(simulator().file("tanks.tbl"), expected);
        // The flag is cleared once the table has been written.
        QVERIFY(!table.Modified);
    }

    void failedWriteSaysWhatReachedTheController()
    {
        UserInput::trigger(&window(), QStringLiteral("acIcRead"));
        SimulatorFaults faults;
        // The configuration was read beforehand, so the first commands after this point are
        // wrfile, and the five that get through are the "5 из 29" of the message.
        faults.hangUpAfterCommands = 5;
        simulator().setFaults(faults);
        UserInput::trigger(&window(), QStringLiteral("acIcWrite"));
        QCOMPARE(prompts().shown.size(), 1);
        const QStringList lines = prompts().shown.first().split(QLatin1Char('\n'));
        // The first line tells what went wrong, the last one how far the write got; only the last
        // is compared word for word.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.last(),
                 QStringLiteral("Дошло до контроллера: config — подтверждено 5 из 29 команд wrfile; reload "
                                "не отправлен. В контроллере: конфигурация записана частично, reload не "
                                "выполнен."));
        QVERIFY(!simulator().commands().contains("reload"));
    }

    // The line lost in the reads that come before a write: nothing reached the controller.
    void lineLostBeforeTheWriteSaysNothingWasWritten()
    {
        SimulatorFaults faults;
        // The window reads only the configuration before this write.
        faults.hangUpAfterCommands = 0;
        simulator().setFaults(faults);
        UserInput::trigger(&window(), QStringLiteral("acIcWrite"));
        QCOMPARE(prompts().shown.size(), 1);
        QCOMPARE(prompts().shown.first().split(QLatin1Char('\n')).last(),
                 QStringLiteral("В контроллер ничего не записано."));
        // The question shows what would change, which needs the controller's present contents.
        // That read failed, so the user is not asked at all.
        QVERIFY(prompts().confirmations.isEmpty());
        for (const QByteArray& command : simulator().commands())
            QVERIFY2(!command.startsWith("wrfile"), command.constData());
    }

    void unreadableTableDoesNotOpenTheEditor()
    {
        UserInput::trigger(&window(), QStringLiteral("acIcRead"));
        simulator().setFaults(silentAfter(0));
        // The table has to be fetched from the controller before it can be edited. The fetch times
        // out, so the prompt is not called and the table stays unloaded.
        window().editCalibrationTable(0, 2500);
        QCOMPARE(prompts().shown, QStringList {QStringLiteral("Таймаут")});
        QCOMPARE(FCalibrationOpened, 0);
        QVERIFY(!window().tankTables()[0].Loaded);
        QVERIFY(!window().busy());
    }

    void calibrationIsIgnoredWhileBusy()
    {
        // Called from inside the bracket, the request is dropped rather than queued: no editor
        // opens and no command goes out, even after the bracket ends.
        window().runBusy([this] { window().editCalibrationTable(0, 2500); });
        QCOMPARE(FCalibrationOpened, 0);
        QVERIFY(simulator().commands().isEmpty());
    }

    // An edit would be overwritten by a read or missed by a write; closing would stop a write
    // half-way; a typed line would go out between its commands, so it waits for the end.
    void transferHoldsOffEditsClosingAndTypedLines()
    {
        window().show();
        auto* line = FWindow->findChild<QComboBox*>(QStringLiteral("cbTx"));
        auto* page = FWindow->findChild<TerminalPage*>(QStringLiteral("tsTerminal"));
        window().runBusy([&] {
            QVERIFY(!editor().isEnabled());
            // close() returns false because the window refuses the close event while busy. The
            // request is not forgotten, as the end of this test shows.
            QVERIFY(!window().close());
            QVERIFY(window().isVisible());
            line->setEditText(QStringLiteral("ver"));
            QTest::keyClick(line->lineEdit(), Qt::Key_Return);
            // A negative check needs a fixed wait: the line must not have reached the simulator
            // within 300 ms.
            QVERIFY(!waitUntil([this] { return simulator().commands().contains("ver"); }, 300));
            QCOMPARE(page->waitingNote(), QStringLiteral("Строка ждёт окончания обмена с контроллером"));
            // The field is already empty although nothing was sent: the line has been taken over
            // by the page, which shows the note until it can go out.
            QVERIFY(line->currentText().isEmpty());
        });
        QVERIFY(prompts().shown.isEmpty());
        QVERIFY(editor().isEnabled());
        QTRY_VERIFY(simulator().commands().contains("ver"));
        QVERIFY(page->waitingNote().isEmpty());
        // Nobody calls close() again: the request refused during the transfer is carried out once
        // it is over.
        QTRY_VERIFY(!window().isVisible());
    }

    void saveAndLoadThroughTheActions()
    {
        UserInput::trigger(&window(), QStringLiteral("acIcRead"));
        simulator().clearCommands();
        prompts().chosenFile = FDir.filePath(QStringLiteral("station.cfg"));
        UserInput::trigger(&window(), QStringLiteral("acWriteToFile"));
        QVERIFY2(prompts().shown.isEmpty(), qPrintable(prompts().shown.join(QLatin1Char('\n'))));
        QVERIFY(QFile::exists(prompts().chosenFile));
        // The tables of the four active tanks come from the controller before the save.
        QCOMPARE(startingWith(simulator().commands(), "rdfile tanks.tbl ").size(), 4);

        // Loading has to work from the file alone, so the controller is silenced; a single command
        // to it would end in a timeout message.
        simulator().setFaults(silentAfter(0));
        UserInput::trigger(&window(), QStringLiteral("acLoadFromFile"));
        QVERIFY2(prompts().shown.isEmpty(), qPrintable(prompts().shown.join(QLatin1Char('\n'))));
        expectRows(10, 16, 8);
        // A save holds the tables of the four active tanks. Loaded from a file they count as
        // modified, since the controller has not been given them yet.
        int modified = 0;
        for (int i = 0; i < TankTables::Count; ++i)
            modified += window().tankTables()[i].Modified ? 1 : 0;
        QCOMPARE(modified, 4);
        QCOMPARE(prompts().askedKinds, QList({Prompts::FileKind::Save, Prompts::FileKind::Load}));
        // The first dialog has no folder to suggest; the second starts in the folder of the file
        // just saved.
        QCOMPARE(prompts().askedFolders, QStringList({QString(), FDir.path()}));
    }

    // The files last saved or loaded, newest first, eight of them, kept for the next run in
    // the settings file; choosing one loads it.
    void recentFilesAreOfferedNewestFirst()
    {
        UserInput::trigger(&window(), QStringLiteral("acIcRead"));
        QStringList saved;
        // Nine saves against a list of eight: s9 down to s2 stay and s1 drops out. Prepending
        // builds the expected order, newest first.
        for (int i = 1; i <= 9; ++i) {
            prompts().chosenFile = FDir.filePath(QStringLiteral("s%1.cfg").arg(i));
            UserInput::trigger(&window(), QStringLiteral("acSaveAs"));
            saved.prepend(QDir::toNativeSeparators(prompts().chosenFile));
        }
        QVERIFY2(prompts().shown.isEmpty(), qPrintable(prompts().shown.join(QLatin1Char('\n'))));

        // The new window is built before the assignment destroys the old one, so the list must
        // have reached the settings file at the saves themselves, not when the old window closes.
        FWindow = std::make_unique<TestWindow>(FDir.filePath(QStringLiteral("tolv_conf.ini")));
        auto* menu = window().findChild<QMenu*>(QStringLiteral("pmRecent"));
        // The test never opens the menu, so it sends the signal itself before reading the entries.
        emit menu->aboutToShow();
        QStringList offered;
        for (const QAction* entry : menu->actions())
            offered << entry->text();
        QCOMPARE(offered, saved.mid(0, 8));
        // With s9 and s8 ahead of it, index 2 is s7, the name expected in the title.
        UserInput::trigger(menu, offered.at(2));
        QCOMPARE(window().windowTitle(), QStringLiteral("s7.cfg — АЗС №12"));
    }

    void cancelledDialogChangesNothing()
    {
        UserInput::trigger(&window(), QStringLiteral("acIcRead"));
        // An empty file name is how the prompt reports a cancelled dialog, for loading and saving
        // alike.
        prompts().chosenFile.clear();
        UserInput::trigger(&window(), QStringLiteral("acLoadFromFile"));
        UserInput::trigger(&window(), QStringLiteral("acWriteToFile"));
        expectRows(10, 16, 8);
        QVERIFY(prompts().shown.isEmpty());
    }

    void olderLayoutFileShowsOnThePages()
    {
        // No read comes first, so the values below can only come from the file or, for the
        // operator password, from the settings.
        prompts().chosenFile = QStringLiteral(TOLV_CONFIG_FIXTURES "/legacy.cfg");
        UserInput::trigger(&window(), QStringLiteral("acLoadFromFile"));
        QVERIFY2(prompts().shown.isEmpty(), qPrintable(prompts().shown.join(QLatin1Char('\n'))));
        QCOMPARE(text("eAzsInfoOrg"), QStringLiteral("ООО Ромашка"));
        QCOMPARE(text("eModemAPN"), QStringLiteral("internet.mts.ru"));
        QCOMPARE(text("eWWWServer"), QStringLiteral("azs.example.ru"));
        QCOMPARE(text("eWWWPort"), QStringLiteral("8080"));
        QCOMPARE(text("eUsersAdmin"), QStringLiteral("4321"));
        // Older files carry no operator password: the settings file's stands in.
        QCOMPARE(text("eUsersOper"), QStringLiteral("111111"));
    }

    void refusedFileLeavesTheEditorAsItWas_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("message");
        QTest::newRow("malformed") << "malformed.cfg"
                                   << "не является правильным XML";
        QTest::newRow("not a configuration") << "not-a-config.cfg"
                                             << "не файл конфигурации";
    }
    void refusedFileLeavesTheEditorAsItWas()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, message);
        // The read fills the tables first; otherwise an editor emptied by the refused file would
        // look the same as one left alone.
        UserInput::trigger(&window(), QStringLiteral("acIcRead"));
        prompts().chosenFile = QStringLiteral(TOLV_CONFIG_FIXTURES "/") + fixture;
        UserInput::trigger(&window(), QStringLiteral("acLoadFromFile"));
        QCOMPARE(prompts().shown.size(), 1);
        QVERIFY2(prompts().shown.first().contains(fixture) && prompts().shown.first().contains(message),
                 qPrintable(prompts().shown.first()));
        expectRows(10, 16, 8);
    }

    void valuesThatDoNotFitAreShownAfterLoading()
    {
        prompts().chosenFile = FDir.filePath(QStringLiteral("too-high.cfg"));
        QFile file(prompts().chosenFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Indexes in the file count from 0, messages from 1: index 2 is row 2 of the table and
        // "Резервуар 3" in the text. Three values here are too large for their fields: hmax, adr
        // and P4.
        file.write("<configure><tanks><item index=\"2\" active=\"1\" hmax=\"70000\"><adapter type=\"1\" adr=\"300\"/>"
                   "</item></tanks><pumps><item index=\"1\" active=\"1\" P4=\"200\"/></pumps></configure>");
        file.close();
        UserInput::trigger(&window(), QStringLiteral("acLoadFromFile"));
        QCOMPARE(prompts().shown.size(), 1);
        // 16 bits keep 70000 - 65536 = 4464, and that is the value stored.
        const QString hmax = QStringLiteral("Резервуар 3, hmax: 70000 не помещается в поле (int16), записано 4464");
        QVERIFY2(prompts().shown.first().contains(QLatin1Char('\n') + hmax), qPrintable(prompts().shown.first()));
        expectRows(10, 16, 8);
        QVERIFY(!window().busy());

        // Each such cell keeps its mark until it is edited.
        RowTableModel* tanks = editor().tankTable();
        const QModelIndex cell = tanks->index(2, tanks->columnOfField(QStringLiteral("hmax")));
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(), hmax);
        QVERIFY(cell.data(Qt::BackgroundRole).isValid());
        QVERIFY(tanks->isMarked(2, QStringLiteral("adapter_adr")));
        QVERIFY(editor().pumpTable()->isMarked(1, QStringLiteral("P4")));
        // Marks belong to single cells: another field of the same tank and the same field of
        // another tank stay clear.
        QVERIFY(!tanks->isMarked(2, QStringLiteral("hmin")));
        QVERIFY(!tanks->isMarked(1, QStringLiteral("hmax")));
        // An edit clears the mark of its own cell only; adapter_adr in the same row keeps its
        // mark.
        tanks->setData(cell, 2500, Qt::EditRole);
        QVERIFY(!cell.data(Qt::BackgroundRole).isValid());
        QVERIFY(tanks->isMarked(2, QStringLiteral("adapter_adr")));
    }

    // Hmin above Hmax: the question before the write says so and asks again, and the checks
    // list it; a click on it shows the field.
    void stationErrorIsAskedAndListed()
    {
        UserInput::trigger(&window(), QStringLiteral("acIcRead"));
        RowTableModel* tanks = editor().tankTable();
        // Tank 1 was read with an Hmax of 2500, so an Hmin of 5000 breaks the rule that Hmin lies
        // below Hmax.
        tanks->setValue(0, QStringLiteral("hmin"), 5000);
        // The question is refused, so the write stops there and no reload is sent; what was asked
        // stays recorded for the checks below.
        prompts().confirm = false;
        simulator().clearCommands();
        UserInput::trigger(&window(), QStringLiteral("acIcWrite"));
        const QString error = QStringLiteral("Ошибка: Резервуары, Р#1, Hmin: 5000 мм не меньше Hmax 2500 мм");
        QCOMPARE(prompts().confirmations.size(), 1);
        QCOMPARE(StationChecks::lines(prompts().confirmations.first().checks), QStringList {error});
        QVERIFY(!simulator().commands().contains("reload"));

        auto* list = window().findChild<QListWidget*>(QStringLiteral("lstChecks"));
        QVERIFY(list);
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), error);
        // Moves away from the tanks page, so that the click on the error has to bring it back.
        editor().selectTopic(QStringLiteral("Регистрационная информация"));
        window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        // visualItemRect() gives viewport coordinates, so the click goes to the viewport and not
        // to the list itself. The window is shown first so that the item has a real place.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QCOMPARE(editor().captionLabel()->text(), QStringLiteral("Резервуары"));
        const QModelIndex current = editor().tankGrid()->currentIndex();
        QCOMPARE(current.row(), 0);
        // The column is looked up by field name, so the test does not depend on the order of the
        // grid's columns.
        QCOMPARE(current.column(), tanks->columnOfField(QStringLiteral("hmin")));
    }
};

QTEST_MAIN(TestFmMainActions)
#include "test_fm_main_actions.moc"
