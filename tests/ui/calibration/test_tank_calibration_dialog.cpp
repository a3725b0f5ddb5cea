// The calibration dialog driven through its widgets, offscreen.

#include "CalibrationCurveView.h"
#include "CalibrationEditor.h"
#include "TfmTankCalibration.h"
#include "UserInput.h"

#include <QApplication>
#include <QFontInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

namespace {

// The dialog with its error box replaced by a list of the messages it would show.
class RecordingDialog : public TfmTankCalibration {
public:
    using TfmTankCalibration::TfmTankCalibration;
    QStringList errors;

protected:
    void showInputError(const QString& message) override { errors.append(message); }
};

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

CalibrationEditor* editorOf(QWidget& dialog)
{
    return dialog.findChild<CalibrationEditor*>(QStringLiteral("Editor"));
}

void clickSave(QWidget& dialog)
{
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
}

void replaceLine(CalibrationEditor* editor, int line, const QString& text)
{
    QTextCursor cursor(editor->document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

} // namespace

class TestTankCalibrationDialog : public QObject {
    Q_OBJECT

private slots:
    void layoutAndCaption();
    void fillsOneLinePerRow_data();
    void fillsOneLinePerRow();
    void saveCopiesChangedValues();
    void unchangedTableKeepsModified_data();
    void unchangedTableKeepsModified();
    void noRowsSavesNothing();
    void deletedLinesStoreZero();
    void errorKeepsDialogOpenAndMarksLine();
    void lineValuesMoveWithTheirLines();
    void gutterCoversVisibleRowsOnly();
    void gutterLabelsOnlyRowsUpToHMax_data();
    void gutterLabelsOnlyRowsUpToHMax();
    void curveFollowsText();
    void executeReportsHowItClosed_data();
    void executeReportsHowItClosed();
};

void TestTankCalibrationDialog::layoutAndCaption()
{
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
    QVERIFY((dialog.geometry().center() - parent.geometry().center()).manhattanLength() < 40);

    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("btnOk"));
    auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("Button2"));
    QCOMPARE(ok->text(), QStringLiteral("Сохранить"));
    QCOMPARE(cancel->text(), QStringLiteral("Отмена"));
    QCOMPARE(ok->geometry(), QRect(124, 14, 75, 25));
    QCOMPARE(cancel->geometry(), QRect(209, 14, 75, 25));
    QCOMPARE(ok->parentWidget()->height(), 47);
    QCOMPARE(ok->parentWidget()->geometry().bottom(), dialog.rect().bottom());

    CalibrationEditor* editor = editorOf(dialog);
    QVERIFY(QFontInfo(editor->font()).fixedPitch());
    QCOMPARE(editor->gutter()->width(), CalibrationEditor::GutterWidth);

    // Shrunk to its minimum, the text keeps room for the gutter and the numbers.
    dialog.resize(dialog.minimumSize());
    QTest::qWait(10);
    QVERIFY(editor->width() >= CalibrationEditor::GutterWidth
                                   + editor->fontMetrics().horizontalAdvance(QStringLiteral("1234567")));
}

void TestTankCalibrationDialog::fillsOneLinePerRow_data()
{
    QTest::addColumn<qint32>("hMax");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("9: one row") << 9 << QStringList{"      7"};
    QTest::newRow("20: three rows") << 20 << QStringList{"      7", "     -8", "1234567"};
    QTest::newRow("-5: one row") << -5 << QStringList{"      7"};
    QTest::newRow("-10: empty") << -10 << QStringList{""};
}

void TestTankCalibrationDialog::fillsOneLinePerRow()
{
    QFETCH(qint32, hMax);
    QFETCH(QStringList, lines);

    TTankTable table = tableOf(hMax, {7, -8, 1234567, 9});
    RecordingDialog dialog(table);
    QCOMPARE(editorOf(dialog)->lines(), lines);
}

