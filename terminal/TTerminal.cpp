#include "terminal/TTerminal.h"

#include "base/Failure.h"
#include "base/SystemError.h"
#include "terminal/LineConstants.h"
#include "terminal/PortNames.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSerialPort>

#include <cerrno>

namespace {

// Qt keeps no error code for failures after open, and its error string can be stale then;
// every such failure of a serial line is an I/O error of the device.
QString runtimeMessage(QSerialPort* port, QSerialPort::SerialPortError error)
{
#ifdef Q_OS_WIN
    Q_UNUSED(error);
    return port->errorString();
#else
    Q_UNUSED(port);
    return SystemError::text(error == QSerialPort::TimeoutError ? ETIMEDOUT : EIO);
#endif
}

// Another program holds the port: Windows opens a port once only, Qt's lock file says so
// elsewhere, and a port opened for exclusive use refuses with EBUSY; all are PermissionError,
// as is a plain lack of rights, which keeps the system's message.
QString openFailureMessage(QSerialPort* port)
{
    const QString text = SystemError::fromQt(port->errorString());
    if (port->error() != QSerialPort::PermissionError)
        return text;
#ifndef Q_OS_WIN
    if (text == SystemError::text(EACCES) || text == SystemError::text(EPERM))
        return text;
#endif
    return QStringLiteral("порт занят другой программой");
}

// A pseudo-terminal has no modem lines and refuses to set them: that refusal alone is no failure.
bool modemLineOff(QSerialPort* port, bool (QSerialPort::*set)(bool))
{
    return (port->*set)(false) || port->error() == QSerialPort::UnsupportedOperationError;
}

bool endsOpenPeriod(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::ResourceError:
    case QSerialPort::UnknownError:
        return true;
    default:
        return false;
    }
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
        FPort->close();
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

    // The port's lock then guards the device itself, whatever link names it.
    const QString canonical = QFileInfo(device).canonicalFilePath();
    auto* port = new QSerialPort(canonical.isEmpty() ? device : canonical, this);
    port->setBaudRate(Line::BaudRate);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::ReadWrite)) {
        const QString text = PortFailureText(openFailureMessage(port));
        delete port;
        throw Failure(text);
    }
    // The line runs with DTR and RTS off.
    if (!modemLineOff(port, &QSerialPort::setDataTerminalReady)
        || !modemLineOff(port, &QSerialPort::setRequestToSend)) {
        const QString text = PortFailureText(SystemError::fromQt(port->errorString()));
        delete port;
        throw Failure(text);
    }
    port->clearError();
    // Bytes the driver queued before this open period belong to nobody.
    port->clear();

    FPort = port;
    FActive = true;
    FFailurePending = false;
    const int period = ++FOpenPeriod;
    connect(port, &QSerialPort::readyRead, this, &TTerminal::readAvailable);
    connect(port, &QSerialPort::errorOccurred, this, [this, port, period](QSerialPort::SerialPortError error) {
        if (!endsOpenPeriod(error) || period != FOpenPeriod || FFailurePending)
            return;
        // A hung-up device reports the same error over and over until it is closed; the
        // first one ends the period, later ones are not listened to.
        FFailurePending = true;
        disconnect(port, nullptr, this, nullptr);
        const QString message = runtimeMessage(port, error);
        QMetaObject::invokeMethod(
            this, [this, period, message] { portFailed(period, message); }, Qt::QueuedConnection);
    });
    DoOpen();
}

void TTerminal::Close()
{
    if (!FActive)
        return;
    QSerialPort* port = FPort;
    FPort = nullptr;
    disconnect(port, nullptr, this, nullptr);
    port->close();
    port->deleteLater();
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
    if (FPort->write(data) != data.size()) {
        failure = runtimeMessage(FPort, QSerialPort::WriteError);
    } else {
        while (FPort->bytesToWrite() > 0) {
            if (!FPort->waitForBytesWritten(int(deadline.remainingTime()))) {
                failure = runtimeMessage(FPort, FPort->error());
                break;
            }
        }
    }
    if (failure.isEmpty())
        return;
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

void TTerminal::readAvailable()
{
    const QByteArray data = FPort->readAll();
    // Delivered from the event loop, never from inside the port's own notification; bytes read
    // just before a close still reach the handlers, after OnClose.
    if (!data.isEmpty())
        QMetaObject::invokeMethod(
            this, [this, data] { DoData(data); }, Qt::QueuedConnection);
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
