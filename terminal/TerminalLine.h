#pragma once
// One way to the controller's service port under TTerminal: a serial device or a network
// address. Opening and writing block until done and raise Failure with the cause alone (the
// terminal names the port); bytes and a line that ends by itself arrive as signals on the
// owning thread.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

class TerminalLine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void open() = 0;
    // A requested close emits nothing.
    virtual void close() = 0;
    // Returns when every byte is handed to the line.
    virtual void write(const QByteArray& data, QDeadlineTimer deadline) = 0;
    // What the engineer should know about a line that opened anyway; empty when nothing.
    virtual QString warning() const { return QString(); }

signals:
    void received(const QByteArray& data);
    // The line ended without being asked to (device gone, connection dropped); emitted once.
    void failed(const QString& cause);
};
