#pragma once
// What the station sheet says, in the order it is printed: the heading with the source and the
// date, the registration, the grids' active rows, the settings with passwords hidden, and each
// active tank's calibration table. Built without painting, so that it can be checked as text.

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QString>
#include <QStringList>

class TTerminalConfig;
class TankTables;

struct SheetBlock {
    enum class Kind {
        // text: the sheet's title; lines: the lines under it.
        Title,
        // text: a section's caption; lines: its label and value pairs as "label\tvalue".
        Fields,
        // text: caption; headers and rows: the active rows of a grid, upperHeaders the titles
        // above them as the grid shows them (empty where a title stands alone); lines: a note
        // when none.
        Table,
        // text: caption; headers and rows: the compact level and volume table; curve: every
        // point up to the tank's Hmax; lines: a note when the table is not there.
        Calibration,
    };

    Kind kind = Kind::Fields;
    QString text;
    QStringList lines;
    QStringList headers;
    QStringList upperHeaders;
    QList<QStringList> rows;
    QList<QPointF> curve;
};

namespace SheetContent {

// One row of the compact calibration table per this many points of the table.
constexpr int CalibrationRowStep = 10;

// source: the file name or the port the configuration came from.
QList<SheetBlock> build(const TTerminalConfig& config, const TankTables& tables, const QString& source,
                        const QDateTime& printed);

} // namespace SheetContent
