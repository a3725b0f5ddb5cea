/*
 * Builds the main window around one terminal, one port choice and one station session, and passes
 * work between them. Reads, writes, files and archive versions fill or take the session's record
 * and tables, which the editor page shows through ConfigToControls and gives back through
 * ControlsToConfig. Transfers run inside FBusy, whose signal switches the actions and holds off
 * closing until the exchange ends. The title is drawn from FSource, FUnsaved and the record, so a
 * direct change of FUnsaved has to be followed by setSource. FormCreate and FormDestroy fix the
 * order in which the parts come and go.
 */
#include "TfmMain.h"

#include "BusyBracket.h"
#include "CalibrationOpening.h"
#include "ConfigEditor.h"
#include "HelpActions.h"
#include "MainStatusBar.h"
#include "MainWindowParts.h"
#include "MessageBoxPrompts.h"
#include "PortChoice.h"
#include "PortSupervisor.h"
#include "PrintStation.h"
#include "SettingsFile.h"
#include "SettingsLocation.h"
#include "StationChecksPanel.h"
#include "StationFiles.h"
#include "StationSession.h"
#include "TTerminal.h"
#include "TTerminalConfig.h"
#include "TerminalPage.h"
#include "TfmConn.h"
#include "TransferProgress.h"
#include "UiFonts.h"
#include "WindowArchive.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QStringDecoder>
#include <QTabWidget>

using MainWindowParts::newAction;
using MainWindowParts::standardKeys;

namespace {

constexpr QSize kWindowSize(783, 512);
// The window manager's frame and title bar, not known before the window is shown.
constexpr QSize kFrameRoom(16, 64);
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
    // Used when the options name no settings path. It starts from the program's own file path, so
    // the application object has to exist first.
    return SettingsLocation::find(SettingsFile::pathForProgram(QCoreApplication::applicationFilePath()));
}

TfmMain::Options::Options()
    : portRetryMs(PortSupervisor::IntervalMs)
{
}

// Prompts given in the options are used by reference and must outlive the window; without them the
// window makes and owns its message boxes. The actions and menus are created first, as the toolbar
// takes them as arguments, and FormCreate comes last because it fills the tab widget and reports
// to the status bar.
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
    // The handler uses the status bar and the terminal page, which are made further on, so no busy
    // work may run until FormCreate has made them.
    connect(FBusy, &BusyBracket::busyChanged, this, &TfmMain::busyChanged);

    createActions();
    MainWindowParts::addToolBar(this,
                                {acLoadFromFile, acWriteToFile, nullptr, acConfig, nullptr, acIcRead, acIcWrite, nullptr,
                                 acHistory},
                                {{acIcWrite, FWriteMenu}, {acConfig, FConnectionMenu}});
    pc = new QTabWidget(this);
    pc->setObjectName(QStringLiteral("pc"));
    setCentralWidget(pc);
    StatusBar1 = new MainStatusBar;
    setStatusBar(StatusBar1);

    resize(kWindowSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // A small or scaled screen keeps the title bar, the menus and the status bar in view;
        // the pages scroll instead.
        const QRect available = screen->availableGeometry();
        // The window shrinks but does not grow: an available area of 800 by 480 leaves 784 by 416
        // after the frame, so 783 by 512 becomes 783 by 416. The move below adds the title bar to
        // the height, to centre the framed window rather than its inside.
        resize(kWindowSize.boundedTo(available.size() - kFrameRoom));
        move(available.center() - QPoint(width(), height() + kFrameRoom.height()) / 2);
    }

    FormCreate(options);
}

TfmMain::~TfmMain()
{
    // Runs before the base destructor deletes the child widgets, so the teardown can still reach
    // the supervisor, the tabs and the editor.
    FormDestroy();
}

