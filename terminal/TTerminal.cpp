#include "terminal/TTerminal.h"

#include "base/Failure.h"
#include "base/SystemError.h"
#include "terminal/LineAddress.h"
#include "terminal/LineConstants.h"
#include "terminal/NetworkLine.h"
#include "terminal/PortNames.h"
#include "terminal/SerialLine.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <memory>

namespace {

std::unique_ptr<TerminalLine> makeLine(const QString& device, int silenceMs, int settleMs)
{
    const LineAddress address = LineAddress::parse(device);
    if (address.isNetwork())
        return std::make_unique<NetworkLine>(address, silenceMs, settleMs);
    return std::make_unique<SerialLine>(device);
}

} // namespace

TTerminal::TTerminal(QObject* parent)
    : QObject(parent)
    , FResolver(defaultDevicePath)
{
}

TTerminal::~TTerminal()
{
    Close();
    // An OnClose handler may have opened the port again; nothing may stay open past here.
    if (FActive) {
        FLine->close();
        FActive = false;
    }
}

void TTerminal::SetDeviceResolver(DeviceResolver resolver)
{
    FResolver = resolver ? std::move(resolver) : DeviceResolver(defaultDevicePath);
}

QString TTerminal::DevicePath() const
{
    return FResolver(FComPort);
}

QString TTerminal::PortName() const
{
    if (!FPortName.isEmpty())
        return FPortName;
    const QString device = FComPort == 0 ? DevicePath() : QString();
    return device.isEmpty() ? QStringLiteral("COM%1").arg(FComPort) : device;
}

QString TTerminal::PortFailureText(const QString& message) const
{
    QString text = message;
    while (!text.isEmpty() && (text.back().unicode() <= 32 || text.back() == QLatin1Char('.')))
        text.chop(1);
    return QStringLiteral("%1: %2").arg(PortName(), text);
}

void TTerminal::Open()
{
    if (FActive)
        return;
    const QString device = DevicePath();
    if (device.isEmpty())
        throw Failure(PortFailureText(SystemError::text(ENOENT)));

    // A network line waits for its server in the event loop, where a timer may try again.
    if (FOpening)
        throw Failure(PortFailureText(QStringLiteral("соединение ещё устанавливается")));
    std::unique_ptr<TerminalLine> line;
    try {
        FOpening = true;
        line = makeLine(device, FCommandTimeoutMs, qMin(FTelnetSettleMs, FCommandTimeoutMs));
        line->open();
        FOpening = false;
    } catch (const Failure& failure) {
        FOpening = false;
        throw Failure(PortFailureText(failure.message()));
    }
    FLine = line.release();
    FLine->setParent(this);
    FLineWarning = FLine->warning();
    FActive = true;
    FFailurePending = false;
    const int period = ++FOpenPeriod;
    // Delivered from the event loop, never from inside the line's own notification; bytes read
    // just before a close still reach the handlers, after OnClose.
    connect(FLine, &TerminalLine::received, this, [this](const QByteArray& data) {
        QMetaObject::invokeMethod(
            this, [this, data] { DoData(data); }, Qt::QueuedConnection);
    });
    connect(FLine, &TerminalLine::failed, this, [this, period](const QString& message) {
        if (period != FOpenPeriod || FFailurePending)
            return;
        FFailurePending = true;
        QMetaObject::invokeMethod(
            this, [this, period, message] { portFailed(period, message); }, Qt::QueuedConnection);
    });
    DoOpen();
}

void TTerminal::Close()
{
    if (!FActive)
        return;
    TerminalLine* line = FLine;
    FLine = nullptr;
    disconnect(line, nullptr, this, nullptr);
    line->close();
    line->deleteLater();
    FActive = false;
    DoClose();
}

void TTerminal::Send(const QByteArray& data)
{
    if (!FActive)
        Open();
    // The write must be done before Send returns; allow twice what 9600 baud needs and a
    // second more, so that a stalled line holds the window no longer than that.
    QDeadlineTimer deadline(1000 + 2 * Line::ByteTimeUs * data.size() / 1000);
    QString failure;
    try {
        FLine->write(data, deadline);
        return;
    } catch (const Failure& lineFailure) {
        failure = lineFailure.message();
    }
    const QString text = PortFailureText(failure);
    DoError(failure);
    Close();
    throw Failure(text);
}

void TTerminal::Abort(const QString& reason)
{
    FAbortReason = reason;
    raise(std::function<void(TTerminal*, const QString&)>(), &TTerminalLink::OnAbort, reason);
}

void TTerminal::AddLink(TTerminalLink* link)
{
    if (!FLinks.contains(link))
        FLinks.append(link);
}

void TTerminal::RemoveLink(TTerminalLink* link)
{
    FLinks.removeOne(link);
}

void TTerminal::portFailed(int openPeriod, const QString& message)
{
    if (openPeriod != FOpenPeriod || !FActive)
        return;
    DoError(message);
    Close();
}

template <typename Handler, typename... Args>
void TTerminal::raise(const Handler& own, Handler TTerminalLink::*linkHandler, const Args&... args)
{
    if (own)
        own(this, args...);
    // A handler may add or remove links; one removed meanwhile may be gone already, so it is
    // not even looked at.
    const QList<TTerminalLink*> links = FLinks;
    for (TTerminalLink* link : links) {
        if (!FLinks.contains(link))
            continue;
        const Handler& handler = link->*linkHandler;
        if (handler)
            handler(this, args...);
    }
}

void TTerminal::DoOpen()
{
    raise(OnOpen, &TTerminalLink::OnOpen);
}

void TTerminal::DoClose()
{
    raise(OnClose, &TTerminalLink::OnClose);
}

void TTerminal::DoError(const QString& message)
{
    raise(OnError, &TTerminalLink::OnError, PortFailureText(message));
}

void TTerminal::DoData(const QByteArray& data)
{
    raise(OnData, &TTerminalLink::OnData, data);
}
