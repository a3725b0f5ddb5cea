#include "ui/main/TfmMain.h"

#include "settings/AppPaths.h"
#include "settings/SettingsFile.h"
#include "station/PortChoice.h"
#ifndef Q_OS_WIN
#include "sim/DemoLineProvider.h"
#endif
#include "station/PortSupervisor.h"
#include "station/StationSession.h"
#include "terminal/TTerminal.h"
#include "ui/connection/ConnectionSetup.h"
#include "ui/editor/ConfigEditor.h"
#include "ui/fonts/UiFonts.h"
#include "ui/main/BusyBracket.h"
#include "ui/main/CalibrationOpening.h"
#include "ui/main/ControllerTransfers.h"
#include "ui/main/MainActions.h"
#include "ui/main/MainStatusBar.h"
#include "ui/main/MainWindowParts.h"
#include "ui/main/MessageBoxPrompts.h"
#include "ui/main/PrintStation.h"
#include "ui/main/StationChecksPanel.h"
#include "ui/main/StationFiles.h"
#include "ui/main/TransferProgress.h"
#include "ui/main/WindowArchive.h"
#include "ui/main/WindowCaption.h"
#include "ui/terminal/TerminalPage.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTabWidget>

namespace {

constexpr QSize kWindowSize(783, 512);
const QString kUnsavedWork = QStringLiteral("Изменения не записаны в контроллер и не сохранены в файл.");

} // namespace

// Resources of a static library are linked only when something asks for them; outside the
// anonymous namespace, since the macro declares a global function.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

QString TfmMain::defaultSettingsPath()
{
    return AppPaths::settingsFile();
}

TfmMain::Options::Options()
    : portRetryMs(PortSupervisor::IntervalMs)
{
}

TfmMain::TfmMain(Options options, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , FSettingsPath(options.settingsPath.isEmpty() ? defaultSettingsPath() : options.settingsPath)
    , FStartPort(options.startPort)
    , FBackupFolder(options.backupFolder.isEmpty() ? AppPaths::backupsFolder() : options.backupFolder)
    , FOwnPrompts(options.prompts ? nullptr : std::make_unique<MessageBoxPrompts>(this, WindowCaption::programTitle()))
    , FPrompts(options.prompts ? *options.prompts : *FOwnPrompts)
    , FBusy(new BusyBracket(FPrompts, this))
{
    initResources();
    setObjectName(QStringLiteral("fmMain"));
    setFont(windowFont());
    connect(FBusy, &BusyBracket::busyChanged, this, &TfmMain::busyChanged);

    FActions = new MainActions(*this, [this] { return FFiles->recentFiles(); });
    connectActions();
    pc = new QTabWidget(this);
    pc->setObjectName(QStringLiteral("pc"));
    setCentralWidget(pc);
    FStatusBar = new MainStatusBar;
    setStatusBar(FStatusBar);

    MainWindowParts::fitToScreen(this, kWindowSize);

    FormCreate(options);
}

TfmMain::~TfmMain()
{
    FormDestroy();
}

void TfmMain::connectActions()
{
    const MainActions& actions = *FActions;
    // A value still being typed into a cell counts: it is read, saved, written or asked about.
    const auto onTriggered = [this](QAction* action, void (TfmMain::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] {
            tsConfig->commitPendingEdits();
            (this->*handler)();
        });
    };
    onTriggered(actions.acLoadFromFile(), &TfmMain::acLoadFromFileExecute);
    onTriggered(actions.acWriteToFile(), &TfmMain::acWriteToFileExecute);
    onTriggered(actions.acSaveAs(), &TfmMain::acSaveAsExecute);
    onTriggered(actions.acPrint(), &TfmMain::acPrintExecute);
    onTriggered(actions.acExportPdf(), &TfmMain::acExportPdfExecute);
    onTriggered(actions.acQuit(), &TfmMain::acQuitExecute);
    onTriggered(actions.acIcRead(), &TfmMain::acIcReadExecute);
    onTriggered(actions.acIcWrite(), &TfmMain::acIcWriteExecute);
    onTriggered(actions.acConfig(), &TfmMain::acConfigExecute);
    onTriggered(actions.acHistory(), &TfmMain::acHistoryExecute);
    if (actions.acDemoReset())
        onTriggered(actions.acDemoReset(), &TfmMain::acDemoResetExecute);
    connect(FActions, &MainActions::recentFileChosen, this, [this](const QString& fileName) {
        tsConfig->commitPendingEdits();
        openRecentFile(fileName);
    });
}