void TfmMain::createActions()
{
    // The hint is the toolbar's whole caption; the menus use the short one.
    const auto action = [this](const char* name, const QString& hint, const QString& menuText, const char* icon,
                               const QKeySequence& keys, void (TfmMain::*handler)()) {
        QAction* created = newAction(this, name, hint, icon, keys);
        created->setText(menuText);
        // Belonging to the window itself keeps the shortcut working even where no menu or button
        // shows the action.
        addAction(created);
        connect(created, &QAction::triggered, this, handler);
        return created;
    };
    acLoadFromFile = action("acLoadFromFile", QStringLiteral("Открыть файл конфигурации"), QStringLiteral("Открыть…"),
                            "open-file", standardKeys(QKeySequence::Open, Qt::CTRL | Qt::Key_O), &TfmMain::acLoadFromFileExecute);
    acWriteToFile = action("acWriteToFile", QStringLiteral("Сохранить конфигурацию в файл"), QStringLiteral("Сохранить"),
                           "save-file", standardKeys(QKeySequence::Save, Qt::CTRL | Qt::Key_S), &TfmMain::acWriteToFileExecute);
    acSaveAs = action("acSaveAs", QStringLiteral("Сохранить в другой файл"), QStringLiteral("Сохранить как…"), nullptr,
                      standardKeys(QKeySequence::SaveAs, Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TfmMain::acSaveAsExecute);
    acPrint = newAction(this, "acPrint", QStringLiteral("Печать…"), nullptr,
                        standardKeys(QKeySequence::Print, Qt::CTRL | Qt::Key_P));
    acExportPdf = newAction(this, "acExportPdf", QStringLiteral("Экспорт в PDF…"), nullptr,
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    // The sheet shows what the editor holds now.
    connect(acPrint, &QAction::triggered, this, [this] {
        tsConfig->ControlsToConfig();
        printStation(this, FSession->config(), FSession->tables(), FSource);
    });
    connect(acExportPdf, &QAction::triggered, this, [this] {
        tsConfig->ControlsToConfig();
        exportStationPdf(this, FSession->config(), FSession->tables(), FSource);
    });
    acQuit = action("acQuit", QStringLiteral("Выход"), QStringLiteral("Выход"), nullptr,
                    standardKeys(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q),
                    &TfmMain::acQuitExecute);
    acIcRead = action("acIcRead", QStringLiteral("Считать из контроллера"), QStringLiteral("Считать"), "read-controller",
                      QKeySequence(Qt::CTRL | Qt::Key_R), &TfmMain::acIcReadExecute);
    // Not Ctrl+U, which a text field takes for erasing its line.
    acIcWrite = action("acIcWrite", QStringLiteral("Загрузить в контроллер"), QStringLiteral("Записать"),
                       "write-controller", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W), &TfmMain::acIcWriteExecute);
    acConfig = action("acConfig", QStringLiteral("Связь"), QStringLiteral("Связь…"), "connection",
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), &TfmMain::acConfigExecute);
    acHistory = action("acHistory", QStringLiteral("История станций"), QStringLiteral("История станций…"), "backups",
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B), &TfmMain::acHistoryExecute);
    // Opt-in: the full write of every chunk stays the default.
    acWriteChangedOnly = newAction(this, "acWriteChangedOnly",
                                   QStringLiteral("Записывать только изменённые блоки конфигурации"), nullptr);
    // Read at the moment of a write, in acIcWriteExecute; ticking it starts nothing by itself.
    acWriteChangedOnly->setCheckable(true);
    FWriteMenu = new QMenu(this);
    FWriteMenu->setObjectName(QStringLiteral("pmWrite"));
    FWriteMenu->addAction(acWriteChangedOnly);
    FRecentMenu = new QMenu(QStringLiteral("Недавние файлы"), this);
    FRecentMenu->setObjectName(QStringLiteral("pmRecent"));

    QList<QAction*> controller{acIcRead, acIcWrite, acWriteChangedOnly, nullptr, acConfig, acHistory};
#ifndef Q_OS_WIN
    acDemoReset = action("acDemoReset", QStringLiteral("Сбросить демо-контроллер"),
                         QStringLiteral("Сбросить демо-контроллер"), nullptr, {}, &TfmMain::acDemoResetExecute);
    FConnectionMenu = new QMenu(this);
    FConnectionMenu->setObjectName(QStringLiteral("pmConnection"));
    FConnectionMenu->addAction(acDemoReset);
    controller << acDemoReset;
#endif
    MainWindowParts::addMenu(this, "mmFile", QStringLiteral("Файл"),
                             {acLoadFromFile, FRecentMenu->menuAction(), nullptr, acWriteToFile, acSaveAs, nullptr,
                              acPrint, acExportPdf, nullptr, acQuit});
    MainWindowParts::addMenu(this, "mmController", QStringLiteral("Контроллер"), controller);
    MainWindowParts::addMenu(this, "mmHelp", QStringLiteral("Справка"), (new HelpActions(this))->actions());
}

