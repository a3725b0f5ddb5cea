/*
 * Shows message boxes and a file dialog that block in exec(), so a call returns only after the
 * engineer has closed them. Where a box has buttons of its own, the answer is found by comparing
 * clickedButton() with the pointers kept from addButton(), which are valid only while the box
 * lives. The write question and the calibration table are passed on to their own dialogs.
 */
#include "ui/main/MessageBoxPrompts.h"

#include "ui/calibration/TfmTankCalibration.h"
#include "ui/write/WriteConfirmation.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include <utility>

MessageBoxPrompts::MessageBoxPrompts(QWidget* parent, QString caption)
    : FParent(parent)
    , FCaption(std::move(caption))
{
}

void MessageBoxPrompts::showFailure(const QString& text)
{
    QMessageBox::critical(FParent, FCaption, text);
}

QString MessageBoxPrompts::chooseFile(FileKind kind, const QString& startFolder)
{
    QFileDialog dialog(FParent);
    const bool save = kind == FileKind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a file that does not exist yet; loading accepts only an existing one.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("*.cfg"));
    // A name typed without an extension gets this one: "station" becomes "station.cfg".
    dialog.setDefaultSuffix(QStringLiteral("cfg"));
    // The folder last used, else the user's documents, else home; never the working directory.
    QString folder = startFolder;
    if (folder.isEmpty()) {
        // The platform may name a documents folder that was never created, hence the check that
        // follows.
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(folder).isDir())
            folder = QDir::homePath();
    }
    dialog.setDirectory(folder);
    // The second test guards constFirst(), which must not be called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

bool MessageBoxPrompts::ask(const QString& text, const QString& proceed)
{
    QMessageBox box(QMessageBox::Question, FCaption, text, QMessageBox::NoButton, FParent);
    QPushButton* yes = box.addButton(proceed, QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    // Enter, Esc and closing the box all decline, so going on takes a deliberate choice of the
    // other button.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

bool MessageBoxPrompts::confirmWrite(const ConfigDifferences& differences)
{
    return WriteConfirmation::ask(differences, FParent);
}

void MessageBoxPrompts::editCalibration(TTankTable& table)
{
    TfmTankCalibration::Execute(table, FParent);
}

Prompts::SaveChoice MessageBoxPrompts::askToSave(const QString& text)
{
    QMessageBox box(QMessageBox::Question, FCaption, text, QMessageBox::NoButton, FParent);
    QPushButton* save = box.addButton(QStringLiteral("Сохранить"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("Не сохранять"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    // Here Enter saves, while Esc or closing the box means Cancel, so neither drops the edits.
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return SaveChoice::Save;
    return box.clickedButton() == discard ? SaveChoice::Discard : SaveChoice::Cancel;
}

void MessageBoxPrompts::showWriteResult(const QString& text)
{
    QMessageBox box(QMessageBox::Information, FCaption, text, QMessageBox::Ok, FParent);
    box.setObjectName(QStringLiteral("mbWriteResult"));
    // The archive's version is copied into reports and tickets.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}
