#pragma once
// The main window: owns the terminal and the configuration record for the whole run, keeps
// the port open (timer, status bar), holds the toolbar actions and the busy bracket that
// every long action runs in, and shows the failures of the user's actions in one place.

#include <QList>
#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QCloseEvent;
class QLabel;
class QTabWidget;
class QTimer;
class QToolBar;
class PortChoice;
class TConfigEditor;
class TControllerBaseline;
struct ConfigDifferences;
class TerminalPage;
class TransferProgress;
class TTankTables;
struct TTankTable;
class TTerminal;
class TTerminalConfig;
class TStationOperation;

class WindowArchive;
struct StationData;

class TfmMain : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int Timer1IntervalMs = 5000;

    // The program's path with ".ini" in place of its extension when that file exists, else
    // the user's own settings file.
    static QString defaultSettingsPath();

    // The settings file's port, or the demo controller whatever the file says (and the file
    // is left as it is).
    enum class StartPort { FromSettings, Demo };

    // Tests pass a settings file of their own and may shorten the timer.
    explicit TfmMain(QString settingsPath = defaultSettingsPath(), int timerIntervalMs = Timer1IntervalMs,
                     StartPort startPort = StartPort::FromSettings, QWidget* parent = nullptr);
    ~TfmMain() override;

    // Where failures of the user's actions are shown: a message box unless replaced.
    using FailureDisplay = std::function<void(const QString& text)>;
    void setFailureDisplay(FailureDisplay display);

    // Asks for the ".cfg" file to save to or load from, starting in startFolder; empty when
    // the user cancels. A file dialog unless replaced.
    enum class FileDialogKind { Save, Load };
    using FileChooser = std::function<QString(FileDialogKind kind, const QString& startFolder)>;
    void setFileChooser(FileChooser chooser);

    // Opens a calibration table for editing; the modal dialog unless replaced.
    using CalibrationDialog = std::function<void(TTankTable& table)>;
    void setCalibrationDialog(CalibrationDialog dialog);

    // Asks whether to go on; text says why, proceed names the button that goes on. A message
    // box with "Отмена" as its default unless replaced.
    using Question = std::function<bool(const QString& text, const QString& proceed)>;
    void setQuestion(Question question);

    // Shows what a write will change and asks "Записать" / "Отмена"; the dialog unless replaced.
    using WriteQuestion = std::function<bool(const ConfigDifferences& differences)>;
    void setWriteConfirmation(WriteQuestion confirmation);

    // Where the copies of what the controller held before a write go when the archive cannot
    // take them; the archive lies beside it unless the settings say otherwise. Tests choose
    // their own.
    void setBackupFolder(const QString& folder);
    const QString& backupFolder() const { return FBackupFolder; }

    TTerminal& terminal() { return *FTerminal; }
    TTankTables& tankTables() { return *FTankTables; }
    TConfigEditor& editor() { return *tsConfig; }
    const TransferProgress& progress() const { return *FProgress; }
    bool busy() const { return FBusy; }
    // The editor differs from where its data came from: the last read, load, save or write.
    bool unsaved() const { return FUnsaved; }
    const TControllerBaseline& baseline() const { return *FBaseline; }

    // Runs a long action with the data actions disabled; on every path they are enabled
    // again, and then a failure is shown. False when the work failed.
    bool runBusy(const std::function<void()>& work);

public slots:
    void Timer1Timer();
    void UpdateActions();

    void acIcReadExecute();
    void acIcWriteExecute();
    void acConfigExecute();
    void acWriteToFileExecute();
    void acLoadFromFileExecute();
    void acDemoResetExecute();
    void acHistoryExecute();
    void DBGridEh1Columns10EditButtonClick(int tankIndex, int hmax);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createActions();
    void createToolBar();
    void createPages();
    void createStatusBar();

    void FormCreate();
    void FormDestroy();
    void LoadSettings();
    void pcChange();
    void ReadFromController();
    QString chooseFile(FileDialogKind kind);
    void loadFile(const QString& fileName);
    // A version of the archive put in the editor, as a loaded file is.
    void openVersion(const StationData& station, const QString& name);
    // Opened at first use, when tests have chosen their folders.
    WindowArchive& archive();
    void saveFile(const QString& fileName);
    // False when there is unsaved work and the user keeps it.
    bool mayDiscardEdits(const QString& proceed);
    void setUnsaved(bool unsaved);
    // What was just done and when, which also says where the editor's data now come from.
    void reportDone(const QString& text, const QString& detail = QString());
    void rememberFolderOf(const QString& fileName);

    // A station operation planned by plan, its progress in the status bar; raises its failure.
    void runStation(const std::function<void(TStationOperation& operation)>& plan);
    // While a transfer runs, typed lines wait and go out when it has ended.
    bool sendTypedLine(const QByteArray& data);
    void sendWaitingLines();

    // Runs work and shows its failure; false when it failed.
    bool reportFailures(const std::function<void()>& work);
    void setPortStatus(const QString& text);

    const QString FSettingsPath;
    const StartPort FStartPort;

    std::unique_ptr<TTerminal> FTerminal;
    std::unique_ptr<PortChoice> FPortChoice;
    std::unique_ptr<TTerminalConfig> FConfig;
    std::unique_ptr<TTankTables> FTankTables;
    std::unique_ptr<TControllerBaseline> FBaseline;
    bool FBusy = false;
    bool FUnsaved = false;
    // Closing was asked for while busy; the window closes when the action has ended.
    bool FCloseRequested = false;
    // Where the file dialogs start: the folder of the file last loaded or saved.
    QString FLastFolder;
    FileChooser FChooseFile;
    CalibrationDialog FEditCalibration;
    FailureDisplay FShowFailure;
    Question FAsk;
    WriteQuestion FConfirmWrite;
    QString FBackupFolder;
    WindowArchive* FArchive = nullptr;
    QList<QByteArray> FWaitingLines;

    QAction* acLoadFromFile;
    QAction* acWriteToFile;
    QAction* acConfig;
    QAction* acIcRead;
    QAction* acIcWrite;
    QAction* acDemoReset = nullptr;
    QAction* acHistory;
    QToolBar* ToolBar1;
    QTabWidget* pc;
    TConfigEditor* tsConfig = nullptr;
    TerminalPage* tsTerminal;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;
    QLabel* StatusDone;
    TransferProgress* FProgress;
    QTimer* Timer1;
};
