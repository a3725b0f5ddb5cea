#pragma once
// Cuts a fuzzer input into a sequence of chunks: a length byte, then that many bytes, again
// and again; the last chunk takes what is left.

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

inline QList<QByteArray> chunksOf(const uint8_t* data, size_t size)
{
    QList<QByteArray> chunks;
    size_t at = 0;
    while (at < size) {
        const size_t length = data[at++];
        const size_t taken = length < size - at ? length : size - at;
        chunks.append(QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(taken)));
        at += taken;
    }
    return chunks;
}
