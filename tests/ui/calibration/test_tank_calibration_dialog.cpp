// The calibration dialog driven as a user drives it, offscreen: clicks, then keys to whatever
// has the focus.

#include "tests/support/UserInput.h"
#include "ui/calibration/CalibrationCurveView.h"
#include "ui/calibration/CalibrationGrid.h"
#include "ui/calibration/ImportPreview.h"
#include "ui/calibration/TfmTankCalibration.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using UserInput::press;
using UserInput::type;

namespace {

// The dialog with its error box replaced by a list of the messages it would show, and its
// file dialogs by a name set beforehand.
class RecordingDialog : public TfmTankCalibration {
public:
    using TfmTankCalibration::TfmTankCalibration;
    // Grows by one entry per refused save, in the order the messages came. Tests compare the whole
    // list or its size, so an extra or missing message fails them too.
    QStringList errors;
    // Answers both the import and the export chooser, so it has to be set before btnImport or
    // btnExport is clicked.
    QString fileName;

protected:
    // Records and returns at once, with no modal box to answer, so the test goes on right after
    // the click that caused the error.
    void showInputError(const QString& message) override { errors.append(message); }
    QString chooseImportFile() override { return fileName; }
    QString chooseExportFile() override { return fileName; }
};

// Volumes[i] belongs to level 10 * i mm, so {0, 100} means 0 l at level 0 and 100 l at 10 mm.
// Elements past the given volumes keep what a new TTankTable holds. There is no bounds check:
// volumes must not be longer than the table's own array.
TTankTable tableOf(qint32 hMax, const QVector<qint32>& volumes, qint32 number = 1)
{
    TTankTable table;
    table.Number = number;
    table.Loaded = true;
    table.HMax = hMax;
    for (int i = 0; i < volumes.size(); ++i)
        table.Volumes[size_t(i)] = volumes.at(i);
    return table;
}

// 0, 10, 20, … for every row: a table that passes.
TTankTable risingTable(qint32 hMax)
{
    // Volumes are filled for all TankTable::Points whatever hMax is; hMax decides how many of them
    // the grid shows. Each volume equals its own level, row 123 holding 1230, so a value that
    // moved to another row is easy to see in a failure.
    TTankTable table = tableOf(hMax, {});
    for (int i = 0; i < TankTable::Points; ++i)
        table.Volumes[size_t(i)] = 10 * i;
    return table;
}

// Looked up by object name, so renaming the widget breaks the lookup. The callers use the result
// without a null check.
CalibrationGrid* gridOf(QWidget& dialog)
{
    return dialog.findChild<CalibrationGrid*>(QStringLiteral("Editor"));
}

// Reads the text in the grid, not the table behind the dialog, so edits that have not been saved
// are included. An empty cell gives an empty string.
QStringList volumesOf(QWidget& dialog)
{
    return gridOf(dialog)->rows()->volumes();
}

// name is the button's object name, such as "btnOk", not the text on it.
void clickButton(QWidget& dialog, const char* name)
{
    UserInput::click(dialog.findChild<QPushButton*>(QLatin1String(name)));
}

// Shown, active and with the grid's current cell on row.
void showAt(RecordingDialog& dialog, int row)
{
    // Showing and activating come first because a widget gets the keyboard focus only in an active
    // window, and the keys sent later go to the focus widget.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    gridOf(dialog)->goToRow(row);
    gridOf(dialog)->setFocus();
}

// The preview of a paste or an import, answered with the factor and "Вставить".
void insertWithFactor(QObject* context, const QString& factor, QString* summary = nullptr)
{
    // Has to be called before the key or click that opens the preview: that call does not return
    // until the preview is closed, so the answer must already be waiting. The summary is read
    // after the factor is set and therefore describes the values as converted. The string behind
    // summary must live until the preview has been answered.
    UserInput::whenModal<ImportPreview>(context, [factor, summary](ImportPreview* preview) {
        preview->setFactor(factor);
        if (summary)
            *summary = preview->findChild<QLabel*>(QStringLiteral("lblSummary"))->text();
        UserInput::click(preview->findChild<QPushButton*>(QStringLiteral("btnInsert")));
    });
}

} // namespace