void TestTankCalibrationDialog::saveCopiesChangedValues()
{
    TTankTable table = tableOf(30, {0, 100, 200, 300, 999});
    RecordingDialog dialog(table);
    dialog.show();
    replaceLine(editorOf(dialog), 2, QStringLiteral("2 50"));
    clickSave(dialog);

    QVERIFY(dialog.errors.isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QVERIFY(table.Modified);
    QCOMPARE(table.Volumes[2], 250);
    QCOMPARE(table.Volumes[3], 300);
    QCOMPARE(table.Volumes[4], 999); // beyond the rows
}

void TestTankCalibrationDialog::unchangedTableKeepsModified_data()
{
    QTest::addColumn<bool>("modified");
    QTest::newRow("loaded") << false;
    QTest::newRow("changed") << true;
}

void TestTankCalibrationDialog::unchangedTableKeepsModified()
{
    QFETCH(bool, modified);

    TTankTable table = tableOf(5000, {});
    for (int i = 0; i < TankTable::Points; ++i)
        table.Volumes[size_t(i)] = i * 3;
    table.Modified = modified;
    const TTankTable before = table;
    RecordingDialog dialog(table);
    dialog.show();
    clickSave(dialog);

    QVERIFY(dialog.errors.isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(table.Modified, modified);
    QVERIFY(table.Volumes == before.Volumes);
}

void TestTankCalibrationDialog::noRowsSavesNothing()
{
    TTankTable table = tableOf(-10, {5, 1});
    RecordingDialog dialog(table);
    dialog.show();
    QCOMPARE(dialog.rowCount(), 0);
    clickSave(dialog);

    QVERIFY(dialog.errors.isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!table.Modified);
    QCOMPARE(table.Volumes[0], 5);
    QCOMPARE(table.Volumes[1], 1);
}

void TestTankCalibrationDialog::deletedLinesStoreZero()
{
    TTankTable table = tableOf(30, {1, 2, 3, 4});
    RecordingDialog dialog(table);
    dialog.show();
    CalibrationEditor* editor = editorOf(dialog);
    editor->setPlainText(QStringLiteral("1\n2"));
    clickSave(dialog);

    QVERIFY(dialog.errors.isEmpty());
    QCOMPARE(editor->lines(), (QStringList{"1", "2", " ", " "}));
    QCOMPARE(table.Volumes[1], 2);
    QCOMPARE(table.Volumes[2], 0);
    QCOMPARE(table.Volumes[3], 0);
    QVERIFY(table.Modified);
}

void TestTankCalibrationDialog::errorKeepsDialogOpenAndMarksLine()
{
    TTankTable table = tableOf(30, {0, 100, 100, 300});
    const TTankTable before = table;
    RecordingDialog dialog(table);
    dialog.show();
    CalibrationEditor* editor = editorOf(dialog);
    QTextCursor caret(editor->document()->findBlockByNumber(0));
    caret.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 5);
    editor->setTextCursor(caret);

    clickSave(dialog);
    QCOMPARE(dialog.errors, QStringList{"#20: Значение должно быть больше предыдущего"});
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(table.Volumes == before.Volumes);
    QVERIFY(!table.Modified);
    QCOMPARE(editor->errorLine(), 2);
    QCOMPARE(editor->textCursor().blockNumber(), 2);
    QCOMPARE(editor->textCursor().positionInBlock(), 5);
    QCOMPARE(editor->lineValue(1), 100);

    const QTextEdit::ExtraSelection mark = editor->extraSelections().first();
    QCOMPARE(mark.format.background().color(), QColor(128, 0, 0));
    QCOMPARE(mark.format.foreground().color(), QColor(Qt::white));
    QVERIFY(mark.format.property(QTextFormat::FullWidthSelection).toBool());

    // Any typing drops the mark and the stored values; the same text fails the same way.
    QTest::keyClick(editor, Qt::Key_Space);
    QCOMPARE(editor->errorLine(), -1);
    QCOMPARE(editor->lineValue(1), 0);
    clickSave(dialog);
    QCOMPARE(dialog.errors.size(), 2);
    QCOMPARE(dialog.errors.at(1), dialog.errors.at(0));
    QCOMPARE(editor->errorLine(), 2);

    replaceLine(editor, 2, QStringLiteral("200"));
    QCOMPARE(editor->errorLine(), -1);
    clickSave(dialog);
    QCOMPARE(dialog.errors.size(), 2);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(table.Volumes[2], 200);
}

void TestTankCalibrationDialog::lineValuesMoveWithTheirLines()
{
    CalibrationEditor editor;
    editor.setPlainText(QStringLiteral("10\n20\n30"));
    editor.setLineValue(1, 20);
    editor.setLineValue(2, 30);

    QTextCursor(editor.document()).insertText(QStringLiteral("5\n"));
    QCOMPARE(editor.lineValue(1), 0);
    QCOMPARE(editor.lineValue(2), 20);
    QCOMPARE(editor.lineValue(3), 30);

    editor.clearLineInformation();
    QCOMPARE(editor.lineValue(3), 0);
}

void TestTankCalibrationDialog::gutterCoversVisibleRowsOnly()
{
    TTankTable table = tableOf(3990, {});
    RecordingDialog dialog(table);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    CalibrationEditor* editor = editorOf(dialog);
    QCOMPARE(dialog.rowCount(), 400);

    editor->verticalScrollBar()->setValue(editor->verticalScrollBar()->maximum());
    const CalibrationEditor::GutterRows rows = editor->gutterRows();
    const int visible = (rows.bottom - rows.firstTop) / rows.lineHeight + 1;
    QVERIFY(rows.firstRow > 0);
    QVERIFY(visible < 100);
    QVERIFY(rows.firstRow + visible >= 399);

    // Each row's place in the gutter is where its line of text is drawn.
    for (int row = rows.firstRow; row < 400; ++row) {
        const QTextCursor at(editor->document()->findBlockByNumber(row));
        QCOMPARE(editor->cursorRect(at).top(),
                 rows.firstTop + (row - rows.firstRow) * rows.lineHeight);
    }
}

void TestTankCalibrationDialog::gutterLabelsOnlyRowsUpToHMax_data()
{
    QTest::addColumn<qint32>("hMax");
    QTest::addColumn<bool>("labelled");

    QTest::newRow("0: level 0 labelled") << 0 << true;
    QTest::newRow("-5: one row, no label") << -5 << false;
}

void TestTankCalibrationDialog::gutterLabelsOnlyRowsUpToHMax()
{
    QFETCH(qint32, hMax);
    QFETCH(bool, labelled);

    TTankTable table = tableOf(hMax, {7});
    RecordingDialog dialog(table);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QWidget* gutter = editorOf(dialog)->gutter();
    const QImage image = gutter->grab().toImage();
    const QRgb face = gutter->palette().color(QPalette::Button).rgb();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ink += image.pixel(x, y) != face;
    }
    QCOMPARE(ink > 0, labelled);
    QCOMPARE(editorOf(dialog)->lines(), QStringList{"      7"});
}

