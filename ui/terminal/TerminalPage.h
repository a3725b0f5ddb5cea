#pragma once
// The terminal console: shows every received byte and sends the lines typed into its command
// line. It never touches the port: it is handed what arrived and calls a send function. While
// a transfer runs, typed lines wait and go out when it has ended.

#include "console/CommandHistory.h"
#include "console/ExchangeDigest.h"
#include "console/LogFile.h"
#include "console/ReceivedLines.h"

#include <QStringEncoder>
#include <QTime>
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class TerminalPage : public QWidget {
    Q_OBJECT
public:
    // Sends the bytes of one typed line; raises Failure, which the page tells in its log.
    using SendFunction = std::function<void(const QByteArray& data)>;

    // The name to save the log under (empty when the engineer cancelled) and its encoding;
    // a name alone keeps the log as it always was, Windows-1251 with CR LF.
    struct LogFileChoice {
        LogFileChoice(QString name, LogEncoding encoding = LogEncoding::Windows1251)
            : name(std::move(name))
            , encoding(encoding)
        {
        }
        QString name;
        LogEncoding encoding;
    };
    using FileNameChooser = std::function<LogFileChoice()>;
    // The time of day a line is stamped with; tests set their own.
    using Clock = std::function<QTime()>;
    using FailureDisplay = std::function<void(const QString& message)>;

    explicit TerminalPage(QWidget* parent = nullptr);

    void setSendFunction(SendFunction send) { FSend = std::move(send); }
    // By default a file dialog and a message box.
    void setFileNameChooser(FileNameChooser choose) { FChooseFileName = std::move(choose); }
    void setFailureDisplay(FailureDisplay show) { FShowFailure = std::move(show); }

    // One received chunk, in the order received; shown with the others of its interval.
    void AppendLog(const QByteArray& data);
    // A line sent between the commands of a transfer would break into its replies: while
    // one runs, typed lines wait; when it has ended they go out in the order typed.
    void setTransferRunning(bool running);
    // Beside the command line: why typed lines have not gone out yet; empty when none wait.
    QString waitingNote() const;
    // Tests show each chunk at the next turn of the event loop.
    void setShowIntervalMs(int ms);
    void setClock(Clock clock) { FClock = std::move(clock); }

    QStringList history() const { return FHistory.entries(); }

    // The log's actions, for the window's menu: copy, select all, clear, save, and the switch
    // between the program's transfers as one line each and the raw exchange.
    QList<QAction*> logActions() const;
    bool rawExchange() const;

public slots:
    void btnSendClick();
    // Off (the default): the program's own transfers as one line each.
    void setRawExchange(bool raw);
    // The log's context menu, also on its keys while the log has the focus.
    void acLogClearExecute();
    void acLogSaveExecute();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The command line takes the focus whenever the page comes into view.
    void showEvent(QShowEvent* event) override;

private:
    // Moves through the history by step entries: 1 older, -1 newer.
    void recallHistory(int step);
    // Adds the chunks received since the last call to the log.
    void showPending();
    QAction* addLogAction(const QString& text, const QKeySequence& keys);
    void addLogSeparator();
    // The log's lines, each after the time its first character arrived.
    QStringList logLines() const;
    // False when it failed; the failure has been told in the log.
    bool send(const QByteArray& data);
    // A line of the program's own in the log, between what was received.
    void addNote(const QString& text);
    void showWaitingNote();
    // What of the received pieces is shown: all of it, or the transfers digested.
    QStringList shownPieces(const QByteArray& data);
    void insertPieces(const QStringList& pieces);

    QPlainTextEdit* FLog;
    QAction* acLogCopy;
    QAction* acLogSelectAll;
    QAction* acLogClear;
    QAction* acLogSave;
    QAction* acLogRaw;
    QWidget* pnCommand;
    QComboBox* cbTx;
    QPushButton* btnSend;
    QLabel* lbWaiting;

    QTimer* FShowTimer;
    QByteArray FPending;
    ReceivedLines FReceived;
    ExchangeDigest FDigest;
    CommandHistory FHistory;
    QStringEncoder FEncoder {"windows-1251"};
    SendFunction FSend;
    bool FTransferRunning = false;
    QList<QByteArray> FWaitingLines;
    FileNameChooser FChooseFileName;
    FailureDisplay FShowFailure;
    Clock FClock = &QTime::currentTime;
};
