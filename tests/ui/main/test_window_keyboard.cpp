// The main window driven as a user drives it, against the simulator: clicks on widgets, then
// keys and the wheel through the window to whatever has the focus.
#include "sim/ControllerSimulator.h"
#include "terminal/TTerminal.h"
#include "tests/support/SimulatedLine.h"
#include "tests/support/SimulatedStation.h"
#include "tests/support/TestWindow.h"
#include "tests/support/UserInput.h"
#include "ui/editor/ConfigEditor.h"
#include "ui/editor/GridView.h"
#include "ui/editor/RowTableModel.h"
#include "ui/main/MessageBoxPrompts.h"
#include "ui/main/QtTranslations.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

#include <memory>

using namespace UserInput;

// Plays a user's mouse and keyboard against a complete window talking to a simulated station.
// Before each test init() builds a new station and a new window on the same settings path and
// requires an open terminal; cleanup() takes both down again. The tests reach their starting point
// through the helpers: showPage() picks a tab, showTopic() a tree entry, clickCell() a grid cell,
// and readTheStation() fills the tables the grids show. From there input goes to the focused
// widget, so a test first makes sure where the focus is.
class TestWindowKeyboard : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Owned per test: created in init() before the window and released in cleanup() after it.
    std::unique_ptr<SimulatedStation> FStation;
    std::unique_ptr<TestWindow> FWindow;

    ConfigEditor& editor() { return FWindow->editor(); }

    // A failing QCOMPARE or QVERIFY in a helper returns from the helper alone. The test that
    // called it is marked failed but runs on, so later failures may only follow from the first.
    void showPage(const QString& caption)
    {
        auto* pages = FWindow->findChild<QTabWidget*>(QStringLiteral("pc"));
        // Tabs are found by caption, not by position, so a reordered page bar does not disturb the
        // tests. A caption that is not there clicks nothing and fails at the comparison below.
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->tabText(i) == caption)
                click(pages->tabBar(), pages->tabBar()->tabRect(i).center());
        }
        QCOMPARE(pages->tabText(pages->currentIndex()), caption);
    }

    void showTopic(const QString& text)
    {
        QTreeWidget* tree = editor().tree();
        // Without MatchRecursive findItems() looks at top-level entries alone and would miss
        // topics nested below them.
        const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        click(tree->viewport(), tree->visualItemRect(found.first()).center());
        QCOMPARE(tree->currentItem(), found.first());
    }

    // Clicks the cell; in the tank grid its editor opens and takes the focus.
    void clickCell(GridView* grid, int row, const QString& field)
    {
        // The row counts in the view's own model, while the column is looked up by field name, so
        // tests need not know the order of the columns.
        const QModelIndex index = grid->model()->index(row, grid->tableModel()->columnOfField(field));
        // visualRect() of a cell scrolled out of sight lies outside the viewport, and the click
        // would miss it.
        grid->scrollTo(index);
        click(grid->viewport(), grid->visualRect(index).center());
        QCOMPARE(grid->currentIndex(), index);
    }

    // Fills the tables from the simulator with Ctrl+R. The data actions are enabled on
    // "Конфигурация" alone, so that page has to come first. The checks follow the key press
    // without waiting: the read must be complete when press() returns.
    void readTheStation()
    {
        showPage(QStringLiteral("Конфигурация"));
        press(Qt::Key_R, Qt::ControlModifier);
        // A prompt would mean the read met an error or a question; its text becomes the failure
        // message.
        QVERIFY2(FWindow->prompts().shown.isEmpty(), qPrintable(FWindow->prompts().shown.join(QLatin1Char('\n'))));
        QCOMPARE(editor().tankTable()->rowCount(), 16);
    }

