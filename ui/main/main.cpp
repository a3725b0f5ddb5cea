// The program: the main window from start to end.

#include "settings/SettingsLocation.h"
#include "ui/main/QtTranslations.h"
#include "ui/main/TfmMain.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QLatin1String(SettingsLocation::ApplicationName));

    installQtTranslations(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Конфигуратор контроллера АЗС."));
    parser.addHelpOption();
#ifndef Q_OS_WIN
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Начать с встроенного демо-контроллера; файл настроек не меняется."));
    parser.addOption(demo);
#endif
    parser.process(app);

    TfmMain::Options options;
#ifndef Q_OS_WIN
    if (parser.isSet(demo))
        options.startPort = TfmMain::StartPort::Demo;
#endif
    TfmMain window(options);
    window.show();
    return app.exec();
}
