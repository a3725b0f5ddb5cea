#pragma once
// The controller's line on a local serial device at 9600 8N1 with DTR and RTS off.

#include "terminal/TerminalLine.h"

class QSerialPort;

class SerialLine : public TerminalLine {
    Q_OBJECT
public:
    explicit SerialLine(QString device, QObject* parent = nullptr);
    ~SerialLine() override;

    // A port that another program holds fails with "порт занят другой программой".
    void open() override;
    void close() override;
    void write(const QByteArray& data, QDeadlineTimer deadline) override;

private:
    QString FDevice;
    QSerialPort* FPort = nullptr;
    bool FFailed = false;
};
