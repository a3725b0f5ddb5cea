#pragma once
// Paints the station sheet onto paged devices: a printer chosen in the print dialog, or a PDF.
// Lengths are in points on the page, whatever the device's resolution.

#include "sheet/SheetContent.h"

#include <QByteArray>

class QPagedPaintDevice;

namespace SheetRenderer {

// Onto the device's pages in the page layout set on it; false when it cannot be painted on
// (a printer that went away).
bool paint(QPagedPaintDevice& device, const QList<SheetBlock>& blocks);

// The sheet as a PDF document on A4.
QByteArray pdf(const QList<SheetBlock>& blocks);

// The PDF file lands whole or not at all; Failure with the system's message otherwise.
void writePdf(const QString& fileName, const QList<SheetBlock>& blocks);

} // namespace SheetRenderer