// Each slot builds its own table and dialog, so the slots do not depend on one another. The
// clipboard is shared by the whole process, which is why a slot that pastes first sets its own
// text. The dialog writes to the caller's table when it is saved; the table is declared before the
// dialog so that it outlives it.
class TestTankCalibrationDialog : public QObject {
    Q_OBJECT

private slots:
    void cubicMetresGuessTheirFactor();
    void factorGuess_data();
    void factorGuess();
    void layoutAndCaption();
    void fillsOneRowPerLevel_data();
    void fillsOneRowPerLevel();
    void keysNeverShiftTheTable();
    void emptyLevelIsRefused();
    void errorKeepsDialogOpenAndMarksRow();
    void unchangedTableKeepsModified_data();
    void unchangedTableKeepsModified();
    void noRowsSavesNothing();
    void certificatePastesThroughThePreview();
    void oneColumnPastesFromTheCurrentLevel();
    void copyGivesTheSelectedRange();
    void exportThenImportGivesTheSameTable();
    void curveFollowsGrid();
    void executeReportsHowItClosed_data();
    void executeReportsHowItClosed();
};

void TestTankCalibrationDialog::layoutAndCaption()
{
    // Hmax 100 gives 11 rows, so row 10 below is the last one, level 100. The default number 1 is
    // what puts "Р#1" in the caption.
    TTankTable table = tableOf(100, {});
    QWidget parent;
    parent.setGeometry(50, 50, 700, 540); // inside the offscreen screen, which clamps
    parent.show();
    RecordingDialog dialog(table, &parent);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Р#1: Градуировочная таблица"));
    QCOMPARE(dialog.minimumSize(), QSize(300, 300));
    QCOMPARE(dialog.height(), 434);
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // Manhattan length is |dx| + |dy|, so the two offsets from the parent's centre together must
    // stay under 40 pixels; exact centring is not required.
    QVERIFY((dialog.geometry().center() - parent.geometry().center()).manhattanLength() < 40);

    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("btnOk"));
    auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("btnCancel"));
    QCOMPARE(ok->text(), QStringLiteral("Сохранить"));
    QCOMPARE(cancel->text(), QStringLiteral("Отмена"));
    // Button positions are relative to the panel that holds them. The first ends at 124 + 75 =
    // 199, which leaves a gap of 10 before the second at 209.
    QCOMPARE(ok->geometry(), QRect(124, 14, 75, 25));
    QCOMPARE(cancel->geometry(), QRect(209, 14, 75, 25));
    QCOMPARE(ok->parentWidget()->height(), 47);
    // The panel's geometry is in dialog coordinates, so equal bottoms mean that it sits flush with
    // the lower edge.
    QCOMPARE(ok->parentWidget()->geometry().bottom(), dialog.rect().bottom());
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("btnImport"))->text(), QStringLiteral("Импорт…"));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("btnExport"))->text(), QStringLiteral("Экспорт…"));

    CalibrationGrid* grid = gridOf(dialog);
    // QFontInfo tells about the font really found on the machine, whereas QFont would only repeat
    // what was asked for.
    QVERIFY(QFontInfo(grid->font()).fixedPitch());
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Уровень, мм"));
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Объём, л"));
    QVERIFY(!grid->accessibleName().isEmpty());
    // A screen reader reads the level and the volume from the cells themselves.
    QCOMPARE(grid->model()->index(10, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("100"));
    QVERIFY(!(grid->model()->flags(grid->model()->index(10, 0)) & Qt::ItemIsEditable));
}

// The row counts agree with hMax / 10 + 1 in integer division, which cuts towards zero: 9 gives 0
// + 1 = 1, 20 gives 3, -5 gives 0 + 1 = 1 and -10 gives -1 + 1 = 0.
void TestTankCalibrationDialog::fillsOneRowPerLevel_data()
{
    QTest::addColumn<qint32>("hMax");
    QTest::addColumn<QStringList>("volumes");

    QTest::newRow("9: one row") << 9 << QStringList {QStringLiteral("7")};
    QTest::newRow("20: three rows") << 20
                                    << QStringList {QStringLiteral("7"), QStringLiteral("-8"),
                                                    QStringLiteral("1234567")};
    QTest::newRow("-5: one row") << -5 << QStringList {QStringLiteral("7")};
    QTest::newRow("-10: none") << -10 << QStringList {};
}

void TestTankCalibrationDialog::fillsOneRowPerLevel()
{
    QFETCH(qint32, hMax);
    // Four volumes for at most three rows: the 9 must not appear in any case. -8 would break a
    // rising table, yet it is shown as it is, because filling the grid does not check the values.
    TTankTable table = tableOf(hMax, {7, -8, 1234567, 9});
    RecordingDialog dialog(table);
    QTEST(volumesOf(dialog), "volumes");
    const QAbstractItemModel* rows = gridOf(dialog)->model();
    for (int row = 0; row < rows->rowCount(); ++row)
        QCOMPARE(rows->index(row, 0).data().toString(), QString::number(10 * row));
}

