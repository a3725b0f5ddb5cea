#pragma once
// What the main window asks of the engineer and tells him, in one place: message boxes and
// dialogs in the program (MessageBoxPrompts), a fake that answers and records in the tests.

#include <QString>

struct ConfigDifferences;
struct TTankTable;

class Prompts {
public:
    enum class FileKind { Save, Load };
    enum class SaveChoice { Save, Discard, Cancel };

    virtual ~Prompts() = default;

    // A failure of the engineer's action, with the text he is to read.
    virtual void showFailure(const QString& text) = 0;
    // The ".cfg" file to save to or load from, starting in startFolder; empty when cancelled.
    virtual QString chooseFile(FileKind kind, const QString& startFolder) = 0;
    // Whether to go on: text says why, proceed names the button that goes on; "Отмена" is the
    // default answer.
    virtual bool ask(const QString& text, const QString& proceed) = 0;
    // What a write will change, and "Записать" (true) or "Отмена".
    virtual bool confirmWrite(const ConfigDifferences& differences) = 0;
    // One tank's calibration table for editing; returns when the engineer is done with it.
    virtual void editCalibration(TTankTable& table) = 0;
    // Unsaved edits before the window closes: "Сохранить", "Не сохранять" or "Отмена".
    virtual SaveChoice askToSave(const QString& text) = 0;
    // What a write did, whole, for the engineer to read and copy.
    virtual void showWriteResult(const QString& text) = 0;
};
