#include "TfmTankCalibration.h"

#include "CalibrationCheck.h"
#include "CalibrationCurveView.h"
#include "CalibrationEditor.h"
#include "CalibrationText.h"
#include "UiFonts.h"

#include <QFontDatabase>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

constexpr QSize InitialSize(600, 434);
constexpr QSize MinimumSize(300, 300);
constexpr int EditorWidth = 250;
constexpr int ButtonStripHeight = 47;
constexpr QSize ButtonSize(75, 25);
constexpr QPoint OkButtonAt(124, 14);
constexpr QPoint CancelButtonAt(209, 14);
constexpr int LabelRightGap = 5;
constexpr int EditorFontPixels = 13;

QFont fontOr(const QString& family, int pixelSize, const QFont& fallback)
{
    QFont font = QFontDatabase::families().contains(family) ? QFont(family) : fallback;
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

TfmTankCalibration::TfmTankCalibration(TTankTable& table, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint),
      FTable(table),
      FRowCount(Calibration::rowCount(table.HMax))
{
    setFont(fontOr(QStringLiteral("Tahoma"), 11, font()));
    setWindowTitle(Calibration::caption(table.Number));
    resize(InitialSize);
    setMinimumSize(MinimumSize);

    auto* Panel1 = new QWidget(this);
    auto* splitter = new QSplitter(Qt::Horizontal, Panel1);
    Editor = new CalibrationEditor(splitter);
    Editor->setObjectName(QStringLiteral("Editor"));
    QFont editorFont = fixedPitchFont(QStringLiteral("Courier New"));
    editorFont.setPixelSize(EditorFontPixels);
    Editor->setFont(editorFont);
    FCurveView = new CalibrationCurveView(splitter);
    FCurveView->setObjectName(QStringLiteral("CurveView"));
    splitter->addWidget(Editor);
    splitter->addWidget(FCurveView);
    splitter->setCollapsible(0, false);
    // Widening the dialog widens the curve; the text keeps its width.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({EditorWidth, InitialSize.width() - EditorWidth});
    auto* panel1Layout = new QVBoxLayout(Panel1);
    panel1Layout->setContentsMargins(0, 0, 0, 0);
    panel1Layout->addWidget(splitter);

    auto* Panel2 = new QWidget(this);
    Panel2->setFixedHeight(ButtonStripHeight);
    btnOk = new QPushButton(QStringLiteral("Сохранить"), Panel2);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(QRect(OkButtonAt, ButtonSize));
    Button2 = new QPushButton(QStringLiteral("Отмена"), Panel2);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(QRect(CancelButtonAt, ButtonSize));
    // Enter belongs to the editor; neither button is a default button.
    btnOk->setAutoDefault(false);
    Button2->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1, 1);
    layout->addWidget(Panel2);

    QStringList lines;
    for (int row = 0; row < FRowCount; ++row)
        lines.append(Calibration::volumeText(FTable.Volumes[size_t(row)]));
    Editor->setPlainText(lines.join(QLatin1Char('\n')));
    updateCurve();

    connect(btnOk, &QPushButton::clicked, this, &TfmTankCalibration::btnOkClick);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Editor, &QPlainTextEdit::textChanged, this, &TfmTankCalibration::EditorChange);
    connect(Editor, &CalibrationEditor::paintGutter, this,
            &TfmTankCalibration::EditorPaintGutter);
    Editor->setFocus();
}

bool TfmTankCalibration::Execute(TTankTable& table, QWidget* parent)
{
    TfmTankCalibration dialog(table, parent);
    return dialog.exec() == QDialog::Accepted;
}

void TfmTankCalibration::showInputError(const QString& message)
{
    QMessageBox::critical(this, QStringLiteral("Ошибка"), message);
}

void TfmTankCalibration::btnOkClick()
{
    for (int count = Editor->lineCount(); count < FRowCount; ++count)
        Editor->appendLine(QStringLiteral(" "));
    Editor->clearLineInformation();

    const Calibration::CalibrationCheck result = Calibration::check(Editor->lines(), FRowCount);
    for (int row = 0; row < result.values.size(); ++row) {
        if (result.values.at(row))
            Editor->setLineValue(row, *result.values.at(row));
    }
    if (!result.passed()) {
        Editor->setLineError(result.failedRow);
        Editor->moveCaretToLine(result.failedRow);
        Editor->setFocus();
        showInputError(result.message);
        return;
    }

    for (int row = 0; row < qMin(FRowCount, TankTable::Points); ++row) {
        const qint32 value = Editor->lineValue(row);
        if (value != FTable.Volumes[size_t(row)]) {
            FTable.Volumes[size_t(row)] = value;
            FTable.Modified = true;
        }
    }
    accept();
}

void TfmTankCalibration::EditorChange()
{
    Editor->clearLineInformation();
    updateCurve();
}

void TfmTankCalibration::EditorPaintGutter(QPainter* painter)
{
    const CalibrationEditor::GutterRows rows = Editor->gutterRows();
    const int lastRow = Calibration::lastLabelledRow(FRowCount, FTable.HMax);
    const QFontMetrics metrics(painter->font());
    int top = rows.firstTop;
    for (int row = rows.firstRow; row <= lastRow && top < rows.bottom;
         ++row, top += rows.lineHeight) {
        const QString label = Calibration::levelLabel(row * TankTable::LevelStep);
        const int x = CalibrationEditor::GutterWidth - LabelRightGap
                      - metrics.horizontalAdvance(label);
        painter->drawText(QRect(x, top, metrics.horizontalAdvance(label), rows.lineHeight),
                          Qt::AlignLeft | Qt::AlignTop, label);
    }
}

void TfmTankCalibration::updateCurve()
{
    FCurveView->setCurve(Calibration::calibrationCurve(Editor->lines(), FRowCount));
}
