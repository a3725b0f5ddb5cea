#pragma once
// The command line of tolv-conf-cli: one of read, write, show, diff, report, or help, with its options.

#include <QString>
#include <QStringList>

struct CliArguments {
    enum class Command { Help, Read, Write, Show, Diff, Report };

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
    // The ".cfg" file: written by read, read by write, show, diff and report.
    QString file;
    // report: the PDF written.
    QString reportFile;
    // write: send a file even when some of its values do not fit their fields.
    bool force = false;
    // diff: the file compared with the first; empty: the controller is.
    QString secondFile;
    // write: print the differences and send nothing.
    bool dryRun = false;
    // write: no copy of what the controller held goes to the backups folder.
    bool noBackup = false;

    // Raises UsageError naming what is wrong.
    static CliArguments parse(const QStringList& arguments);
    // Names the settings file in use.
    static QString helpText(const QString& settingsPath);
};

class UsageError {
public:
    explicit UsageError(QString message) : FMessage(std::move(message)) {}
    const QString& message() const { return FMessage; }

private:
    QString FMessage;
};
