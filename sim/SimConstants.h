#pragma once
// Constants of the simulated controller: its line, its shell and its two files.

#include <chrono>

namespace Sim {

constexpr int BaudRate = 9600;
// 8N1: a start bit, eight data bits and a stop bit.
constexpr int BitsPerByte = 10;
constexpr std::chrono::nanoseconds ByteTime {1'000'000'000LL * BitsPerByte / BaudRate};

constexpr char ConfigFile[] = "config";
constexpr char TankTablesFile[] = "tanks.tbl";

constexpr int ConfigImageBytes = 898;
constexpr int TankCount = 16;
constexpr int TableRows = 400;
constexpr int LevelStep = 10;
constexpr int TableBytes = TableRows * 4;
constexpr int TankTablesBytes = TankCount * TableBytes;

// rdfile prints this many bytes on one line.
constexpr int HexBytesPerLine = 32;

constexpr char Prompt = '>';
constexpr char EchoEnd[] = "\r\r\n";
constexpr char LineEnd[] = "\r\n";

} // namespace Sim