// The extra Enter and the deleted line that once moved every later volume.
void TestTankCalibrationDialog::keysNeverShiftTheTable()
{
    // Hmax 2500 gives 251 rows, and the cursor starts on row 123, level 1230.
    TTankTable table = risingTable(2500);
    RecordingDialog dialog(table);
    showAt(dialog, 123);
    const QStringList before = volumesOf(dialog);

    // Return stores the typed text and steps down from 123 to 124; two more Returns only step, to
    // 126. Up goes back to 125, where Delete empties the cell and leaves the row in place. Insert
    // and Ctrl+Down must change no volume at all.
    type(QStringLiteral("1235"));
    press(Qt::Key_Return);
    QCOMPARE(gridOf(dialog)->currentIndex().row(), 124);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    QCOMPARE(gridOf(dialog)->currentIndex().row(), 126);
    press(Qt::Key_Up);
    press(Qt::Key_Delete);
    press(Qt::Key_Insert);
    press(Qt::Key_Down, Qt::ControlModifier);

    QStringList expected = before;
    // Two cells differ from the start: the one typed into and the one cleared. Comparing the full
    // list proves that the other 249 stayed where they were.
    expected[123] = QStringLiteral("1235");
    expected[125] = QString();
    QCOMPARE(volumesOf(dialog), expected);
    QCOMPARE(gridOf(dialog)->model()->rowCount(), 251);
    // The last level would be the first to lose its volume if an inserted row pushed the others
    // down.
    QCOMPARE(volumesOf(dialog).constLast(), QStringLiteral("2500"));
}

void TestTankCalibrationDialog::emptyLevelIsRefused()
{
    TTankTable table = risingTable(2500);
    RecordingDialog dialog(table);
    showAt(dialog, 123);
    press(Qt::Key_Delete);
    clickButton(dialog, "btnOk");

    // The message names the level, 1230, and not the row, 123.
    QCOMPARE(dialog.errors, QStringList {QStringLiteral("#1230: нет значения")});
    QVERIFY(dialog.isVisible());
    // The table still has its old volume although the cell is empty: a refused save writes nothing
    // back.
    QCOMPARE(table.Volumes[123], 1230);
    QVERIFY(!table.Modified);
    // The click went to the button, so the dialog has to bring both the cursor and the focus back
    // to the faulty cell for the user to type at once.
    QCOMPARE(gridOf(dialog)->currentIndex().row(), 123);
    QVERIFY(UserInput::focusIsIn(gridOf(dialog)));
}

