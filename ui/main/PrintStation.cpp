/*
 * Turns a configuration and its tank tables into sheet blocks and hands them to the renderer, for
 * a printer or a PDF file. Both entry points ask first and build the sheet only after the dialog
 * is accepted, so the time given to the sheet is that of the output. Failures arrive in two ways:
 * paint() returns false, writePdf() throws Failure.
 */
#include "ui/main/PrintStation.h"

#include "base/Failure.h"
#include "sheet/SheetContent.h"
#include "sheet/SheetRenderer.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

namespace {

// A file by its name, as the command-line report names it; a port as it is.
QList<SheetBlock> sheet(const TTerminalConfig& config, const TankTables& tables, const QString& source)
{
    const QFileInfo file(source);
    // isFile() tells the two apart: "/data/north.cfg" gives "north.cfg", while a port such as
    // "/dev/ttyS0" is no regular file and stays whole.
    return SheetContent::build(config, tables, file.isFile() ? file.fileName() : source, QDateTime::currentDateTime());
}

// Beside the ".cfg" file and named after it; for a port, in the user's documents.
QString suggestedPdf(const QString& source)
{
    const QFileInfo file(source);
    // completeBaseName() drops only the last extension: "north.v2.cfg" suggests "north.v2.pdf" in
    // the same folder.
    if (file.isFile())
        return file.dir().filePath(file.completeBaseName() + QStringLiteral(".pdf"));
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("station.pdf"));
}

} // namespace

void printStation(QWidget* parent, const TTerminalConfig& config, const TankTables& tables, const QString& source)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Конфигурация АЗС"));
    // Set before the dialog opens, so that what the user chooses there has the last word.
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Печать"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!SheetRenderer::paint(printer, sheet(config, tables, source)))
        QMessageBox::warning(
            parent, QStringLiteral("Печать"),
            QStringLiteral("Не удалось напечатать: принтер \"%1\" недоступен.").arg(printer.printerName()));
}

void exportStationPdf(QWidget* parent, const TTerminalConfig& config, const TankTables& tables, const QString& source)
{
    QFileDialog dialog(parent, QStringLiteral("Экспорт в PDF"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(suggestedPdf(source));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    try {
        // The sheet is built inside the try as well, so a Failure raised while building it would
        // be reported too.
        SheetRenderer::writePdf(dialog.selectedFiles().constFirst(), sheet(config, tables, source));
    } catch (const Failure& failure) {
        QMessageBox::critical(parent, QStringLiteral("Экспорт в PDF"), failure.message());
    }
}
