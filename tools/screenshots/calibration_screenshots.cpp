// Renders the calibration dialog for the documentation: the simulator's first tank, once as
// opened and once with a failing line marked. Usage: calibration_screenshots <folder>

#include "record/TTerminalConfig.h"
#include "record/TankTables.h"
#include "sim/ControllerSimulator.h"
#include "terminal/TTerminal.h"
#include "ui/calibration/CalibrationGrid.h"
#include "ui/calibration/TfmTankCalibration.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>

namespace {

// The error box would block the run; the mark in the text is what the picture shows.
class QuietDialog : public TfmTankCalibration {
public:
    using TfmTankCalibration::TfmTankCalibration;

protected:
    void showInputError(const QString&) override {}
};

// Tank 1's table as the seeded simulator holds it, read over a pty like a real controller's.
TTankTable simulatorTable()
{
    ControllerSimulator simulator(SimulatorOptions {});
    const QString device = simulator.start();
    TTerminal terminal;
    terminal.SetDeviceResolver([device](int) { return device; });
    terminal.SetComPort(1);
    terminal.Open();
    TTerminalConfig config;
    terminal.ReadConfig(config);
    TTankTable table;
    QByteArray bytes;
    terminal.ReadFile(TankTable::FileName, 0, TankTable::Bytes, bytes);
    table.setBytes(bytes);
    table.Number = 1;
    table.Loaded = true;
    table.HMax = config.tanks[0].hmax;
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

    TTankTable table = simulatorTable();
    {
        QuietDialog dialog(table);
        dialog.show();
        save(dialog, out.filePath(QStringLiteral("calibration.png")));
    }
    {
        QuietDialog dialog(table);
        dialog.show();
        auto* grid = dialog.findChild<CalibrationGrid*>(QStringLiteral("Editor"));
        // A typist's slip half-way up: a digit lost at level 1500.
        const QString volume = grid->rows()->volumes().at(150);
        grid->rows()->setVolume(150, volume.left(volume.size() - 1));
        dialog.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        save(dialog, out.filePath(QStringLiteral("calibration-error.png")));
    }
    return 0;
}
