#include "ui/main/WindowCaption.h"

#include "record/TTerminalConfig.h"

#include <QStringDecoder>
#include <QWidget>

QString WindowCaption::programTitle()
{
    return QStringLiteral("tolv-conf v1.1");
}

WindowCaption::WindowCaption(QWidget& window, const TTerminalConfig& record)
    : FWindow(window)
    , FRecord(record)
{
    FWindow.setWindowTitle(programTitle());
}

void WindowCaption::setUnsaved(bool unsaved)
{
    FUnsaved = unsaved;
    show();
}

void WindowCaption::taken(const QString& source)
{
    FSource = source;
    FUnsaved = false;
    show();
}

void WindowCaption::show()
{
    QString title = programTitle();
    if (!FSource.isEmpty()) {
        title = FSource;
        const QByteArray station = TTerminalConfig::GetShortString(FRecord.azsinfo.name);
        if (!station.isEmpty())
            title += QStringLiteral(" — ") + QStringDecoder("windows-1251")(station);
    }
    FWindow.setWindowTitle(FUnsaved ? title + QStringLiteral(" *") : title);
}
