#include "TfmMain.h"

#include "ConfigEditor.h"
#include "ConfigFile.h"
#include "Failure.h"
#include "PortNames.h"
#include "SettingsFile.h"
#include "TTerminal.h"
#include "TTerminalConfig.h"
#include "TankTables.h"
#include "TerminalPage.h"
#include "TfmConn.h"
#include "TfmTankCalibration.h"
#include "TransferProgress.h"
#include "UiFonts.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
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
    return SettingsFile::pathForProgram(QCoreApplication::applicationFilePath());
}

TfmMain::TfmMain(QString settingsPath, int timerIntervalMs, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , FSettingsPath(std::move(settingsPath))
    , Timer1(new QTimer(this))
{
    initResources();
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(QStringLiteral("tolv-conf v1.1"));
    setFont(windowFont());
    FShowFailure = [this](const QString& text) { QMessageBox::critical(this, windowTitle(), text); };
    FChooseFile = [this](FileDialogKind kind, const QString& startFolder) {
        return askForFile(this, kind, startFolder);
    };
    FEditCalibration = [this](TTankTable& table) { TfmTankCalibration::Execute(table, this); };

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

    connect(acLoadFromFile, &QAction::triggered, this, &TfmMain::acLoadFromFileExecute);
    connect(acWriteToFile, &QAction::triggered, this, &TfmMain::acWriteToFileExecute);
    connect(acConfig, &QAction::triggered, this, &TfmMain::acConfigExecute);
    connect(acIcRead, &QAction::triggered, this, &TfmMain::acIcReadExecute);
    connect(acIcWrite, &QAction::triggered, this, &TfmMain::acIcWriteExecute);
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
        QWidget* button = ToolBar1->widgetForAction(action);
        button->setFixedSize(kToolButtonSize);
        button->setAccessibleName(action->text());
    };
    addButton(acLoadFromFile);
    addButton(acWriteToFile);
    ToolBar1->addWidget(newSeparator());
    addButton(acConfig);
    ToolBar1->addWidget(newSeparator());
    addButton(acIcRead);
    addButton(acIcWrite);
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
}

void TfmMain::FormCreate()
{
    FTerminal = std::make_unique<TTerminal>();
    // Reopens a closed port at once; unbound before shutdown frees the terminal.
    FTerminal->OnClose = [this](TTerminal*) { Timer1Timer(); };
    FTerminal->OnError = [this](TTerminal* sender, const QString& text) {
        setPortStatus(QStringLiteral("COM%1 - %2").arg(QString::number(sender->ComPort()), text));
    };
    FTerminal->OnData = [this](TTerminal*, const QByteArray& data) { tsTerminal->AppendLog(data); };
    FTerminal->OnProgress = [this](const QByteArray& fileName, int, int) { FProgress->advance(fileName); };
    // Typed lines go out at once, also between the commands of a running exchange.
    tsTerminal->setSendFunction(
        [this](const QByteArray& data) { return reportFailures([this, &data] { FTerminal->Send(data); }); });

    FConfig = std::make_unique<TTerminalConfig>();
    FTankTables = std::make_unique<TTankTables>();
    LoadSettings();

    tsConfig = new TConfigEditor(*FConfig, *FTankTables);
    tsConfig->setObjectName(QStringLiteral("tsConfig"));
    connect(tsConfig, &TConfigEditor::calibrationRequested, this, &TfmMain::DBGridEh1Columns10EditButtonClick);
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
    FTerminal->SetComPort(settings.port());
#ifndef Q_OS_WIN
    FDevicePaths = settings.devicePaths();
    FTerminal->SetDeviceResolver([this](int comPort) { return devicePathFor(comPort); });
#endif
}

void TfmMain::SaveSettings()
{
    SettingsFile(FSettingsPath).writePort(FTerminal->ComPort());
}

QString TfmMain::devicePathFor(int comPort) const
{
    return FDevicePaths.value(comPort, defaultDevicePath(comPort));
}

void TfmMain::setPortStatus(const QString& text)
{
    StatusPanel0->setText(text);
}

