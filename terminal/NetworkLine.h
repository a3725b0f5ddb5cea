#pragma once
// The controller's line through a serial device server: a TCP connection carrying the bytes
// as they are (tcp://) or Telnet with the line's settings (rfc2217://). Opening connects,
// settles the Telnet options and sends a CR, and counts as done only once the controller's
// prompt came back, so that a wrong mode or a server that speaks instead of the controller
// fails there, with what to do, not at the first command.

#include "terminal/LineAddress.h"
#include "terminal/TelnetCodec.h"
#include "terminal/TerminalLine.h"

#include <memory>

class QTcpSocket;

class NetworkLine : public TerminalLine {
    Q_OBJECT
public:
    // silenceMs bounds the connection and the wait for the prompt; settleMs the wait for the
    // server's Telnet answers.
    NetworkLine(LineAddress address, int silenceMs, int settleMs, QObject* parent = nullptr);
    ~NetworkLine() override;

    void open() override;
    void close() override;
    void write(const QByteArray& data, QDeadlineTimer deadline) override;
    QString warning() const override { return FWarning; }

private:
    void connectSocket();
    void settleTelnet();
    void awaitPrompt();
    // Runs the event loop until the socket changes or the deadline passes.
    void waitForSocket(QDeadlineTimer deadline);
    // Reads what came within the deadline into FOpeningText; false when nothing came.
    bool readSome(QDeadlineTimer deadline);
    [[noreturn]] void failOpening(const QString& cause);
    QString closedCause() const;
    void readAvailable();

    LineAddress FAddress;
    int FSilenceMs;
    int FSettleMs;
    QTcpSocket* FSocket = nullptr;
    std::unique_ptr<TelnetCodec> FTelnet;
    // The data bytes read while opening: the prompt, or what a server says before it closes.
    QByteArray FOpeningText;
    bool FRawTelnetSeen = false;
    QString FWarning;
    bool FFailed = false;
};
