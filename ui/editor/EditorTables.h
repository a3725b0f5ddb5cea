#pragma once
// The three tables of the editor, dsFuel, dsTank and dsPump: their fields and grid columns.

#include "record/TTerminalConfig.h"
#include "ui/editor/RowTableModel.h"

namespace EditorTables {

inline const QString CalibrationText = QStringLiteral("<таблица>");
// The fuel grid takes no longer name than the record keeps.
constexpr int FuelNameLength = decltype(TFuelRec::name)::Capacity;

RowTableModel* createFuelTable(QObject* parent);
RowTableModel* createTankTable(QObject* parent);
RowTableModel* createPumpTable(QObject* parent);

// Grid columns by their place.
constexpr int TankFuelColumn = 2;
constexpr int TankCalibrationColumn = 9;
constexpr int PumpFirstNozzleColumn = 5;

} // namespace EditorTables