void TestTankCalibrationDialog::curveFollowsText()
{
    TTankTable table = tableOf(20, {0, 10, 20});
    RecordingDialog dialog(table);
    auto* view = dialog.findChild<CalibrationCurveView*>(QStringLiteral("CurveView"));
    QCOMPARE(view->curve().points.size(), 3);
    QCOMPARE(view->curve().points.at(2).volume, std::optional<qint32>(20));
    QCOMPARE(view->curve().failedRow, -1);

    replaceLine(editorOf(dialog), 1, QStringLiteral("x"));
    QCOMPARE(view->curve().points.at(1).volume, std::nullopt);
    QCOMPARE(view->curve().failedRow, 1);

    replaceLine(editorOf(dialog), 1, QStringLiteral("25"));
    QCOMPARE(view->curve().points.at(1).volume, std::optional<qint32>(25));
    QCOMPARE(view->curve().failedRow, 2);
}

void TestTankCalibrationDialog::executeReportsHowItClosed_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("result");
    QTest::addColumn<qint32>("volume1");

    QTest::newRow("Сохранить") << "btnOk" << true << 15;
    QTest::newRow("Отмена") << "Button2" << false << 10;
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
        replaceLine(editorOf(*dialog), 1, QStringLiteral("15"));
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        if (how == QLatin1String("Esc"))
            UserInput::press(Qt::Key_Escape);
        else
            UserInput::click(dialog->findChild<QPushButton*>(how));
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    watchdog.start(5000);
    QCOMPARE(TfmTankCalibration::Execute(table, nullptr), result);
    QVERIFY(watchdog.isActive());
    QCOMPARE(table.Volumes[1], volume1);
    QCOMPARE(table.Modified, result);
}

QTEST_MAIN(TestTankCalibrationDialog)
#include "test_tank_calibration_dialog.moc"
