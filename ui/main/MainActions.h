#pragma once
// The main window's actions with their keys and hints, and where they show: the menu bar,
// the toolbar with its drop-downs, and the menu of recent files. Each action calls the
// window's handler of its name.

#include <QObject>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class TfmMain;

class MainActions : public QObject {
    Q_OBJECT
public:
    // recentFiles gives the files the menu of recent files lists each time it opens.
    MainActions(TfmMain& window, std::function<QStringList()> recentFiles);

    // The data actions work on the configuration page between transfers; "Связь" between
    // transfers, since its OK closes the port; the demo reset between transfers on the demo
    // controller, since a reset between two commands would mix two stations.
    void update(bool onConfigPage, bool busy, bool onDemo);

    // The write sends only the chunks that differ: the engineer's choice for this run.
    bool writeChangedOnly() const;

private:
    QAction* add(const char* name, const QString& hint, const QString& menuText, const char* icon,
                 const QKeySequence& keys, void (TfmMain::*handler)());
    void fillRecentMenu();

    TfmMain& FWindow;
    const std::function<QStringList()> FRecentFiles;
    QList<QAction*> FDataActions;
    QAction* acConfig;
    QAction* acDemoReset = nullptr;
    QAction* acWriteChangedOnly;
    QMenu* FRecentMenu;
};
