#pragma once
// tolv-conf-cli run as a program in a home of the test's own, so that the user's real
// settings, archive and demo controller stay out of reach.

#include <QProcess>
#include <QString>
#include <QStringList>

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

inline QProcessEnvironment homeEnvironment(const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    return environment;
}

inline CliRun runInHome(const QString& home, const QString& program, const QStringList& arguments, int timeoutMs = 30000)
{
    QProcess process;
    process.setProcessEnvironment(homeEnvironment(home));
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            QString::fromLocal8Bit(process.readAllStandardError())};
}
