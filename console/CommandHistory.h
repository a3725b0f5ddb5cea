#pragma once
// The lines sent from the console, newest first, no two equal without regard to case. The
// model is the command line's drop-down list itself, so nothing is kept beside it.

#include <QStringList>
#include <QStringListModel>

class CommandHistory {
public:
    CommandHistory() = default;
    Q_DISABLE_COPY_MOVE(CommandHistory)

    QStringListModel* model() { return &FModel; }
    QStringList entries() const { return FModel.stringList(); }

    // Puts line at the top, removing an entry that differs from it only in case.
    void add(const QString& line);

private:
    QStringListModel FModel;
};
