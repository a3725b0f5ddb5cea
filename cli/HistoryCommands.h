#pragma once
// The station archive from the command line: history, history STATION, archive sync, and the
// archive as the station session's journal in read and write.

#include "archive/StationRecorder.h"

#include <QString>

#include <optional>

class SettingsFile;
struct CliArguments;

namespace HistoryCommands {

// history or archive sync; returns the exit status.
int run(const CliArguments& arguments, const SettingsFile& settings);

} // namespace HistoryCommands

// The archive's part in read and write: the station session's journal, opened when the
// session first keeps a version; each step told on standard error ("Версия архива: ID", or
// what was not kept). The versions go to the team's remote with the next archive sync: a read
// or a write never waits on the network. The settings must outlive it.
class CliArchive {
public:
    explicit CliArchive(const SettingsFile& settings);

    StationJournal* journal();
    void tell(StationJournal::Step step, const StationJournal::Outcome& outcome);
    // When the archive was opened: packs, and tells how many versions wait for archive sync.
    // Never touches the remote.
    void send();

private:
    const SettingsFile& FSettings;
    std::optional<StationRecorder> FRecorder;
};
