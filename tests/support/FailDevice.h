#pragma once
// A write-only buffer that takes the first N bytes and then fails every write, as a disk that
// fills up does, with the system's text for a full disk.

#include <QIODevice>

#include <cerrno>
#include <cstring>

class FailDevice : public QIODevice {
public:
    explicit FailDevice(qint64 capacity)
        : FCapacity(capacity)
    {
        open(QIODevice::WriteOnly);
    }

    const QByteArray& written() const { return FWritten; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 room = FCapacity - FWritten.size();
        if (room <= 0) {
            setErrorString(QString::fromLocal8Bit(std::strerror(ENOSPC)));
            return -1;
        }
        // Part of a write lands, as on a disk with a little room left.
        const qint64 count = qMin(room, size);
        FWritten.append(data, count);
        return count;
    }

private:
    qint64 FCapacity;
    QByteArray FWritten;
};
