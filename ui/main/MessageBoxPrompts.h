#pragma once
// The window's prompts as the engineer sees them: message boxes, file dialogs, the question
// before a write and the calibration table dialog, each modal over the parent.

#include "ui/main/Prompts.h"

#include <QString>

class QWidget;

class MessageBoxPrompts : public Prompts {
public:
    // The parent must outlive the prompts; caption titles the message boxes.
    MessageBoxPrompts(QWidget* parent, QString caption);

    void showFailure(const QString& text) override;
    QString chooseFile(FileKind kind, const QString& startFolder) override;
    bool ask(const QString& text, const QString& proceed) override;
    bool confirmWrite(const ConfigDifferences& differences) override;
    void editCalibration(TTankTable& table) override;
    SaveChoice askToSave(const QString& text) override;
    void showWriteResult(const QString& text) override;

private:
    QWidget* FParent;
    QString FCaption;
};