void TfmMain::FormCreate(const Options& options)
{
    FTerminal = std::make_unique<TTerminal>();
#ifndef Q_OS_WIN
    FPortChoice = std::make_unique<PortChoice>(*FTerminal, DemoLineProvider::factory(AppPaths::demoState()));
#else
    FPortChoice = std::make_unique<PortChoice>(*FTerminal);
#endif
    FSession = std::make_unique<StationSession>(
        *FTerminal, [this](const Station::Progress& progress) { FStatusBar->progress().report(progress); });
    FSession->setJournal([this] { return &archive().journal(); });
    FCaption = std::make_unique<WindowCaption>(*this, *FSession);
    FPortSupervisor = new PortSupervisor(*FTerminal, *FPortChoice, options.portRetryMs, this);
    connect(FPortSupervisor, &PortSupervisor::statusChanged, FStatusBar, &MainStatusBar::setPortStatus);
    FConnection = new ConnectionSetup(*FTerminal, *FPortChoice, *FPortSupervisor, *FBusy, FSettingsPath, this);
    connect(FConnection, &ConnectionSetup::lineChosen, this, &TfmMain::UpdateActions);

    tsTerminal = new TerminalPage;
    tsTerminal->setObjectName(QStringLiteral("tsTerminal"));
    tsTerminal->setSendFunction([this](const QByteArray& data) { FTerminal->Send(data); });
    tsTerminal->setFailureDisplay([this](const QString& text) { FPrompts.showFailure(text); });
    FTerminal->OnData = [this](TTerminal*, const QByteArray& data) { tsTerminal->AppendLog(data); };
    LoadSettings();

    tsConfig = new ConfigEditor(FSession->config(), FSession->tables());
    tsConfig->setObjectName(QStringLiteral("tsConfig"));
    connect(tsConfig, &ConfigEditor::calibrationRequested, this, &TfmMain::editCalibrationTable);
    connect(tsConfig, &ConfigEditor::edited, FSession.get(), &StationSession::markEdited);
    FChecks = new StationChecksPanel(*tsConfig, FSession->config(), FSession->tables(), this);
    addDockWidget(Qt::BottomDockWidgetArea, FChecks);
    // Window-wide, and in the menu of the controller beside the write it prepares.
    addAction(FChecks->checkAction());
    if (auto* menu = findChild<QMenu*>(QStringLiteral("mmController")))
        menu->insertAction(menu->actions().value(1), FChecks->checkAction());
    pc->addTab(tsConfig, QStringLiteral("Конфигурация"));
    pc->addTab(tsTerminal, QStringLiteral("Терминал"));
    connect(pc, &QTabWidget::currentChanged, this, &TfmMain::pcChange);
    FCalibration = new CalibrationOpening(*FSession, FPrompts, *FBusy, this);
    connect(FCalibration, &CalibrationOpening::tableChanged, FSession.get(), &StationSession::markEdited);
    FTransfers = new ControllerTransfers(*FSession, *tsConfig, FPrompts, *FBusy, *FStatusBar, this);
    connect(FTransfers, &ControllerTransfers::checked, FChecks, &StationChecksPanel::setFindings);
    connect(FTransfers, &ControllerTransfers::readDone, this, [this](const QString& port) {
        FChecks->refresh();
        FFiles->forgetFile();
        FCaption->taken(port);
    });
    FFiles = new StationFiles(*FSession, *tsConfig, FPrompts, *FBusy, FSettingsPath, this);
    connect(FFiles, &StationFiles::recentNotKept, FStatusBar, [this](const QString& why) {
        FStatusBar->showMessage(QStringLiteral("Список недавних файлов не сохранён: %1").arg(why), 10000);
    });
    connect(FFiles, &StationFiles::fileTaken, this, [this](const QString& fileName, const QString& doneText) {
        FChecks->refresh();
        FCaption->taken(QFileInfo(fileName).fileName());
        FStatusBar->reportDone(doneText, QDir::toNativeSeparators(fileName));
    });

    UpdateActions();
    FPortSupervisor->start();
}

void TfmMain::FormDestroy()
{
    FPortSupervisor->stop();
    // Removing the page changes the current one; nothing may reach the editor being deleted.
    disconnect(pc, nullptr, this, nullptr);
    // The editor refers to the session's record and tables; it goes first, and the session,
    // which watches the terminal, before the terminal.
    delete std::exchange(tsConfig, nullptr);
    FCaption.reset();
    FSession.reset();
    FTerminal.reset();
    // A demo controller stops once the terminal has let go of its line.
    FPortChoice.reset();
}

void TfmMain::LoadSettings()
{
    const SettingsFile settings(FSettingsPath);
    if (!settings.problem().isEmpty())
        FStatusBar->showSettingsProblem(settings.problem());
    FPortChoice->load(settings, FStartPort == StartPort::Demo);
}

TankTables& TfmMain::tankTables()
{
    return FSession->tables();
}

const ControllerBaseline& TfmMain::baseline() const
{
    return FSession->baseline();
}

bool TfmMain::unsaved() const
{
    return FSession->edited();
}

