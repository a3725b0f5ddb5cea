// Renders, against the simulator, the window whose title says "*" after two edits and the
// question before the write with its differences. The window is taken from the screen, so
// that a window manager's title bar shows. Usage: write_screenshots <folder>

#include "config/ConfigDiff.h"
#include "sim/ControllerSimulator.h"
#include "ui/editor/ConfigEditor.h"
#include "ui/editor/GridView.h"
#include "ui/editor/RowTableModel.h"
#include "ui/main/MessageBoxPrompts.h"
#include "ui/main/TfmMain.h"
#include "ui/write/WriteConfirmation.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

namespace {

void settle(int ms = 600)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void saveFramed(QWidget& window, const QString& path)
{
    settle();
    const QRect frame = window.frameGeometry();
    const QPixmap picture =
        QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (!picture.save(path))
        qFatal("cannot write %s", qPrintable(path));
}

void edit(RowTableModel* table, int row, const char* field, const QVariant& value)
{
    table->setData(table->index(row, table->columnOfField(QLatin1String(field))), value, Qt::EditRole);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));

    ControllerSimulator simulator(SimulatorOptions {});
    const QString device = simulator.start();
    QTemporaryDir work;
    const QString settings = work.filePath(QStringLiteral("tolv_conf.ini"));
    QFile file(settings);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(settings));
    file.write("[conn]\nport=7\n[ports]\nCOM7=" + QFile::encodeName(device) + "\n");
    file.close();

    // The question before the write is taken as a picture and answered "Отмена".
    class PicturePrompts : public MessageBoxPrompts {
    public:
        explicit PicturePrompts(QString path)
            : MessageBoxPrompts(nullptr, QString())
            , FPath(std::move(path))
        {
        }
        bool confirmWrite(const ConfigDifferences& differences) override
        {
            WriteConfirmation dialog(differences);
            dialog.show();
            // The window manager's title bar cannot draw the dialog's Cyrillic title.
            settle();
            if (!dialog.grab().save(FPath))
                qFatal("cannot write the confirmation's picture");
            return false;
        }

    private:
        QString FPath;
    } prompts(out.filePath(QStringLiteral("write-confirmation.png")));

    TfmMain::Options options;
    options.settingsPath = settings;
    options.backupFolder = work.filePath(QStringLiteral("backups"));
    options.prompts = &prompts;
    TfmMain window(options);
    window.move(40, 40);
    window.show();
    window.acIcReadExecute();

    ConfigEditor& editor = window.editor();
    editor.selectTopic(QStringLiteral("Резервуары"));
    edit(editor.tankTable(), 0, "hmax", 2400);
    edit(editor.fuelTable(), 2, "name", QStringLiteral("АИ-95-К5"));
    saveFramed(window, out.filePath(QStringLiteral("main-unsaved.png")));
    window.acIcWriteExecute();
    return 0;
}
