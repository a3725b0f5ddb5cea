#pragma once
// The terminal console: shows every received byte and sends the lines typed into its command
// line. It never touches the port: it is handed what arrived and calls a send function.

#include "CommandHistory.h"
#include "ReceivedLines.h"

#include <QStringEncoder>
#include <QWidget>

#include <functional>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

class TerminalPage : public QWidget {
    Q_OBJECT
public:
    // Sends the bytes of one typed line; false when it failed and the failure has been shown.
    using SendFunction = std::function<bool(const QByteArray& data)>;

    explicit TerminalPage(QWidget* parent = nullptr);

    void setSendFunction(SendFunction send) { FSend = std::move(send); }

    // One received chunk, in the order received.
    void AppendLog(const QByteArray& data);

    QStringList history() const { return FHistory.entries(); }

public slots:
    void btnSendClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* mLog;
    QWidget* Panel2;
    QComboBox* cbTx;
    QPushButton* btnSend;

    ReceivedLines FReceived;
    CommandHistory FHistory;
    QStringEncoder FEncoder{"windows-1251"};
    SendFunction FSend;
};
