#pragma once
// The link to the controller's service port: opens its line (a serial device at 9600 8N1, or
// a network address, see LineAddress), delivers every received chunk and line failure on the
// owning thread, and moves controller files over the controller's shell. Everything runs on
// the thread that owns the terminal.

#include "terminal/LineConstants.h"
#include "terminal/TTerminalLink.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class TTerminalConfig;
class TerminalLine;

class TTerminal : public QObject {
    Q_OBJECT
public:
    using DeviceResolver = std::function<QString(int comPort)>;

    explicit TTerminal(QObject* parent = nullptr);
    // Closes an open port, so OnClose handlers run here unless unbound first.
    ~TTerminal() override;

    // Raises Failure with the port failure text ("COM<n>: <system message>"); a port that
    // another program holds reads "COM<n>: порт занят другой программой". DTR and RTS are
    // switched off once open. A network address is open once the controller's prompt came.
    void Open();
    // A requested close never raises OnError.
    void Close();
    // Opens the port when closed; returns when every byte is written; raises on failure.
    void Send(const QByteArray& data);

    void AddLink(TTerminalLink* link);
    void RemoveLink(TTerminalLink* link);

    int ComPort() const { return FComPort; }
    void SetComPort(int comPort) { FComPort = comPort; }
    bool Active() const { return FActive; }

    // Which device or network address a port number opens; defaultDevicePath unless the owner
    // says otherwise.
    void SetDeviceResolver(DeviceResolver resolver);
    QString DevicePath() const;
    // How the port failure text and the window name the port: the name set, else "COM<n>",
    // else (no number) the device path, as for a device given by its path.
    QString PortName() const;
    void SetPortName(QString name) { FPortName = std::move(name); }

    // The port failure text for a system message: "<PortName>: <message>".
    QString PortFailureText(const QString& systemMessage) const;

    // Silence after which the commands of this terminal's transfers fail ("Таймаут").
    int CommandTimeoutMs() const { return FCommandTimeoutMs; }
    void SetCommandTimeoutMs(int ms) { FCommandTimeoutMs = ms; }
    // Bytes a command may receive before it fails as an endless reply.
    int ReplyLimitBytes() const { return FReplyLimitBytes; }
    void SetReplyLimitBytes(int bytes) { FReplyLimitBytes = bytes; }
    // How long a network line waits for the server's Telnet answers while opening.
    int TelnetSettleMs() const { return FTelnetSettleMs; }
    void SetTelnetSettleMs(int ms) { FTelnetSettleMs = ms; }
    // What the line said about itself when it opened (a Telnet server that could not set the
    // line); empty when nothing.
    const QString& LineWarning() const { return FLineWarning; }

    // Ends the running command at once with reason as its failure, and fails every command
    // started later with it until ResetAbort. Safe to call from any handler of this thread.
    void Abort(const QString& reason);
    void ResetAbort() { FAbortReason.clear(); }
    // Empty unless aborted.
    const QString& AbortReason() const { return FAbortReason; }

    // Remote file transfer over "rdfile" / "wrfile".
    // On success Stream holds exactly the decoded bytes. Every reply line must be pairs of hex
    // digits (spaces ignored): a line with an odd number of digits or a bad pair fails the read,
    // and a line that is no hex from its start fails with the controller's own text. Any
    // failure leaves Stream untouched.
    void ReadFile(const QByteArray& name, qint32 offset, qint32 length, QByteArray& stream);
    void WriteFile(const QByteArray& name, qint32 offset, const QByteArray& stream);

    // Reads the controller's configuration image "config"; returns how many bytes the
    // controller sent. Fewer than the image's 898 fail the read and leave config untouched;
    // bytes past the image are ignored. sent, when given, receives the bytes as the
    // controller sent them. Writing it is the station layer's job.
    int ReadConfig(TTerminalConfig& config, QByteArray* sent = nullptr);

    // Own event handlers; each is raised before the links, which follow in registration order.
    std::function<void(TTerminal* sender)> OnOpen;
    std::function<void(TTerminal* sender)> OnClose;
    std::function<void(TTerminal* sender, const QString& text)> OnError;
    std::function<void(TTerminal* sender, const QByteArray& data)> OnData;

private:
    void DoOpen();
    void DoClose();
    void DoError(const QString& systemMessage);
    void DoData(const QByteArray& data);
    template <typename Handler, typename... Args>
    void raise(const Handler& own, Handler TTerminalLink::*linkHandler, const Args&... args);
    void portFailed(int openPeriod, const QString& systemMessage);

    TerminalLine* FLine = nullptr;
    DeviceResolver FResolver;
    QList<TTerminalLink*> FLinks;
    bool FActive = false;
    int FComPort = 0;
    QString FPortName;
    // Counts open periods, so that a failure of an ended period never closes a later one.
    int FOpenPeriod = 0;
    bool FFailurePending = false;
    bool FOpening = false;
    int FCommandTimeoutMs = Line::SilenceTimeoutMs;
    int FReplyLimitBytes = Line::ReplyLimitBytes;
    int FTelnetSettleMs = Line::TelnetSettleMs;
    QString FLineWarning;
    QString FAbortReason;
};
