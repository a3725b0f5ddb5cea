/*
 * Turns the first SIGINT, SIGTERM or SIGHUP into one callback in the event loop. The handler
 * stores the number and writes a byte to the pipe; the notifier on the read end wakes deliver(),
 * which drains it and passes on reason(). Number and pipe belong to the process, not the object,
 * so reason() answers even when no pipe could be made.
 */
#include "cli/InterruptSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t gSignal = 0;
int gPipe[2] = {-1, -1};

void onSignal(int number)
{
    // Later signals don't replace the number: after SIGINT and then SIGTERM, reason() still names
    // Ctrl-C.
    if (gSignal == 0)
        gSignal = number;
    const char byte = 1;
    (void)!write(gPipe[1], &byte, 1);
}

} // namespace

InterruptSignals::InterruptSignals(std::function<void(const QString&)> onSignal, QObject* parent)
    : QObject(parent)
    , FOnSignal(std::move(onSignal))
{
    // Non-blocking, so that deliver()'s read loop ends on an empty pipe and the handler can't hang
    // on a full one.
    if (gPipe[0] < 0 && pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        gPipe[0] = gPipe[1] = -1;
    if (gPipe[0] >= 0) {
        FNotifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
        connect(FNotifier, &QSocketNotifier::activated, this, &InterruptSignals::deliver);
    }
    struct sigaction action {};
    action.sa_handler = ::onSignal;
    // A second signal ends the program by the default action, should the first not be heard.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(number, &action, nullptr);
}

InterruptSignals::~InterruptSignals()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (int number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(number, &action, nullptr);
}

QString InterruptSignals::reason()
{
    switch (gSignal) {
    case 0:
        return QString();
    case SIGINT:
        return QStringLiteral("прервано по Ctrl-C");
    case SIGTERM:
        return QStringLiteral("прервано сигналом SIGTERM");
    case SIGHUP:
        return QStringLiteral("прервано сигналом SIGHUP");
    }
    return QStringLiteral("прервано сигналом %1").arg(int(gSignal));
}

void InterruptSignals::deliver()
{
    char bytes[16];
    while (read(gPipe[0], bytes, sizeof bytes) > 0) {}
    if (FDelivered || reason().isEmpty())
        return;
    FDelivered = true;
    FOnSignal(reason());
}
