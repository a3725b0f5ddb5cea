#pragma once
// The window's read from the controller and its write to it, told in the status bar with the
// versions the session kept in its journal. The write shows the differences and the station
// checks first and asks; when what the controller holds cannot be kept it sends nothing and
// asks again; its result ends in a message that can be copied. Both run in the busy bracket,
// which shows their failures.
//
// Ownership: refers to what it is given, which must outlive it.

#include "config/StationChecks.h"
#include "config/StationJournal.h"

#include <QObject>

class BusyBracket;
class MainStatusBar;
class Prompts;
class StationSession;
class StationWritePlan;
class ConfigEditor;

class ControllerTransfers : public QObject {
    Q_OBJECT
public:
    ControllerTransfers(StationSession& session, ConfigEditor& editor, Prompts& prompts, BusyBracket& busy,
                        MainStatusBar& statusBar, QObject* parent);

    // The caller has asked about unsaved edits. A failed read leaves the editor as it was.
    void read();
    // changedOnly: only the chunks of the configuration that differ from the controller's.
    void write(bool changedOnly);

signals:
    // The editor holds what was just read from port.
    void readDone(const QString& port);
    // What the station checks found in what the write is about to send.
    void checked(const QList<StationFinding>& findings);

private:
    void noteRecorded(StationJournal::Step step, const StationJournal::Outcome& outcome);
    // The write, or why it sent nothing: what the controller holds could not be kept.
    QString writeKeeping(const StationWritePlan& plan, bool withoutCopy);

    StationSession& FSession;
    ConfigEditor& FEditor;
    Prompts& FPrompts;
    BusyBracket& FBusy;
    MainStatusBar& FStatusBar;
    // "версия архива 1a2b3c4d", or what was not kept, for the steps of the action running.
    QString FReadNote;
    QString FHeldNote;
    QString FWrittenNote;
};
