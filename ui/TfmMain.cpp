#include "TfmMain.h"

#include "ArchiveSettings.h"
#include "BackupStore.h"
#include "ConfigDiff.h"
#include "ConfigEditor.h"
#include "ConfigFields.h"
#include "ConfigFile.h"
#include "ControllerBaseline.h"
#include "Failure.h"
#include "PortChoice.h"
#include "SettingsFile.h"
#include "StationOperation.h"
#include "SettingsLocation.h"
#include "TTerminal.h"
#include "TTerminalConfig.h"
#include "TankTables.h"
#include "TerminalPage.h"
#include "TfmConn.h"
#include "TfmTankCalibration.h"
#include "TransferProgress.h"
#include "UiFonts.h"
#include "WindowArchive.h"
#include "WriteConfirmation.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

namespace {

constexpr QSize kWindowSize(783, 512);
constexpr int kToolBarHeight = 40;
constexpr QSize kToolButtonSize(31, 30);
constexpr QSize kIconSize(24, 24);
constexpr int kSeparatorWidth = 8;
constexpr int kPortPanelWidth = 300;
constexpr int kSecondPanelWidth = 50;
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

QLabel* newPanel(const char* name, int width)
{
    auto* panel = new QLabel;
    panel->setObjectName(QLatin1String(name));
    panel->setFixedWidth(width);
    return panel;
}

// Failing to open a device for lack of rights is what a new Linux user meets first.
bool isPermissionFailure(const QString& text)
{
#ifdef Q_OS_WIN
    Q_UNUSED(text);
    return false;
#else
    return text.endsWith(QString::fromLocal8Bit(std::strerror(EACCES)));
#endif
}

QString askForFile(QWidget* parent, TfmMain::FileDialogKind kind, const QString& startFolder)
{
    QFileDialog dialog(parent);
    const bool save = kind == TfmMain::FileDialogKind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("*.cfg"));
    dialog.setDefaultSuffix(QStringLiteral("cfg"));
    // The folder last used, else the user's documents, else home; never the working directory.
    QString folder = startFolder;
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(folder).isDir())
            folder = QDir::homePath();
    }
    dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

