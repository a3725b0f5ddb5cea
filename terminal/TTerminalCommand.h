#pragma once
// One command on the controller's shell: sends it with CR, drops the echo, collects the
// output lines and ends at the prompt, on silence, on a closed port, on a port error, on the
// terminal's Abort, or when the reply outgrows the terminal's ReplyLimitBytes. A reply that
// keeps coming, however slowly, is not cut by its duration: the size bound ends an endless one.

#include "terminal/LineConstants.h"
#include "terminal/TTerminalLink.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QEventLoop;
class TTerminal;

class TTerminalCommand : public QObject {
    Q_OBJECT
public:
    explicit TTerminalCommand(TTerminal* terminal, int timeoutMs = Line::SilenceTimeoutMs);
    ~TTerminalCommand() override;

    // Returns once the command is written; raises "Терминал занят" while one runs.
    void Start(const QByteArray& command);
    // Start, then wait in the event loop until the command ends; raises ErrorText on failure.
    void Execute(const QByteArray& command);

    const QList<QByteArray>& Lines() const { return FLines; }
    bool Busy() const { return FBusy; }
    bool Succeeded() const { return FSucceeded; }
    const QString& ErrorText() const { return FErrorText; }

    std::function<void(TTerminalCommand* sender)> OnDone;

private:
    void HandleClose(TTerminal* sender);
    void HandleError(TTerminal* sender, const QString& text);
    void HandleData(TTerminal* sender, const QByteArray& data);
    void HandleTimer();
    void Fail(const QString& text);
    void Finish();

    TTerminalLink FLink;
    TTerminal* FTerminal;
    QTimer FTimer;
    int FTimeoutMs;
    int FReplyLimitBytes;
    qint64 FReceivedBytes = 0;
    QList<QByteArray> FLines;
    bool FBusy = false;
    QString FErrorText;
    bool FSucceeded = false;
    bool FAtLineStart = false;
    QByteArray FCommandText;
    QByteArray FEchoBuffer;
    bool FExpectEcho = false;
    QEventLoop* FWaitLoop = nullptr;
};
