#pragma once
// Constants of the controller's service line and shell, named once.

namespace Line {

constexpr int BaudRate = 9600;
// A reply that stays silent this long has failed.
constexpr int SilenceTimeoutMs = 10000;
// Bytes carried by one "wrfile" command.
constexpr int WriteChunkBytes = 32;
constexpr char Prompt = '>';
constexpr char CR = '\r';
constexpr char LF = '\n';

} // namespace Line
