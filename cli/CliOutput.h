#pragma once
// How tolv-conf-cli names itself in its failures.

#include "cli/ProgressPrinter.h"

#include <QString>

namespace CliOutput {

inline constexpr char ProgramName[] = "tolv-conf-cli";

// "tolv-conf-cli: message" on standard error; returns status.
inline int fail(const QString& message, int status)
{
    printTo(stderr, QStringLiteral("%1: %2\n").arg(QLatin1String(ProgramName), message));
    return status;
}

} // namespace CliOutput
