#pragma once
// The menu "Справка": the user's guide, the table of keys made from the window's own actions,
// and "О программе" with the program's and Qt's versions.

#include <QList>
#include <QObject>

class QAction;
class QWidget;

class HelpActions : public QObject {
    Q_OBJECT
public:
    // The window parents the dialogs; its actions, as they are when the table is asked for,
    // make the table of keys.
    explicit HelpActions(QWidget* window);

    QList<QAction*> actions() const { return {FManual, FKeys, FAbout}; }

    void showManual();
    void showKeys();
    void showAbout();

private:
    QWidget* FWindow;
    QAction* FManual;
    QAction* FKeys;
    QAction* FAbout;
};
