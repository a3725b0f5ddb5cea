/*
 * Lets the user pick one of three lines: a COM port by number, the built-in demo controller or a
 * network address. The widgets hold the choice, and taking one drops the others: a number clears
 * the address and the demo flag, an address clears the number and the list row, the demo clears
 * both fields. The change handlers do this, blocking signals on the fields they empty so that the
 * choice just made is not undone. After acceptance a non-empty address() means the network;
 * failing that, the demo flag decides, then comPort().
 */
#include "ui/connection/TfmConn.h"

#include "base/Failure.h"
#include "terminal/LineAddress.h"
#include "ui/fonts/UiFonts.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <limits>

namespace {
constexpr QSize kClientSize(248, 106);
constexpr qreal kTitleFontScale = 1.25;
constexpr int kTitleBarExtras = 120;
constexpr int kNumberWidth = 56;
// A machine with more ports scrolls the list rather than growing the dialog further.
constexpr int kVisiblePortRows = 6;
constexpr int kWidestPortList = 480;
// The list row of the demo controller in place of an index into the machine's ports.
constexpr int kDemoRow = -1;
// Holds an index into FPorts or kDemoRow. The placeholder for an empty list has no such value, so
// toInt reports failure and the handlers skip it.
constexpr int kPortIndexRole = Qt::UserRole;
const QString kSchemeSeparator = QStringLiteral("://");

// The user's home as "~", to leave room for the rest of a long path.
QString shortPath(const QString& path)
{
    const QString home = QDir::homePath();
    const QString native = QDir::toNativeSeparators(path);
    // The slash belongs to the test: with home /home/user, /home/user/a.ini becomes ~/a.ini, but
    // /home/user2/a.ini stays whole. Converting separators keeps the length, so home.size() also
    // cuts the native form.
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + native.mid(home.size());
    return native;
}
} // namespace

