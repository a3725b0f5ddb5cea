/*
 * Builds actions, a toolbar and menus from plain lists, so that one action object can serve the
 * menu bar, the toolbar and the keyboard alike. The toolbar and menu builders take finished
 * actions, and a null in their lists becomes a separator. fitToScreen() sizes the window before
 * centring it, because the position follows from the size it really got.
 */
#include "ui/main/MainWindowParts.h"

#include "ui/screen/ScreenFit.h"

#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr int kToolBarHeight = 40;
constexpr QSize kToolButtonSize(31, 30);
constexpr QSize kIconSize(24, 24);
constexpr int kSeparatorWidth = 8;
// Room for the arrow of a button's menu.
constexpr int kMenuArrowWidth = 12;

QWidget* newSeparator()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedWidth(kSeparatorWidth);
    return line;
}

} // namespace

namespace MainWindowParts {

QKeySequence standardKeys(QKeySequence::StandardKey key, const QKeySequence& fallback)
{
    const QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    return keys.isEmpty() ? fallback : keys.first();
}

QAction* newAction(QObject* parent, const char* name, const QString& caption, const char* icon,
                   const QKeySequence& keys)
{
    auto* action = new QAction(caption, parent);
    if (icon)
        action->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))));
    action->setObjectName(QLatin1String(name));
    action->setShortcut(keys);
    // Gives "Save (Ctrl+S)" for the caption "Save" with Ctrl+S, and just "Save" without keys. Both
    // texts go in one arg() call, so a "%2" inside the caption is not replaced.
    action->setToolTip(
        keys.isEmpty() ? caption : QStringLiteral("%1 (%2)").arg(caption, keys.toString(QKeySequence::NativeText)));
    return action;
}

QToolBar* addToolBar(QMainWindow* window, const QList<QAction*>& actions, const QHash<QAction*, QMenu*>& dropDowns)
{
    QToolBar* bar = window->addToolBar(QString());
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setFloatable(false);
    // Disabled, the bar's entry in the window's context menu cannot hide it.
    bar->toggleViewAction()->setEnabled(false);
    bar->setFixedHeight(kToolBarHeight);
    bar->setIconSize(kIconSize);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QAction* action : actions) {
        if (!action) {
            bar->addWidget(newSeparator());
            continue;
        }
        bar->addAction(action);
        // The button exists only once the action is in the bar, so this follows addAction().
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        QMenu* dropDown = dropDowns.value(action);
        if (dropDown) {
            button->setMenu(dropDown);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        const int arrow = dropDown ? kMenuArrowWidth : 0;
        // 31 pixels wide for a plain button, 43 with a drop-down, so the arrow does not squeeze
        // the icon.
        button->setFixedSize(kToolButtonSize + QSize(arrow, 0));
        button->setAccessibleName(action->text());
    }
    return bar;
}

QMenu* addMenu(QMainWindow* window, const char* name, const QString& title, const QList<QAction*>& actions)
{
    QMenu* menu = window->menuBar()->addMenu(title);
    menu->setObjectName(QLatin1String(name));
    for (QAction* action : actions) {
        if (action)
            menu->addAction(action);
        else
            menu->addSeparator();
    }
    return menu;
}

void fitToScreen(QMainWindow* window, QSize size)
{
    ScreenFit::resizeWithin(window, size);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // move() places the frame, whose title bar height() leaves out, so FrameRoom is added
        // first. With an available centre of (959, 519), a window of 1000 by 700 and a frame room
        // of 40, the corner goes to (459, 149).
        window->move(available.center()
                     - QPoint(window->width(), window->height() + ScreenFit::FrameRoom.height()) / 2);
    }
}

} // namespace MainWindowParts
