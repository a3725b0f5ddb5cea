#pragma once
// tolv-conf-cli run as a program, as an engineer runs it, in a home folder of the tests' own,
// so that the user's real settings, backups and demo controller stay out of reach. A test
// that uses run() defines TOLV_CLI_PATH as the built program.

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct CliRun {
    int status = -1;
    QByteArray out;
    QString err;

    QString lastErrorLine() const { return err.trimmed().split(QLatin1Char('\n')).last(); }
    // The line that names the program: the failure; a failed write adds lines after it.
    QString failureLine() const
    {
        const QStringList lines = err.split(QLatin1Char('\n'));
        for (const QString& line : lines)
            if (line.startsWith(QLatin1String("tolv-conf-cli: ")))
                return line;
        return QString();
    }
};

namespace CliRunner {

inline const QTemporaryDir& home()
{
    static const QTemporaryDir folder;
    return folder;
}

inline QProcessEnvironment environment(const QString& homePath = home().path())
{
    QProcessEnvironment result = QProcessEnvironment::systemEnvironment();
    result.insert(QStringLiteral("HOME"), homePath);
    result.remove(QStringLiteral("XDG_CONFIG_HOME"));
    result.remove(QStringLiteral("XDG_DATA_HOME"));
    return result;
}

// The backups of the programs run here, in that home's data folder.
inline QString backupsFolder()
{
    return home().filePath(QStringLiteral(".local/share/tolv-conf/backups"));
}

// In homePath, for tests that play more than one engineer.
inline CliRun runInHome(const QString& homePath, const QString& program, const QStringList& arguments,
                        int timeoutMs = 30000)
{
    QProcess process;
    process.setProcessEnvironment(environment(homePath));
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

inline CliRun runProgram(const QString& program, const QStringList& arguments, int timeoutMs = 30000)
{
    return runInHome(home().path(), program, arguments, timeoutMs);
}

#ifdef TOLV_CLI_PATH
inline CliRun run(const QStringList& arguments)
{
    return runProgram(QStringLiteral(TOLV_CLI_PATH), arguments);
}
#endif

} // namespace CliRunner