// The order matters: the port choice, the session and the supervisor are built on the terminal,
// the editor on the session's record and tables, and the checks panel and the file handling on the
// editor. The terminal's callbacks reach the session and the terminal page through this window, so
// the terminal has to be freed before either of them.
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
    FChecks = new StationChecksPanel(*tsConfig, FSession->config(), FSession->tables(), this);
    addDockWidget(Qt::BottomDockWidgetArea, FChecks);
    pc->addTab(tsConfig, QStringLiteral("Конфигурация"));
    pc->addTab(tsTerminal, QStringLiteral("Терминал"));
    // Connected after both tabs are in: adding the first one already changes the current tab, and
    // pcChange would run UpdateActions on a half-built window. The explicit call further down
    // covers the starting state.
    connect(pc, &QTabWidget::currentChanged, this, &TfmMain::pcChange);
    FCalibration = new CalibrationOpening(*FSession, FPrompts, *FBusy, this);
    connect(FCalibration, &CalibrationOpening::tableChanged, this, [this] { setUnsaved(true); });
    FFiles = new StationFiles(*FSession, *tsConfig, FPrompts, *FBusy, FSettingsPath, this);
    connect(FFiles, &StationFiles::recentNotKept, StatusBar1, [this](const QString& why) {
        StatusBar1->showMessage(QStringLiteral("Список недавних файлов не сохранён: %1").arg(why), 10000);
    });
    connect(FRecentMenu, &QMenu::aboutToShow, this, &TfmMain::fillRecentMenu);
    // FUnsaved is cleared directly because setSource redraws the title anyway; setUnsaved would
    // draw it twice, first with the old source.
    connect(FFiles, &StationFiles::fileTaken, this, [this](const QString& fileName, const QString& doneText) {
        FUnsaved = false;
        FChecks->refresh();
        setSource(QFileInfo(fileName).fileName());
        StatusBar1->reportDone(doneText, QDir::toNativeSeparators(fileName));
    });

    UpdateActions();
    // Started last, when the stored port choice is loaded and the status signal is connected.
    FPortSupervisor->start();
}

void TfmMain::FormDestroy()
{
    // The supervisor is a child of the window and outlives the terminal and the port choice it was
    // given, so it has to stop before they are freed. OnClose is unbound next because its handler
    // uses the session, and it must not run in the middle of the teardown.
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
    // A problem with the file is shown but does not stop the loading: the port choice still takes
    // what settings holds. A start in demo mode is passed beside it as a flag.
    const SettingsFile settings(FSettingsPath);
    if (!settings.problem().isEmpty())
        StatusBar1->showSettingsProblem(settings.problem());
    FPortChoice->load(settings, FStartPort == StartPort::Demo);
}

// This is the session's own object, not a copy, so a reference to it is good only until
// FormDestroy frees the session.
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

// The result tells whether the work went through; on false the caller has to stop, as
// acIcWriteExecute does after each of its two sections.
bool TfmMain::runBusy(const std::function<void()>& work)
{
    return FBusy->run(work);
}

