#pragma once
// The bracket every long action (read, write, load, save) runs in, and the one place where
// the failures of the engineer's actions are shown: while an action runs the window is busy;
// on every path the bracket ends first, then its failure is shown.

#include <QObject>

#include <functional>

class Prompts;

class BusyBracket : public QObject {
    Q_OBJECT
public:
    // The prompts must outlive the bracket.
    explicit BusyBracket(Prompts& prompts, QObject* parent = nullptr);

    bool busy() const { return FBusy; }

    // Runs work inside the bracket; false when it failed, and its failure has been shown.
    // A bracket inside a bracket leaves the outer one busy.
    bool run(const std::function<void()>& work);
    // Runs work outside the bracket and shows its failure; false when it failed.
    bool report(const std::function<void()>& work);

signals:
    // At both ends of every bracket, before a failure is shown.
    void busyChanged(bool busy);

private:
    Prompts& FPrompts;
    bool FBusy = false;
};
