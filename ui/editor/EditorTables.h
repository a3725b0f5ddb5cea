#pragma once
// The three tables of the editor, dsFuel, dsTank and dsPump: their fields and grid columns.

#include "RowTableModel.h"

namespace EditorTables {

inline const QString CalibrationText = QStringLiteral("<таблица>");
// The longest fuel name the fuel grid takes; the record keeps fewer.
constexpr int FuelNameLength = 20;

RowTableModel* createFuelTable(QObject* parent);
RowTableModel* createTankTable(QObject* parent);
RowTableModel* createPumpTable(QObject* parent);

// Grid columns by their place.
constexpr int TankFuelColumn = 2;
constexpr int TankCalibrationColumn = 9;
constexpr int PumpFirstNozzleColumn = 5;

} // namespace EditorTables
