/*
 * Caps a requested window size at the screen's free area less the frame.
 */
#include "ui/screen/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ScreenFit {

QSize room(const QWidget* parent)
{
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Without a screen, QWIDGETSIZE_MAX lets boundedTo leave usual sizes unchanged.
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return screen->availableGeometry().size() - FrameRoom;
}

void resizeWithin(QWidget* window, QSize size)
{
    window->resize(size.boundedTo(room(window->parentWidget())));
}

} // namespace ScreenFit
