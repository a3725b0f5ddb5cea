#include "TfmMain.h"

#include "BackupStore.h"
#include "BusyBracket.h"
#include "ConfigDiff.h"
#include "ConfigEditor.h"
#include "ConfigFields.h"
#include "ConfigFile.h"
#include "ControllerBaseline.h"
#include "Failure.h"
#include "MessageBoxPrompts.h"
#include "PortChoice.h"
#include "PortSupervisor.h"
#include "SettingsFile.h"
#include "SettingsLocation.h"
#include "StationOperation.h"
#include "TTerminal.h"
#include "TTerminalConfig.h"
#include "TankTables.h"
#include "TerminalPage.h"
#include "TfmConn.h"
#include "TransferProgress.h"
#include "UiFonts.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTime>
#include <QToolBar>

#include <utility>

namespace {

constexpr QSize kWindowSize(783, 512);
constexpr int kToolBarHeight = 40;
constexpr QSize kToolButtonSize(31, 30);
constexpr QSize kIconSize(24, 24);
constexpr int kSeparatorWidth = 8;
constexpr int kPortPanelWidth = 300;
// Room for the arrow of the menu beside "Связь".
constexpr int kMenuArrowWidth = 12;

const QString kTitle = QStringLiteral("tolv-conf v1.1");
const QString kUnsavedWork = QStringLiteral("Изменения не записаны в контроллер и не сохранены в файл.");

// The hint names the action and its keys; the toolbar shows icons only.
QAction* newAction(QObject* parent, const char* name, const QString& caption, const char* icon,
                   const QKeySequence& keys = {})
{
    auto* action = new QAction(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))), caption, parent);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(keys);
    action->setToolTip(keys.isEmpty() ? caption
                                      : QStringLiteral("%1 (%2)").arg(caption, keys.toString(QKeySequence::NativeText)));
    return action;
}

QWidget* newSeparator()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedWidth(kSeparatorWidth);
    return line;
}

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
    , FBackupFolder(options.backupFolder.isEmpty() ? BackupStore::defaultFolder() : options.backupFolder)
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
    createToolBar();
    pc = new QTabWidget(this);
    pc->setObjectName(QStringLiteral("pc"));
    setCentralWidget(pc);
    createStatusBar();

    resize(kWindowSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate(options.portRetryMs);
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

    connect(acLoadFromFile, &QAction::triggered, this, &TfmMain::acLoadFromFileExecute);
    connect(acWriteToFile, &QAction::triggered, this, &TfmMain::acWriteToFileExecute);
    connect(acConfig, &QAction::triggered, this, &TfmMain::acConfigExecute);
    connect(acIcRead, &QAction::triggered, this, &TfmMain::acIcReadExecute);
    connect(acIcWrite, &QAction::triggered, this, &TfmMain::acIcWriteExecute);
#ifndef Q_OS_WIN
    acDemoReset = new QAction(QStringLiteral("Сбросить демо-контроллер"), this);
    acDemoReset->setObjectName(QStringLiteral("acDemoReset"));
    auto* connectionMenu = new QMenu(this);
    connectionMenu->setObjectName(QStringLiteral("pmConnection"));
    connectionMenu->addAction(acDemoReset);
    acConfig->setMenu(connectionMenu);
    connect(acDemoReset, &QAction::triggered, this, &TfmMain::acDemoResetExecute);
#endif
    connect(acBackups, &QAction::triggered, this, &TfmMain::acBackupsExecute);
}

void TfmMain::createToolBar()
{
    ToolBar1 = addToolBar(QString());
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->toggleViewAction()->setEnabled(false);
    ToolBar1->setFixedHeight(kToolBarHeight);
    ToolBar1->setIconSize(kIconSize);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);

    const auto addButton = [this](QAction* action) {
        ToolBar1->addAction(action);
        const int arrow = action->menu() ? kMenuArrowWidth : 0;
        QWidget* button = ToolBar1->widgetForAction(action);
        button->setFixedSize(kToolButtonSize + QSize(arrow, 0));
        button->setAccessibleName(action->text());
    };
    addButton(acLoadFromFile);
    addButton(acWriteToFile);
    ToolBar1->addWidget(newSeparator());
    addButton(acConfig);
    ToolBar1->addWidget(newSeparator());
    addButton(acIcRead);
    addButton(acIcWrite);
    ToolBar1->addWidget(newSeparator());
    addButton(acBackups);
}

