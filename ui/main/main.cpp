// The program: the main window from start to end.

#include "settings/SettingsLocation.h"
#include "ui/main/QtTranslations.h"
#include "ui/main/TfmMain.h"

#include <QApplication>
#include <QCommandLineParser>

namespace {

// The options of the window; the same parser answers --help before there is a window.
void addOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral("Конфигуратор контроллера АЗС."));
    parser.addHelpOption();
#ifndef Q_OS_WIN
    parser.addOption(QCommandLineOption(
        QStringLiteral("demo"), QStringLiteral("Начать с встроенного демо-контроллера; файл настроек не меняется.")));
#endif
}

// --help and -h print the usage and end, also where no display can be opened.
bool asksForHelp(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help" || arg == "-h" || arg == "-?" || arg == "--help-all")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    if (asksForHelp(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QLatin1String(SettingsLocation::ApplicationName));
        QCommandLineParser parser;
        addOptions(parser);
        parser.process(app);
        return 0;
    }

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QLatin1String(SettingsLocation::ApplicationName));

    installQtTranslations(app);

    QCommandLineParser parser;
    addOptions(parser);
    parser.process(app);

    TfmMain::Options options;
#ifndef Q_OS_WIN
    if (parser.isSet(QStringLiteral("demo")))
        options.startPort = TfmMain::StartPort::Demo;
#endif
    TfmMain window(options);
    window.show();
    return app.exec();
}
