// Renders the calibration dialog for the documentation: a horizontal cylinder tank,
// once as opened and once with a failing line marked. Usage: calibration_screenshots <folder>

#include "CalibrationEditor.h"
#include "TfmTankCalibration.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>

#include <cmath>

namespace {

// The error box would block the run; the mark in the text is what the picture shows.
class QuietDialog : public TfmTankCalibration {
public:
    using TfmTankCalibration::TfmTankCalibration;

protected:
    void showInputError(const QString&) override {}
};

// Litres in a horizontal cylinder of the given diameter and length (mm) filled to level.
qint32 cylinderVolume(double level, double diameter, double length)
{
    const double r = diameter / 2;
    const double h = std::clamp(level, 0.0, diameter);
    const double segment = r * r * std::acos((r - h) / r) - (r - h) * std::sqrt(2 * r * h - h * h);
    return qint32(std::lround(segment * length / 1e6));
}

TTankTable cylinderTable()
{
    TTankTable table;
    table.Number = 3;
    table.Loaded = true;
    table.HMax = 2500;
    for (int row = 0; row < TankTable::Points; ++row)
        table.Volumes[size_t(row)] = cylinderVolume(row * TankTable::LevelStep, 2500, 6000);
    return table;
}

void save(QWidget& dialog, const QString& path)
{
    QApplication::processEvents();
    if (!dialog.grab().save(path))
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));

    TTankTable table = cylinderTable();
    {
        QuietDialog dialog(table);
        dialog.show();
        save(dialog, out.filePath(QStringLiteral("calibration.png")));
    }
    {
        QuietDialog dialog(table);
        dialog.show();
        auto* editor = dialog.findChild<CalibrationEditor*>(QStringLiteral("Editor"));
        // A typist's slip half-way up: a digit lost at level 1500.
        const QTextBlock block = editor->document()->findBlockByNumber(150);
        QTextCursor line(block);
        line.setPosition(block.position() + block.text().size() - 2);
        line.deleteChar();
        dialog.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        save(dialog, out.filePath(QStringLiteral("calibration-error.png")));
    }
    return 0;
}