void TfmMain::createStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    PortStatus = new QLabel;
    PortStatus->setObjectName(QStringLiteral("PortStatus"));
    PortStatus->setFixedWidth(kPortPanelWidth);
    bar->addWidget(PortStatus);
    FProgress = new TransferProgress;
    bar->addWidget(FProgress);
    StatusDone = new QLabel;
    StatusDone->setObjectName(QStringLiteral("StatusDone"));
    bar->addPermanentWidget(StatusDone);
}

void TfmMain::FormCreate(int portRetryMs)
{
    FTerminal = std::make_unique<TTerminal>();
    FPortChoice = std::make_unique<PortChoice>(*FTerminal);
    FPortSupervisor = new PortSupervisor(*FTerminal, *FPortChoice, portRetryMs, this);
    connect(FPortSupervisor, &PortSupervisor::statusChanged, this, [this](const QString& status, const QString& hint) {
        PortStatus->setText(status);
        PortStatus->setToolTip(hint);
    });
    // What was read before a close may have been another station by the time the port opens
    // again; unbound before shutdown frees the terminal.
    FTerminal->OnClose = [this](TTerminal*) { FBaseline->invalidate(); };

    tsTerminal = new TerminalPage;
    tsTerminal->setObjectName(QStringLiteral("tsTerminal"));
    tsTerminal->setSendFunction([this](const QByteArray& data) { FTerminal->Send(data); });
    tsTerminal->setFailureDisplay([this](const QString& text) { FPrompts.showFailure(text); });
    FTerminal->OnData = [this](TTerminal*, const QByteArray& data) { tsTerminal->AppendLog(data); };

    FConfig = std::make_unique<TTerminalConfig>();
    FTankTables = std::make_unique<TTankTables>();
    FBaseline = std::make_unique<TControllerBaseline>();
    LoadSettings();

    tsConfig = new TConfigEditor(*FConfig, *FTankTables);
    tsConfig->setObjectName(QStringLiteral("tsConfig"));
    connect(tsConfig, &TConfigEditor::calibrationRequested, this, &TfmMain::editCalibrationTable);
    connect(tsConfig, &TConfigEditor::edited, this, [this] { setUnsaved(true); });
    pc->addTab(tsConfig, QStringLiteral("Конфигурация"));
    pc->addTab(tsTerminal, QStringLiteral("Терминал"));
    connect(pc, &QTabWidget::currentChanged, this, &TfmMain::pcChange);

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
    // The editor refers to the record and the tables; it goes first.
    delete std::exchange(tsConfig, nullptr);
    FTankTables.reset();
    FConfig.reset();
}

