#pragma once
// Windows and dialogs sized to what the screen has free: on a small or scaled screen a
// window asks for less than its usual size, so that its title bar and buttons stay in view.

#include <QSize>

class QWidget;

namespace ScreenFit {

// The window manager's frame and title bar, not known before the window is shown.
constexpr QSize FrameRoom(16, 64);

// The room a window of parent's screen (the primary screen without one) may take, its frame
// left out.
QSize room(const QWidget* parent);
// Resizes the window to size, or smaller where the screen has not the room.
void resizeWithin(QWidget* window, QSize size);

} // namespace ScreenFit
