#include "TfmConn.h"

#include "UiFonts.h"

#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

namespace {
constexpr QSize kClientSize(248, 106);
constexpr int kNumberWidth = 56;
} // namespace

TfmConn::TfmConn(QWidget* parent, DeviceResolver resolver)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , Label4(new QLabel(QStringLiteral("COM порт:"), this))
    , eComPort(new QLineEdit(this))
    , lbDevice(new QLabel(this))
    , btnOk(new QPushButton(QStringLiteral("OK"), this))
    , Button2(new QPushButton(QStringLiteral("Отмена"), this))
    , FResolver(std::move(resolver))
{
    setObjectName(QStringLiteral("fmConn"));
    setWindowTitle(QStringLiteral("Настройки подключения"));
    setFont(windowFont());
    setFixedSize(kClientSize);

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

    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    // Esc rejects through QDialog itself.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(eComPort, &QLineEdit::textChanged, this, &TfmConn::eComPortChange);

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
    layout->addStretch();
    layout->addLayout(buttons);

    eComPortChange();
}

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

void TfmConn::eComPortChange()
{
    const std::optional<int> number = comPort();
    btnOk->setEnabled(number.has_value());
    if (!FResolver)
        return;
    const QString device = number ? FResolver(*number) : QString();
    FDeviceText = number && device.isEmpty() ? QStringLiteral("нет устройства") : QDir::toNativeSeparators(device);
    lbDevice->setToolTip(FDeviceText);
    showDevice();
}

void TfmConn::showDevice()
{
    lbDevice->setText(lbDevice->fontMetrics().elidedText(FDeviceText, Qt::ElideMiddle, lbDevice->width()));
}

bool TfmConn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbDevice && event->type() == QEvent::Resize)
        showDevice();
    return QDialog::eventFilter(watched, event);
}
