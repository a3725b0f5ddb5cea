#pragma once
// The main window's status bar: how the port stands on the left, the progress of a running
// transfer, and what was done last and when on the right (the progress takes its room while
// a transfer runs); a settings file that could not be read is named there for the whole run.

#include <QStatusBar>

class QLabel;
class TransferProgress;

class MainStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit MainStatusBar(QWidget* parent = nullptr);

    // The time as the texts of what was done give it ("12:05").
    static QString now();

    // hint is the panel's tooltip: what the engineer can do about a failure.
    void setPortStatus(const QString& status, const QString& hint);
    // detail, the whole of it, goes into the tooltip, since a narrow window cuts the text.
    void reportDone(const QString& text, const QString& detail = QString());
    void setTransferRunning(bool running);
    void showSettingsProblem(const QString& problem);
    // The station archive: versions not yet sent, or why there is none; hint says more.
    void setArchiveStatus(const QString& status, const QString& hint);

    TransferProgress& progress() { return *FProgress; }

private:
    QLabel* FPort;
    TransferProgress* FProgress;
    QLabel* FDone;
    QLabel* FArchive = nullptr;
};