bool askInBox(QWidget* parent, const QString& text, const QString& proceed)
{
    QMessageBox box(QMessageBox::Question, kTitle, text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(proceed, QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

QString now()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm"));
}

std::optional<QString> failureOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const Failure& failure) {
        return failure.message();
    } catch (const std::exception& failure) {
        return QString::fromLocal8Bit(failure.what());
    }
    return std::nullopt;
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

TfmMain::TfmMain(QString settingsPath, int timerIntervalMs, StartPort startPort, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , FSettingsPath(std::move(settingsPath))
    , FStartPort(startPort)
    , Timer1(new QTimer(this))
{
    initResources();
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(kTitle);
    setFont(windowFont());
    FShowFailure = [this](const QString& text) { QMessageBox::critical(this, windowTitle(), text); };
    FChooseFile = [this](FileDialogKind kind, const QString& startFolder) {
        return askForFile(this, kind, startFolder);
    };
    FEditCalibration = [this](TTankTable& table) { TfmTankCalibration::Execute(table, this); };
    FAsk = [this](const QString& text, const QString& proceed) { return askInBox(this, text, proceed); };
    FConfirmWrite = [this](const ConfigDifferences& differences) { return WriteConfirmation::ask(differences, this); };
    FBackupFolder = BackupStore::defaultFolder();

    createActions();
    createToolBar();
    createPages();
    createStatusBar();

    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(timerIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &TfmMain::Timer1Timer);

    resize(kWindowSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate();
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
    acHistory = newAction(this, "acHistory", QStringLiteral("История станций"), "backups");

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
    connect(acHistory, &QAction::triggered, this, &TfmMain::acHistoryExecute);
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
    addButton(acHistory);
}

void TfmMain::createPages()
{
    pc = new QTabWidget(this);
    pc->setObjectName(QStringLiteral("pc"));

    // The page "Конфигурация" comes with the editor's start-up, once the record exists.
    tsTerminal = new TerminalPage;
    tsTerminal->setObjectName(QStringLiteral("tsTerminal"));
    pc->addTab(tsTerminal, QStringLiteral("Терминал"));
    setCentralWidget(pc);
}

void TfmMain::createStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    StatusPanel0 = newPanel("StatusPanel0", kPortPanelWidth);
    StatusPanel1 = newPanel("StatusPanel1", kSecondPanelWidth);
    bar->addWidget(StatusPanel0);
    bar->addWidget(StatusPanel1);
    FProgress = new TransferProgress;
    bar->addWidget(FProgress);
    StatusDone = new QLabel;
    StatusDone->setObjectName(QStringLiteral("StatusDone"));
    bar->addPermanentWidget(StatusDone);
}

void TfmMain::FormCreate()
{
    FTerminal = std::make_unique<TTerminal>();
    FPortChoice = std::make_unique<PortChoice>(*FTerminal);
    // Reopens a closed port at once; unbound before shutdown frees the terminal. What was read
    // before the close may have been another station by the time the port opens again.
    FTerminal->OnClose = [this](TTerminal*) {
        FBaseline->invalidate();
        Timer1Timer();
    };
    FTerminal->OnError = [this](TTerminal* sender, const QString& text) {
        setPortStatus(QStringLiteral("%1 - %2").arg(sender->PortName(), text));
    };
    FTerminal->OnData = [this](TTerminal*, const QByteArray& data) { tsTerminal->AppendLog(data); };
    tsTerminal->setSendFunction([this](const QByteArray& data) { return sendTypedLine(data); });

    FConfig = std::make_unique<TTerminalConfig>();
    FTankTables = std::make_unique<TTankTables>();
    FBaseline = std::make_unique<TControllerBaseline>();
    LoadSettings();

    tsConfig = new TConfigEditor(*FConfig, *FTankTables);
    tsConfig->setObjectName(QStringLiteral("tsConfig"));
    connect(tsConfig, &TConfigEditor::calibrationRequested, this, &TfmMain::DBGridEh1Columns10EditButtonClick);
    connect(tsConfig, &TConfigEditor::edited, this, [this] { setUnsaved(true); });
    pc->insertTab(0, tsConfig, QStringLiteral("Конфигурация"));
    pc->setCurrentWidget(tsConfig);
    connect(pc, &QTabWidget::currentChanged, this, &TfmMain::pcChange);

    UpdateActions();
    Timer1Timer();
    Timer1->start();
}

void TfmMain::FormDestroy()
{
    Timer1->stop();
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

void TfmMain::setPortStatus(const QString& text)
{
    StatusPanel0->setText(text);
}

void TfmMain::Timer1Timer()
{
    try {
        if (!FTerminal->Active()) {
            // The demo controller starts with the first open, so that a failure shows where
            // port failures do and is tried again with them.
            FPortChoice->prepareOpen();
            FTerminal->Open();
        }
        setPortStatus(QStringLiteral("%1 открыт").arg(FTerminal->PortName()));
        StatusPanel0->setToolTip(QString());
    } catch (const Failure& failure) {
        setPortStatus(failure.message());
        StatusPanel0->setToolTip(isPermissionFailure(failure.message())
                                     ? QStringLiteral("Нет прав на порт %1. Добавьте пользователя в группу dialout "
                                                      "(sudo usermod -aG dialout $USER) и войдите в систему заново.")
                                           .arg(FTerminal->DevicePath())
                                     : QString());
    }
}

void TfmMain::UpdateActions()
{
    const bool enabled = !FBusy && tsConfig && pc->currentWidget() == tsConfig;
    for (QAction* action : {acIcRead, acIcWrite, acWriteToFile, acLoadFromFile, acHistory})
        action->setEnabled(enabled);
    // Its OK closes the port, which would cut a transfer half-way.
    acConfig->setEnabled(!FBusy);
    // Edits made during a transfer would be overwritten by a read or missed by a write.
    if (tsConfig)
        tsConfig->setEnabled(!FBusy);
    // A reset between the commands of a transfer would mix two stations.
    if (acDemoReset)
        acDemoReset->setEnabled(FPortChoice->onDemo() && !FBusy);
}

void TfmMain::pcChange()
{
    UpdateActions();
}

void TfmMain::setFailureDisplay(FailureDisplay display)
{
    FShowFailure = std::move(display);
}

bool TfmMain::reportFailures(const std::function<void()>& work)
{
    const std::optional<QString> failure = failureOf(work);
    if (failure)
        FShowFailure(*failure);
    return !failure;
}

void TfmMain::setQuestion(Question question)
{
    FAsk = std::move(question);
}

void TfmMain::setWriteConfirmation(WriteQuestion confirmation)
{
    FConfirmWrite = std::move(confirmation);
}

void TfmMain::setBackupFolder(const QString& folder)
{
    FBackupFolder = folder;
}

void TfmMain::setUnsaved(bool unsaved)
{
    FUnsaved = unsaved;
    setWindowTitle(unsaved ? kTitle + QLatin1Char('*') : kTitle);
}

bool TfmMain::mayDiscardEdits(const QString& proceed)
{
    return !FUnsaved || FAsk(kUnsavedWork, proceed);
}

void TfmMain::reportDone(const QString& text, const QString& detail)
{
    StatusDone->setText(text);
    // A narrow window cuts the text; the hint always has all of it.
    StatusDone->setToolTip(detail.isEmpty() ? text : text + QLatin1Char('\n') + detail);
}

void TfmMain::setFileChooser(FileChooser chooser)
{
    FChooseFile = std::move(chooser);
}

void TfmMain::setCalibrationDialog(CalibrationDialog dialog)
{
    FEditCalibration = std::move(dialog);
}

bool TfmMain::runBusy(const std::function<void()>& work)
{
    // Restores rather than clears, so that a bracket inside a bracket keeps the outer one busy.
    struct BusyScope {
        TfmMain& window;
        const bool wasBusy = window.FBusy;
        explicit BusyScope(TfmMain& w) : window(w)
        {
            window.FBusy = true;
            // The progress takes the status bar's room; what was done last is told again after.
            window.StatusDone->hide();
            window.UpdateActions();
        }
        ~BusyScope()
        {
            window.FBusy = wasBusy;
            if (!wasBusy) {
                window.FProgress->end();
                window.StatusDone->show();
            }
            window.UpdateActions();
        }
    };
    std::optional<QString> failure;
    {
        BusyScope scope(*this);
        failure = failureOf(work);
    }
    if (!FBusy)
        sendWaitingLines();
    // Shown after the bracket has ended, with the actions enabled again.
    if (failure)
        FShowFailure(*failure);
    if (FCloseRequested && !FBusy)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return !failure;
}

bool TfmMain::sendTypedLine(const QByteArray& data)
{
    // A line sent between the commands of a transfer would break into its replies.
    if (FBusy) {
        FWaitingLines.append(data);
        tsTerminal->setWaitingNote(FWaitingLines.size() == 1
                                       ? QStringLiteral("Строка ждёт окончания обмена с контроллером")
                                       : QStringLiteral("Строк ждёт окончания обмена с контроллером: %1")
                                             .arg(FWaitingLines.size()));
        return true;
    }
    return reportFailures([this, &data] { FTerminal->Send(data); });
}

void TfmMain::sendWaitingLines()
{
    const QList<QByteArray> lines = std::exchange(FWaitingLines, {});
    tsTerminal->setWaitingNote(QString());
    for (const QByteArray& line : lines) {
        if (!reportFailures([this, &line] { FTerminal->Send(line); }))
            break;
    }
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
    if (FBusy) {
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

void TfmMain::ReadFromController()
{
    tsConfig->ClearConfig();
    runStation([this](TStationOperation& operation) { operation.addReadConfig(*FConfig); });
}

void TfmMain::acIcReadExecute()
{
    if (!mayDiscardEdits(QStringLiteral("Считать без них")))
        return;
    const bool read = runBusy([this] {
        ReadFromController();
        FBaseline->setConfig(*FConfig);
        tsConfig->ConfigToControls();
    });
    // A failed read has emptied the editor: nothing in it is worth keeping.
    setUnsaved(false);
    reportDone(read ? QStringLiteral("Считано из контроллера %1, %2; %3")
                          .arg(FTerminal->PortName(), now(), archive().recordRead(*FConfig, *FTankTables))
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
    if (!compared || !FConfirmWrite(differences))
        return;
    runBusy([&] {
        QString held;
        TControllerBaseline before;
        try {
            runStation([&](TStationOperation& operation) {
                operation.addStep(QStringLiteral("Архив"), [&] {
                    // The port closed while the question was open: it may be another controller now.
                    if (!FBaseline->valid())
                        throw Failure(QStringLiteral("Связь с контроллером прерывалась, запись не выполнена. "
                                                     "Повторите запись, чтобы сравнить с тем, что в нём сейчас."));
                    before = *FBaseline;
                    held = archive().recordBeforeWrite(before.config(), before.tables());
                    reportDone(QStringLiteral("было в контроллере: %1").arg(held));
                });
                operation.addWrite(*FConfig, *FTankTables);
            });
        } catch (const Failure&) {
            // Half a write leaves the controller holding neither the baseline nor the editor.
            if (!held.isEmpty())
                FBaseline->invalidate();
            throw;
        }
        FBaseline->setWritten(*FConfig, toWrite);
        setUnsaved(false);
        const QString version = archive().recordWrite(before.config(), before.tables(), FBaseline->config(), FBaseline->tables());
        reportDone(QStringLiteral("Записано в контроллер и проверено, %1; %2").arg(now(), version),
                   QStringLiteral("Было в контроллере: %1").arg(held));
    });
}

void TfmMain::acWriteToFileExecute()
{
    const QString fileName = chooseFile(FileDialogKind::Save);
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
        && !FAsk(QStringLiteral("Не удалось считать градуировочные таблицы %1 (%2).\n"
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
    const QString fileName = chooseFile(FileDialogKind::Load);
    if (!fileName.isEmpty())
        loadFile(fileName);
}

WindowArchive& TfmMain::archive()
{
    if (!FArchive) {
        // Beside the backups folder unless the settings say otherwise: tests move both at once.
        const QString beside = QFileInfo(FBackupFolder).dir().filePath(QStringLiteral("archive"));
        FArchive = new WindowArchive(ArchiveSettings::from(SettingsFile(FSettingsPath), beside), FBackupFolder, this);
        statusBar()->addPermanentWidget(FArchive->statusLabel());
        connect(FArchive, &WindowArchive::openRequested, this, [this](const StationData& station, const QString& name) {
            openVersion(station, name);
        });
        connect(FArchive, &WindowArchive::writeRequested, this, [this](const StationData& station, const QString& name) {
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
        return StationData{*FConfig, *FTankTables};
    });
}

void TfmMain::openVersion(const StationData& station, const QString& name)
{
    runBusy([&] {
        tsConfig->ClearConfig();
        *FConfig = station.config;
        *FTankTables = station.tables;
        tsConfig->ConfigToControls();
        setUnsaved(false);
        reportDone(QStringLiteral("Открыта версия архива %1, %2").arg(name, now()));
    });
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
        FShowFailure(QStringLiteral("Файл %1 загружен с замечаниями:\n%2")
                         .arg(QDir::toNativeSeparators(fileName), problems.join(QLatin1Char('\n'))));
    }
}

void TfmMain::DBGridEh1Columns10EditButtonClick(int tankIndex, int hmax)
{
    // No exchange may start while another runs on the line.
    if (FBusy || tankIndex < 0 || tankIndex >= TTankTables::Count)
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
            if (!FAsk(QStringLiteral("Таблица %1 не считана из контроллера. Открыть пустую таблицу, чтобы ввести её вручную?")
                          .arg(ConfigTitles::tankName(tankIndex)),
                      QStringLiteral("Ввести вручную")))
                return;
            TTankTable entered = table;
            entered.Loaded = true;
            entered.HMax = hmax;
            FEditCalibration(entered);
            if (entered.Modified) {
                table = entered;
                setUnsaved(true);
            }
            return;
        }
    }
    table.HMax = hmax;
    const auto volumes = table.Volumes;
    FEditCalibration(table);
    if (table.Volumes != volumes)
        setUnsaved(true);
}

QString TfmMain::chooseFile(FileDialogKind kind)
{
    return FChooseFile(kind, FLastFolder);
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
            if (!reportFailures([this] { FPortChoice->save(FSettingsPath); }))
                return;
        }
    }
    Timer1Timer();
}

void TfmMain::acDemoResetExecute()
{
    if (!FPortChoice->onDemo() || FBusy)
        return;
    if (reportFailures([this] { FPortChoice->resetDemo(); }))
        statusBar()->showMessage(QStringLiteral("Демо-контроллер сброшен: в нём снова станция-пример"), 5000);
}
