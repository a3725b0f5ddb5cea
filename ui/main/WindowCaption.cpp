#include "ui/main/WindowCaption.h"

#include "record/TTerminalConfig.h"
#include "station/StationSession.h"

#include <QStringDecoder>
#include <QWidget>

QString WindowCaption::programTitle()
{
    return QStringLiteral("tolv-conf v1.1");
}

WindowCaption::WindowCaption(QWidget& window, const StationSession& session)
    : FWindow(window)
    , FSession(session)
{
    FWindow.setWindowTitle(programTitle());
    QObject::connect(&FSession, &StationSession::editedChanged, &FWindow, [this] { show(); });
}

void WindowCaption::taken(const QString& source)
{
    FSource = source;
    show();
}

void WindowCaption::show()
{
    QString title = programTitle();
    if (!FSource.isEmpty()) {
        title = FSource;
        const QByteArray station = TTerminalConfig::GetShortString(FSession.config().azsinfo.name);
        if (!station.isEmpty())
            title += QStringLiteral(" — ") + QStringDecoder("windows-1251")(station);
    }
    FWindow.setWindowTitle(FSession.edited() ? title + QStringLiteral(" *") : title);
}
