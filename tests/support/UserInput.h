#pragma once
// Drives the windows as a user does: a mouse click on a widget, then keys to whatever has the
// focus (QApplication::focusWidget()), delivered through its top-level window as the window
// system delivers them, so that focus proxies, event filters and shortcuts all take part.
// Nothing is handed to an inner widget directly.

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace UserInput {

inline QWindow* windowOf(QWidget* widget)
{
    return widget->window()->windowHandle();
}

// The window the keys go to: the one holding the focused widget.
inline QWindow* keyWindow()
{
    QWidget* focused = QApplication::focusWidget();
    return focused ? windowOf(focused) : QGuiApplication::focusWindow();
}

// A left click on the widget, at its middle unless a point of its own is given.
inline void click(QWidget* widget, QPoint at = {})
{
    if (at.isNull())
        at = widget->rect().center();
    QTest::mouseClick(windowOf(widget), Qt::LeftButton, Qt::NoModifier, widget->mapTo(widget->window(), at));
}

inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(keyWindow(), key, modifiers);
}

// Character by character with the text of each key, so that Cyrillic is typed too.
inline void type(const QString& text)
{
    for (const QChar c : text) {
        const Qt::Key key = c.unicode() < 0x80 ? QTest::asciiToKey(char(c.unicode())) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, keyWindow(), key, QString(c), Qt::NoModifier);
    }
}

// Turns the wheel by whole notches (positive away from the user) with the pointer over the
// widget: the event goes to the widget under the pointer and on up to its parents until one
// takes it, as the window system's wheel events do.
inline void wheel(QWidget* widget, int notches, QPoint at = {})
{
    if (at.isNull())
        at = widget->rect().center();
    QWidget* top = widget->window();
    const QPoint inTop = widget->mapTo(top, at);
    QWidget* target = top->childAt(inTop);
    for (QWidget* w = target ? target : top; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QPointF local = w->mapFrom(top, inTop);
        QWheelEvent event(local, w->mapToGlobal(local), QPoint(),
                          QPoint(0, notches * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &event);
        if (event.isAccepted())
            break;
    }
}

// A modal dialog runs its own loop, so what the user does in it is set up before it opens:
// once a dialog of type Dialog is the active modal widget, act is run with it.
template <typename Dialog>
void whenModal(QObject* context, std::function<void(Dialog*)> act)
{
    auto* poll = new QTimer(context);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, context, [poll, act] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            poll->stop();
            act(dialog);
        }
    });
    poll->start();
}

// Triggers an action of the window as its menu, button or keys would, found by its object name
// or else by its text. An action the user could not reach, disabled or hidden, fails the test
// and is not triggered.
inline void trigger(QWidget* window, const QString& nameOrText)
{
    auto* action = window->findChild<QAction*>(nameOrText);
    if (!action) {
        const QList<QAction*> actions = window->findChildren<QAction*>();
        const auto byText = std::find_if(actions.begin(), actions.end(),
                                         [&](const QAction* candidate) { return candidate->text() == nameOrText; });
        action = byText == actions.end() ? nullptr : *byText;
    }
    QVERIFY2(action, qPrintable(QStringLiteral("no action %1").arg(nameOrText)));
    QVERIFY2(action->isEnabled(), qPrintable(QStringLiteral("%1 is disabled").arg(nameOrText)));
    QVERIFY2(action->isVisible(), qPrintable(QStringLiteral("%1 is hidden").arg(nameOrText)));
    action->trigger();
}

// True when the focus is on the widget or inside it (a cell editor inside a grid, say).
inline bool focusIsIn(const QWidget* widget)
{
    const QWidget* focused = QApplication::focusWidget();
    return focused && (focused == widget || widget->isAncestorOf(focused));
}

} // namespace UserInput
