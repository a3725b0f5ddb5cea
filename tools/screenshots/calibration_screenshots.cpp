// Renders the calibration dialog for the documentation: the simulator's first tank, once as
// opened and once with a failing line marked. Usage: calibration_screenshots <folder>

#include "CalibrationEditor.h"
#include "ControllerSimulator.h"
#include "TTerminal.h"
#include "TTerminalConfig.h"
#include "TankTables.h"
#include "TfmTankCalibration.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTextBlock>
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
    ControllerSimulator simulator(SimulatorOptions{});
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
