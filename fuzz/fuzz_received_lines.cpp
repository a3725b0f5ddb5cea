// The terminal page's line assembly over arbitrary chunk sequences: the pieces put back
// together are the decoded text without CR, however the bytes were cut.
#include "console/ReceivedLines.h"
#include "fuzz/Chunks.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReceivedLines lines;
    QString assembled;
    QByteArray whole;
    for (const QByteArray& chunk : chunksOf(data, size)) {
        const QStringList pieces = lines.pieces(chunk);
        if (pieces.isEmpty())
            std::abort();
        assembled += pieces.first();
        for (qsizetype i = 1; i < pieces.size(); ++i)
            assembled += QLatin1Char('\n') + pieces.at(i);
        whole += chunk;
    }
    QString expected = QStringDecoder("windows-1251").decode(whole);
    expected.remove(QLatin1Char('\r'));
    if (assembled != expected)
        std::abort();
    return 0;
}
