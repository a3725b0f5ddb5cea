#pragma once
// The station sheet from the window: on a printer chosen in the print dialog, or as a PDF file
// chosen in a save dialog. A failure is shown in a message box over parent.

#include <QString>

class QWidget;
class TTerminalConfig;
class TankTables;

// source: the file name or the port the configuration came from, printed on the sheet.
void printStation(QWidget* parent, const TTerminalConfig& config, const TankTables& tables, const QString& source);
void exportStationPdf(QWidget* parent, const TTerminalConfig& config, const TankTables& tables, const QString& source);
