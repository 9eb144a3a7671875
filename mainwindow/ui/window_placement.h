#pragma once
// Top-level windows placed by their outer bounds, and kept within the screen when they open. A window
// manager frames a window only once it is mapped, and gives a window that leaves the maximised state its
// borders back only when it answers; both helpers therefore look again when the frame turns out other
// than the one they went by.

#include <QRect>
#include <Qt>

class QWidget;

namespace calidarix {

// A top-level window's outer bounds as the window system has them now, its frame included. (A widget's
// frame geometry keeps the frame it last heard of with a move or a resize: a window manager that
// changes only the frame, as on maximising, leaves it behind.)
QRect WindowFrame(const QWidget &window);

// Gives a top-level window the outer bounds `frame`, its frame included. Until the window lies there,
// it is placed again whenever its frame changes from the one it was placed with.
void PlaceWindowFrame(QWidget *window, const QRect &frame);

// Gives a top-level window back the bounds (its frame not included, as QWidget::geometry) and the state
// it had, in place of any placement above that is still watched. A window given back the maximised or
// full-screen state takes the bounds `normal` (when valid) once it leaves that state again, as it had
// them before it was maximised: a window manager remembers only the bounds the window had when it was
// maximised last, which are `bounds` here.
void RestoreWindow(QWidget *window, const QRect &bounds, Qt::WindowStates state, const QRect &normal = {});

// The bounds RestoreWindow gave a window to take once it leaves the maximised or full-screen state, while
// that is still to come; an invalid rectangle otherwise.
QRect KeptNormalBounds(const QWidget &window);

// From now on, each time `window` is shown it lies within the available geometry of its screen (the
// screen under its centre, else its own or the primary one), frame included, once the window manager has
// framed and placed it: moved in as far as needed, and made smaller only when it is larger than that
// geometry. A maximised, full-screen or minimised window is left to the window manager.
void KeepOnScreenWhenShown(QWidget *window);

} // namespace calidarix
