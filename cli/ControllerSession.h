#pragma once
// Reading and writing the controller as the window does them, with the progress of the
// transfer told command by command, and a stop between commands when one is requested.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class TTerminal;
class TTerminalConfig;
class TTankTables;
class TControllerBaseline;

// Raised when a requested stop ended a transfer; the message says what reached the controller.
// Not a Failure, so that no layer below rewraps it.
class Interrupted {
public:
    explicit Interrupted(QString message) : FMessage(std::move(message)) {}
    const QString& message() const { return FMessage; }

private:
    QString FMessage;
};

class ControllerSession {
public:
    // Commands done of the total so far, and the file of the last command.
    using ProgressHandler = std::function<void(const QByteArray& fileName, int done, int total)>;

    ControllerSession(TTerminal& terminal, ProgressHandler progress);
    ~ControllerSession();

    // The record with ReadConfig, then SaveToFile, which reads the table of every active tank.
    void readToFile(const QString& fileName);
    // What the controller holds of what a write of toWrite would overwrite.
    void readBaseline(TControllerBaseline& baseline, const TTankTables& toWrite);
    // WriteToController of a record and tables as the file's load leaves them.
    void writeToController(const TTerminalConfig& config, TTankTables& tables);

    // Async-signal-safe: the transfer stops after the command that is running.
    static void requestStop();
    static bool stopRequested();

private:
    void commandDone(const QByteArray& fileName, int done, int total);
    QString writtenSoFar() const;

    TTerminal& FTerminal;
    ProgressHandler FProgress;
    bool FWriting = false;
    int FDone = 0;
    int FTotal = 0;
    // Write: the tables to send in order, and how far the transfer got.
    QList<int> FTables;
    int FConfigChunks = 0;
    int FConfigChunksTotal = 0;
    int FTablesStarted = 0;
    int FTableChunks = 0;
    int FTableChunksTotal = 0;
};