private slots:
    // The file dialog test looks for the button "Отмена", a text that comes from Qt's own
    // translations.
    void initTestCase() { QVERIFY2(installQtTranslations(*qApp), "qt6-translations-l10n is not installed"); }

    void init()
    {
        const QString settings = FDir.filePath(QStringLiteral("tolv_conf.ini"));
        FStation = std::make_unique<SimulatedStation>(settings);
        FWindow = std::make_unique<TestWindow>(settings);
        // Key presses go to the active window, so a window that is merely visible is not enough.
        QVERIFY(FWindow->showActive());
        QVERIFY(FWindow->terminal().Active());
    }

    void cleanup()
    {
        // The window goes first, while the station its terminal is connected to still exists.
        FWindow.reset();
        FStation.reset();
    }

    void enterSendsTheCommandLine_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Enter") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::NoModifier);
        // Qt reports the two Enter keys as different codes, and the keypad one also carries a
        // modifier, so a handler that compares with Key_Return alone would pass the first row and
        // fail this one.
        QTest::newRow("keypad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }
    void enterSendsTheCommandLine()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        showPage(QStringLiteral("Терминал"));
        auto* line = FWindow->findChild<QComboBox*>(QStringLiteral("cbTx"));
        // The command line has the focus as soon as the page is shown.
        QVERIFY(focusIsIn(line));
        // Forgets what the window sent while it was starting, so a "help" found below comes from
        // the typing in this test.
        FStation->simulator().clearCommands();
        type(QStringLiteral("help"));
        press(key, modifiers);
        // The line travels to the simulator and its echo comes back through the event loop, so
        // both the command and the log are waited for, not checked at once.
        QVERIFY(waitUntil([&] { return FStation->simulator().commands().contains("help"); }));
        QCOMPARE(line->currentText(), QString());
        auto* log = FWindow->findChild<QPlainTextEdit*>(QStringLiteral("mLog"));
        QVERIFY(waitUntil([&] { return log->toPlainText().contains(QLatin1String("help")); }));
    }

    void upAndDownWalkTheHistory()
    {
        showPage(QStringLiteral("Терминал"));
        auto* line = FWindow->findChild<QComboBox*>(QStringLiteral("cbTx"));
        for (const QString& command : {QStringLiteral("help"), QStringLiteral("ver")}) {
            type(command);
            press(Qt::Key_Return);
        }
        QStringList seen;
        // The newest command comes first. Up gives "ver", then "help", and the third Up stays on
        // "help", the oldest. Down returns to "ver", and one more Down leaves the list for the
        // empty line.
        for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down}) {
            press(key);
            seen << line->currentText();
        }
        QCOMPARE(seen, (QStringList {QStringLiteral("ver"), QStringLiteral("help"), QStringLiteral("help"),
                                     QStringLiteral("ver"), QStringLiteral("")}));
    }

    void arrowsAndWheelLeaveChoicesAlone()
    {
        readTheStation();
        showTopic(QStringLiteral("Резервуары"));
        GridView* grid = editor().tankGrid();
        RowTableModel* tanks = editor().tankTable();
        // The choices of the three rows the arrows pass, kept to be compared after the keys and
        // the wheel.
        QList<QVariant> types;
        for (int row = 0; row < 3; ++row)
            types << tanks->value(row, QStringLiteral("adapter_type"));

        clickCell(grid, 0, QStringLiteral("adapter_type"));
        // The click has opened the cell's combo box. Left to itself it would take Down as "next
        // choice" and change the adapter type instead of moving to the next row.
        QVERIFY(qobject_cast<QComboBox*>(QApplication::focusWidget()));
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QCOMPARE(grid->currentIndex().row(), 2);
        QCOMPARE(grid->currentIndex().column(), tanks->columnOfField(QStringLiteral("adapter_type")));
        // Left has to leave the open editor as well; the neighbouring column is "hmax".
        press(Qt::Key_Left);
        QCOMPARE(grid->currentIndex().column(), tanks->columnOfField(QStringLiteral("hmax")));

        // The wheel over the open choice scrolls the grid and changes nothing.
        FWindow->resize(FWindow->width(), 300);
        clickCell(grid, 2, QStringLiteral("adapter_type"));
        // The scroll range appears once the smaller window has been laid out; before that there is
        // nothing to scroll and the wheel check would prove nothing.
        QVERIFY(waitUntil([&] { return grid->verticalScrollBar()->maximum() > 0; }));
        QWidget* box = QApplication::focusWidget();
        QVERIFY(qobject_cast<QComboBox*>(box));
        const int scrolled = grid->verticalScrollBar()->value();
        // The wheel is sent to the combo box itself, not to the grid, since that is the widget
        // under the pointer that could swallow it and step through its choices.
        wheel(box, -1);
        QVERIFY(grid->verticalScrollBar()->value() > scrolled);

        QList<QVariant> after;
        for (int row = 0; row < 3; ++row)
            after << tanks->value(row, QStringLiteral("adapter_type"));
        QCOMPARE(after, types);
        // Moving through the grid is no edit: nothing asks to be saved.
        QVERIFY2(!FWindow->windowTitle().endsWith(QLatin1Char('*')), qPrintable(FWindow->windowTitle()));
    }

    // The counterpart of the test above: a typed letter does change the choice, and Tab stores it
    // in the table.
    void typingChoosesAChoice()
    {
        readTheStation();
        showTopic(QStringLiteral("Резервуары"));
        clickCell(editor().tankGrid(), 0, QStringLiteral("adapter_type"));
        type(QStringLiteral("С"));
        press(Qt::Key_Tab);
        // The table holds the number of the choice, not its caption.
        QCOMPARE(editor().tankTable()->value(0, QStringLiteral("adapter_type")).toInt(), 3);
    }

    void tabLeavesTheGridAfterItsLastCell()
    {
        readTheStation();
        showTopic(QStringLiteral("Виды топлива"));
        GridView* grid = editor().fuelGrid();
        // "name" in the last row is the end of the Tab order within the grid, so the next Tab must
        // hand the focus on instead of wrapping round to the first cell.
        clickCell(grid, grid->model()->rowCount() - 1, QStringLiteral("name"));
        QVERIFY(focusIsIn(grid));
        press(Qt::Key_Tab);
        QVERIFY2(!focusIsIn(grid), QApplication::focusWidget()->metaObject()->className());
        // Going back enters the grid at the row it was left from, not at the top.
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(focusIsIn(grid));
        QCOMPARE(grid->currentIndex().row(), grid->model()->rowCount() - 1);

        // Shift+Tab leaves before the first cell the same way.
        clickCell(grid, 0, QStringLiteral("npp"));
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(!focusIsIn(grid));
    }

    void numbersOutOfTheFieldsRangeAreRefused()
    {
        readTheStation();
        showTopic(QStringLiteral("Резервуары"));
        clickCell(editor().tankGrid(), 0, QStringLiteral("hmax"));
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(cell);
        // Selects the number read from the station, so that typing replaces it and does not extend
        // it.
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("40000"));
        // Each digit is judged as it is typed. 4, 40, 400 and 4000 are within the range; a fifth
        // digit would make 40000, above 32767, so it is refused and 4000 stays.
        QCOMPARE(cell->text(), QStringLiteral("4000"));
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Целое число от -32768 до 32767"));
        // Enter takes the cell's text into the table, which shows that the refused digit has not
        // spoiled the rest of the entry.
        press(Qt::Key_Return);
        QCOMPARE(editor().tankTable()->value(0, QStringLiteral("hmax")).toInt(), 4000);
    }

    // The window's own file dialog, as the message-box prompts show it over the window.
    void saveDialogIsRussianAndAsksBeforeReplacing()
    {
        // The real prompts, built here for the window; the window's own ones in these tests record
        // what they are asked in a list.
        MessageBoxPrompts dialogs(FWindow.get(), FWindow->windowTitle());
        QString startFolder;
        QString buttons;
        bool asksBeforeReplacing = false;
        // Has to be armed before chooseFile(), which does not return until the dialog is closed.
        // The findings are kept in locals and checked after it.
        whenModal<QFileDialog>(this, [&](QFileDialog* dialog) {
            startFolder = dialog->directory().absolutePath();
            QPushButton* cancel = nullptr;
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                buttons += button->text() + QLatin1Char(' ');
                if (button->text() == QStringLiteral("Отмена"))
                    cancel = button;
            }
            asksBeforeReplacing = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            // The dialog must be closed even if no button carries the Russian text, or
            // chooseFile() would wait on. The missing text is then reported by the check of the
            // buttons below.
            if (cancel)
                click(cancel);
            else
                dialog->reject();
        });
        QCOMPARE(dialogs.chooseFile(Prompts::FileKind::Save, QString()), QString());

        // The documents folder may be named by the system and yet not exist, as on a bare build
        // machine; the dialog is then expected to start in the home folder.
        QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(documents).isDir())
            documents = QDir::homePath();
        QCOMPARE(startFolder, QDir(documents).absolutePath());
        QVERIFY2(buttons.contains(QStringLiteral("Отмена")), qPrintable(buttons));
        QVERIFY(asksBeforeReplacing);
    }

    void settingsPagesScrollInASmallWindow()
    {
        FWindow->resize(FWindow->width(), 260);
        showTopic(QStringLiteral("Принтер"));
        auto* lowest = FWindow->findChild<QLineEdit*>(QStringLiteral("ePrinterAdr"));
        QScrollArea* area = nullptr;
        // Climbs from the field to the nearest scroll area around it, so the test does not depend
        // on how the page nests its widgets.
        for (QWidget* w = lowest; w && !area; w = w->parentWidget())
            area = qobject_cast<QScrollArea*>(w);
        QVERIFY(area);
        QVERIFY(waitUntil([area] { return area->verticalScrollBar()->maximum() > 0; }));
        wheel(area->viewport(), -5, QPoint(area->viewport()->width() - 5, 5));
        const QRect shown = area->viewport()->rect();
        // The field's corner is translated into the viewport's coordinates; its whole rectangle
        // must be in view, not just a part.
        QVERIFY(shown.contains(QRect(lowest->mapTo(area->viewport(), QPoint()), lowest->size())));
    }

    // Each key of the menus reaches its action with the focus in a text field, a grid cell
    // and the console, and the field keeps its text. On "Терминал" the data actions are off,
    // as on every page but "Конфигурация".
    void keysReachTheirActionsFromEveryField_data()
    {
        // The console row passes this list as it stands, and it is compared with a sorted one, so
        // the names here have to stay in alphabetical order.
        const QStringList always {QStringLiteral("acCheck"), QStringLiteral("acConfig"), QStringLiteral("acKeys"),
                                  QStringLiteral("acManual"), QStringLiteral("acQuit")};
        const QStringList data {QStringLiteral("acExportPdf"),    QStringLiteral("acHistory"),
                                QStringLiteral("acIcRead"),       QStringLiteral("acIcWrite"),
                                QStringLiteral("acLoadFromFile"), QStringLiteral("acPrint"),
                                QStringLiteral("acSaveAs"),       QStringLiteral("acWriteToFile")};
        QTest::addColumn<QString>("place");
        QTest::addColumn<QStringList>("reached");
        QStringList all = always + data;
        all.sort();
        QTest::newRow("text field") << "text" << all;
        QTest::newRow("grid cell") << "cell" << all;
        QTest::newRow("console") << "console" << always;
    }
    void keysReachTheirActionsFromEveryField()
    {
        QFETCH(QString, place);
        QFETCH(QStringList, reached);
        readTheStation();
        if (place == QLatin1String("text")) {
            showTopic(QStringLiteral("Регистрационная информация"));
            click(FWindow->findChild<QLineEdit*>(QStringLiteral("eAzsInfoOrg")));
        } else if (place == QLatin1String("cell")) {
            showTopic(QStringLiteral("Резервуары"));
            clickCell(editor().tankGrid(), 0, QStringLiteral("hmax"));
        } else {
            showPage(QStringLiteral("Терминал"));
            type(QStringLiteral("help"));
        }
        QWidget* focused = QApplication::focusWidget();
        auto* box = qobject_cast<QComboBox*>(focused);
        // With the focus on the console's combo box the text is held by the line edit inside it; a
        // text field or an open grid cell is a line edit itself.
        QLineEdit* field = box ? box->lineEdit() : qobject_cast<QLineEdit*>(focused);
        QVERIFY2(field, focused ? focused->metaObject()->className() : "no focus");
        const QString text = field->text();

        QStringList tried;
        for (QAction* action : FWindow->actions()) {
            // Disabled actions are passed over, not failed. This is how the console row ends up
            // with the five names of the first list.
            if (action->shortcut().isEmpty() || !action->isEnabled())
                continue;
            // Only whether the key arrives: the handlers would open dialogs.
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            // Must come after the disconnect, which removes each connection to the signal and
            // would take the spy's along.
            QSignalSpy triggered(action, &QAction::triggered);
            const QKeyCombination keys = action->shortcut()[0];
            press(keys.key(), keys.keyboardModifiers());
            // Two actions sharing a key make it ambiguous, and Qt then triggers neither: the count
            // would be 0.
            QVERIFY2(triggered.count() == 1, qPrintable(action->objectName()));
            QCOMPARE(QApplication::focusWidget(), focused);
            QCOMPARE(field->text(), text);
            tried << action->objectName();
        }
        // The window lists its actions in its own order, so both sides are compared sorted.
        tried.sort();
        QCOMPARE(tried, reached);
    }

    void toolbarButtonsAreLabelled()
    {
        auto* toolbar = FWindow->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
        QStringList tips;
        for (QAction* action : toolbar->actions()) {
            // Separators have a widget too, but no label to check.
            QWidget* button = toolbar->widgetForAction(action);
            if (action->isSeparator() || !qobject_cast<QToolButton*>(button))
                continue;
            QVERIFY(!button->accessibleName().isEmpty());
            tips << button->toolTip();
        }
        // The order is that of the buttons on the bar, and each tip ends with the key that does
        // the same.
        QCOMPARE(tips, (QStringList {QStringLiteral("Открыть файл конфигурации (Ctrl+O)"),
                                     QStringLiteral("Сохранить конфигурацию в файл (Ctrl+S)"),
                                     QStringLiteral("Связь (Ctrl+Shift+L)"),
                                     QStringLiteral("Считать из контроллера (Ctrl+R)"),
                                     QStringLiteral("Загрузить в контроллер (Ctrl+Shift+W)"),
                                     QStringLiteral("История станций (Ctrl+Shift+B)")}));
    }

    void textFieldsRefuseWhatWindows1251CannotHold()
    {
        showTopic(QStringLiteral("Регистрационная информация"));
        auto* organization = FWindow->findChild<QLineEdit*>(QStringLiteral("eAzsInfoOrg"));
        click(organization);
        QCOMPARE(QApplication::focusWidget(), organization);
        // The euro sign and the number sign both have a byte in Windows-1251, the Chinese
        // character has none: of seven characters typed, six stay.
        type(QStringLiteral("АЗС\u20ac\u4e2d№1"));
        QCOMPARE(organization->text(), QStringLiteral("АЗС\u20ac№1"));
        QVERIFY(QToolTip::isVisible());
    }
};

QTEST_MAIN(TestWindowKeyboard)
#include "test_window_keyboard.moc"
