// Shows the main window as the program does, drives it a little and saves PNG pictures of
// both pages, of the terminal log's menu and of the connection dialog with its port list;
// then the window as --demo starts it, after a read from the demo controller, and its
// connection dialog with the user's own settings file. Meant to run under Xvfb against the
// simulator, with HOME pointed somewhere disposable:
//   tolv_conf_screenshots SETTINGS_FILE OUTPUT_FOLDER

#include "settings/SettingsLocation.h"
#include "ui/connection/TfmConn.h"
#include "ui/editor/ConfigEditor.h"
#include "ui/main/MessageBoxPrompts.h"
#include "ui/main/TfmMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <cstdio>

namespace {

// A failure is told on stderr and fails the run, rather than wait for a click on its box.
class ReportingPrompts : public MessageBoxPrompts {
public:
    ReportingPrompts()
        : MessageBoxPrompts(nullptr, QString())
    {
    }
    void showFailure(const QString& text) override
    {
        std::fprintf(stderr, "failed: %s\n", qPrintable(text));
        failed = true;
    }
    bool failed = false;
};

TfmMain::Options optionsWith(ReportingPrompts& prompts, const QString& settingsPath)
{
    TfmMain::Options options;
    options.settingsPath = settingsPath;
    options.prompts = &prompts;
    return options;
}

void settle(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool save(QWidget* window, const QString& path)
{
    // The X server's pixels, so the picture is what the screen shows.
    const QPixmap picture = window->screen()->grabWindow(window->winId());
    const bool saved = picture.save(path, "PNG");
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
    return saved;
}

// The screen under the window, so that a popup open over it is in the picture.
bool saveArea(QWidget* window, const QString& path)
{
    const QRect area = window->frameGeometry();
    const QPixmap picture = window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const bool saved = picture.save(path, "PNG");
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
    return saved;
}

void typeLine(QComboBox* commandLine, const QString& text)
{
    commandLine->setEditText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(commandLine->lineEdit(), &enter);
    settle(700);
}

// Takes the connection dialog's picture once it is up, then cancels it.
void saveConnectionDialog(TfmMain& window, const QString& path, bool& ok)
{
    QTimer::singleShot(600, &window, [&window, path, &ok] {
        auto* dialog = window.findChild<TfmConn*>();
        if (!dialog) {
            ok = false;
            return;
        }
        ok = save(dialog, path) && ok;
        dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    });
    window.acConfigExecute();
}

// The window as a newcomer's first start shows it: on the demo controller, after a read.
bool takeDemoPictures(const QDir& out)
{
    ReportingPrompts prompts;
    TfmMain::Options options = optionsWith(prompts, SettingsLocation::userFile());
    options.startPort = TfmMain::StartPort::Demo;
    TfmMain window(options);
    window.show();
    settle(800);
    window.acIcReadExecute();
    bool ok = !prompts.failed;
    settle(300);
    std::printf("demo status bar: %s\n", qPrintable(window.findChild<QLabel*>(QStringLiteral("PortStatus"))->text()));
    ok = save(&window, out.filePath(QStringLiteral("demo-read.png"))) && ok;
    saveConnectionDialog(window, out.filePath(QStringLiteral("connection-dialog-demo.png")), ok);
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QLatin1String(SettingsLocation::ApplicationName));
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SETTINGS_FILE OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QString settingsPath = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));

    ReportingPrompts prompts;
    TfmMain window(optionsWith(prompts, settingsPath));
    window.show();
    settle(800);
    const QString status = window.findChild<QLabel*>(QStringLiteral("PortStatus"))->text();
    std::printf("status bar: %s\n", qPrintable(status));

    bool ok = save(&window, out.filePath(QStringLiteral("main-configuration.png")));

    // The tank grid as "Считать из контроллера" leaves it.
    window.acIcReadExecute();
    ok = !prompts.failed && ok;
    window.editor().selectTopic(QStringLiteral("Резервуары"));
    settle(300);
    ok = save(&window, out.filePath(QStringLiteral("main-read-tanks.png"))) && ok;
    window.editor().selectTopic(QStringLiteral("Регистрационная информация"));

    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("pc"));
    pages->setCurrentIndex(1);
    auto* commandLine = window.findChild<QComboBox*>(QStringLiteral("cbTx"));
    typeLine(commandLine, QStringLiteral("help"));
    typeLine(commandLine, QStringLiteral("rdfile config 0 96"));
    typeLine(commandLine, QStringLiteral("версия"));
    commandLine->setEditText(QStringLiteral("rdfile tanks.tbl 0 32"));
    settle(300);
    ok = save(&window, out.filePath(QStringLiteral("main-terminal.png"))) && ok;

    // The menu runs its own loop; the picture is taken from inside it.
    auto* log = window.findChild<QPlainTextEdit*>(QStringLiteral("mLog"));
    QTextCursor selection(log->document()->findBlockByNumber(2));
    selection.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    log->setTextCursor(selection);
    log->setFocus();
    QTimer::singleShot(500, &window, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ok = menu && saveArea(&window, out.filePath(QStringLiteral("terminal-menu.png"))) && ok;
        if (menu)
            menu->close();
    });
    const QPoint at(log->viewport()->width() / 3, log->viewport()->height() / 4);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, log->viewport()->mapToGlobal(at));
    QApplication::sendEvent(log->viewport(), &menuEvent);
    settle(200);

    pages->setCurrentIndex(0);
    saveConnectionDialog(window, out.filePath(QStringLiteral("connection-dialog.png")), ok);
    window.hide();
    ok = takeDemoPictures(out) && ok;
    return ok ? 0 : 1;
}
