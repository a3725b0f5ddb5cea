#pragma once
// Keeps the terminal's port open for a window: tries to open it at start, every 5 seconds
// while it is closed and at once after every close, and tells how the port stands in one line
// of text, with a hint when the engineer can mend a failure himself. No widgets.
//
// Ownership: refers to the terminal and the port choice, which must outlive it.

#include "terminal/TTerminalLink.h"

#include <QObject>
#include <QString>

class PortChoice;
class QTimer;
class TTerminal;

class PortSupervisor : public QObject {
    Q_OBJECT
public:
    static constexpr int IntervalMs = 5000;

    // Tests may shorten the interval.
    PortSupervisor(TTerminal& terminal, PortChoice& choice, int intervalMs = IntervalMs, QObject* parent = nullptr);
    ~PortSupervisor() override;

    // The first attempt, then one every interval.
    void start();
    // Shutdown: no more attempts, and a close of the port is no longer answered by an open.
    void stop();

    // Opens the port when it is closed and tells how it stands; a failure goes only to the
    // status, with the retry ("COM40: нет такого устройства — повтор каждые 5 с"), never raised.
    void openIfClosed();

signals:
    // hint: what the engineer can do about the failure shown; empty when nothing.
    void statusChanged(const QString& status, const QString& hint);

private:
    TTerminal& FTerminal;
    PortChoice& FChoice;
    QTimer* FTimer;
    TTerminalLink FLink;
    bool FLinked = false;
};
