#pragma once
// What tolv-conf-cli prints: text in the terminal's encoding, failures named by the program.

#include <QString>

#include <cstdio>

namespace CliOutput {

inline constexpr char ProgramName[] = "tolv-conf-cli";

inline void printTo(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// "tolv-conf-cli: message" on standard error; returns status.
inline int fail(const QString& message, int status)
{
    printTo(stderr, QStringLiteral("%1: %2\n").arg(QLatin1String(ProgramName), message));
    return status;
}

} // namespace CliOutput
