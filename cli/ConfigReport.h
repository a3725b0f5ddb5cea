#pragma once
// The record as readable text for "show": the sections in the order of the editor's tree,
// ports by the editor's names, passwords masked.

#include <QString>

class TTerminalConfig;

namespace ConfigReport {

QString text(const TTerminalConfig& config);

} // namespace ConfigReport