// Derives the enabled states afresh from the busy flag, the tab in front and the demo choice, so
// it has to run after a change to one of them: busyChanged, pcChange and acConfigExecute call it.
void TfmMain::UpdateActions()
{
    const bool busy = FBusy->busy();
    // These actions work on the editor's contents, so its tab must be in front. FormDestroy sets
    // tsConfig to null before deleting the editor, and the test keeps the actions off from then
    // on.
    const bool enabled = !busy && tsConfig && pc->currentWidget() == tsConfig;
    for (QAction* action : {acIcRead, acIcWrite, acWriteToFile, acSaveAs, acLoadFromFile, acPrint, acExportPdf, FRecentMenu->menuAction(),
                            acHistory})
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
    // Takes up a close that closeEvent put off. It is queued because this signal comes while the
    // busy run and its caller are still on the stack; closing at once would put the question about
    // unsaved work in the middle of them.
    if (FCloseRequested && !busy)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TfmMain::setUnsaved(bool unsaved)
{
    FUnsaved = unsaved;
    updateTitle();
}

void TfmMain::setSource(const QString& source)
{
    FSource = source;
    updateTitle();
}

void TfmMain::updateTitle()
{
    // "station.cfg — АЗС №7 *": where the data came from and the station they describe.
    QString title = kTitle;
    // Without a source the program's own title stands, whatever the record holds. Source
    // station.cfg with an empty station name and unsaved edits gives "station.cfg *". The name is
    // taken from the session's record, not from the controls.
    if (!FSource.isEmpty()) {
        title = FSource;
        const QByteArray station = TTerminalConfig::GetShortString(FSession->config().azsinfo.name);
        if (!station.isEmpty())
            title += QStringLiteral(" — ") + QStringDecoder("windows-1251")(station);
    }
    setWindowTitle(FUnsaved ? title + QStringLiteral(" *") : title);
}

bool TfmMain::mayDiscardEdits(const QString& proceed)
{
    // True means go on, and with nothing unsaved no question appears. Callers ask before they
    // start replacing the record, because steps such as openVersion do so without asking.
    return !FUnsaved || FPrompts.ask(kUnsavedWork, proceed);
}

void TfmMain::closeEvent(QCloseEvent* event)
{
    // Leaving now would stop a write half-way and leave the controller half-written.
    if (busy()) {
        // Makes busyChanged close the window when the work ends, so the user need not repeat the
        // command.
        FCloseRequested = true;
        StatusBar1->showMessage(QStringLiteral("Окно закроется по окончании обмена с контроллером"));
        event->ignore();
        return;
    }
    // Cleared before the question, so that a Cancel is not followed by another attempt to close
    // after the next transfer.
    FCloseRequested = false;
    // With nothing unsaved the choice is Discard and no question appears. After Save the window
    // closes only if save returns true; otherwise it stays open with the edits.
    const Prompts::SaveChoice choice = FUnsaved ? FPrompts.askToSave(kUnsavedWork) : Prompts::SaveChoice::Discard;
    if (choice == Prompts::SaveChoice::Cancel || (choice == Prompts::SaveChoice::Save && !FFiles->save())) {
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
        FChecks->refresh();
        FFiles->forgetFile();
        // Cleared after the controls are filled, so that an edited signal raised by the filling
        // could not leave the mark on. setSource then redraws the title.
        FUnsaved = false;
        setSource(FTerminal->PortName());
        // The archive's text is an argument of the message, so the version is recorded before the
        // message appears, when the editor already shows the station just read.
        StatusBar1->reportDone(QStringLiteral("Считано из контроллера %1, %2; %3")
                                   .arg(FTerminal->PortName(), now(),
                                        archive().recordRead(FSession->config(), FSession->tables())));
    });
}