TfmConn::TfmConn(QWidget* parent, DeviceResolver resolver, PortLister ports)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , lbComPort(new QLabel(QStringLiteral("COM порт:"), this))
    , eComPort(new QLineEdit(this))
    , lbDevice(new QLabel(this))
    , lbDeviceMissing(new QLabel(this))
    , lbAddress(new QLabel(QStringLiteral("Сеть:"), this))
    , eAddress(new QLineEdit(this))
    , cbMode(new QComboBox(this))
    , lbAddressProblem(new QLabel(this))
    , lbPorts(new QLabel(QStringLiteral("Порты этого компьютера:"), this))
    , lvPorts(new QListWidget(this))
    , lbSettingsCaption(new QLabel(QStringLiteral("Файл настроек:"), this))
    , lbSettings(new QLabel(this))
    , btnOk(new QPushButton(QStringLiteral("OK"), this))
    , btnCancel(new QPushButton(QStringLiteral("Отмена"), this))
    , FResolver(std::move(resolver))
{
    setObjectName(QStringLiteral("fmConn"));
    setWindowTitle(QStringLiteral("Настройки подключения"));
    setFont(windowFont());

    lbComPort->setObjectName(QStringLiteral("lbComPort"));
    lbComPort->setBuddy(eComPort);
    eComPort->setObjectName(QStringLiteral("eComPort"));
    eComPort->setValidator(
        new QIntValidator(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), eComPort));
    eComPort->setFixedWidth(kNumberWidth);
    lbDevice->setObjectName(QStringLiteral("lbDevice"));
    lbDevice->setVisible(bool(FResolver));
    // A long device path is elided to the room left, never widening the dialog.
    lbDevice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lbDevice->installEventFilter(this);
    lbDeviceMissing->setObjectName(QStringLiteral("lbDeviceMissing"));
    lbDeviceMissing->setWordWrap(true);
    lbDeviceMissing->setStyleSheet(QStringLiteral("color: #a40000"));
    lbDeviceMissing->setVisible(false);

    lbAddress->setObjectName(QStringLiteral("lbAddress"));
    lbAddress->setBuddy(eAddress);
    eAddress->setObjectName(QStringLiteral("eAddress"));
    eAddress->setPlaceholderText(QStringLiteral("ХОСТ:ПОРТ"));
    eAddress->setToolTip(QStringLiteral("Сервер последовательных портов в сети (ser2net, Moxa и им подобные): "
                                        "имя или адрес и порт TCP, IPv6 в скобках: [::1]:7000"));
    cbMode->setObjectName(QStringLiteral("cbMode"));
    cbMode->addItem(QStringLiteral("RFC 2217 (Telnet)"), QStringLiteral("rfc2217"));
    cbMode->addItem(QStringLiteral("TCP (байты как есть)"), QStringLiteral("tcp"));
    lbAddressProblem->setObjectName(QStringLiteral("lbAddressProblem"));
    lbAddressProblem->setWordWrap(true);
    lbAddressProblem->setStyleSheet(QStringLiteral("color: #a40000"));
    lbAddressProblem->setVisible(false);

    lbPorts->setObjectName(QStringLiteral("lbPorts"));
    lbPorts->setBuddy(lvPorts);
    lvPorts->setObjectName(QStringLiteral("lvPorts"));
    lvPorts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvPorts->setTextElideMode(Qt::ElideMiddle);
    // At least the width fillPorts asks for; a larger dialog gives it the room.
    lvPorts->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    lbSettingsCaption->setObjectName(QStringLiteral("lbSettingsCaption"));
    lbSettings->setObjectName(QStringLiteral("lbSettings"));
    lbSettings->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lbSettings->installEventFilter(this);
    lbSettingsCaption->setVisible(false);
    lbSettings->setVisible(false);

    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    // Esc rejects through QDialog itself; Enter in the list reaches the default button.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(eComPort, &QLineEdit::textChanged, this, &TfmConn::eComPortChange);
    connect(lvPorts, &QListWidget::currentRowChanged, this, &TfmConn::lvPortsChange);
    connect(eAddress, &QLineEdit::textChanged, this, &TfmConn::eAddressChange);
    connect(cbMode, &QComboBox::currentIndexChanged, this, &TfmConn::eAddressChange);

    auto* number = new QHBoxLayout;
    number->addWidget(lbComPort);
    number->addWidget(eComPort);
    number->addWidget(lbDevice, 1);

    auto* network = new QHBoxLayout;
    network->addWidget(lbAddress);
    network->addWidget(eAddress, 1);
    network->addWidget(cbMode);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(number);
    layout->addWidget(lbDeviceMissing);
    layout->addLayout(network);
    layout->addWidget(lbAddressProblem);
    layout->addWidget(lbPorts);
    layout->addWidget(lvPorts, 1);
    // The path on a line of its own, to be read whole in the narrow dialog.
    layout->addWidget(lbSettingsCaption);
    layout->addWidget(lbSettings);
    layout->addLayout(buttons);

    const MappedDevices mapped = mappedDevices(FResolver);
    // The ports come before fillPorts(), whose row data index FPorts, and the list is filled
    // before fitSize(), because its minimum size counts in the layout's.
    FPorts = portEntries(ports ? ports(mapped) : machinePorts(mapped), mapped);
    fillPorts();
    fitSize();

    // The empty box has sent no change signal, so the first state is set by hand: OK disabled, no
    // row selected.
    eComPortChange();
}

void TfmConn::fillPorts()
{
#ifndef Q_OS_WIN
    // First, so that a newcomer without a controller sees it without scrolling.
    auto* demo = new QListWidgetItem(QStringLiteral("Демо-контроллер (встроенный)"), lvPorts);
    demo->setData(kPortIndexRole, kDemoRow);
    demo->setToolTip(QStringLiteral("Симулятор контроллера в программе: станция-пример, "
                                    "записанное сохраняется до сброса в меню \"Связь\""));
#endif
    for (qsizetype i = 0; i < FPorts.size(); ++i) {
        const PortEntry& port = FPorts.at(i);
        auto* item = new QListWidgetItem(port.label, lvPorts);
        item->setData(kPortIndexRole, int(i));
        item->setToolTip(port.label);
        if (!port.comNumber)
            item->setFlags(Qt::NoItemFlags);
    }
    if (FPorts.isEmpty())
        (new QListWidgetItem(QStringLiteral("Портов не найдено"), lvPorts))->setFlags(Qt::NoItemFlags);
    const int frame = 2 * lvPorts->frameWidth();
    // From the seventh row on the list scrolls, and the bar's width is added so that it does not
    // take room from the labels. The total stops at 480; longer labels are elided and read whole
    // in the tooltip.
    const int scrollBar = lvPorts->count() > kVisiblePortRows ? lvPorts->verticalScrollBar()->sizeHint().width() : 0;
    lvPorts->setMinimumWidth(std::min(lvPorts->sizeHintForColumn(0) + frame + scrollBar, kWidestPortList));

    const int rows = std::clamp(int(lvPorts->count()), 1, kVisiblePortRows);
    lvPorts->setMinimumHeight(rows * lvPorts->sizeHintForRow(0) + frame);
}

