#include "terminal/SerialLine.h"

#include "base/Failure.h"
#include "base/SystemError.h"
#include "terminal/LineConstants.h"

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

SerialLine::SerialLine(QString device, QObject* parent)
    : TerminalLine(parent)
    , FDevice(std::move(device))
{
}

SerialLine::~SerialLine()
{
    close();
}

void SerialLine::open()
{
    // The port's lock then guards the device itself, whatever link names it.
    const QString canonical = QFileInfo(FDevice).canonicalFilePath();
    auto* port = new QSerialPort(canonical.isEmpty() ? FDevice : canonical, this);
    port->setBaudRate(Line::BaudRate);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::ReadWrite)) {
        const QString text = openFailureMessage(port);
        delete port;
        throw Failure(text);
    }
    // The line runs with DTR and RTS off.
    if (!modemLineOff(port, &QSerialPort::setDataTerminalReady)
        || !modemLineOff(port, &QSerialPort::setRequestToSend)) {
        const QString text = SystemError::fromQt(port->errorString());
        delete port;
        throw Failure(text);
    }
    port->clearError();
    // Bytes the driver queued before this open period belong to nobody.
    port->clear();

    FPort = port;
    FFailed = false;
    connect(port, &QSerialPort::readyRead, this, [this, port] {
        const QByteArray data = port->readAll();
        if (!data.isEmpty())
            emit received(data);
    });
    connect(port, &QSerialPort::errorOccurred, this, [this, port](QSerialPort::SerialPortError error) {
        // A hung-up device reports the same error over and over until it is closed; the first
        // one ends the line, later ones are not listened to.
        if (!endsOpenPeriod(error) || FFailed)
            return;
        FFailed = true;
        disconnect(port, nullptr, this, nullptr);
        emit failed(runtimeMessage(port, error));
    });
}

void SerialLine::close()
{
    if (!FPort)
        return;
    QSerialPort* port = FPort;
    FPort = nullptr;
    disconnect(port, nullptr, this, nullptr);
    port->close();
    port->deleteLater();
}

void SerialLine::write(const QByteArray& data, QDeadlineTimer deadline)
{
    if (FPort->write(data) != data.size())
        throw Failure(runtimeMessage(FPort, QSerialPort::WriteError));
    while (FPort->bytesToWrite() > 0) {
        if (!FPort->waitForBytesWritten(int(deadline.remainingTime())))
            throw Failure(runtimeMessage(FPort, FPort->error()));
    }
}