void TestTankCalibrationDialog::errorKeepsDialogOpenAndMarksRow()
{
    // Volumes must rise strictly. Row 2 repeats the 100 of row 1, so level 20 is the first to
    // fail.
    TTankTable table = tableOf(30, {0, 100, 100, 300});
    const TTankTable before = table;
    RecordingDialog dialog(table);
    showAt(dialog, 0);

    clickButton(dialog, "btnOk");
    QCOMPARE(dialog.errors, QStringList {QStringLiteral("#20: Значение должно быть больше предыдущего")});
    QVERIFY(dialog.isVisible());
    // Rejected is also the result of a dialog that has not been closed yet, so this shows that the
    // save did not accept it.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(table.Volumes == before.Volumes);
    CalibrationRows* rows = gridOf(dialog)->rows();
    QCOMPARE(rows->errorRow(), 2);
    QCOMPARE(gridOf(dialog)->currentIndex().row(), 2);
    QCOMPARE(rows->index(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(128, 0, 0));
    QCOMPARE(rows->index(2, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    // The marked cell carries the same words as the error box, so the reason can still be read
    // after the box is gone.
    QCOMPARE(rows->index(2, 1).data(Qt::ToolTipRole).toString(), dialog.errors.first());

    // Saving again unchanged fails the same way; any edit drops the mark.
    clickButton(dialog, "btnOk");
    QCOMPARE(dialog.errors.size(), 2);
    QCOMPARE(dialog.errors.at(1), dialog.errors.at(0));
    gridOf(dialog)->setFocus();
    // The failed save left the cursor on row 2, so the letters land there. The grid takes them as
    // typed; it is the next save that refuses them.
    type(QStringLiteral("abc"));
    press(Qt::Key_Return);
    // The mark is gone as soon as the edit is stored, before anything is checked again by a save.
    QCOMPARE(rows->errorRow(), -1);
    clickButton(dialog, "btnOk");
    QCOMPARE(dialog.errors.last(), QStringLiteral("#20: Ошибка ввода"));

    // Return moved the cursor on after "abc", so it has to be put back on row 2.
    gridOf(dialog)->goToRow(2);
    gridOf(dialog)->setFocus();
    // The space is dropped when the text is read: "2 00" becomes 200, which lies between its
    // neighbours 100 and 300 and lets the table pass.
    type(QStringLiteral("2 00"));
    press(Qt::Key_Return);
    clickButton(dialog, "btnOk");
    // Still the three earlier messages, so this last save added none.
    QCOMPARE(dialog.errors.size(), 3);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(table.Volumes[2], 200);
    QVERIFY(table.Modified);
}

void TestTankCalibrationDialog::unchangedTableKeepsModified_data()
{
    QTest::addColumn<bool>("modified");
    QTest::newRow("loaded") << false;
    QTest::newRow("changed") << true;
}

// A save without edits must neither set Modified nor clear it. A table that was already changed
// before the dialog opened has to stay marked as changed.
void TestTankCalibrationDialog::unchangedTableKeepsModified()
{
    QFETCH(bool, modified);
    TTankTable table = risingTable(5000);
    table.Modified = modified;
    const TTankTable before = table;
    RecordingDialog dialog(table);
    showAt(dialog, 0);
    clickButton(dialog, "btnOk");

    QVERIFY(dialog.errors.isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(table.Modified, modified);
    QVERIFY(table.Volumes == before.Volumes);
}

void TestTankCalibrationDialog::noRowsSavesNothing()
{
    // Hmax -10 gives no rows. The volumes 5 and 1 fall, so they would be refused if they were
    // checked; with no rows there is nothing to check or to write, and the save is accepted.
    TTankTable table = tableOf(-10, {5, 1});
    RecordingDialog dialog(table);
    dialog.show();
    QCOMPARE(dialog.rowCount(), 0);
    clickButton(dialog, "btnOk");

    QVERIFY(dialog.errors.isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!table.Modified);
    QCOMPARE(table.Volumes[0], 5);
}

// A certificate every 50 mm in m³ with decimal commas, pasted from a spreadsheet.
void TestTankCalibrationDialog::certificatePastesThroughThePreview()
{
    TTankTable table = tableOf(200, {});
    RecordingDialog dialog(table);
    // The cursor is on row 7 on purpose. The pasted text has a column of levels, and these decide
    // where the volumes go, so filling still begins at row 0.
    showAt(dialog, 7);
    QApplication::clipboard()->setText(QStringLiteral("Уровень, мм\tОбъём, м³\n0\t0,000\n50\t0,1204\n100\t0,3400\n"
                                                      "150\t0,6100\n200\t0,9000\n"));
    QString summary;
    insertWithFactor(this, QStringLiteral("1000"), &summary);
    press(Qt::Key_V, Qt::ControlModifier);

    // Times 1000 the source gives 0, 120.4, 340, 610 and 900 l. Between 0 and 50 mm each row adds
    // 24.08, between 50 and 100 mm 43.92. Levels 10 to 90 are therefore not whole, which makes the
    // nine rounded values, and the largest correction is the 0.4 at level 50. From 100 mm up the
    // steps are 54 and 58, so nothing is rounded there.
    QCOMPARE(summary, QStringLiteral("Уровни 0–200 мм, значений: 21; между точками источника (5) - линейная "
                                     "интерполяция; округлено до целых: 9, наибольшая поправка 0,4; пропущено "
                                     "строк заголовка: 1"));
    const QStringList volumes = volumesOf(dialog);
    QCOMPARE(volumes.size(), 21);
    // Level 40 is 96.32 and becomes 96. Level 60 is 120.4 + 43.92 = 164.32 and becomes 164;
    // starting from the rounded 120 would give 163.92, the same whole number.
    QCOMPARE(volumes.mid(0, 7),
             (QStringList {QStringLiteral("0"), QStringLiteral("24"), QStringLiteral("48"), QStringLiteral("72"),
                           QStringLiteral("96"), QStringLiteral("120"), QStringLiteral("164")}));
    QCOMPARE(volumes.at(20), QStringLiteral("900"));
    clickButton(dialog, "btnOk");
    QVERIFY(dialog.errors.isEmpty());
    QCOMPARE(table.Volumes[5], 120);
    QCOMPARE(table.Volumes[6], 164);
}

// m³ with decimals pasted and inserted as offered: the preview has guessed the factor and says so.
void TestTankCalibrationDialog::cubicMetresGuessTheirFactor()
{
    TTankTable table = tableOf(200, {});
    RecordingDialog dialog(table);
    showAt(dialog, 0);
    QApplication::clipboard()->setText(QStringLiteral("0\t0,000\n100\t0,3400\n200\t0,9000\n"));
    QString factor;
    QString said;
    // The factor is read and left alone, so the volumes checked below come from the guess itself.
    // Capturing the locals by reference works because the key press that opens the preview returns
    // after the preview has closed.
    UserInput::whenModal<ImportPreview>(this, [&factor, &said](ImportPreview* preview) {
        factor = preview->findChild<QComboBox*>(QStringLiteral("cbFactor"))->currentText();
        said = preview->findChild<QLabel*>(QStringLiteral("lblFactorGuess"))->text();
        UserInput::click(preview->findChild<QPushButton*>(QStringLiteral("btnInsert")));
    });
    press(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(factor, QStringLiteral("1000"));
    QVERIFY2(said.contains(QStringLiteral("м³")), qPrintable(said));
    QCOMPARE(volumesOf(dialog).at(10), QStringLiteral("340"));
    QCOMPARE(volumesOf(dialog).at(20), QStringLiteral("900"));
}

// Neither sign is enough alone: 81,5 has a decimal part but stays in litres, and 1, 2, 3 are small
// but whole and also keep the factor 1.
void TestTankCalibrationDialog::factorGuess_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("factor");
    QTest::newRow("m³ with decimals") << QStringLiteral("0,5\n1,25\n") << QStringLiteral("1000");
    QTest::newRow("litres") << QStringLiteral("81,5\n92\n103\n") << QStringLiteral("1");
    QTest::newRow("whole small numbers") << QStringLiteral("1\n2\n3\n") << QStringLiteral("1");
}

void TestTankCalibrationDialog::factorGuess()
{
    QFETCH(QString, text);
    QFETCH(QString, factor);
    // The guess needs just the parsed text, so it is tested without opening a dialog.
    QCOMPARE(ImportPreview::guessedFactor(TableImport::parse(text)), factor);
}

void TestTankCalibrationDialog::oneColumnPastesFromTheCurrentLevel()
{
    TTankTable table = risingTable(90);
    RecordingDialog dialog(table);
    // Row 8 is level 80. The three values fall on 80, 90 and 100, and Hmax 90 leaves no row for
    // the third. 81,5 is rounded to 82, and row 7 above the cursor keeps its 70.
    showAt(dialog, 8);
    QApplication::clipboard()->setText(QStringLiteral("81,5\n92\n103\n"));
    insertWithFactor(this, QStringLiteral("1"));
    press(Qt::Key_V, Qt::ControlModifier);

    // Level 110 is above Hmax: it is not pasted, nothing moves.
    QCOMPARE(volumesOf(dialog).mid(7),
             (QStringList {QStringLiteral("70"), QStringLiteral("82"), QStringLiteral("92")}));
    QCOMPARE(volumesOf(dialog).size(), 10);

    // One value is put into the cell as typed, without a preview.
    RecordingDialog single(table);
    // The first dialog was not saved, so the table still has its rising volumes and this one
    // starts from 70 in row 7.
    showAt(single, 7);
    QApplication::clipboard()->setText(QStringLiteral("75"));
    press(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(volumesOf(single).at(7), QStringLiteral("75"));
}

void TestTankCalibrationDialog::copyGivesTheSelectedRange()
{
    TTankTable table = risingTable(3990);
    RecordingDialog dialog(table);
    showAt(dialog, 1230 / 10);
    // The cursor starts in the volume column. Left puts it on the level, and the two Shift moves
    // then stretch the selection to two columns and two rows. The copied text has a tab between
    // columns and a line end after each row, the last included.
    press(Qt::Key_Left);
    press(Qt::Key_Right, Qt::ShiftModifier);
    press(Qt::Key_Down, Qt::ShiftModifier);
    press(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1230\t1230\n1240\t1240\n"));
}

void TestTankCalibrationDialog::exportThenImportGivesTheSameTable()
{
    QTemporaryDir folder;
    TTankTable table = risingTable(1000);
    // 501 instead of 500 makes one volume differ from its level, so mixing up the two columns
    // would show. It still lies between 490 and 510, so the table keeps rising.
    table.Volumes[50] = 501;
    RecordingDialog dialog(table);
    showAt(dialog, 0);
    dialog.fileName = folder.filePath(QStringLiteral("tank1.csv"));
    clickButton(dialog, "btnExport");
    QFile file(dialog.fileName);
    // Opened without the Text flag, so the line ends arrive as the bytes in the file and "\r\n"
    // can be checked.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray csv = file.readAll();
    QVERIFY(csv.startsWith("0;0\r\n10;10\r\n"));
    QVERIFY(csv.contains("\r\n500;501\r\n"));
    // Levels 0 to 1000 make 101 rows, each with its own line end and no heading line.
    QCOMPARE(csv.count('\n'), 101);

    // The same Hmax gives the same number of rows, while the volumes are not those of the first
    // table, so what the last comparison finds must have come from the file.
    TTankTable other = tableOf(1000, {});
    RecordingDialog second(other);
    showAt(second, 0);
    second.fileName = dialog.fileName;
    insertWithFactor(this, QStringLiteral("1"));
    clickButton(second, "btnImport");
    QCOMPARE(volumesOf(second), volumesOf(dialog));
}

void TestTankCalibrationDialog::curveFollowsGrid()
{
    TTankTable table = tableOf(20, {0, 10, 20});
    RecordingDialog dialog(table);
    // The dialog is not shown in this test: the curve follows the grid's data and needs neither
    // painting nor a save.
    auto* view = dialog.findChild<CalibrationCurveView*>(QStringLiteral("CurveView"));
    QCOMPARE(view->curve().points.size(), 3);
    QCOMPARE(view->curve().points.at(2).volume, std::optional<qint32>(20));
    QCOMPARE(view->curve().failedRow, -1);

    // Text that is not a number leaves the point in the curve without a volume, so the number of
    // points does not change.
    gridOf(dialog)->rows()->setVolume(1, QStringLiteral("x"));
    QCOMPARE(view->curve().points.at(1).volume, std::nullopt);
    QCOMPARE(view->curve().failedRow, 1);

    // 25 is fine after 0, but the 20 that follows is now too small. The failed row is the later
    // one, 2, not the row just edited.
    gridOf(dialog)->rows()->setVolume(1, QStringLiteral("25"));
    QCOMPARE(view->curve().points.at(1).volume, std::optional<qint32>(25));
    QCOMPARE(view->curve().failedRow, 2);
}

// volume1 is what the caller's table must have at level 10 afterwards: the typed 15 if saved, the
// original 10 if not.
void TestTankCalibrationDialog::executeReportsHowItClosed_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("result");
    QTest::addColumn<qint32>("volume1");

    QTest::newRow("Сохранить") << "btnOk" << true << 15;
    QTest::newRow("Отмена") << "btnCancel" << false << 10;
    QTest::newRow("Esc") << "Esc" << false << 10;
}

void TestTankCalibrationDialog::executeReportsHowItClosed()
{
    QFETCH(QString, how);
    QFETCH(bool, result);
    QFETCH(qint32, volume1);

    TTankTable table = tableOf(10, {0, 10});
    // As a user closes it: Esc to whatever has the focus, or a click on a button.
    UserInput::whenModal<TfmTankCalibration>(this, [how](TfmTankCalibration* dialog) {
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // Down goes from level 0 to level 10, whose volume the test checks. Return stores the 15
        // before the dialog is closed, so the cancelled cases really do have an edit to throw
        // away.
        press(Qt::Key_Down);
        type(QStringLiteral("15"));
        press(Qt::Key_Return);
        if (how == QLatin1String("Esc"))
            press(Qt::Key_Escape);
        else
            UserInput::click(dialog->findChild<QPushButton*>(how));
    });
    // Execute blocks until the dialog closes. If the steps above fail to close it, the timer does
    // so after 5 seconds and the test fails instead of hanging.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    watchdog.start(5000);
    QCOMPARE(TfmTankCalibration::Execute(table, nullptr), result);
    // A single-shot timer is no longer active once it has fired, so this proves that the dialog
    // was closed by the user's steps and not by the timer.
    QVERIFY(watchdog.isActive());
    QCOMPARE(table.Volumes[1], volume1);
    // The table started unmodified, so a cancelled edit must leave it that way and a saved one
    // must mark it.
    QCOMPARE(table.Modified, result);
}

QTEST_MAIN(TestTankCalibrationDialog)
#include "test_tank_calibration_dialog.moc"
