#pragma once
// The record as readable text for "show": the sections in the order of the editor's tree,
// names and ports as the editor shows them, passwords masked.

#include <QString>

class TTerminalConfig;

namespace ConfigReport {

QString text(const TTerminalConfig& config);

} // namespace ConfigReport
