#pragma once
// The connection settings dialog: the COM port number, and on POSIX systems the device that
// number opens on this machine.

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class TfmConn : public QDialog {
    Q_OBJECT
public:
    using DeviceResolver = std::function<QString(int comPort)>;

    // Without a resolver no device is shown.
    explicit TfmConn(QWidget* parent = nullptr, DeviceResolver resolver = {});

    void setComPort(int comPort);
    // Empty while the editor holds no whole number.
    std::optional<int> comPort() const;
    // The device the number in the editor opens, in full.
    const QString& deviceText() const { return FDeviceText; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void eComPortChange();

private:
    void showDevice();

    QLabel* Label4;
    QLineEdit* eComPort;
    QLabel* lbDevice;
    QPushButton* btnOk;
    QPushButton* Button2;
    DeviceResolver FResolver;
    QString FDeviceText;
};
