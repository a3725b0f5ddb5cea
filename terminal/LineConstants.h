#pragma once
// Constants of the controller's service line and shell, named once.

namespace Line {

constexpr int BaudRate = 9600;
// 8N1: a start bit, eight data bits and a stop bit for every byte.
constexpr int ByteTimeUs = 1000000 * 10 / BaudRate;
// A reply that stays silent this long has failed.
constexpr int SilenceTimeoutMs = 10000;
// A Telnet device server answers the line's settings at once; past this it is not waited for.
constexpr int TelnetSettleMs = 3000;
// The longest legitimate reply is a 1600-byte table as hex; a reply four times that is a
// controller that keeps sending, and its command fails.
constexpr int ReplyLimitBytes = 4 * 2 * 1600;
// Bytes carried by one "wrfile" command.
constexpr int WriteChunkBytes = 32;
constexpr int WriteCommandsFor(int bytes)
{
    return (bytes + WriteChunkBytes - 1) / WriteChunkBytes;
}
constexpr char Prompt = '>';
constexpr char CR = '\r';
constexpr char LF = '\n';

} // namespace Line
