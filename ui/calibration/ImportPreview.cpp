/*
 * Previews a parsed table before the caller stores it: resamples the source with the factor in the
 * box, sets the new volumes beside the current ones and keeps the outcome for the caller to read
 * after acceptance. Each change of the factor runs the whole calculation again from the unchanged
 * source, so factors do not accumulate. Insertion is enabled when a result exists and at least one
 * of its rows lies inside the current table; otherwise the summary says why not.
 */
#include "ui/calibration/ImportPreview.h"

#include "base/Failure.h"
#include "ui/screen/ScreenFit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr QSize kSize(460, 480);

// Accepts a comma or a point as the decimal mark and drops spaces: "1 000,5" becomes 1000.5, while
// "1,000" is 1, not a thousand. Text that is no number, zero and negatives give nothing, which
// update() reports.
std::optional<double> factorValue(QString text)
{
    text.remove(QLatin1Char(' '));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok && value > 0 ? std::optional<double>(value) : std::nullopt;
}

} // namespace

ImportPreview::ImportPreview(const TableImport::Source& source, int startRow, const QStringList& current,
                             QWidget* parent)
    : QDialog(parent)
    , FSource(source)
    , FStartRow(startRow)
    , FCurrent(current)
{
    setObjectName(QStringLiteral("ImportPreview"));
    setWindowTitle(QStringLiteral("Вставка градуировочной таблицы"));
    auto* layout = new QVBoxLayout(this);

    auto* form = new QFormLayout;
    cbFactor = new QComboBox(this);
    cbFactor->setObjectName(QStringLiteral("cbFactor"));
    cbFactor->setEditable(true);
    cbFactor->addItems({QStringLiteral("1"), QStringLiteral("1000"), QStringLiteral("0,001")});
    cbFactor->setToolTip(QStringLiteral("Объёмы умножаются на это число: 1000 переводит м³ в литры"));
    cbFactor->setAccessibleName(QStringLiteral("Множитель объёмов"));
    form->addRow(QStringLiteral("Множитель объёмов:"), cbFactor);
    layout->addLayout(form);
    lblFactorGuess = new QLabel(this);
    lblFactorGuess->setObjectName(QStringLiteral("lblFactorGuess"));
    lblFactorGuess->setWordWrap(true);
    layout->addWidget(lblFactorGuess);

    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);
    layout->addWidget(lblSummary);

    grPreview = new QTableWidget(0, 3, this);
    grPreview->setObjectName(QStringLiteral("grPreview"));
    grPreview->setHorizontalHeaderLabels(
        {QStringLiteral("Уровень, мм"), QStringLiteral("Сейчас"), QStringLiteral("Будет")});
    grPreview->verticalHeader()->hide();
    grPreview->verticalHeader()->setDefaultSectionSize(grPreview->fontMetrics().height() + 4);
    grPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grPreview->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grPreview, 1);

    auto* buttons = new QDialogButtonBox(this);
    btnInsert = buttons->addButton(QStringLiteral("Вставить"), QDialogButtonBox::AcceptRole);
    btnInsert->setObjectName(QStringLiteral("btnInsert"));
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Volumes in m³ stored as they are would be 0 or 1 litre each: the numbers choose the factor.
    const QString guess = guessedFactor(source);
    // Set before the signal is connected, so the first calculation is the explicit update() at the
    // end of the constructor.
    cbFactor->setEditText(guess);
    if (guess != QLatin1String("1"))
        lblFactorGuess->setText(QStringLiteral("Множитель %1 выбран по числам: объёмы дробные и меньше 100, "
                                               "как в м³; в таблицу идут литры")
                                    .arg(guess));
    lblFactorGuess->setVisible(!lblFactorGuess->text().isEmpty());
    connect(cbFactor, &QComboBox::currentTextChanged, this, &ImportPreview::update);
    ScreenFit::resizeWithin(this, kSize);
    update();
}

// A point without a volume is passed over. One volume of 100 or more settles it as "1" whatever
// the rest hold: 12.5 and 80 give "1000", 12.5 and 100 give "1", 12 and 80 give "1".
QString ImportPreview::guessedFactor(const TableImport::Source& source)
{
    constexpr double CubicMetresBelow = 100;
    bool fractions = false;
    for (const TableImport::Source::Point& point : source.points) {
        if (!point.volume)
            continue;
        if (*point.volume >= CubicMetresBelow)
            return QStringLiteral("1");
        fractions = fractions || *point.volume != std::floor(*point.volume);
    }
    return fractions ? QStringLiteral("1000") : QStringLiteral("1");
}

void ImportPreview::setFactor(const QString& text)
{
    cbFactor->setEditText(text);
    // The explicit call covers text equal to what the box already holds, which sends no change
    // signal.
    update();
}

// Hides QWidget::update(): within this class the name means recalculating, not repainting. The old
// result goes first, so a bad factor or a failed resample leaves none behind and the insert button
// disabled.
void ImportPreview::update()
{
    FResult.reset();
    grPreview->setRowCount(0);
    const std::optional<double> factor = factorValue(cbFactor->currentText());
    QString summary;
    if (!factor) {
        summary = QStringLiteral("Множитель должен быть положительным числом");
    } else {
        try {
            FResult = TableImport::resample(FSource, *factor, FStartRow);
            summary = FResult->summary(FSource);
        } catch (const Failure& failure) {
            summary = failure.message();
        }
    }
    if (FResult) {
        const int rowCount = int(FCurrent.size());
        QList<int> shown;
        int above = 0;
        // Volumes are indexed by absolute row, not from firstRow. With 100 current rows and a
        // result over rows 98 to 101, rows 98 and 99 are shown, and 100 and 101 are counted if
        // they hold a volume.
        for (int row = FResult->firstRow; row <= FResult->lastRow; ++row) {
            if (row < rowCount)
                shown << row;
            else
                above += FResult->volumes.at(row) ? 1 : 0;
        }
        grPreview->setRowCount(int(shown.size()));
        for (int at = 0; at < shown.size(); ++at) {
            const int row = shown.at(at);
            const auto& volume = FResult->volumes.at(row);
            grPreview->setItem(at, 0, new QTableWidgetItem(QString::number(row * TankTable::LevelStep)));
            grPreview->setItem(at, 1, new QTableWidgetItem(FCurrent.at(row)));
            grPreview->setItem(at, 2, new QTableWidgetItem(volume ? QString::number(*volume) : QString()));
        }
        if (above > 0)
            summary += QStringLiteral("; выше Hmax, не вставляются: %1").arg(above);
        // A result wholly above the table has nothing to insert, so it is dropped and the button
        // goes off.
        if (grPreview->rowCount() == 0) {
            FResult.reset();
            summary += QStringLiteral("; ни один уровень не входит в таблицу");
        }
    }
    lblSummary->setText(summary);
    btnInsert->setEnabled(FResult.has_value());
}
