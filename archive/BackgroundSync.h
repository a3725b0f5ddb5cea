#pragma once
// The window's exchange with the team's remote, off the user-interface thread: after each
// version a push (with the fetch and merge it needs), before history is shown a pull. Never
// blocks and never fails an action: a remote that is down or refuses leaves the status
// "Архив: 2 версии не отправлены" and is tried again after retryMs.

#include "archive/StationArchive.h"

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

class BackgroundSync : public QObject {
    Q_OBJECT

public:
    static constexpr int DefaultRetryMs = 60 * 1000;

    // remote empty: nothing is exchanged, the versions are only packed.
    BackgroundSync(StationArchive archive, QString remote, QObject* parent = nullptr);
    ~BackgroundSync() override;

    // After a version was recorded.
    void send();
    // Before history is shown; pulled() follows, also when there is no remote.
    void pull();

    // The unsent versions in words; empty when everything went out.
    const QString& status() const { return FStatus; }
    // The remote's message from the last exchange that failed; empty after one that worked.
    const QString& failure() const { return FFailure; }
    bool busy() const { return FWatcher.isRunning(); }
    void setRetryMs(int ms) { FRetry.setInterval(ms); }

signals:
    void statusChanged(const QString& status);
    void pulled();

private:
    struct Outcome {
        QString failure;
        int unsent = 0;
    };
    enum Job { None = 0, Pull = 1, Send = 2 };

    void start();
    void finished();

    StationArchive FArchive;
    QString FRemote;
    QFutureWatcher<Outcome> FWatcher;
    QTimer FRetry;
    int FWaiting = None;
    int FRunning = None;
    QString FStatus;
    QString FFailure;
};
