#pragma once
// The command line of tolv-conf-cli: one of read, write, show, diff, report, table export,
// table import, history, archive sync, or help, with its options.

#include <QString>
#include <QStringList>

struct CliArguments {
    enum class Command { Help, Read, Write, Show, Diff, Report, TableExport, TableImport, History, ArchiveSync };

    Command command = Command::Help;
    // 0 when no --port was given; then --device, --demo, or else the settings file's port, applies.
    int port = 0;
    QString device;
    // The demo controller built into the program, with the window's demo state.
    bool demo = false;
    // Silence after which a command fails; 0 keeps the program's 10 s.
    int timeoutMs = 0;
    // write: read every written file back before going on (--no-verify skips it).
    bool verify = true;
    // The ".cfg" file: written by read, read by write, show, diff and report; show and diff also take
    // a version of the archive, STATION@ID.
    QString file;
    // report: the PDF written.
    QString reportFile;
    // history: the station whose versions are listed; empty: every station.
    QString station;
    // write: send a file even when some of its values do not fit their fields or the station
    // checks find errors.
    bool force = false;
    // diff: the file compared with the first; empty: the controller is.
    QString secondFile;
    // write: print the differences and send nothing.
    bool dryRun = false;
    // write: no version of what the controller held goes to the archive.
    bool noBackup = false;
    // write: only the chunks of the configuration that differ from the controller's.
    bool changedOnly = false;

    // table: the tank as the editor numbers it, 1 to 16; the CSV read by import; the file
    // written (export: empty for standard output); the factor of import's volumes.
    int tank = 0;
    QString tableFile;
    QString output;
    double factor = 1;

    // Raises UsageError naming what is wrong. "--" ends the options.
    static CliArguments parse(const QStringList& arguments);
    // The program's arguments (past its name) as the system's file-name encoding reads them;
    // raises UsageError for one whose bytes that encoding cannot carry back unchanged.
    static QStringList fromArgv(int argc, const char* const* argv);
    // Names the settings file in use.
    static QString helpText(const QString& settingsPath);
};

class UsageError {
public:
    explicit UsageError(QString message)
        : FMessage(std::move(message))
    {
    }
    const QString& message() const { return FMessage; }

private:
    QString FMessage;
};
