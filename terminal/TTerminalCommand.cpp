/*
 * Runs one shell command at a time over a terminal and turns the bytes that come back into lines.
 * The constructor registers FLink with the terminal; after Start has sent the command, chunks
 * reach HandleData, while a close, an error, an abort or silence goes to Fail. Success and failure
 * meet in Finish, which clears FBusy, releases a waiting Execute and calls OnDone. Events that
 * come while FBusy is false are ignored.
 */
#include "terminal/TTerminalCommand.h"

#include "base/Failure.h"
#include "terminal/TTerminal.h"

#include <QEventLoop>

namespace {

const QByteArray kEchoEnd = QByteArrayLiteral("\r\r\n");

} // namespace

// The reply limit is copied here, so a later SetReplyLimitBytes does not reach this object. The
// terminal must outlive the command, since the destructor removes the link from it.
TTerminalCommand::TTerminalCommand(TTerminal* terminal, int timeoutMs)
    : FTerminal(terminal)
    , FTimeoutMs(timeoutMs)
    , FReplyLimitBytes(terminal->ReplyLimitBytes())
{
    // A coarse timer fires up to 5 % early: 10 s were measured as 9.85 s.
    FTimer.setTimerType(Qt::PreciseTimer);
    FLink.OnClose = [this](TTerminal* sender) { HandleClose(sender); };
    FLink.OnError = [this](TTerminal* sender, const QString& text) { HandleError(sender, text); };
    FLink.OnData = [this](TTerminal* sender, const QByteArray& data) { HandleData(sender, data); };
    FLink.OnAbort = [this](TTerminal*, const QString& reason) { Fail(reason); };
    FTerminal->AddLink(&FLink);
    connect(&FTimer, &QTimer::timeout, this, &TTerminalCommand::HandleTimer);
}

TTerminalCommand::~TTerminalCommand()
{
    FTerminal->RemoveLink(&FLink);
    if (FWaitLoop)
        FWaitLoop->quit();
}

void TTerminalCommand::Start(const QByteArray& command)
{
    if (FBusy)
        throw Failure(QStringLiteral("Терминал занят"));
    if (!FTerminal->AbortReason().isEmpty())
        throw Failure(FTerminal->AbortReason());
    FBusy = true;
    FSucceeded = false;
    // One line is kept open from the start, so FLines.last() is valid when the first bytes come.
    FLines = {QByteArray()};
    FErrorText.clear();
    FCommandText = command;
    FEchoBuffer.clear();
    FExpectEcho = !command.isEmpty();
    FReceivedBytes = 0;
    FTimer.start(FTimeoutMs);
    try {
        FTerminal->Open();
        FTerminal->Send(command + Line::CR);
    } catch (...) {
        // A failed write raises OnError before it throws, so OnDone may already have run when the
        // caller gets the exception.
        FBusy = false;
        FTimer.stop();
        throw;
    }
}

void TTerminalCommand::Execute(const QByteArray& command)
{
    Start(command);
    // The command can end inside Start, for instance by an abort while a network line opens.
    // Nothing would then quit the loop, so it must not be entered.
    if (FBusy) {
        // Waits in the event loop, so the window and the port go on being served.
        QEventLoop loop;
        FWaitLoop = &loop;
        loop.exec();
        FWaitLoop = nullptr;
    }
    if (!FSucceeded)
        throw Failure(FErrorText);
}

void TTerminalCommand::HandleData(TTerminal*, const QByteArray& chunk)
{
    if (!FBusy)
        return;
    FTimer.stop();
    // Counted before anything is kept, so a controller that keeps sending holds no memory.
    FReceivedBytes += chunk.size();
    if (FReceivedBytes > FReplyLimitBytes) {
        Fail(QStringLiteral("Контроллер прислал больше %1 байт без приглашения \">\": команда прервана")
                 .arg(FReplyLimitBytes));
        return;
    }
    QByteArray data = chunk;
    if (FExpectEcho) {
        data.prepend(FEchoBuffer);
        // For "ls" the echo is "ls\r\r\n", five bytes, so the last four are carried over when it
        // arrives split. Whatever precedes the echo is dropped with it.
        const QByteArray echo = FCommandText + kEchoEnd;
        const qsizetype found = data.indexOf(echo);
        if (found >= 0) {
            data.remove(0, found + echo.size());
            FExpectEcho = false;
            FAtLineStart = true;
        } else {
            // Only a tail shorter than the echo can still begin it.
            FEchoBuffer = data.right(echo.size() - 1);
            data.clear();
        }
    }
    if (data.isEmpty()) {
        FTimer.start(FTimeoutMs);
        return;
    }
    QByteArray piece;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char byte = data.at(i);
        if (byte == Line::CR)
            continue;
        if (byte == Line::LF) {
            FLines.last().append(piece);
            FLines.append(QByteArray());
            piece.clear();
            FAtLineStart = true;
        } else if (byte == Line::Prompt && i == data.size() - 1 && FAtLineStart) {
            // The prompt counts only at a line start and as the chunk's last byte; elsewhere it is
            // text. The line removed is the empty one opened by the last LF: "abc\r\n>" leaves
            // just "abc".
            FLines.removeLast();
            FSucceeded = true;
            Finish();
            return;
        } else {
            piece.append(byte);
            FAtLineStart = false;
        }
    }
    // An unfinished line stays open for the next chunk: "ab" and then "c\r\n" make "abc".
    FLines.last().append(piece);
    FTimer.start(FTimeoutMs);
}

void TTerminalCommand::HandleClose(TTerminal*)
{
    Fail(QStringLiteral("Порт закрыт"));
}

void TTerminalCommand::HandleError(TTerminal*, const QString& text)
{
    Fail(text);
}

void TTerminalCommand::HandleTimer()
{
    FTimer.stop();
    Fail(QStringLiteral("Таймаут"));
}

void TTerminalCommand::Fail(const QString& text)
{
    // The first ending wins. A line failure raises OnError and then OnClose, so the error text is
    // kept and "Порт закрыт" is dropped.
    if (!FBusy)
        return;
    FErrorText = text;
    Finish();
}

void TTerminalCommand::Finish()
{
    if (!FBusy)
        return;
    // Cleared before OnDone, so that the handler can Start the next command without being told the
    // terminal is busy.
    FBusy = false;
    FTimer.stop();
    if (FWaitLoop)
        FWaitLoop->quit();
    if (OnDone)
        OnDone(this);
}
