#pragma once
// The pieces the main window is built of, as its description draws them: actions with their
// icon, keys and hint, the fixed toolbar of icon buttons and the menus.

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QSize>

class QAction;
class QMainWindow;
class QMenu;
class QObject;
class QString;
class QToolBar;

namespace MainWindowParts {

// The platform's keys for key (the first of them); where it has none, fallback.
QKeySequence standardKeys(QKeySequence::StandardKey key, const QKeySequence& fallback);
// The hint names the action and its keys; the toolbar shows icons only. icon names a file
// of the window's resources (":/icons/<icon>.svg"); none when null.
QAction* newAction(QObject* parent, const char* name, const QString& caption, const char* icon,
                   const QKeySequence& keys = {});
// Buttons for the actions in order; a null entry is a separator. A button in dropDowns gets
// that menu behind an arrow of its own (the action stays a plain one in the menu bar).
QToolBar* addToolBar(QMainWindow* window, const QList<QAction*>& actions, const QHash<QAction*, QMenu*>& dropDowns);
// A menu of the window's menu bar; a null entry is a separator. The actions' keys work
// window-wide, also while the menu bar is hidden.
QMenu* addMenu(QMainWindow* window, const char* name, const QString& title, const QList<QAction*>& actions);
// The window at size, centred; on a small or scaled screen smaller, so that the title bar,
// the menus and the status bar stay in view while the pages scroll.
void fitToScreen(QMainWindow* window, QSize size);

} // namespace MainWindowParts
