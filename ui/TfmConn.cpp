/*
 * Lets the user pick a COM port by number or from a list of ports, keeping the two in step. The
 * editor holds the one true value: a row chosen in the list is written into it, and its
 * textChanged signal brings eComPortChange, which enables OK, moves the list's selection and looks
 * up the device. comPort reads the result back from the same text. The constructor fills the list
 * once and then fixes the dialog's size, so later changes have to fit the room given.
 */
#include "TfmConn.h"

#include "UiFonts.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <limits>

namespace {
constexpr QSize kClientSize(248, 106);
constexpr int kNumberWidth = 56;
// A machine with more ports scrolls the list rather than growing the dialog further.
constexpr int kVisiblePortRows = 6;
constexpr int kWidestPortList = 480;
} // namespace

TfmConn::TfmConn(QWidget* parent, DeviceResolver resolver, PortLister ports)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , Label4(new QLabel(QStringLiteral("COM порт:"), this))
    , eComPort(new QLineEdit(this))
    , lbDevice(new QLabel(this))
    , lbPorts(new QLabel(QStringLiteral("Порты этого компьютера:"), this))
    , lvPorts(new QListWidget(this))
    , btnOk(new QPushButton(QStringLiteral("OK"), this))
    , Button2(new QPushButton(QStringLiteral("Отмена"), this))
    , FResolver(std::move(resolver))
{
    setObjectName(QStringLiteral("fmConn"));
    setWindowTitle(QStringLiteral("Настройки подключения"));
    setFont(windowFont());

    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setBuddy(eComPort);
    eComPort->setObjectName(QStringLiteral("eComPort"));
    eComPort->setValidator(
        new QIntValidator(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), eComPort));
    eComPort->setFixedWidth(kNumberWidth);
    lbDevice->setObjectName(QStringLiteral("lbDevice"));
    lbDevice->setVisible(bool(FResolver));
    // A long device path is elided to the room left, never widening the fixed dialog.
    lbDevice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lbDevice->installEventFilter(this);

    lbPorts->setObjectName(QStringLiteral("lbPorts"));
    lbPorts->setBuddy(lvPorts);
    lvPorts->setObjectName(QStringLiteral("lvPorts"));
    lvPorts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvPorts->setTextElideMode(Qt::ElideMiddle);
    // Its width is the one fillPorts asks for, not a scroll area's default.
    lvPorts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    // Esc rejects through QDialog itself; Enter in the list reaches the default button.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(eComPort, &QLineEdit::textChanged, this, &TfmConn::eComPortChange);
    connect(lvPorts, &QListWidget::currentRowChanged, this, &TfmConn::lvPortsChange);

    auto* number = new QHBoxLayout;
    number->addWidget(Label4);
    number->addWidget(eComPort);
    number->addWidget(lbDevice, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(number);
    layout->addWidget(lbPorts);
    layout->addWidget(lvPorts);
    layout->addStretch();
    layout->addLayout(buttons);

    // The resolver parameter has been moved into FResolver, so the member has to be used from here
    // on.
    const MappedDevices mapped = mappedDevices(FResolver);
    FPorts = portEntries(ports ? ports(mapped) : machinePorts(mapped), mapped);
    fillPorts();
    // Comes after fillPorts, whose minimum width and fixed height enter the size hint.
    setFixedSize(sizeHint().expandedTo(kClientSize));

    // The empty editor has sent no signal yet, so this call sets the starting state: OK stays off
    // until a number is there.
    eComPortChange();
}

void TfmConn::fillPorts()
{
    for (const PortEntry& port : FPorts) {
        auto* item = new QListWidgetItem(port.label, lvPorts);
        item->setToolTip(port.label);
        // A port without a number cannot be chosen, as there is nothing to put into the editor.
        if (!port.comNumber)
            item->setFlags(Qt::NoItemFlags);
    }
    const int frame = 2 * lvPorts->frameWidth();
    const int scrollBar = lvPorts->count() > kVisiblePortRows ? lvPorts->verticalScrollBar()->sizeHint().width() : 0;
    if (!FPorts.isEmpty())
        lvPorts->setMinimumWidth(std::min(lvPorts->sizeHintForColumn(0) + frame + scrollBar, kWidestPortList));
    else
        (new QListWidgetItem(QStringLiteral("Портов не найдено"), lvPorts))->setFlags(Qt::NoItemFlags);

    // The placeholder counts as a row, so row 0 exists for the height below. Eight ports give 6
    // rows and a scroll bar, two give 2.
    const int rows = std::clamp(int(lvPorts->count()), 1, kVisiblePortRows);
    lvPorts->setFixedHeight(rows * lvPorts->sizeHintForRow(0) + frame);
}

void TfmConn::setComPort(int comPort)
{
    eComPort->setText(QString::number(comPort));
}

std::optional<int> TfmConn::comPort() const
{
    bool ok = false;
    // A lone minus sign passes the validator while typing, and toInt refuses it here.
    const int number = eComPort->text().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

void TfmConn::eComPortChange()
{
    const std::optional<int> number = comPort();
    btnOk->setEnabled(number.has_value());

    // Testing number first keeps an empty editor from matching a port without a number, since two
    // empty optionals compare equal.
    const auto chosen = std::find_if(FPorts.cbegin(), FPorts.cend(),
                                     [&](const PortEntry& port) { return number && port.comNumber == number; });
    const int row = chosen == FPorts.cend() ? -1 : int(chosen - FPorts.cbegin());
    if (row != lvPorts->currentRow()) {
        // Unblocked, the new row would call lvPortsChange and rewrite the text being typed: 07
        // selects port 7 and would turn into 7.
        const QSignalBlocker quiet(lvPorts);
        lvPorts->setCurrentRow(row);
    }

    if (!FResolver)
        return;
    const QString device = number ? FResolver(*number) : QString();
    // No number gives an empty text, a number without a device gives the notice, and otherwise the
    // path is shown.
    FDeviceText = number && device.isEmpty() ? QStringLiteral("нет устройства") : QDir::toNativeSeparators(device);
    lbDevice->setToolTip(FDeviceText);
    showDevice();
}

void TfmConn::lvPortsChange()
{
    const int row = lvPorts->currentRow();
    if (row >= 0 && row < FPorts.size() && FPorts.at(row).comNumber)
        setComPort(*FPorts.at(row).comNumber);
}

void TfmConn::showDevice()
{
    // Cut from the full text on each call, so a label that grows shows more of it again.
    lbDevice->setText(lbDevice->fontMetrics().elidedText(FDeviceText, Qt::ElideMiddle, lbDevice->width()));
}

bool TfmConn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbDevice && event->type() == QEvent::Resize)
        showDevice();
    return QDialog::eventFilter(watched, event);
}
