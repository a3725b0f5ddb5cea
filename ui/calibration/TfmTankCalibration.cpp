/*
 * Edits one tank's volumes in a grid, with a curve drawn from the same text. The constructor
 * copies the table into the grid as strings, and typing, pasting and importing work on those
 * strings alone, so cancelling leaves the table as it was. An edit comes back through
 * EditorChange, which drops the error mark and redraws the curve. Saving and exporting both go
 * through checkRows, which turns the grid's text into numbers or shows the failed row; saving then
 * writes the table, exporting a file.
 */
#include "ui/calibration/TfmTankCalibration.h"

#include "base/Failure.h"
#include "base/SafeFile.h"
#include "config/CalibrationCheck.h"
#include "config/CalibrationText.h"
#include "ui/calibration/CalibrationCurveView.h"
#include "ui/calibration/CalibrationGrid.h"
#include "ui/calibration/ImportPreview.h"
#include "ui/fonts/UiFonts.h"
#include "ui/screen/ScreenFit.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

constexpr QSize InitialSize(600, 434);
constexpr QSize MinimumSize(300, 300);
constexpr int EditorWidth = 250;
constexpr int ButtonStripHeight = 47;
constexpr QSize ButtonSize(75, 25);
// Positions inside the strip, which has no layout: the first button spans x 124 to 199, the second
// 209 to 284, so both fit the minimum width of 300, and 14 + 25 leaves 8 of the 47 pixels below
// them.
constexpr QPoint OkButtonAt(124, 14);
constexpr QPoint CancelButtonAt(209, 14);
constexpr int EditorFontPixels = 13;
const QString CsvFilter = QStringLiteral("Таблицы CSV (*.csv *.txt);;Все файлы (*)");

// The size is set whichever font is taken, so without the family the fallback is still drawn at
// the asked pixel size.
QFont fontOr(const QString& family, int pixelSize, const QFont& fallback)
{
    QFont font = QFontDatabase::families().contains(family) ? QFont(family) : fallback;
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

TfmTankCalibration::TfmTankCalibration(TTankTable& table, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , FTable(table)
    , FRowCount(qMax(0, Calibration::rowCount(table.HMax)))
{
    setFont(fontOr(QStringLiteral("Tahoma"), 11, font()));
    setWindowTitle(Calibration::caption(table.Number));
    ScreenFit::resizeWithin(this, InitialSize);
    setMinimumSize(MinimumSize);

    auto* tools = new QWidget(this);
    btnImport = new QPushButton(QStringLiteral("Импорт…"), tools);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnImport->setToolTip(QStringLiteral("Таблица из файла CSV: столбец объёмов или столбцы уровня и объёма"));
    btnExport = new QPushButton(QStringLiteral("Экспорт…"), tools);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setToolTip(QStringLiteral("Таблица в файл CSV: \"уровень;объём\" в строке"));
    auto* toolsLayout = new QHBoxLayout(tools);
    toolsLayout->setContentsMargins(4, 4, 4, 4);
    toolsLayout->addWidget(btnImport);
    toolsLayout->addWidget(btnExport);
    toolsLayout->addStretch(1);

    auto* Panel1 = new QWidget(this);
    auto* splitter = new QSplitter(Qt::Horizontal, Panel1);
    Editor = new CalibrationGrid(splitter);
    Editor->setObjectName(QStringLiteral("Editor"));
    QFont editorFont = fixedPitchFont(QStringLiteral("Courier New"));
    editorFont.setPixelSize(EditorFontPixels);
    Editor->setFont(editorFont);
    Editor->verticalHeader()->setDefaultSectionSize(QFontMetrics(editorFont).height() + 4);
    FCurveView = new CalibrationCurveView(splitter);
    FCurveView->setObjectName(QStringLiteral("CurveView"));
    // The order gives the grid index 0 and the curve index 1, which the collapse and stretch calls
    // below rely on.
    splitter->addWidget(Editor);
    splitter->addWidget(FCurveView);
    splitter->setCollapsible(0, false);
    // Widening the dialog widens the curve; the table keeps its width.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({EditorWidth, InitialSize.width() - EditorWidth});
    auto* panel1Layout = new QVBoxLayout(Panel1);
    panel1Layout->setContentsMargins(0, 0, 0, 0);
    panel1Layout->addWidget(splitter);

    auto* buttonStrip = new QWidget(this);
    buttonStrip->setFixedHeight(ButtonStripHeight);
    btnOk = new QPushButton(QStringLiteral("Сохранить"), buttonStrip);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(QRect(OkButtonAt, ButtonSize));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), buttonStrip);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(QRect(CancelButtonAt, ButtonSize));
    // Enter belongs to the grid; no button is a default button.
    for (QPushButton* button : {btnImport, btnExport, btnOk, btnCancel})
        button->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(Panel1, 1);
    layout->addWidget(buttonStrip);

    QStringList volumes;
    volumes.reserve(FRowCount);
    for (int row = 0; row < FRowCount; ++row)
        volumes.append(QString::number(FTable.Volumes[size_t(row)]));
    Editor->rows()->setVolumes(volumes);
    Editor->resizeColumnToContents(CalibrationRows::LevelColumn);
    Editor->goToRow(0);
    // The edit signal is not connected yet, so the first curve is drawn by hand.
    updateCurve();

    connect(btnOk, &QPushButton::clicked, this, &TfmTankCalibration::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnImport, &QPushButton::clicked, this, &TfmTankCalibration::btnImportClick);
    connect(btnExport, &QPushButton::clicked, this, &TfmTankCalibration::btnExportClick);
    connect(Editor->rows(), &CalibrationRows::volumesEdited, this, &TfmTankCalibration::EditorChange);
    connect(Editor, &CalibrationGrid::pasteRequested, this, &TfmTankCalibration::pasted);
    Editor->setFocus();
}

