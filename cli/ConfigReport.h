#pragma once
// The record as readable text for "show": every field of ConfigFields::pages() in the order of the
// editor's tree, inactive grid rows left out, choices by the editor's names, passwords masked.

#include <QString>

class TTerminalConfig;

namespace ConfigReport {

QString text(const TTerminalConfig& config);

} // namespace ConfigReport
