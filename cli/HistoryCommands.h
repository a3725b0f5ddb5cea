#pragma once
// The station archive from the command line: history, history STATION, archive sync, and
// versions STATION@ID in place of a ".cfg" file for show and diff.

#include "archive/StationRecorder.h"

#include <QString>

class SettingsFile;
struct CliArguments;

namespace HistoryCommands {

// history or archive sync; returns the exit status.
int run(const CliArguments& arguments, const SettingsFile& settings);

// STATION@ID (STATION@: the newest version) and no file of that name.
bool isVersion(const QString& argument);
// Raises Failure when the archive or the version cannot be read.
StationData load(const QString& version, const SettingsFile& settings);

} // namespace HistoryCommands

// The archive's part in read and write: a version of what was read, of what the controller
// held before a write and of what it holds after it, each told "Версия архива: ID" on
// standard error. They go to the team's remote with the next archive sync: a read or a
// write never waits on the network. The archive never fails a read or a write: its failures
// are told, no more.
class CliArchive {
public:
    explicit CliArchive(const SettingsFile& settings);

    void recordRead(const TTerminalConfig& config, const TankTables& tables);
    // What the controller held before a write; a backup file when the archive cannot take it.
    void recordBefore(const TTerminalConfig& config, const TankTables& tables);
    // After a verified write: what the controller held and what it holds now.
    void recordAfter(const TTerminalConfig& before, const TankTables& beforeTables, const TTerminalConfig& after,
                     const TankTables& afterTables);
    // Packs, and tells how many versions wait for archive sync. Never touches the remote.
    void send();

private:
    StationRecorder FRecorder;
};