void TfmMain::LoadSettings()
{
    const SettingsFile settings(FSettingsPath);
    if (!settings.problem().isEmpty()) {
        auto* notice = new QLabel(settings.problem());
        notice->setObjectName(QStringLiteral("SettingsProblem"));
        statusBar()->addPermanentWidget(notice);
    }
    FPortChoice->load(settings, FStartPort == StartPort::Demo);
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

bool TfmMain::busy() const
{
    return FBusy->busy();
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

void TfmMain::reportDone(const QString& text, const QString& detail)
{
    StatusDone->setText(text);
    // A narrow window cuts the text; the hint always has all of it.
    StatusDone->setToolTip(detail.isEmpty() ? text : text + QLatin1Char('\n') + detail);
}

bool TfmMain::runBusy(const std::function<void()>& work)
{
    return FBusy->run(work);
}

void TfmMain::busyChanged(bool busy)
{
    if (busy) {
        // The progress takes the status bar's room; what was done last is told again after.
        StatusDone->hide();
    } else {
        FProgress->end();
        StatusDone->show();
    }
    tsTerminal->setTransferRunning(busy);
    UpdateActions();
    if (FCloseRequested && !busy)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TfmMain::runStation(const std::function<void(TStationOperation& operation)>& plan)
{
    TStationOperation operation(*FTerminal, [this](const Station::Progress& progress) { FProgress->report(progress); });
    plan(operation);
    operation.run();
}

void TfmMain::closeEvent(QCloseEvent* event)
{
    // Leaving now would stop a write half-way and leave the controller half-written.
    if (busy()) {
        FCloseRequested = true;
        statusBar()->showMessage(QStringLiteral("Окно закроется по окончании обмена с контроллером"));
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
    const bool read = runBusy([this] {
        tsConfig->ClearConfig();
        runStation([this](TStationOperation& operation) { operation.addReadConfig(*FConfig); });
        FBaseline->setConfig(*FConfig);
        tsConfig->ConfigToControls();
    });
    // A failed read has emptied the editor: nothing in it is worth keeping.
    setUnsaved(false);
    reportDone(read ? QStringLiteral("Считано из контроллера %1, %2").arg(FTerminal->PortName(), now())
                    : QStringLiteral("Редактор пуст: чтение из контроллера %1 не удалось, %2").arg(FTerminal->PortName(), now()));
}

void TfmMain::acIcWriteExecute()
{
    TTankTables toWrite;
    ConfigDifferences differences;
    const bool compared = runBusy([&] {
        tsConfig->ControlsToConfig();
        toWrite = ConfigDiff::written(*FTankTables);
        runStation([&](TStationOperation& operation) {
            FBaseline->addReads(operation, toWrite);
            operation.addStep(QStringLiteral("Сравнение"), [&] {
                differences = ConfigDiff::compare(FBaseline->config(), FBaseline->tables(), *FConfig, toWrite,
                                                  {QStringLiteral("контроллере"), QStringLiteral("редакторе")});
            });
        });
    });
    if (!compared || !FPrompts.confirmWrite(differences))
        return;
    runBusy([&] {
        QString backup;
        QString backupNote;
        try {
            runStation([&](TStationOperation& operation) {
                operation.addStep(QStringLiteral("Резервная копия"), [&] {
                    // The port closed while the question was open: it may be another controller now.
                    if (!FBaseline->valid())
                        throw Failure(QStringLiteral("Связь с контроллером прерывалась, запись не выполнена. "
                                                     "Повторите запись, чтобы сравнить с тем, что в нём сейчас."));
                    backup = BackupStore(FBackupFolder).save(FBaseline->config(), FBaseline->tables());
                    backupNote = QStringLiteral("резервная копия: %1").arg(QFileInfo(backup).fileName());
                    reportDone(backupNote, QDir::toNativeSeparators(backup));
                });
                operation.addWrite(*FConfig, *FTankTables);
            });
        } catch (const Failure&) {
            // Half a write leaves the controller holding neither the baseline nor the editor.
            if (!backup.isEmpty())
                FBaseline->invalidate();
            throw;
        }
        FBaseline->setWritten(*FConfig, toWrite);
        setUnsaved(false);
        reportDone(QStringLiteral("Записано в контроллер и проверено, %1; %2").arg(now(), backupNote),
                   QDir::toNativeSeparators(backup));
    });
}

void TfmMain::acWriteToFileExecute()
{
    const QString fileName = FPrompts.chooseFile(Prompts::FileKind::Save, FLastFolder);
    if (!fileName.isEmpty())
        saveFile(fileName);
}

void TfmMain::saveFile(const QString& fileName)
{
    QStringList unread;
    QString cause;
    const bool read = runBusy([&] {
        tsConfig->ControlsToConfig();
        const QList<int> needed = Station::activeTablesNotLoaded(*FConfig, *FTankTables);
        try {
            runStation([&](TStationOperation& operation) {
                operation.addReadTables(*FTankTables, [needed] { return needed; });
            });
        } catch (const TStationFailure& failure) {
            // The controller is taken as out of reach: the tables after the first are not tried.
            cause = failure.cause();
        }
        for (int i : needed) {
            if ((*FTankTables)[i].Loaded)
                FBaseline->setTable(i, (*FTankTables)[i]);
            else
                unread << ConfigTitles::tankName(i);
        }
    });
    if (!read)
        return;
    if (!unread.isEmpty()
        && !FPrompts.ask(QStringLiteral("Не удалось считать градуировочные таблицы %1 (%2).\n"
                                "Сохранить файл без этих таблиц? При загрузке файла они останутся несчитанными.")
                     .arg(unread.join(QStringLiteral(", ")), cause),
                 QStringLiteral("Сохранить без таблиц")))
        return;
    runBusy([this, &fileName] {
        ConfigFile::WriteToFile(fileName, *FConfig, *FTankTables);
        rememberFolderOf(fileName);
        setUnsaved(false);
        reportDone(QStringLiteral("Сохранено в файл %1, %2").arg(QFileInfo(fileName).fileName(), now()),
                   QDir::toNativeSeparators(fileName));
    });
}

void TfmMain::acLoadFromFileExecute()
{
    if (!mayDiscardEdits(QStringLiteral("Загрузить без них")))
        return;
    const QString fileName = FPrompts.chooseFile(Prompts::FileKind::Load, FLastFolder);
    if (!fileName.isEmpty())
        loadFile(fileName);
}

void TfmMain::acBackupsExecute()
{
    if (!mayDiscardEdits(QStringLiteral("Загрузить без них")))
        return;
    QDir().mkpath(FBackupFolder);
    const QString fileName = FPrompts.chooseFile(Prompts::FileKind::Load, FBackupFolder);
    if (!fileName.isEmpty())
        loadFile(fileName);
}

void TfmMain::loadFile(const QString& fileName)
{
    QStringList problems;
    const bool loaded = runBusy([this, &fileName, &problems] {
        // The whole file is read and checked before the editor is emptied.
        const TConfigDocument document = TConfigDocument::fromFile(fileName);
        tsConfig->ClearConfig();
        problems = document.Apply(*FConfig, *FTankTables, SettingsFile(FSettingsPath).legacyOperPassword());
        tsConfig->ConfigToControls();
        rememberFolderOf(fileName);
        setUnsaved(false);
        reportDone(QStringLiteral("Загружено из файла %1, %2").arg(QFileInfo(fileName).fileName(), now()),
                   QDir::toNativeSeparators(fileName));
    });
    if (loaded && !problems.isEmpty()) {
        FPrompts.showFailure(QStringLiteral("Файл %1 загружен с замечаниями:\n%2")
                         .arg(QDir::toNativeSeparators(fileName), problems.join(QLatin1Char('\n'))));
    }
}

void TfmMain::editCalibrationTable(int tankIndex, int hmax)
{
    // No exchange may start while another runs on the line.
    if (busy() || tankIndex < 0 || tankIndex >= TTankTables::Count)
        return;
    TTankTable& table = (*FTankTables)[tankIndex];
    if (!table.Loaded) {
        const bool loaded = runBusy([this, tankIndex] {
            runStation([this, tankIndex](TStationOperation& operation) {
                operation.addReadTables(*FTankTables, [tankIndex] { return QList<int>{tankIndex}; });
            });
            FBaseline->setTable(tankIndex, (*FTankTables)[tankIndex]);
        });
        if (!loaded) {
            // Zeros in place of a table that could not be read would pass for the calibration:
            // an empty table is only taken once the engineer has entered and saved it.
            if (!FPrompts.ask(QStringLiteral("Таблица %1 не считана из контроллера. Открыть пустую таблицу, чтобы ввести её вручную?")
                          .arg(ConfigTitles::tankName(tankIndex)),
                      QStringLiteral("Ввести вручную")))
                return;
            TTankTable entered = table;
            entered.Loaded = true;
            entered.HMax = hmax;
            FPrompts.editCalibration(entered);
            if (entered.Modified) {
                table = entered;
                setUnsaved(true);
            }
            return;
        }
    }
    table.HMax = hmax;
    const auto volumes = table.Volumes;
    FPrompts.editCalibration(table);
    if (table.Volumes != volumes)
        setUnsaved(true);
}

void TfmMain::rememberFolderOf(const QString& fileName)
{
    FLastFolder = QFileInfo(fileName).absolutePath();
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
        statusBar()->showMessage(QStringLiteral("Демо-контроллер сброшен: в нём снова станция-пример"), 5000);
}
