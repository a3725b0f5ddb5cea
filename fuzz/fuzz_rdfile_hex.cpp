// "rdfile" replies of arbitrary content through ReadFile: the hexadecimal decoding either
// fails with its message or yields at most one byte per two characters received.
#include "base/Failure.h"
#include "fuzz/PtyLine.h"

#include <QTimer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static PtyLine* line = [] {
        ensureApplication();
        auto* created = new PtyLine;
        created->terminal().SetCommandTimeoutMs(200);
        return created;
    }();

    const QByteArray command = QByteArrayLiteral("rdfile config 0 0");
    const QByteArray reply =
        command + "\r\r\n" + QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)) + "\r\n>";
    // Answered from inside the command's wait, as a controller would answer.
    QTimer::singleShot(0, [&] { line->write(reply, false); });
    QByteArray stream;
    try {
        line->terminal().ReadFile("config", 0, 0, stream);
        if (stream.size() * 2 > qsizetype(size))
            std::abort();
    } catch (const Failure&) {
    }
    line->waitDelivered();
    line->discardSent();
    return 0;
}
