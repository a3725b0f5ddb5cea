#pragma once
// One station as both front ends work on it: the record being edited, the tables, and what
// the controller held when last read (the baseline), on one terminal. Reading, the write with
// its comparison, and the save with tables are planned here once. With a journal, the session
// keeps versions itself: after a read, of what the controller holds before a write (no write
// goes without that copy unless the caller says so), and after a write.
//
// The session watches its line: the baseline drops when the port closes, since it may be
// another controller when it opens again. It knows whether the record was edited since it was
// read, loaded, saved or written.
//
// Ownership: the session owns the record, the tables and the baseline; the terminal must
// outlive it. The record and the tables keep their addresses for the session's life, so an
// editor may hold references to them.
// Raises: StationFailure from what talks to the controller; Failure from files.

#include "config/ConfigDiff.h"
#include "config/ConfigFile.h"
#include "config/StationJournal.h"
#include "record/TTerminalConfig.h"
#include "record/TankTables.h"
#include "station/ControllerBaseline.h"
#include "station/StationOperation.h"
#include "terminal/TTerminalLink.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TTerminal;

namespace Station {

// Whether a save goes on without the tables that could not be read: their tanks' names
// ("Р#3") and why the first of them failed. An empty handler answers no.
using MissingTablesHandler = std::function<bool(const QStringList& tankNames, const QString& cause)>;

// The journal, opened when the session first keeps a version; null: none.
using JournalOpener = std::function<StationJournal*()>;

// Whether a write must first keep what the controller holds (a version or a backup file).
enum class HeldCopy { Required, Skipped };

} // namespace Station

// What a write will do, as prepareWrite found it; handed back to StationSession::write.
class StationWritePlan {
public:
    // From the controller (the baseline) to the record; a table only where it really differs.
    const ConfigDifferences& differences() const { return FDifferences; }
    // The tables the write sends, in index order.
    const QList<int>& tables() const { return FTables; }
    // The 32-byte chunks of "config" the write sends: all of them unless changedOnly found a
    // fresh image of the controller, then those where the record differs from it.
    const QList<int>& configChunks() const { return FConfigChunks; }
    const Station::WriteOptions& options() const { return FOptions; }

private:
    friend class StationSession;

    ConfigDifferences FDifferences;
    QList<int> FTables;
    QList<int> FConfigChunks;
    // What "config" holds once written: the record's image, or with changedOnly the
    // controller's with the chunks sent.
    QByteArray FImage;
    Station::WriteOptions FOptions;
    // The written tables (the rest not Loaded), for the baseline after the write.
    TankTables FWritten;
    // The baseline's generation the plan was made against.
    int FBaselineGeneration = -1;
};

// What the controller holds could be kept neither in the archive nor in a backup file: the
// write sent nothing. The message says so, with both reasons.
class HeldCopyFailure : public Failure {
public:
    using Failure::Failure;
};

class StationSession : public QObject {
    Q_OBJECT
public:
    explicit StationSession(TTerminal& terminal, Station::ProgressHandler progress = {}, QObject* parent = nullptr);
    ~StationSession() override;
    StationSession(const StationSession&) = delete;
    StationSession& operator=(const StationSession&) = delete;

    void setProgressHandler(Station::ProgressHandler progress) { FProgress = std::move(progress); }
    void setJournal(Station::JournalOpener journal) { FJournal = std::move(journal); }
    TTerminal& terminal() { return FTerminal; }

    TTerminalConfig& config() { return FConfig; }
    const TTerminalConfig& config() const { return FConfig; }
    TankTables& tables() { return FTables; }
    const TankTables& tables() const { return FTables; }
    const ControllerBaseline& baseline() const { return FBaseline; }

    // The record or the tables differ from where they came from: the last read, load, save,
    // version taken or write. Whoever edits them through config() and tables() says so.
    bool edited() const { return FEdited; }
    void markEdited() { setEdited(true); }

    // Reads "config" into a fresh record; only once it is read does it replace the record,
    // empty the tables and become the baseline, and goes to the journal. A failed read
    // changes nothing.
    void read();
    // read, then the tables of the active tanks, before the journal: a file needs them all,
    // and the first that cannot be read fails the read ("Р#3: cause").
    void readWithTables();
    // Reads the table of tank index (Loaded, not Modified) and keeps it in the baseline; a
    // failure leaves the table as it was.
    void ReadTankTable(int index);

    // Completes the baseline for a write of the record: the configuration when it is not
    // valid, then each Modified table it lacks. The diff against the controller needs no more.
    void readBaseline();
    // readBaseline, then the differences and what the write would send; a failed read says
    // that nothing was written. recordSide names
    // where the record came from, as it reads after "в": "редакторе", "файле a.cfg".
    // Passwords the archive left out of a version become the controller's; raises Failure
    // when the controller holds none (ArchivedPasswords::keepControllerPasswords).
    StationWritePlan prepareWrite(const Station::WriteOptions& options = {},
                                  const QString& recordSide = QStringLiteral("редакторе"));
    // The verified write of the plan. On success the baseline is what was written; a failed
    // write leaves no baseline. Refuses, sending nothing, when the line closed since
    // prepareWrite. With a journal, what the controller holds goes to it first, and the write
    // raises HeldCopyFailure, sending nothing, when it could not be kept; held Skipped leaves
    // it out (the engineer's choice). What it holds after goes to the journal too.
    void write(const StationWritePlan& plan, Station::HeldCopy held = Station::HeldCopy::Required);

    // Reads the tables of active tanks not yet Loaded, asks acceptMissing about those that
    // could not be read, then writes the ".cfg" file. Returns false, writing nothing, when
    // the answer is no.
    bool saveToFile(const QString& fileName, const Station::MissingTablesHandler& acceptMissing);
    // Reads and checks the whole file, then replaces the record and the tables with it;
    // returns the values that did not fit (ConfigDocument::Apply). Raises Failure and
    // changes nothing when the file cannot be read or is no configuration.
    // misfits, when given, gets the grid values among them, for the editor to mark.
    QStringList load(const QString& fileName, const QByteArray& legacyOperPsw, QList<ConfigMisfit>* misfits = nullptr);
    // The record and the tables of elsewhere (a version of the archive) replace the session's.
    void take(const TTerminalConfig& config, const TankTables& tables);

signals:
    // A step went to the journal; the outcome says which version, or why none.
    void recorded(StationJournal::Step step, const StationJournal::Outcome& outcome);
    void editedChanged(bool edited);

private:
    void run(const std::function<void(StationOperation& operation)>& plan);
    void readConfig();
    void setEdited(bool edited);
    std::optional<StationJournal::Outcome>
    record(StationJournal::Step step, const std::function<StationJournal::Outcome(StationJournal& journal)>& keep);

    TTerminal& FTerminal;
    Station::ProgressHandler FProgress;
    Station::JournalOpener FJournal;
    TTerminalConfig FConfig;
    TankTables FTables;
    ControllerBaseline FBaseline;
    TTerminalLink FLink;
    bool FEdited = false;
};
