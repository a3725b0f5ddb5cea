#pragma once
// Received text for the console benchmarks: the lines an "rdfile" prints.

#include <QByteArray>

// An offset, then 32 bytes as hex, CR LF; cut to size bytes.
inline QByteArray controllerOutput(qint64 size)
{
    QByteArray out;
    out.reserve(size + 128);
    for (int line = 0; out.size() < size; ++line) {
        out += QByteArray::number(line * 32, 16).rightJustified(6, '0') + ':';
        for (int i = 0; i < 32; ++i)
            out += QByteArray::number((line * 7 + i * 13) & 0xFF, 16).rightJustified(2, '0');
        out += "\r\n";
    }
    out.truncate(size);
    return out;
}
