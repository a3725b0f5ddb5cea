#include "TfmMain.h"

#include "BusyBracket.h"
#include "CalibrationOpening.h"
#include "ConfigEditor.h"
#include "MainStatusBar.h"
#include "MainWindowParts.h"
#include "MessageBoxPrompts.h"
#include "PortChoice.h"
#include "PortSupervisor.h"
#include "SettingsFile.h"
#include "SettingsLocation.h"
#include "StationFiles.h"
#include "StationSession.h"
#include "TTerminal.h"
#include "TerminalPage.h"
#include "TfmConn.h"
#include "TransferProgress.h"
#include "UiFonts.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTabWidget>
#include <QTime>

using MainWindowParts::newAction;

namespace {

constexpr QSize kWindowSize(783, 512);
const QString kTitle = QStringLiteral("tolv-conf v1.1");
const QString kUnsavedWork = QStringLiteral("Изменения не записаны в контроллер и не сохранены в файл.");

QString now()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm"));
}

} // namespace

// Resources of a static library are linked only when something asks for them; outside the
// anonymous namespace, since the macro declares a global function.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

QString TfmMain::defaultSettingsPath()
{
    return SettingsLocation::find(SettingsFile::pathForProgram(QCoreApplication::applicationFilePath()));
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
    , FOwnPrompts(options.prompts ? nullptr : std::make_unique<MessageBoxPrompts>(this, kTitle))
    , FPrompts(options.prompts ? *options.prompts : *FOwnPrompts)
    , FBusy(new BusyBracket(FPrompts, this))
{
    initResources();
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(kTitle);
    setFont(windowFont());
    connect(FBusy, &BusyBracket::busyChanged, this, &TfmMain::busyChanged);

    createActions();
    MainWindowParts::addToolBar(this, {acLoadFromFile, acWriteToFile, nullptr, acConfig, nullptr, acIcRead, acIcWrite,
                                       nullptr, acBackups});
    pc = new QTabWidget(this);
    pc->setObjectName(QStringLiteral("pc"));
    setCentralWidget(pc);
    StatusBar1 = new MainStatusBar;
    setStatusBar(StatusBar1);

    resize(kWindowSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate(options);
}

TfmMain::~TfmMain()
{
    FormDestroy();
}

void TfmMain::createActions()
{
    acLoadFromFile = newAction(this, "acLoadFromFile", QStringLiteral("Открыть файл конфигурации"), "open-file",
                               QKeySequence::Open);
    acWriteToFile = newAction(this, "acWriteToFile", QStringLiteral("Сохранить конфигурацию в файл"), "save-file",
                              QKeySequence::Save);
    acConfig = newAction(this, "acConfig", QStringLiteral("Связь"), "connection");
    acIcRead = newAction(this, "acIcRead", QStringLiteral("Считать из контроллера"), "read-controller",
                         QKeySequence(Qt::CTRL | Qt::Key_R));
    acIcWrite = newAction(this, "acIcWrite", QStringLiteral("Загрузить в контроллер"), "write-controller",
                          QKeySequence(Qt::CTRL | Qt::Key_U));
    acBackups = newAction(this, "acBackups", QStringLiteral("Резервные копии…"), "backups");
    // Opt-in: the full write of every chunk stays the default.
    acWriteChangedOnly = newAction(this, "acWriteChangedOnly",
                                   QStringLiteral("Записывать только изменённые блоки конфигурации"), nullptr);
    acWriteChangedOnly->setCheckable(true);
    auto* writeMenu = new QMenu(this);
    writeMenu->setObjectName(QStringLiteral("pmWrite"));
    writeMenu->addAction(acWriteChangedOnly);
    acIcWrite->setMenu(writeMenu);

    connect(acLoadFromFile, &QAction::triggered, this, &TfmMain::acLoadFromFileExecute);
    connect(acWriteToFile, &QAction::triggered, this, &TfmMain::acWriteToFileExecute);
    connect(acConfig, &QAction::triggered, this, &TfmMain::acConfigExecute);
    connect(acIcRead, &QAction::triggered, this, &TfmMain::acIcReadExecute);
    connect(acIcWrite, &QAction::triggered, this, &TfmMain::acIcWriteExecute);
    connect(acBackups, &QAction::triggered, this, &TfmMain::acBackupsExecute);
#ifndef Q_OS_WIN
    acDemoReset = newAction(this, "acDemoReset", QStringLiteral("Сбросить демо-контроллер"), nullptr);
    auto* connectionMenu = new QMenu(this);
    connectionMenu->setObjectName(QStringLiteral("pmConnection"));
    connectionMenu->addAction(acDemoReset);
    acConfig->setMenu(connectionMenu);
    connect(acDemoReset, &QAction::triggered, this, &TfmMain::acDemoResetExecute);
#endif
}

void TfmMain::FormCreate(const Options& options)
{
    FTerminal = std::make_unique<TTerminal>();
    FPortChoice = std::make_unique<PortChoice>(*FTerminal);
    FSession = std::make_unique<StationSession>(
        *FTerminal, [this](const Station::Progress& progress) { StatusBar1->progress().report(progress); });
    if (!options.backupFolder.isEmpty())
        FSession->setBackupFolder(options.backupFolder);
    // What was read before a close may have been another station by the time the port opens
    // again; unbound before shutdown frees the terminal.
    FTerminal->OnClose = [this](TTerminal*) { FSession->invalidateBaseline(); };
    FPortSupervisor = new PortSupervisor(*FTerminal, *FPortChoice, options.portRetryMs, this);
    connect(FPortSupervisor, &PortSupervisor::statusChanged, StatusBar1, &MainStatusBar::setPortStatus);

    tsTerminal = new TerminalPage;
    tsTerminal->setObjectName(QStringLiteral("tsTerminal"));
    tsTerminal->setSendFunction([this](const QByteArray& data) { FTerminal->Send(data); });
    tsTerminal->setFailureDisplay([this](const QString& text) { FPrompts.showFailure(text); });
    FTerminal->OnData = [this](TTerminal*, const QByteArray& data) { tsTerminal->AppendLog(data); };
    LoadSettings();

    tsConfig = new TConfigEditor(FSession->config(), FSession->tables());
    tsConfig->setObjectName(QStringLiteral("tsConfig"));
    connect(tsConfig, &TConfigEditor::calibrationRequested, this, &TfmMain::editCalibrationTable);
    connect(tsConfig, &TConfigEditor::edited, this, [this] { setUnsaved(true); });
    pc->addTab(tsConfig, QStringLiteral("Конфигурация"));
    pc->addTab(tsTerminal, QStringLiteral("Терминал"));
    connect(pc, &QTabWidget::currentChanged, this, &TfmMain::pcChange);
    FCalibration = new CalibrationOpening(*FSession, FPrompts, *FBusy, this);
    connect(FCalibration, &CalibrationOpening::tableChanged, this, [this] { setUnsaved(true); });
    FFiles = new StationFiles(*FSession, *tsConfig, FPrompts, *FBusy, FSettingsPath, this);
    connect(FFiles, &StationFiles::fileTaken, this, [this](const QString& fileName, const QString& doneText) {
        setUnsaved(false);
        StatusBar1->reportDone(doneText, QDir::toNativeSeparators(fileName));
    });

    UpdateActions();
    FPortSupervisor->start();
}

void TfmMain::FormDestroy()
{
    FPortSupervisor->stop();
    FTerminal->OnClose = nullptr;
    FTerminal.reset();
    // A demo controller stops once the terminal has let go of its line.
    FPortChoice.reset();
    // Removing the page changes the current one; nothing may reach the editor being deleted.
    disconnect(pc, nullptr, this, nullptr);
    // The editor refers to the session's record and tables; it goes first.
    delete std::exchange(tsConfig, nullptr);
    FSession.reset();
}

void TfmMain::LoadSettings()
{
    const SettingsFile settings(FSettingsPath);
    if (!settings.problem().isEmpty())
        StatusBar1->showSettingsProblem(settings.problem());
    FPortChoice->load(settings, FStartPort == StartPort::Demo);
}

TTankTables& TfmMain::tankTables()
{
    return FSession->tables();
}

const TControllerBaseline& TfmMain::baseline() const
{
    return FSession->baseline();
}

const QString& TfmMain::backupFolder() const
{
    return FSession->backupFolder();
}

const TransferProgress& TfmMain::progress() const
{
    return StatusBar1->progress();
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
    const bool enabled = !busy && tsConfig && pc->currentWidget() == tsConfig;
    for (QAction* action : {acIcRead, acIcWrite, acWriteToFile, acLoadFromFile, acBackups})
        action->setEnabled(enabled);
    // Its OK closes the port, which would cut a transfer half-way.
    acConfig->setEnabled(!busy);
    // Edits made during a transfer would be overwritten by a read or missed by a write.
    if (tsConfig)
        tsConfig->setEnabled(!busy);
    // A reset between the commands of a transfer would mix two stations.
    if (acDemoReset)
        acDemoReset->setEnabled(FPortChoice->onDemo() && !busy);
}

void TfmMain::pcChange()
{
    UpdateActions();
}

void TfmMain::busyChanged(bool busy)
{
    StatusBar1->setTransferRunning(busy);
    tsTerminal->setTransferRunning(busy);
    UpdateActions();
    if (FCloseRequested && !busy)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TfmMain::setUnsaved(bool unsaved)
{
    FUnsaved = unsaved;
    setWindowTitle(unsaved ? kTitle + QLatin1Char('*') : kTitle);
}

bool TfmMain::mayDiscardEdits(const QString& proceed)
{
    return !FUnsaved || FPrompts.ask(kUnsavedWork, proceed);
}

void TfmMain::closeEvent(QCloseEvent* event)
{
    // Leaving now would stop a write half-way and leave the controller half-written.
    if (busy()) {
        FCloseRequested = true;
        StatusBar1->showMessage(QStringLiteral("Окно закроется по окончании обмена с контроллером"));
        event->ignore();
        return;
    }
    FCloseRequested = false;
    if (!mayDiscardEdits(QStringLiteral("Закрыть без них"))) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TfmMain::acIcReadExecute()
{
    if (!mayDiscardEdits(QStringLiteral("Считать без них")))
        return;
    // A failed read leaves the editor, the title and the baseline as they were.
    runBusy([this] {
        FSession->read();
        tsConfig->ConfigToControls();
        setUnsaved(false);
        StatusBar1->reportDone(QStringLiteral("Считано из контроллера %1, %2").arg(FTerminal->PortName(), now()));
    });
}

void TfmMain::acIcWriteExecute()
{
    Station::WriteOptions options;
    options.changedOnly = acWriteChangedOnly->isChecked();
    StationWritePlan plan;
    const bool prepared = runBusy([&] {
        tsConfig->ControlsToConfig();
        plan = FSession->prepareWrite(options);
    });
    if (!prepared || !FPrompts.confirmWrite(plan.differences()))
        return;
    runBusy([&] {
        QString backupNote;
        const QString backup = FSession->write(plan, [&](const QString& path) {
            backupNote = QStringLiteral("резервная копия: %1").arg(QFileInfo(path).fileName());
            StatusBar1->reportDone(backupNote, QDir::toNativeSeparators(path));
        });
        setUnsaved(false);
        StatusBar1->reportDone(QStringLiteral("Записано в контроллер и проверено, %1; %2").arg(now(), backupNote),
                   QDir::toNativeSeparators(backup));
    });
}

void TfmMain::acWriteToFileExecute()
{
    FFiles->saveAs();
}

void TfmMain::acLoadFromFileExecute()
{
    if (mayDiscardEdits(QStringLiteral("Загрузить без них")))
        FFiles->open();
}

void TfmMain::acBackupsExecute()
{
    if (mayDiscardEdits(QStringLiteral("Загрузить без них")))
        FFiles->openBackup();
}

void TfmMain::editCalibrationTable(int tankIndex, int hmax)
{
    FCalibration->open(tankIndex, hmax);
}

void TfmMain::acConfigExecute()
{
    {
        TfmConn dialog(this
#ifndef Q_OS_WIN
                       ,
                       [this](int comPort) { return FPortChoice->devicePathFor(comPort); }
#endif
        );
        dialog.setSettingsPath(FSettingsPath);
        dialog.setComPort(FTerminal->ComPort());
        if (FPortChoice->onDemo())
            dialog.setDemoChosen();
        if (dialog.exec() == QDialog::Accepted) {
            FPortChoice->choose(dialog.demoChosen(), dialog.comPort().value_or(FTerminal->ComPort()));
            UpdateActions();
            // A failed write keeps the new number for this run; the closing tick is skipped.
            if (!FBusy->report([this] { FPortChoice->save(FSettingsPath); }))
                return;
        }
    }
    FPortSupervisor->openIfClosed();
}

void TfmMain::acDemoResetExecute()
{
    if (!FPortChoice->onDemo() || busy())
        return;
    if (FBusy->report([this] { FPortChoice->resetDemo(); }))
        StatusBar1->showMessage(QStringLiteral("Демо-контроллер сброшен: в нём снова станция-пример"), 5000);
}
