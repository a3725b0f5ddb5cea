/*
 * Lists the station archive, synchronises it with the shared remote, and supplies the journal for
 * a controller write. run() opens a recorder, carries out one operation and turns a Failure raised
 * on the way into a message and exit status 1. In CliArchive, journal() creates the recorder,
 * tell() prints the outcome of a step, and send() packs the archive and reports what is still
 * unsent. Listings go to standard output, messages to standard error.
 */
#include "cli/HistoryCommands.h"

#include "archive/ArchiveSync.h"
#include "archive/StationRecorder.h"
#include "base/WindowsText.h"
#include "cli/CliArguments.h"
#include "cli/CliOutput.h"
#include "settings/SettingsFile.h"

namespace {

enum ExitStatus { Success = 0, Failed = 1 };

QString dateText(const QDateTime& when)
{
    // An invalid date comes out as an empty string, leaving its column blank.
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The archive of the settings; its problem, when it has one, is a failure here.
const StationArchive& archiveOf(const StationRecorder& recorder)
{
    // The returned reference points into the recorder, which must outlive its use; run() holds it
    // in a local until it returns.
    if (!recorder.archive())
        throw Failure(recorder.problem());
    return *recorder.archive();
}

QString stationFolder(const StationArchive& archive, const QString& station)
{
    const QString folder = archive.findStation(station);
    if (folder.isEmpty())
        throw Failure(QStringLiteral("в архиве нет станции \"%1\" (см. tolv-conf-cli history)").arg(station));
    return folder;
}

int listStations(const StationArchive& archive)
{
    for (const ArchivedStation& station : archive.stations()) {
        // All five values go into one arg() call, so a "%2" inside a station's name is printed as
        // it stands instead of being replaced.
        printTo(stdout, QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                            .arg(station.folder, station.name, station.organization,
                                 QStringLiteral("версий: %1").arg(station.versions), dateText(station.lastChange)));
    }
    return Success;
}

int listVersions(const StationArchive& archive, const QString& station)
{
    for (const StationVersion& version : archive.history(stationFolder(archive, station))) {
        printTo(stdout, QStringLiteral("%1  %2  %3  %4\n")
                            .arg(version.shortId(), dateText(version.when), version.author, version.title));
    }
    return Success;
}

// Pulls and pushes; the remote's message, and what stays unsent, when it fails.
QString syncFailure(const StationArchive& archive, const QString& remote)
{
    try {
        ArchiveSync::sync(archive, remote);
    } catch (const Failure& failure) {
        // Counted after the failed attempt, so the text tells what is still unsent now. When
        // nothing is, the failure's message stands alone.
        const QString unsent = ArchiveSync::unsentText(ArchiveSync::unsentVersions(archive, remote));
        return unsent.isEmpty() ? failure.message() : failure.message() + QLatin1Char('\n') + unsent;
    }
    archive.pack();
    return {};
}

int sync(const StationRecorder& recorder)
{
    const QString& remote = recorder.settings().remote;
    // Tested before the archive is asked for, so a missing remote is reported first even when the
    // archive has a problem too.
    if (remote.isEmpty())
        throw Failure(QStringLiteral("общий архив не задан: remote= в разделе [archive] файла настроек"));
    const QString failure = syncFailure(archiveOf(recorder), remote);
    return failure.isEmpty() ? Success : CliOutput::fail(failure, Failed);
}

} // namespace

namespace HistoryCommands {

int run(const CliArguments& arguments, const SettingsFile& settings)
{
    try {
        // Built inside the try, so a Failure raised while the settings are read or the archive is
        // opened also ends as a message and status 1.
        const StationRecorder recorder(ArchiveSettings::from(settings));
        if (arguments.command == CliArguments::Command::ArchiveSync)
            return sync(recorder);
        // What the team recorded comes with archive sync: history never waits on the remote.
        const StationArchive& archive = archiveOf(recorder);
        return arguments.station.isEmpty() ? listStations(archive) : listVersions(archive, arguments.station);
    } catch (const Failure& failure) {
        return CliOutput::fail(failure.message(), Failed);
    }
}

} // namespace HistoryCommands

CliArchive::CliArchive(const SettingsFile& settings)
    : FSettings(settings)
{
}

StationJournal* CliArchive::journal()
{
    // Created on the first call and reused afterwards, so the pointer returned stays valid as long
    // as this object keeps its recorder.
    if (!FRecorder)
        FRecorder.emplace(ArchiveSettings::from(FSettings));
    return &*FRecorder;
}

void CliArchive::tell(StationJournal::Step step, const StationJournal::Outcome& outcome)
{
    // A copy that could not be kept stops the write, whose failure says so.
    if (step == StationJournal::Step::BeforeWrite && !outcome.kept())
        return;
    if (!outcome.id.isEmpty())
        printTo(stderr, outcome.text() + QLatin1Char('\n'));
    else
        printTo(stderr, QStringLiteral("%1: %2\n")
                            .arg(QLatin1String(CliOutput::ProgramName), StationJournal::warning(step, outcome)));
}

void CliArchive::send()
{
    // The recorder is not created here: if journal() was never called, or the archive could not be
    // opened, there is nothing to pack or report.
    const StationArchive* archive = FRecorder ? FRecorder->archive() : nullptr;
    if (!archive)
        return;
    archive->pack();
    try {
        const QString unsent =
            ArchiveSync::unsentText(ArchiveSync::unsentVersions(*archive, FRecorder->settings().remote));
        // Nothing is transferred to the remote at this point; the line only names the command that
        // does it, and a Failure while counting becomes a message without changing any exit status
        // here.
        if (!unsent.isEmpty())
            printTo(stderr, QStringLiteral("%1 (отправит tolv-conf-cli archive sync)\n").arg(unsent));
    } catch (const Failure& failure) {
        printTo(stderr, QStringLiteral("%1: %2\n").arg(QLatin1String(CliOutput::ProgramName), failure.message()));
    }
}
