#pragma once
// The window's read from the controller and its write to it, each kept as a version of the
// station archive and told in the status bar. The write shows the differences and the
// station checks first and asks; its result ends in a message that can be copied. Both run
// in the busy bracket, which shows their failures.
//
// Ownership: refers to what it is given, which must outlive it.

#include "config/StationChecks.h"

#include <QObject>

#include <functional>

class BusyBracket;
class MainStatusBar;
class Prompts;
class StationSession;
class ConfigEditor;
class WindowArchive;

class ControllerTransfers : public QObject {
    Q_OBJECT
public:
    // archive opens the window's archive at first use.
    ControllerTransfers(StationSession& session, ConfigEditor& editor, Prompts& prompts, BusyBracket& busy,
                        MainStatusBar& statusBar, std::function<WindowArchive&()> archive, QObject* parent);

    // The caller has asked about unsaved edits. A failed read leaves the editor as it was.
    void read();
    // changedOnly: only the chunks of the configuration that differ from the controller's.
    void write(bool changedOnly);

signals:
    // The editor holds what was just read from port.
    void readDone(const QString& port);
    // What the station checks found in what the write is about to send.
    void checked(const QList<StationFinding>& findings);
    // The controller holds what the editor holds.
    void written();

private:
    StationSession& FSession;
    ConfigEditor& FEditor;
    Prompts& FPrompts;
    BusyBracket& FBusy;
    MainStatusBar& FStatusBar;
    const std::function<WindowArchive&()> FArchive;
};
