#pragma once
// SIGINT, SIGTERM and SIGHUP as requests to stop: the first one is noted by an
// async-signal-safe handler and reaches the event loop through a pipe, so a command that is
// waiting for the controller ends at once; a second one ends the program.

#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

class InterruptSignals : public QObject {
    Q_OBJECT
public:
    // onSignal runs in the event loop with the reason, once per program run.
    explicit InterruptSignals(std::function<void(const QString& reason)> onSignal, QObject* parent = nullptr);
    ~InterruptSignals() override;

    // Empty until a signal came; usable between commands, outside the event loop.
    static QString reason();

private:
    void deliver();

    std::function<void(const QString&)> FOnSignal;
    QSocketNotifier* FNotifier = nullptr;
    bool FDelivered = false;
};
