// Shows the editor filled with the simulator's seeded station and saves each page as
// <folder>/editor-<page>.png. Usage: editor_screenshots <folder>
#include "record/ConfigImage.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"
#include "sim/StationSeed.h"
#include "ui/editor/ConfigEditor.h"
#include "ui/fonts/UiFonts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTextStream>

// Builds a ConfigEditor from seeded data, without a controller, and grabs it once per topic. The
// order matters: the image is decoded into config, the editor is built on it, and ConfigToControls
// fills the widgets before the window is shown. The exit code is 2 without a folder, 1 at the
// first picture that cannot be saved, otherwise 0.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: editor_screenshots <folder>\n";
        return 2;
    }
    // Set before any widget is built, so that the editor is laid out in this font from the start.
    QApplication::setFont(windowFont());

    TTerminalConfig config;
    TankTables tables;
    ConfigImage::toConfig(StationSeed::configImage(), config);
    ConfigEditor editor(config, tables);
    editor.resize(760, 420);
    editor.ConfigToControls();
    editor.show();

    const struct {
        const char* topic;
        const char* file;
    } shots[] = {
        {"Регистрационная информация", "azsinfo"},
        {"Виды топлива", "fuel"},
        {"Резервуары", "tank"},
        {"ТРК", "pump"},
        {"Модем", "modem"},
        {"Принтер", "printer"},
        {"WWW", "www"},
        {"Хост", "host"},
        {"Пользователи", "users"},
    };
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // The topic picks the page by its Cyrillic title, while the Latin name goes into the file
    // name: "tank" gives editor-tank.png.
    for (const auto& shot : shots) {
        editor.selectTopic(QString::fromUtf8(shot.topic));
        // Let the layout and the scroll bars settle.
        QElapsedTimer settle;
        settle.start();
        // Events are handled for at least 200 ms, in slices of up to 20 ms; a plain sleep would
        // leave the repaint undone.
        while (settle.elapsed() < 200)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        const QString path = folder.filePath(QStringLiteral("editor-%1.png").arg(QString::fromLatin1(shot.file)));
        if (!editor.grab().save(path)) {
            QTextStream(stderr) << "cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
