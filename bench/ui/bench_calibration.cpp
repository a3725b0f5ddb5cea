// The calibration editor with a full table of 400 levels: opening it (built, filled and
// painted), and pasting a certificate of 400 levels (parsed, resampled, previewed, put into
// the grid) then checked as "Сохранить" checks it. Medians of several runs, in ms.

#include "config/CalibrationCheck.h"
#include "ui/calibration/CalibrationGrid.h"
#include "ui/calibration/ImportPreview.h"
#include "ui/calibration/TfmTankCalibration.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 15;

// The preview is built as the user would see it, and taken as accepted.
class AcceptingDialog : public TfmTankCalibration {
public:
    using TfmTankCalibration::TfmTankCalibration;

protected:
    std::optional<TableImport::Result> previewImport(const TableImport::Source& source, int startRow) override
    {
        ImportPreview preview(source, startRow, grid()->rows()->volumes(), this);
        preview.setFactor(QStringLiteral("1000"));
        return preview.result();
    }
};

double medianMs(std::vector<qint64>& ns)
{
    std::nth_element(ns.begin(), ns.begin() + ns.size() / 2, ns.end());
    return ns[ns.size() / 2] / 1e6;
}

// Level and volume in m³ with decimal commas, every 10 mm: 400 levels.
QString certificate()
{
    QString text = QStringLiteral("Уровень, мм\tОбъём, м³\n");
    for (int level = 0; level < 4000; level += 10)
        text += QStringLiteral("%1\t%2\n")
                    .arg(level)
                    .arg(QString::number(level * 12.5 / 1000 + level * level / 1e6, 'f', 4)
                             .replace(QLatin1Char('.'), QLatin1Char(',')));
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TTankTable table;
    table.Number = 1;
    table.Loaded = true;
    table.HMax = 3990;
    for (int j = 0; j < TankTable::Points; ++j)
        table.Volumes[size_t(j)] = 100 * j;
    const QString text = certificate();

    std::vector<qint64> open, paste;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        AcceptingDialog dialog(table);
        dialog.show();
        QApplication::processEvents();
        dialog.grid()->viewport()->repaint();
        open.push_back(timer.nsecsElapsed());

        timer.restart();
        dialog.importText(text, 0);
        const Calibration::CalibrationCheck check =
            Calibration::check(dialog.grid()->rows()->volumes(), dialog.rowCount());
        paste.push_back(timer.nsecsElapsed());
        if (!check.passed() || dialog.grid()->rows()->volumes().at(399) != QStringLiteral("65795")) {
            std::fprintf(stderr, "the pasted table did not pass: %s\n", qPrintable(check.message));
            return 1;
        }
    }
    std::printf("calibration editor, 400 levels: open %.1f ms (target under 100 ms)\n", medianMs(open));
    std::printf("paste of a 400-level certificate with preview and check: %.1f ms (target under 50 ms)\n",
                medianMs(paste));
    return 0;
}
