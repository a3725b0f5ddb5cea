#pragma once
// Status-bar progress of a long transfer: the controller file being moved and the commands
// done out of those planned. Hidden while nothing runs.

#include <QWidget>

class QLabel;
class QProgressBar;

class TransferProgress : public QWidget {
    Q_OBJECT
public:
    explicit TransferProgress(QWidget* parent = nullptr);

    // Commands to expect; 0 shows nothing.
    void begin(int plannedCommands);
    // One command of fileName has ended.
    void advance(const QByteArray& fileName);
    void end();

    int done() const;

private:
    QLabel* FFile;
    QProgressBar* FBar;
};
