#include "ui/connection/ConnectionSetup.h"

#include "station/PortChoice.h"
#include "station/PortSupervisor.h"
#include "terminal/TTerminal.h"
#include "ui/connection/TfmConn.h"
#include "ui/main/BusyBracket.h"

ConnectionSetup::ConnectionSetup(TTerminal& terminal, PortChoice& choice, PortSupervisor& supervisor, BusyBracket& busy,
                                 QString settingsPath, QWidget* window)
    : QObject(window)
    , FWindow(window)
    , FTerminal(terminal)
    , FChoice(choice)
    , FSupervisor(supervisor)
    , FBusy(busy)
    , FSettingsPath(std::move(settingsPath))
{
}

void ConnectionSetup::configure()
{
    {
        TfmConn dialog(FWindow
#ifndef Q_OS_WIN
                       ,
                       [this](int comPort) { return FChoice.devicePathFor(comPort); }
#endif
        );
        dialog.setSettingsPath(FSettingsPath);
        dialog.setComPort(FTerminal.ComPort());
        if (FChoice.onDemo())
            dialog.setDemoChosen();
        else if (!FChoice.address().isEmpty())
            dialog.setAddress(FChoice.address());
        if (dialog.exec() == QDialog::Accepted) {
            // The dialog lets no address through that does not parse.
            if (!dialog.address().isEmpty())
                FChoice.chooseAddress(dialog.address());
            else
                FChoice.choose(dialog.demoChosen(), dialog.comPort().value_or(FTerminal.ComPort()));
            emit lineChosen();
            // A failed write keeps the new number for this run; the closing tick is skipped.
            if (!FBusy.report([this] { FChoice.save(FSettingsPath); }))
                return;
        }
    }
    FSupervisor.openIfClosed();
}

bool ConnectionSetup::resetDemo()
{
    // A reset between the commands of a transfer would mix two stations.
    if (!FChoice.onDemo() || FBusy.busy())
        return false;
    return FBusy.report([this] { FChoice.resetDemo(); });
}
