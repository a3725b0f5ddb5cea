// The editor's grids used as a user does, in the main window against the simulator: a value
// typed and not yet confirmed is never lost, typing into a clicked cell replaces it, and a
// nozzle names its tank by the tank's number.
#include "config/ConfigFile.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"
#include "tests/support/SimulatedLine.h"
#include "tests/support/SimulatedStation.h"
#include "tests/support/TestWindow.h"
#include "tests/support/UserInput.h"
#include "ui/editor/ConfigEditor.h"
#include "ui/editor/GridView.h"
#include "ui/editor/RowTableModel.h"

#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace UserInput;

namespace {

// Tank 3 of the simulator's station, and what the user types over it.
constexpr int kTankRow = 2;
constexpr int kTyped = 1600;

} // namespace

class TestWindowGrids : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    std::unique_ptr<SimulatedStation> FStation;
    std::unique_ptr<TestWindow> FWindow;

    ConfigEditor& editor() { return FWindow->editor(); }
    bool marked() { return FWindow->windowTitle().endsWith(QLatin1Char('*')); }

    void showTopic(const QString& text)
    {
        QTreeWidget* tree = editor().tree();
        const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        click(tree->viewport(), tree->visualItemRect(found.first()).center());
        QCOMPARE(tree->currentItem(), found.first());
    }

    QRect cellRect(GridView* grid, int row, const QString& field)
    {
        const QModelIndex index = grid->model()->index(row, grid->tableModel()->columnOfField(field));
        grid->scrollTo(index);
        return grid->visualRect(index);
    }

    // The station read, the tank grid on show, Hmax of tank 3 clicked and kTyped typed over it
    // without Enter.
    void typeHmaxWithoutEnter()
    {
        press(Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(editor().tankTable()->rowCount(), 16);
        QVERIFY(!marked());
        showTopic(QStringLiteral("Резервуары"));
        GridView* grid = editor().tankGrid();
        click(grid->viewport(), cellRect(grid, kTankRow, QStringLiteral("hmax")).center());
        QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        type(QString::number(kTyped));
        QVERIFY(editor().tankTable()->intValue(kTankRow, QStringLiteral("hmax")) != kTyped);
    }

private slots:
    void init()
    {
        const QString settings = FDir.filePath(QStringLiteral("tolv_conf.ini"));
        FStation = std::make_unique<SimulatedStation>(settings);
        FWindow = std::make_unique<TestWindow>(settings);
        QVERIFY(FWindow->showActive());
        QVERIFY(FWindow->terminal().Active());
    }

    void cleanup()
    {
        FWindow.reset();
        FStation.reset();
    }

    void typingMarksTheWindowUnsaved()
    {
        typeHmaxWithoutEnter();
        QVERIFY2(marked(), qPrintable(FWindow->windowTitle()));
    }

    // Quitting with a value still in the cell asks, and saving keeps what was typed.
    void quittingSavesWhatIsBeingTyped()
    {
        typeHmaxWithoutEnter();
        const QString fileName = FDir.filePath(QStringLiteral("station.cfg"));
        FWindow->prompts().saveChoice = Prompts::SaveChoice::Save;
        FWindow->prompts().chosenFile = fileName;
        press(Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(FWindow->prompts().saveQuestions.size(), 1);
        QVERIFY(!FWindow->isVisible());
        TTerminalConfig config;
        TankTables tables;
        ConfigDocument::fromFile(fileName).Apply(config, tables, ConfigFile::DefaultLegacyOperPsw);
        QCOMPARE(int(config.tanks[kTankRow].hmax), kTyped);
    }

    // A read over a value still in the cell asks first; kept, the value stays.
    void readingAsksAboutWhatIsBeingTyped()
    {
        typeHmaxWithoutEnter();
        FWindow->prompts().answer = false;
        press(Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(FWindow->prompts().questions.size(), 1);
        QCOMPARE(editor().tankTable()->intValue(kTankRow, QStringLiteral("hmax")), kTyped);
    }

    void switchingPagesKeepsWhatIsBeingTyped()
    {
        typeHmaxWithoutEnter();
        auto* pages = FWindow->findChild<QTabWidget*>(QStringLiteral("pc"));
        click(pages->tabBar(), pages->tabBar()->tabRect(1).center());
        QCOMPARE(pages->currentIndex(), 1);
        QCOMPARE(editor().tankTable()->intValue(kTankRow, QStringLiteral("hmax")), kTyped);
        QVERIFY(marked());
    }

    // A second click on the open cell, wherever it lands, leaves the old value selected, so
    // that typing replaces it; once typing has begun a click places the caret.
    void typingAfterASecondClickReplaces_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("leftEdge");
        QTest::newRow("number, left edge") << QStringLiteral("hmax") << true;
        QTest::newRow("number, middle") << QStringLiteral("hmin") << false;
        QTest::newRow("signed number, left edge") << QStringLiteral("adapter_h0") << true;
    }
    void typingAfterASecondClickReplaces()
    {
        QFETCH(QString, field);
        QFETCH(bool, leftEdge);
        press(Qt::Key_R, Qt::ControlModifier);
        showTopic(QStringLiteral("Резервуары"));
        GridView* grid = editor().tankGrid();
        const QRect cell = cellRect(grid, kTankRow, field);
        const QPoint at = leftEdge ? QPoint(cell.left() + 3, cell.center().y()) : cell.center();
        click(grid->viewport(), cell.center());
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(edit);
        click(edit, edit->mapFrom(grid->viewport(), at));
        QCOMPARE(edit->selectedText(), edit->text());
        type(QStringLiteral("42"));
        click(edit, edit->rect().center());
        QVERIFY(!edit->hasSelectedText());
        press(Qt::Key_Return);
        QCOMPARE(editor().tankTable()->intValue(kTankRow, field), 42);
    }

    // F7 shows the checks whatever they find; an Hmin above Hmax shows as soon as it is entered.
    void checksShowOnAskingAndAfterEachEdit()
    {
        press(Qt::Key_R, Qt::ControlModifier);
        auto* panel = FWindow->findChild<QDockWidget*>(QStringLiteral("StationChecksPanel"));
        auto* summary = panel->findChild<QLabel*>(QStringLiteral("lblChecksSummary"));
        auto* list = panel->findChild<QListWidget*>(QStringLiteral("lstChecks"));
        QVERIFY(!panel->isVisible());
        press(Qt::Key_F7);
        QVERIFY(panel->isVisible());
        QCOMPARE(summary->text(), QStringLiteral("Нет замечаний"));

        showTopic(QStringLiteral("Резервуары"));
        GridView* grid = editor().tankGrid();
        click(grid->viewport(), cellRect(grid, 1, QStringLiteral("hmin")).center());
        type(QStringLiteral("4000"));
        press(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return list->count() == 1; }));
        QCOMPARE(list->item(0)->text(),
                 QStringLiteral("Ошибка: Резервуары, Р#2, Hmin: 4000 мм не меньше Hmax 3990 мм"));
        // Nothing moved under the user's hands, and the record waits for a save or a write.
        QCOMPARE(grid->currentIndex().row(), 1);
        QCOMPARE(summary->text(), QStringLiteral("Ошибок: 1, предупреждений: 0"));
    }

    // Tank 4 switched off by its check box: the nozzles still on it say so by its number.
    void nozzleOnATankSwitchedOffNamesIt()
    {
        press(Qt::Key_R, Qt::ControlModifier);
        showTopic(QStringLiteral("Резервуары"));
        GridView* tanks = editor().tankGrid();
        click(tanks->viewport(), cellRect(tanks, 3, QStringLiteral("active")).center());
        QCOMPARE(editor().tankTable()->intValue(3, QStringLiteral("active")), 0);
        showTopic(QStringLiteral("ТРК"));
        RowTableModel* pumps = editor().pumpTable();
        const auto shown = [pumps](int row, const char* field) {
            return pumps->index(row, pumps->columnOfField(QLatin1String(field))).data().toString();
        };
        QCOMPARE(shown(2, "P1"), QStringLiteral("Р#3 [ДТ]"));
        QCOMPARE(shown(2, "P2"), QStringLiteral("Р#4 (выключен)"));
        QCOMPARE(shown(3, "P1"), QStringLiteral("Р#4 (выключен)"));
        QCOMPARE(shown(3, "P3"), QStringLiteral("-"));
    }
};

QTEST_MAIN(TestWindowGrids)
#include "test_window_grids.moc"
