#include "station/PortSupervisor.h"

#include "base/Failure.h"
#include "base/SystemError.h"
#include "station/PortChoice.h"
#include "terminal/TTerminal.h"

#include <QTimer>

#include <cerrno>

namespace {

// The failure text ends with the user's text for the error; on Windows the system's texts
// are not these.
bool endsWithSystemMessage(const QString& text, int error)
{
#ifdef Q_OS_WIN
    Q_UNUSED(text);
    Q_UNUSED(error);
    return false;
#else
    return text.endsWith(SystemError::text(error));
#endif
}

} // namespace

PortSupervisor::PortSupervisor(TTerminal& terminal, PortChoice& choice, int intervalMs, QObject* parent)
    : QObject(parent)
    , FTerminal(terminal)
    , FChoice(choice)
    , FTimer(new QTimer(this))
{
    FTimer->setInterval(intervalMs);
    connect(FTimer, &QTimer::timeout, this, &PortSupervisor::openIfClosed);
    FLink.OnClose = [this](TTerminal*) { openIfClosed(); };
    FLink.OnError = [this](TTerminal* sender, const QString& text) {
        emit statusChanged(QStringLiteral("%1 - %2").arg(sender->PortName(), text), QString());
    };
}

PortSupervisor::~PortSupervisor()
{
    stop();
}

void PortSupervisor::start()
{
    if (!FLinked) {
        FTerminal.AddLink(&FLink);
        FLinked = true;
    }
    openIfClosed();
    FTimer->start();
}

void PortSupervisor::stop()
{
    FTimer->stop();
    if (FLinked) {
        FTerminal.RemoveLink(&FLink);
        FLinked = false;
    }
}

void PortSupervisor::openIfClosed()
{
    try {
        if (!FTerminal.Active()) {
            // The demo controller starts with the first open, so that a failure shows where
            // port failures do and is tried again with them.
            FChoice.prepareOpen();
            FTerminal.Open();
        }
        const QString warning = FTerminal.LineWarning();
        emit statusChanged(warning.isEmpty() ? QStringLiteral("%1 открыт").arg(FTerminal.PortName())
                                             : QStringLiteral("%1 открыт — %2").arg(FTerminal.PortName(), warning),
                           QString());
    } catch (const Failure& failure) {
        // "No such file or directory" says nothing of a serial port that is not plugged in.
        const QString reason = endsWithSystemMessage(failure.message(), ENOENT)
                                   ? QStringLiteral("%1: нет такого устройства").arg(FTerminal.PortName())
                                   : failure.message();
        const int seconds = qMax(1, (FTimer->interval() + 999) / 1000);
        emit statusChanged(QStringLiteral("%1 — повтор каждые %2 с").arg(reason).arg(seconds),
                           endsWithSystemMessage(failure.message(), EACCES)
                               ? QStringLiteral("Нет прав на порт %1. Добавьте пользователя в группу dialout "
                                                "(sudo usermod -aG dialout $USER) и войдите в систему заново.")
                                     .arg(FTerminal.DevicePath())
                               : QString());
    }
}
