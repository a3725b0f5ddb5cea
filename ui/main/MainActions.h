#pragma once
// The main window's actions with their keys and hints, and where they show: the menu bar,
// the toolbar with its drop-downs, and the menu of recent files. The window connects each
// action to its handler; this class knows only that it is a QMainWindow.

#include <QObject>
#include <QStringList>

#include <functional>

class QAction;
class QKeySequence;
class QMainWindow;
class QMenu;

class MainActions : public QObject {
    Q_OBJECT
public:
    // recentFiles gives the files the menu of recent files lists each time it opens.
    MainActions(QMainWindow& window, std::function<QStringList()> recentFiles);

    // Named as the window's handlers: acIcRead() for acIcReadExecute().
    QAction* acLoadFromFile() const { return FLoadFromFile; }
    QAction* acWriteToFile() const { return FWriteToFile; }
    QAction* acSaveAs() const { return FSaveAs; }
    QAction* acPrint() const { return FPrint; }
    QAction* acExportPdf() const { return FExportPdf; }
    QAction* acQuit() const { return FQuit; }
    QAction* acIcRead() const { return FIcRead; }
    QAction* acIcWrite() const { return FIcWrite; }
    // "Связь": the line and its port.
    QAction* acConfig() const { return FConnection; }
    QAction* acHistory() const { return FHistory; }
    // Null where there is no demo controller (Windows).
    QAction* acDemoReset() const { return FDemoReset; }

    // The data actions work on the configuration page between transfers; "Связь" between
    // transfers, since its OK closes the port; the demo reset between transfers on the demo
    // controller, since a reset between two commands would mix two stations.
    void update(bool onConfigPage, bool busy, bool onDemo);

    // The write sends only the chunks that differ: the engineer's choice for this run.
    bool writeChangedOnly() const;

signals:
    // An entry of the menu of recent files was chosen.
    void recentFileChosen(const QString& fileName);

private:
    QAction* add(const char* name, const QString& hint, const QString& menuText, const char* icon,
                 const QKeySequence& keys);
    void fillRecentMenu();

    QMainWindow& FWindow;
    const std::function<QStringList()> FRecentFiles;
    QAction* FLoadFromFile;
    QAction* FWriteToFile;
    QAction* FSaveAs;
    QAction* FPrint;
    QAction* FExportPdf;
    QAction* FQuit;
    QAction* FIcRead;
    QAction* FIcWrite;
    QAction* FConnection;
    QAction* FHistory;
    QAction* FDemoReset = nullptr;
    QAction* FWriteChangedOnly;
    QMenu* FRecentMenu;
    QList<QAction*> FDataActions;
};
