#pragma once
// The window's ".cfg" files: the file the editor's data came from (or were last saved to),
// saving the editor with its tables, loading a file into the editor, the recent files; the
// file dialogs start in the folder last used. Each runs in the busy bracket, which shows
// its failure.

#include <QObject>
#include <QString>

class BusyBracket;
class Prompts;
class StationSession;
class ConfigEditor;

class StationFiles : public QObject {
    Q_OBJECT
public:
    // Everything given must outlive the files; settingsPath gives the operator password of
    // files of the older layout.
    StationFiles(StationSession& session, ConfigEditor& editor, Prompts& prompts, BusyBracket& busy,
                 QString settingsPath, QObject* parent = nullptr);

    // The file the editor's data now belong to; empty after a read from the controller.
    const QString& currentFile() const { return FCurrentFile; }
    // The editor's data now come from elsewhere (the controller).
    void forgetFile() { FCurrentFile.clear(); }

    // Saves to the current file, or asks for a name when there is none; false when nothing
    // was saved.
    bool save();
    // Asks for a name and saves there.
    bool saveAs();
    // Asks for a file and loads it; the caller has asked about unsaved edits.
    void open();

    bool save(const QString& fileName);
    void load(const QString& fileName);

    // The files last loaded or saved, newest first, as the settings file keeps them.
    QStringList recentFiles() const;

signals:
    // The editor now holds what the file holds: it was loaded from it or saved to it.
    void fileTaken(const QString& fileName, const QString& doneText);
    // The list of recent files could not be written to the settings file.
    void recentNotKept(const QString& why);

private:
    void choose(const QString& folder);
    void take(const QString& fileName, const QString& doneText);

    StationSession& FSession;
    ConfigEditor& FEditor;
    Prompts& FPrompts;
    BusyBracket& FBusy;
    const QString FSettingsPath;
    // Where the file dialogs start: the folder of the file last loaded or saved.
    QString FLastFolder;
    QString FCurrentFile;
};
