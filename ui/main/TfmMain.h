#pragma once
// The main window: its parts wired together. It owns the terminal and the station session
// (the record, the tables, what the controller held) for the whole run; the port supervisor
// keeps the port open, the busy bracket runs the long actions and shows their failures, and
// every question goes through the prompts.

#include <QMainWindow>

#include <functional>
#include <memory>

class BusyBracket;
class CalibrationOpening;
class ConnectionSetup;
class ControllerTransfers;
class MainActions;
class MainStatusBar;
class PortChoice;
class PortSupervisor;
class Prompts;
class QCloseEvent;
class QTabWidget;
class ConfigEditor;
class StationChecksPanel;
class StationFiles;
class StationSession;
class ControllerBaseline;
class TerminalPage;
class TransferProgress;
class TankTables;
class TTerminal;
class WindowArchive;
class WindowCaption;
struct StationData;

class TfmMain : public QMainWindow {
    Q_OBJECT
public:
    // AppPaths::settingsFile().
    static QString defaultSettingsPath();

    // The settings file's port, or the demo controller whatever the file says (and the file
    // is left as it is).
    enum class StartPort { FromSettings, Demo };

    struct Options {
        // Empty: defaultSettingsPath().
        QString settingsPath;
        StartPort startPort = StartPort::FromSettings;
        // How often a closed port is tried again; tests shorten it.
        int portRetryMs;
        // Where what the controller held before a write goes when the archive cannot take it;
        // the archive lies beside it unless the settings name its folder. Empty: the user's
        // backups folder.
        QString backupFolder;
        // Message boxes and dialogs when null; must outlive the window.
        Prompts* prompts = nullptr;

        Options();
    };

    explicit TfmMain(Options options = Options(), QWidget* parent = nullptr);
    ~TfmMain() override;

    TTerminal& terminal() { return *FTerminal; }
    TankTables& tankTables();
    ConfigEditor& editor() { return *tsConfig; }
    PortSupervisor& portSupervisor() { return *FPortSupervisor; }
    const TransferProgress& progress() const;
    const QString& backupFolder() const { return FBackupFolder; }
    bool busy() const;
    // The editor differs from where its data came from: the last read, load, save or write.
    bool unsaved() const;
    const ControllerBaseline& baseline() const;

    // Runs a long action with the data actions disabled; on every path they are enabled
    // again, and then a failure is shown. False when the work failed.
    bool runBusy(const std::function<void()>& work);

public slots:
    void UpdateActions();

    void acIcReadExecute();
    void acIcWriteExecute();
    void acConfigExecute();
    void acWriteToFileExecute();
    void acSaveAsExecute();
    void acQuitExecute();
    void acLoadFromFileExecute();
    void acDemoResetExecute();
    void acHistoryExecute();
    // The station sheet of what the editor holds now.
    void acPrintExecute();
    void acExportPdfExecute();
    void openRecentFile(const QString& fileName);
    // The tank grid's table button: reads the tank's table when it is not yet, then edits it.
    void editCalibrationTable(int tankIndex, int hmax);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const Options& options);
    void connectActions();
    void FormDestroy();
    void LoadSettings();
    void pcChange();
    void busyChanged(bool busy);
    // False when there is unsaved work and the user keeps it.
    bool mayDiscardEdits(const QString& proceed);
    // A version of the archive put in the editor, as a loaded file is.
    void openVersion(const StationData& station, const QString& name);
    // Opened at first use: a window that never reads, writes or opens the history leaves
    // the user's data folder alone.
    WindowArchive& archive();

    const QString FSettingsPath;
    const StartPort FStartPort;
    const QString FBackupFolder;
    std::unique_ptr<Prompts> FOwnPrompts;
    Prompts& FPrompts;
    BusyBracket* FBusy;
    MainActions* FActions;

    std::unique_ptr<TTerminal> FTerminal;
    std::unique_ptr<PortChoice> FPortChoice;
    PortSupervisor* FPortSupervisor = nullptr;
    ConnectionSetup* FConnection = nullptr;
    std::unique_ptr<StationSession> FSession;
    std::unique_ptr<WindowCaption> FCaption;
    ControllerTransfers* FTransfers = nullptr;
    StationFiles* FFiles = nullptr;
    WindowArchive* FArchive = nullptr;
    CalibrationOpening* FCalibration = nullptr;
    StationChecksPanel* FChecks = nullptr;
    // Closing was asked for while busy; the window closes when the action has ended.
    bool FCloseRequested = false;

    QTabWidget* pc;
    ConfigEditor* tsConfig = nullptr;
    TerminalPage* tsTerminal;
    MainStatusBar* FStatusBar;
};
