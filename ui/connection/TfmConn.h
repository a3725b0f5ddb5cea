#pragma once
// The connection settings dialog: the COM port number, and on POSIX systems the device that
// number opens on this machine; beside it the machine's serial ports with their numbers and,
// where pseudo-terminals exist, the demo controller built into the program; or a device
// server's network address with its mode, checked as it is typed.

#include "terminal/PortList.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TfmConn : public QDialog {
    Q_OBJECT
public:
    using DeviceResolver = std::function<QString(int comPort)>;
    using PortLister = std::function<QList<PortDevice>(const MappedDevices& mapped)>;

    // Without a resolver no device is shown and ports have their default numbers. Without a
    // lister the ports are those of this machine.
    explicit TfmConn(QWidget* parent = nullptr, DeviceResolver resolver = {}, PortLister ports = {});

    void setComPort(int comPort);
    // Empty while the editor holds no whole number.
    std::optional<int> comPort() const;
    // The demo controller's entry is chosen in place of a number.
    void setDemoChosen();
    bool demoChosen() const { return FDemoChosen; }
    // A network address ("tcp://host:7000", "rfc2217://[::1]:7000") in place of a number.
    void setAddress(const QString& address);
    // The address chosen; empty when a port or the demo is.
    QString address() const;
    // The settings file in use, named at the foot of the dialog.
    void setSettingsPath(const QString& path);
    // The device the number in the editor opens, in full.
    const QString& deviceText() const { return FDeviceText; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void eComPortChange();
    void lvPortsChange();
    void eAddressChange();

private:
    void fillPorts();
    void selectPortOf(std::optional<int> number);
    // Wide enough for the whole title, tall enough for what is shown; never smaller than now.
    void fitSize();
    int titleWidth() const;
    void showDeviceMissing(const QString& device);
    void clearAddress();
    static void showElided(QLabel* label, const QString& text);

    QLabel* lbComPort;
    QLineEdit* eComPort;
    QLabel* lbDevice;
    QLabel* lbDeviceMissing;
    QLabel* lbAddress;
    QLineEdit* eAddress;
    QComboBox* cbMode;
    QLabel* lbAddressProblem;
    QLabel* lbPorts;
    QListWidget* lvPorts;
    QLabel* lbSettingsCaption;
    QLabel* lbSettings;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    DeviceResolver FResolver;
    QList<PortEntry> FPorts;
    QString FDeviceText;
    QString FSettingsText;
    bool FDemoChosen = false;
};
