#pragma once
// The pieces the main window is built of, as its description draws them: actions with their
// icon, keys and hint, and the fixed toolbar of icon buttons.

#include <QKeySequence>
#include <QList>

class QAction;
class QMainWindow;
class QObject;
class QString;
class QToolBar;

namespace MainWindowParts {

// The hint names the action and its keys; the toolbar shows icons only. icon names a file
// of the window's resources (":/icons/<icon>.svg"); none when null.
QAction* newAction(QObject* parent, const char* name, const QString& caption, const char* icon,
                   const QKeySequence& keys = {});
// Buttons for the actions in order; a null entry is a separator.
QToolBar* addToolBar(QMainWindow* window, const QList<QAction*>& actions);

} // namespace MainWindowParts
