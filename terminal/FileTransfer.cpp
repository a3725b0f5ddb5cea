// Controller files as hexadecimal text over the shell: "rdfile" and "wrfile".
#include "TTerminal.h"

#include "Failure.h"
#include "TTerminalCommand.h"
#include "WindowsText.h"

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

Failure notAHexPair(const QByteArray& pair)
{
    return Failure(QStringLiteral("'$%1' is not a valid integer value").arg(fromWindows1251(pair)));
}

} // namespace

void TTerminal::ReadFile(const QByteArray& name, qint32 offset, qint32 length, QByteArray& stream)
{
    TTerminalCommand command(this, FCommandTimeoutMs);
    command.Execute("rdfile " + name + ' ' + QByteArray::number(offset) + ' ' + QByteArray::number(length));
    if (OnProgress)
        OnProgress(name, 1, 1);

    stream.clear();
    for (QByteArray line : command.Lines()) {
        line.replace(' ', QByteArray());
        // Pairs never reach across lines; a digit left alone at a line's end is dropped.
        for (qsizetype j = 0; j + 1 < line.size(); j += 2) {
            const int high = hexDigit(line.at(j));
            const int low = hexDigit(line.at(j + 1));
            if (high < 0 || low < 0)
                throw notAHexPair(line.mid(j, 2));
            stream.append(char(high << 4 | low));
        }
    }
}

void TTerminal::WriteFile(const QByteArray& name, qint32 offset, const QByteArray& stream)
{
    TTerminalCommand command(this, FCommandTimeoutMs);
    const int total = Line::WriteCommandsFor(int(stream.size()));
    for (int chunk = 0; chunk < total; ++chunk) {
        const qsizetype start = qsizetype(chunk) * Line::WriteChunkBytes;
        const QByteArray hex = stream.mid(start, Line::WriteChunkBytes).toHex().toUpper();
        command.Execute("wrfile " + name + ' ' + QByteArray::number(offset + qint32(start)) + ' ' + hex);
        if (OnProgress)
            OnProgress(name, chunk + 1, total);
    }
}
