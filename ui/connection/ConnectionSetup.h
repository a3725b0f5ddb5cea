#pragma once
// "Связь" as the main window runs it: the connection dialog, the line it chose used at once
// and kept in the settings file; and putting the demo controller's station back.
//
// Ownership: refers to what it is given, which must outlive it.

#include <QObject>
#include <QString>

class BusyBracket;
class PortChoice;
class PortSupervisor;
class QWidget;
class TTerminal;

class ConnectionSetup : public QObject {
    Q_OBJECT
public:
    ConnectionSetup(TTerminal& terminal, PortChoice& choice, PortSupervisor& supervisor, BusyBracket& busy,
                    QString settingsPath, QWidget* window);

    // Shows the dialog, modal. Whatever the answer, a closed port is tried at once.
    void configure();
    // True when the demo controller holds the seeded station again; a failure has been shown.
    bool resetDemo();

signals:
    // The dialog's OK chose a line (the settings file may still have refused it).
    void lineChosen();

private:
    QWidget* FWindow;
    TTerminal& FTerminal;
    PortChoice& FChoice;
    PortSupervisor& FSupervisor;
    BusyBracket& FBusy;
    const QString FSettingsPath;
};