void TfmMain::Timer1Timer()
{
    try {
        if (!FTerminal->Active())
            FTerminal->Open();
        setPortStatus(QStringLiteral("COM%1 открыт").arg(FTerminal->ComPort()));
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
    for (QAction* action : {acIcRead, acIcWrite, acWriteToFile, acLoadFromFile})
        action->setEnabled(enabled);
    // Edits made during a transfer would be overwritten by a read or missed by a write.
    if (tsConfig)
        tsConfig->setEnabled(!FBusy);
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
            window.UpdateActions();
        }
        ~BusyScope()
        {
            window.FBusy = wasBusy;
            if (!wasBusy)
                window.FProgress->end();
            window.UpdateActions();
        }
    };
    std::optional<QString> failure;
    {
        BusyScope scope(*this);
        failure = failureOf(work);
    }
    // Shown after the bracket has ended, with the actions enabled again.
    if (failure)
        FShowFailure(*failure);
    if (FCloseRequested && !FBusy)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return !failure;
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
    QMainWindow::closeEvent(event);
}

void TfmMain::ReadFromController()
{
    tsConfig->ClearConfig();
    FTerminal->ReadConfig(*FConfig);
}

void TfmMain::acIcReadExecute()
{
    runBusy([this] {
        FProgress->begin(1);
        ReadFromController();
        tsConfig->ConfigToControls();
    });
}

void TfmMain::acIcWriteExecute()
{
    runBusy([this] {
        tsConfig->ControlsToConfig();
        int tablesToWrite = 0;
        for (int i = 0; i < TTankTables::Count; ++i)
            tablesToWrite += (*FTankTables)[i].Modified ? 1 : 0;
        FProgress->begin(Line::WriteCommandsFor(ConfigLayout::ImageSize) + tablesToWrite * Line::WriteCommandsFor(TankTable::Bytes));
        FTankTables->WriteToController(*FTerminal, *FConfig);
    });
}

void TfmMain::acWriteToFileExecute()
{
    const QString fileName = chooseFile(FileDialogKind::Save);
    if (fileName.isEmpty())
        return;
    runBusy([this, &fileName] {
        tsConfig->ControlsToConfig();
        int tablesToRead = 0;
        for (int i = 0; i < TTankTables::Count; ++i)
            tablesToRead += FConfig->tanks[i].active != 0 && !(*FTankTables)[i].Loaded ? 1 : 0;
        FProgress->begin(tablesToRead);
        ConfigFile::SaveToFile(fileName, *FConfig, *FTankTables, *FTerminal);
        rememberFolderOf(fileName);
    });
}

void TfmMain::acLoadFromFileExecute()
{
    const QString fileName = chooseFile(FileDialogKind::Load);
    if (fileName.isEmpty())
        return;
    runBusy([this, &fileName] {
        // The whole file is read and checked before the editor is emptied.
        const TConfigDocument document = TConfigDocument::fromFile(fileName);
        tsConfig->ClearConfig();
        document.Apply(*FConfig, *FTankTables, SettingsFile(FSettingsPath).legacyOperPassword());
        tsConfig->ConfigToControls();
        rememberFolderOf(fileName);
    });
}

void TfmMain::DBGridEh1Columns10EditButtonClick(int tankIndex, int hmax)
{
    // No exchange may start while another runs on the line.
    if (FBusy || tankIndex < 0 || tankIndex >= TTankTables::Count)
        return;
    TTankTable& table = (*FTankTables)[tankIndex];
    if (!table.Loaded) {
        const bool loaded = runBusy([this, tankIndex] {
            FProgress->begin(1);
            FTankTables->ReadTankTable(*FTerminal, tankIndex);
        });
        // Zeros in place of a table that could not be read would pass for the calibration.
        if (!loaded)
            return;
    }
    table.HMax = hmax;
    FEditCalibration(table);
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
                       [this](int comPort) { return devicePathFor(comPort); }
#endif
        );
        dialog.setComPort(FTerminal->ComPort());
        if (dialog.exec() == QDialog::Accepted) {
            FTerminal->SetComPort(dialog.comPort().value_or(FTerminal->ComPort()));
            FTerminal->Close();
            // A failed write keeps the new number for this run; the closing tick is skipped.
            if (!reportFailures([this] { SaveSettings(); }))
                return;
        }
    }
    Timer1Timer();
}