int TfmConn::titleWidth() const
{
    // Title bars use a larger, bold font than the dialog's own, and keep room for the icon and
    // the close box.
    QFont title = font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * kTitleFontScale);
    return QFontMetrics(title).horizontalAdvance(windowTitle()) + kTitleBarExtras;
}

// activate() brings the layout up to date after a label was shown or hidden; without it the
// minimum could be the old one. A visible dialog takes the largest of hint, minimum and present
// size, so a warning can enlarge it but its going does not shrink it: 400 x 500 on screen with a
// hint of 300 x 260 stays 400 x 500.
void TfmConn::fitSize()
{
    layout()->activate();
    const QSize least = layout()->minimumSize().expandedTo(QSize(titleWidth(), kClientSize.height()));
    setMinimumSize(least);
    // What the user made it stays; an unshown dialog's size is only Qt's default.
    resize(sizeHint().expandedTo(least).expandedTo(isVisible() ? size() : QSize()));
}

// Works through the text's change signal, which brings the rest of the dialog into line. Choosing
// the demo or an address empties the box, so going back to the earlier number still counts as a
// change.
void TfmConn::setComPort(int comPort)
{
    eComPort->setText(QString::number(comPort));
}

std::optional<int> TfmConn::comPort() const
{
    bool ok = false;
    const int number = eComPort->text().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

// The order matters: eComPortChange() runs on the emptied box to drop the device text and the
// selected row, but it also clears the flag and disables OK, so both are set after it.
void TfmConn::setDemoChosen()
{
    {
        const QSignalBlocker quiet(eComPort);
        eComPort->clear();
    }
    eComPortChange();
    clearAddress();
    FDemoChosen = true;
    btnOk->setEnabled(true);
    for (int row = 0; row < lvPorts->count(); ++row) {
        if (lvPorts->item(row)->data(kPortIndexRole) == kDemoRow) {
            const QSignalBlocker quiet(lvPorts);
            lvPorts->setCurrentRow(row);
        }
    }
}

void TfmConn::setAddress(const QString& address)
{
    const QString scheme = address.section(kSchemeSeparator, 0, 0).toLower();
    const int mode = cbMode->findData(scheme);
    {
        const QSignalBlocker quiet(cbMode);
        cbMode->setCurrentIndex(mode >= 0 ? mode : 0);
    }
    eAddress->setText(mode >= 0 ? address.section(kSchemeSeparator, 1) : address);
}

QString TfmConn::address() const
{
    const QString text = eAddress->text().trimmed();
    if (text.isEmpty())
        return QString();
    return cbMode->currentData().toString() + kSchemeSeparator + text;
}

void TfmConn::eAddressChange()
{
    // A whole address pasted in sets the mode itself.
    const QString text = eAddress->text().trimmed();
    if (text.contains(kSchemeSeparator) && cbMode->findData(text.section(kSchemeSeparator, 0, 0).toLower()) >= 0) {
        // setAddress() writes the text without its scheme, which enters this handler again for the
        // real check; the outer call must stop here, since its text is out of date.
        setAddress(text);
        return;
    }
    QString problem;
    if (!text.isEmpty()) {
        FDemoChosen = false;
        {
            const QSignalBlocker quiet(eComPort);
            eComPort->clear();
        }
        {
            const QSignalBlocker quiet(lvPorts);
            lvPorts->setCurrentRow(-1);
        }
        // The quiet clearing above skips eComPortChange(), so its warning is taken down here.
        showDeviceMissing(QString());
        try {
            LineAddress::parse(address());
        } catch (const Failure& failure) {
            problem = failure.message();
        }
        btnOk->setEnabled(problem.isEmpty());
    } else {
        // After an address is deleted neither a number nor the demo is left, as typing it cleared
        // them, so OK stays off until a new choice.
        btnOk->setEnabled(FDemoChosen || comPort().has_value());
    }
    lbAddressProblem->setText(problem);
    // True just when the label has to change state, so the dialog is not refitted at each
    // keystroke. isHidden() is asked because isVisible() is false for a child of a dialog not yet
    // shown.
    if (problem.isEmpty() != lbAddressProblem->isHidden()) {
        lbAddressProblem->setVisible(!problem.isEmpty());
        fitSize();
    }
}

void TfmConn::setSettingsPath(const QString& path)
{
    lbSettings->setToolTip(QDir::toNativeSeparators(path));
    FSettingsText = shortPath(path);
    lbSettingsCaption->setVisible(true);
    lbSettings->setVisible(true);
    fitSize();
    showElided(lbSettings, FSettingsText);
}

void TfmConn::eComPortChange()
{
    // Any edit of the number leaves the demo controller and the network.
    FDemoChosen = false;
    if (!eComPort->text().isEmpty())
        clearAddress();
    const std::optional<int> number = comPort();
    btnOk->setEnabled(number.has_value());
    selectPortOf(number);

    if (!FResolver)
        return;
    const QString device = number ? FResolver(*number) : QString();
    // Three cases: no number leaves the text empty, a number without a device says so, and a
    // number with one shows its path. The red warning is for the last case, when the path does not
    // exist.
    FDeviceText = number && device.isEmpty() ? QStringLiteral("нет устройства") : QDir::toNativeSeparators(device);
    lbDevice->setToolTip(FDeviceText);
    showElided(lbDevice, FDeviceText);
    showDeviceMissing(device);
}

void TfmConn::clearAddress()
{
    if (eAddress->text().isEmpty())
        return;
    {
        const QSignalBlocker quiet(eAddress);
        eAddress->clear();
    }
    // The blocked signal keeps eAddressChange() from hiding its own message, so it is done here.
    if (!lbAddressProblem->isHidden()) {
        lbAddressProblem->setVisible(false);
        fitSize();
    }
}

void TfmConn::showDeviceMissing(const QString& device)
{
    // Said before OK: the port would fail to open every 5 s with nothing but the status bar.
    const bool missing = !device.isEmpty() && !QFileInfo::exists(device);
    lbDeviceMissing->setText(missing ? QStringLiteral("Нет такого устройства: %1. Проверьте кабель или выберите "
                                                      "другой порт; программа будет ждать его появления.")
                                           .arg(QDir::toNativeSeparators(device))
                                     : QString());
    // Equal values mean that the label is in the wrong state: a device missing with the label
    // hidden, or none missing with it shown.
    if (missing == lbDeviceMissing->isHidden()) {
        lbDeviceMissing->setVisible(missing);
        fitSize();
    }
}

// No match leaves -1, which deselects, so a number this machine does not list can still be typed.
// The index test keeps the demo row's -1 out of FPorts.at().
void TfmConn::selectPortOf(std::optional<int> number)
{
    int row = -1;
    for (int i = 0; number && i < lvPorts->count(); ++i) {
        bool isPort = false;
        const int index = lvPorts->item(i)->data(kPortIndexRole).toInt(&isPort);
        if (isPort && index >= 0 && FPorts.at(index).comNumber == number) {
            row = i;
            break;
        }
    }
    if (row != lvPorts->currentRow()) {
        // Unblocked, lvPortsChange() would write the port's number back while it is being typed:
        // "05" reads as 5 and would turn into "5".
        const QSignalBlocker quiet(lvPorts);
        lvPorts->setCurrentRow(row);
    }
}

void TfmConn::lvPortsChange()
{
    const QListWidgetItem* item = lvPorts->currentItem();
    bool isPort = false;
    const int index = item ? item->data(kPortIndexRole).toInt(&isPort) : 0;
    if (!isPort)
        return;
    if (index == kDemoRow)
        setDemoChosen();
    else if (FPorts.at(index).comNumber)
        setComPort(*FPorts.at(index).comNumber);
}

// Cuts from the full text passed in, not from what the label shows, so a widened label can show
// more again.
void TfmConn::showElided(QLabel* label, const QString& text)
{
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->width()));
}

// The label's width is already the new one when the event arrives. The event is passed on, so the
// label handles its resize as usual.
bool TfmConn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == lbDevice)
            showElided(lbDevice, FDeviceText);
        else if (watched == lbSettings)
            showElided(lbSettings, FSettingsText);
    }
    return QDialog::eventFilter(watched, event);
}