// The table is written just before the dialog accepts, so false means that it is unchanged.
bool TfmTankCalibration::Execute(TTankTable& table, QWidget* parent)
{
    TfmTankCalibration dialog(table, parent);
    return dialog.exec() == QDialog::Accepted;
}

void TfmTankCalibration::showInputError(const QString& message)
{
    QMessageBox::critical(this, QStringLiteral("Ошибка"), message);
}

std::optional<TableImport::Result> TfmTankCalibration::previewImport(const TableImport::Source& source, int startRow)
{
    // The preview gets the grid's present text, so its column of current volumes includes edits
    // not yet saved.
    ImportPreview preview(source, startRow, Editor->rows()->volumes(), this);
    if (preview.exec() != QDialog::Accepted)
        return std::nullopt;
    return preview.result();
}

QString TfmTankCalibration::chooseImportFile()
{
    return QFileDialog::getOpenFileName(this, QStringLiteral("Импорт градуировочной таблицы"), QString(), CsvFilter);
}

QString TfmTankCalibration::chooseExportFile()
{
    return QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт градуировочной таблицы"),
                                        QStringLiteral("tank%1.csv").arg(FTable.Number), CsvFilter);
}

// On failure values stays as the caller passed it. The row is marked and scrolled to before the
// message box, which blocks, so the user can see it while reading.
bool TfmTankCalibration::checkRows(QVector<qint32>& values)
{
    const Calibration::CalibrationCheck result = Calibration::check(Editor->rows()->volumes(), FRowCount);
    if (!result.passed()) {
        Editor->rows()->setErrorRow(result.failedRow, result.message);
        Editor->goToRow(result.failedRow);
        Editor->setFocus();
        showInputError(result.message);
        return false;
    }
    values = result.values;
    return true;
}

// Nothing is written until the whole grid passes. Rows are then compared one by one, and Modified
// is raised for a real difference: 100, 200, 300 saved as 100, 250, 300 writes one volume, while a
// save that changes no number leaves Modified alone.
void TfmTankCalibration::btnOkClick()
{
    Editor->rows()->setErrorRow(-1, QString());
    QVector<qint32> values;
    if (!checkRows(values))
        return;
    for (int row = 0; row < qMin(FRowCount, TankTable::Points); ++row) {
        const qint32 value = values.at(row);
        if (value != FTable.Volumes[size_t(row)]) {
            FTable.Volumes[size_t(row)] = value;
            FTable.Modified = true;
        }
    }
    accept();
}

void TfmTankCalibration::btnExportClick()
{
    // Only a table that would be saved goes out, so that importing it back always works.
    QVector<qint32> values;
    if (!checkRows(values))
        return;
    const QString fileName = chooseExportFile();
    if (fileName.isEmpty())
        return;
    // A scratch table carries the grid's values to the writer; FTable gives just its HMax and
    // keeps its own volumes.
    TTankTable shown;
    std::copy(values.begin(), values.end(), shown.Volumes.begin());
    try {
        SafeFile::replace(fileName, TableImport::toCsv(shown, FTable.HMax),
                          QStringLiteral("Не удалось записать файл \"%1\""));
    } catch (const Failure& failure) {
        showInputError(failure.message());
    }
}

void TfmTankCalibration::btnImportClick()
{
    const QString fileName = chooseImportFile();
    if (fileName.isEmpty())
        return;
    QString text;
    try {
        text = TableImport::readFile(fileName);
    } catch (const Failure& failure) {
        showInputError(failure.message());
        return;
    }
    importText(text, 0);
}

// A newline at the end does not make a list: "1250\n" is trimmed and goes into the cell as "1250",
// while "1250\n1300" or "0;1250" goes to the preview. Tabs and semicolons are looked for in the
// untrimmed text, so "1250" followed by a tab counts as a table.
void TfmTankCalibration::pasted(const QString& text, int row)
{
    // One value goes into the cell as if typed; more go through the preview.
    if (!text.trimmed().contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\t'))
        && !text.contains(QLatin1Char(';'))) {
        Editor->rows()->setVolume(row, text.trimmed());
        return;
    }
    importText(text, row);
}

// A failed parse or a cancelled preview returns before the grid is touched.
void TfmTankCalibration::importText(const QString& text, int startRow)
{
    TableImport::Source source;
    try {
        source = TableImport::parse(text);
    } catch (const Failure& failure) {
        showInputError(failure.message());
        return;
    }
    const std::optional<TableImport::Result> result = previewImport(source, startRow);
    if (!result)
        return;
    QStringList texts;
    // Rows past the table are cut off: with 100 rows, a result over 98 to 101 yields two texts. A
    // row without a volume still adds an empty text, because the list is laid out from firstRow
    // and a skipped entry would move the later volumes up one level.
    for (int row = result->firstRow; row <= result->lastRow && row < FRowCount; ++row) {
        const auto& volume = result->volumes.at(row);
        texts << (volume ? QString::number(*volume) : QString());
    }
    Editor->rows()->replaceVolumes(result->firstRow, texts);
    Editor->goToRow(result->firstRow);
}

// An edit may have cured the marked row, so the mark goes at once and returns with the next failed
// check.
void TfmTankCalibration::EditorChange()
{
    Editor->rows()->setErrorRow(-1, QString());
    updateCurve();
}

// Takes the raw text, so the curve follows edits before they are checked.
void TfmTankCalibration::updateCurve()
{
    FCurveView->setCurve(Calibration::calibrationCurve(Editor->rows()->volumes(), FRowCount));
}
