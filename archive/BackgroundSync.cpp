#include "archive/BackgroundSync.h"

#include "archive/ArchiveSync.h"

#include <QtConcurrent>

BackgroundSync::BackgroundSync(StationArchive archive, QString remote, QObject* parent)
    : QObject(parent)
    , FArchive(std::move(archive))
    , FRemote(std::move(remote))
{
    FRetry.setSingleShot(true);
    FRetry.setInterval(DefaultRetryMs);
    connect(&FRetry, &QTimer::timeout, this, &BackgroundSync::send);
    connect(&FWatcher, &QFutureWatcher<Outcome>::finished, this, &BackgroundSync::finished);
}

BackgroundSync::~BackgroundSync()
{
    // The exchange holds the archive; it ends on its own (git has no way to cut it short).
    FWatcher.waitForFinished();
}

void BackgroundSync::send()
{
    FWaiting |= Send;
    start();
}

void BackgroundSync::pull()
{
    FWaiting |= Pull;
    start();
}

void BackgroundSync::start()
{
    if (FWatcher.isRunning() || FWaiting == None)
        return;
    FRunning = FWaiting;
    FWaiting = None;
    FRetry.stop();
    const bool pushing = FRunning & Send;
    FWatcher.setFuture(QtConcurrent::run([archive = FArchive, remote = FRemote, pushing] {
        Outcome outcome;
        try {
            if (pushing)
                archive.pack();
            if (!remote.isEmpty()) {
                if (pushing)
                    ArchiveSync::sync(archive, remote);
                else
                    ArchiveSync::pull(archive, remote);
            }
        } catch (const Failure& failure) {
            outcome.failure = failure.message();
        }
        try {
            outcome.unsent = ArchiveSync::unsentVersions(archive, remote);
        } catch (const Failure& failure) {
            outcome.failure = failure.message();
        }
        return outcome;
    }));
}

void BackgroundSync::finished()
{
    const Outcome outcome = FWatcher.result();
    const bool wasPull = FRunning & Pull;
    FRunning = None;
    FFailure = outcome.failure;
    const QString status = ArchiveSync::unsentText(outcome.unsent);
    if (outcome.unsent > 0 && !FRemote.isEmpty())
        FRetry.start();
    if (status != FStatus) {
        FStatus = status;
        emit statusChanged(FStatus);
    }
    if (wasPull)
        emit pulled();
    start();
}
