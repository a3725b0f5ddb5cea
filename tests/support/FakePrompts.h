#pragma once
// The window's prompts for a test: every question is answered as the test set it beforehand,
// and everything shown or asked is kept for the test to look at.

#include "config/ConfigDiff.h"
#include "record/TankTables.h"
#include "ui/main/Prompts.h"

#include <QList>
#include <QStringList>

#include <functional>

class FakePrompts : public Prompts {
public:
    // Failures shown, in order; whenShown, if set, runs as each is shown.
    QStringList shown;
    std::function<void()> whenShown;
    // Questions asked with ask(), answered with answer.
    QStringList questions;
    bool answer = false;
    // The differences of every write asked about, answered with confirm.
    QList<ConfigDifferences> confirmations;
    bool confirm = true;
    // File dialogs: what was asked, and the file "chosen" (empty: cancelled).
    QList<FileKind> askedKinds;
    QStringList askedFolders;
    QString chosenFile;
    // The question before closing with unsaved edits, answered with saveChoice.
    QStringList saveQuestions;
    SaveChoice saveChoice = SaveChoice::Cancel;
    // The texts of the write results shown.
    QStringList writeResults;
    // What the calibration dialog does to the table it is given.
    std::function<void(TTankTable& table)> calibration = [](TTankTable&) {};

    void showFailure(const QString& text) override
    {
        shown << text;
        if (whenShown)
            whenShown();
    }
    QString chooseFile(FileKind kind, const QString& startFolder) override
    {
        askedKinds << kind;
        askedFolders << startFolder;
        return chosenFile;
    }
    bool ask(const QString& text, const QString&) override
    {
        questions << text;
        return answer;
    }
    bool confirmWrite(const ConfigDifferences& differences) override
    {
        confirmations << differences;
        return confirm;
    }
    void editCalibration(TTankTable& table) override { calibration(table); }
    SaveChoice askToSave(const QString& text) override
    {
        saveQuestions << text;
        return saveChoice;
    }
    void showWriteResult(const QString& text) override { writeResults << text; }
};