// Works in two busy sections with the confirmation between them: the first copies the controls
// into the record and prepares the plan, the second archives the old contents and carries the plan
// out. A refusal returns before FSession->write is reached.
void TfmMain::acIcWriteExecute()
{
    Station::WriteOptions options;
    // The archive keeps what the write overwrites, in place of a backup file.
    options.backup = false;
    options.changedOnly = acWriteChangedOnly->isChecked();
    StationWritePlan plan;
    const bool prepared = runBusy([&] {
        tsConfig->ControlsToConfig();
        plan = FSession->prepareWrite(options);
        // The panel gets the checks that belong to this plan and keeps them if the user then
        // refuses the write.
        FChecks->setFindings(plan.differences().checks);
    });
    if (!prepared || !FPrompts.confirmWrite(plan.differences()))
        return;
    QString held;
    const bool written = runBusy([&] {
        // A copy is needed: the write gives the session a new baseline, and recordWrite below
        // takes both the old and the new one.
        const TControllerBaseline before = FSession->baseline();
        // A baseline lost while the question was open is refused by the write; it is no version.
        if (before.valid()) {
            // Archived ahead of the write, so an exception here means the write is not reached,
            // and the old contents are on record before they are overwritten. Without a valid
            // baseline held stays empty.
            held = archive().recordBeforeWrite(before);
            StatusBar1->reportDone(QStringLiteral("было в контроллере: %1").arg(held));
        }
        FSession->write(plan);
        // Cleared as soon as the write returns: if recording the version then throws, the
        // controller holds the data all the same, and the title must not mark them as unsaved.
        setUnsaved(false);
        const QString version = archive().recordWrite(before, FSession->baseline());
        StatusBar1->reportDone(QStringLiteral("Записано в контроллер и проверено, %1; %2").arg(now(), version),
                               QStringLiteral("Было в контроллере: %1").arg(held));
    });
    if (!written)
        return;
    FPrompts.showWriteResult(QStringLiteral("Конфигурация записана в контроллер %1 и проверена, %2.\n\n"
                                            "То, что было в контроллере до записи: %3.")
                                 .arg(FTerminal->PortName(),
                                      QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")), held));
}

void TfmMain::acWriteToFileExecute()
{
    FFiles->save();
}

void TfmMain::fillRecentMenu()
{
    // Runs just before the menu opens, so the entries follow the list as it is then. clear also
    // deletes the old entries, and their connections go with them.
    FRecentMenu->clear();
    for (const QString& fileName : FFiles->recentFiles()) {
        QAction* entry = FRecentMenu->addAction(QDir::toNativeSeparators(fileName));
        // The name is captured by value, as the loop variable is gone by the time the entry is
        // clicked.
        connect(entry, &QAction::triggered, this, [this, fileName] {
            if (mayDiscardEdits(QStringLiteral("Загрузить без них")))
                FFiles->load(fileName);
        });
    }
    if (FRecentMenu->isEmpty())
        FRecentMenu->addAction(QStringLiteral("(нет)"))->setEnabled(false);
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
    // Made at first use and then kept as a child of the window, so the two signals are connected
    // once however often a read, a write or the history asks for it.
    if (!FArchive) {
        FArchive = new WindowArchive(SettingsFile(FSettingsPath), FSession->backupFolder(), *StatusBar1, this);
        connect(FArchive, &WindowArchive::openRequested, this, &TfmMain::openVersion);
        connect(FArchive, &WindowArchive::writeRequested, this, [this](const StationData& station, const QString& name) {
            // The version goes into the editor and then through the ordinary write command, with
            // its plan, comparison and confirmation. A refusal there leaves the version open in
            // the editor.
            openVersion(station, name);
            acIcWriteExecute();
        });
    }
    return *FArchive;
}

void TfmMain::acHistoryExecute()
{
    // Asked before the history opens, because a version chosen there replaces the record through
    // openVersion without a further question.
    if (!mayDiscardEdits(QStringLiteral("Открыть без них")))
        return;
    archive().showHistory([this] {
        // Runs when the history asks for the current station, so the controls are copied into the
        // record first and the edits on screen are included.
        tsConfig->ControlsToConfig();
        return StationData{FSession->config(), FSession->tables()};
    });
}

void TfmMain::openVersion(const StationData& station, const QString& name)
{
    // The contents are replaced inside the session's own objects, since the editor and the checks
    // panel were built on them; ConfigToControls then brings the new values to the screen.
    FSession->config() = station.config;
    FSession->tables() = station.tables;
    tsConfig->ConfigToControls();
    FFiles->forgetFile();
    // Kept in the archive: nothing to lose.
    FUnsaved = false;
    setSource(QStringLiteral("архив %1").arg(name));
    StatusBar1->reportDone(QStringLiteral("Открыта версия архива %1, %2").arg(name, now()));
}

void TfmMain::editCalibrationTable(int tankIndex, int hmax)
{
    FCalibration->open(tankIndex, hmax);
}

void TfmMain::acConfigExecute()
{
    {
        // The inner block ends the dialog's life before the port is opened below. Cancel skips the
        // choice but still reaches openIfClosed.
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
            // The dialog may hold no number, and then the terminal's present one is kept: with
            // port 3 in use and an empty result, 3 is passed on. The demo choice can change here
            // too, hence UpdateActions next.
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
    // Repeats the condition UpdateActions sets on the action, so a call that arrives after the
    // state has changed does nothing.
    if (!FPortChoice->onDemo() || busy())
        return;
    if (FBusy->report([this] { FPortChoice->resetDemo(); }))
        StatusBar1->showMessage(QStringLiteral("Демо-контроллер сброшен: в нём снова станция-пример"), 5000);
}
