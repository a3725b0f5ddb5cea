// One command exchange fed an arbitrary sequence of chunks. The first input byte says
// whether the echo leads the first chunk, so that the fuzzer reaches the output lines.
#include "base/Failure.h"
#include "fuzz/Chunks.h"
#include "fuzz/PtyLine.h"
#include "terminal/TTerminalCommand.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static PtyLine* line = [] {
        ensureApplication();
        return new PtyLine;
    }();
    if (size == 0)
        return 0;

    const QByteArray text = QByteArrayLiteral("rdfile config 0 0");
    QList<QByteArray> chunks = chunksOf(data + 1, size - 1);
    if (data[0] & 1) {
        if (chunks.isEmpty())
            chunks.append(QByteArray());
        chunks.first().prepend(text + "\r\r\n");
    }
    {
        TTerminalCommand command(&line->terminal(), 1000);
        try {
            command.Start(text);
        } catch (const Failure&) {
            std::abort();
        }
        for (const QByteArray& chunk : chunks) {
            if (!chunk.isEmpty())
                line->write(chunk, true);
        }
        for (const QByteArray& output : command.Lines()) {
            if (output.contains('\r') || output.contains('\n'))
                std::abort();
        }
        if (command.Succeeded() && command.Busy())
            std::abort();
    }
    line->discardSent();
    return 0;
}
