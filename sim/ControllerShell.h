#pragma once
// The controller's command shell without the line: runs one command line against the
// controller's files and keeps those files in a state folder. Not thread-safe; the
// simulator serialises every call.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

struct ShellReply {
    QList<QByteArray> lines; // output lines, without line ends
};

class ControllerShell {
public:
    // An empty stateDir keeps the files in memory only.
    explicit ControllerShell(QString stateDir);

    // Reads the state folder once, seeding "config" and "tanks.tbl" where they are missing.
    void load();

    ShellReply execute(const QByteArray& commandLine);

    QByteArray file(const QByteArray& name) const;
    void setFile(const QByteArray& name, const QByteArray& content);
    int reloadCount() const { return FReloads; }

    static const QByteArray UnknownCommand;
    static const QByteArray NoSuchFile;
    static const QByteArray BadArguments;
    static const QByteArray BadHex;

private:
    ShellReply readFile(const QList<QByteArray>& words) const;
    ShellReply writeFile(const QList<QByteArray>& words);
    bool store(const QByteArray& name, const QByteArray& content);
    static bool isFileName(const QByteArray& name);

    QString FStateDir;
    bool FLoaded = false;
    QMap<QByteArray, QByteArray> FFiles;
    int FReloads = 0;
};