const TransferProgress& TfmMain::progress() const
{
    return FStatusBar->progress();
}

bool TfmMain::busy() const
{
    return FBusy->busy();
}

bool TfmMain::runBusy(const std::function<void()>& work)
{
    return FBusy->run(work);
}

void TfmMain::UpdateActions()
{
    const bool busy = FBusy->busy();
    FActions->update(tsConfig && pc->currentWidget() == tsConfig, busy, FPortChoice && FPortChoice->onDemo());
    // Edits made during a transfer would be overwritten by a read or missed by a write.
    if (tsConfig)
        tsConfig->setEnabled(!busy);
}

void TfmMain::pcChange()
{
    tsConfig->commitPendingEdits();
    UpdateActions();
}

void TfmMain::busyChanged(bool busy)
{
    FStatusBar->setTransferRunning(busy);
    tsTerminal->setTransferRunning(busy);
    UpdateActions();
    if (FCloseRequested && !busy)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

bool TfmMain::mayDiscardEdits(const QString& proceed)
{
    return !FSession->edited() || FPrompts.ask(kUnsavedWork, proceed);
}

void TfmMain::closeEvent(QCloseEvent* event)
{
    // Leaving now would stop a write half-way and leave the controller half-written.
    if (busy()) {
        FCloseRequested = true;
        FStatusBar->showMessage(QStringLiteral("Окно закроется по окончании обмена с контроллером"));
        event->ignore();
        return;
    }
    FCloseRequested = false;
    tsConfig->commitPendingEdits();
    const Prompts::SaveChoice choice =
        FSession->edited() ? FPrompts.askToSave(kUnsavedWork) : Prompts::SaveChoice::Discard;
    if (choice == Prompts::SaveChoice::Cancel || (choice == Prompts::SaveChoice::Save && !FFiles->save())) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TfmMain::acIcReadExecute()
{
    if (mayDiscardEdits(QStringLiteral("Считать без них")))
        FTransfers->read();
}

void TfmMain::acIcWriteExecute()
{
    FTransfers->write(FActions->writeChangedOnly());
}

void TfmMain::acWriteToFileExecute()
{
    FFiles->save();
}

void TfmMain::openRecentFile(const QString& fileName)
{
    if (mayDiscardEdits(QStringLiteral("Загрузить без них")))
        FFiles->load(fileName);
}

void TfmMain::acPrintExecute()
{
    tsConfig->ControlsToConfig();
    printStation(this, FSession->config(), FSession->tables(), FCaption->source());
}

void TfmMain::acExportPdfExecute()
{
    tsConfig->ControlsToConfig();
    exportStationPdf(this, FSession->config(), FSession->tables(), FCaption->source());
}

void TfmMain::acSaveAsExecute()
{
    FFiles->saveAs();
}

void TfmMain::acQuitExecute()
{
    close();
}

void TfmMain::acLoadFromFileExecute()
{
    if (mayDiscardEdits(QStringLiteral("Загрузить без них")))
        FFiles->open();
}

WindowArchive& TfmMain::archive()
{
    if (!FArchive) {
        FArchive = new WindowArchive(SettingsFile(FSettingsPath), FBackupFolder, *FStatusBar, this);
        connect(FArchive, &WindowArchive::openRequested, this, &TfmMain::openVersion);
        connect(FSession.get(), &StationSession::recorded, FArchive, &WindowArchive::recorded);
        connect(FArchive, &WindowArchive::writeRequested, this,
                [this](const StationData& station, const QString& name) {
                    openVersion(station, name);
                    acIcWriteExecute();
                });
    }
    return *FArchive;
}

void TfmMain::acHistoryExecute()
{
    if (!mayDiscardEdits(QStringLiteral("Открыть без них")))
        return;
    archive().showHistory([this] {
        tsConfig->ControlsToConfig();
        return StationData {FSession->config(), FSession->tables()};
    });
}

void TfmMain::openVersion(const StationData& station, const QString& name)
{
    FSession->take(station.config, station.tables);
    tsConfig->ConfigToControls();
    FChecks->refresh();
    FFiles->forgetFile();
    // Kept in the archive: nothing to lose.
    FCaption->taken(QStringLiteral("архив %1").arg(name));
    FStatusBar->reportDone(QStringLiteral("Открыта версия архива %1, %2").arg(name, MainStatusBar::now()));
}

void TfmMain::editCalibrationTable(int tankIndex, int hmax)
{
    FCalibration->open(tankIndex, hmax);
}

void TfmMain::acConfigExecute()
{
    FConnection->configure();
}

void TfmMain::acDemoResetExecute()
{
    if (FConnection->resetDemo())
        FStatusBar->showMessage(QStringLiteral("Демо-контроллер сброшен: в нём снова станция-пример"), 5000);
}
