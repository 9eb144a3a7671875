#pragma once
// Closing an entry over a window, and moving within it. The keyboard commands of a window are read by
// the window itself, and an edit that is hidden while it holds the keyboard focus keeps it: it then
// swallows the letters, digits and arrows of the key table, and with every tool button unfocusable
// nothing takes the focus back. Every edit, and every panel holding one, is therefore hidden through
// HideEntry.

#include <vector>

class QObject;
class QWidget;

namespace calidarix {

// Hides `entry`; when the keyboard focus is in it, the focus goes back to its window first.
void HideEntry(QWidget *entry);

// The control of `window` that holds the keyboard focus takes the keys itself: an edit, a list or a
// grid. The keys it leaves alone (F-keys, Up and Down in an edit, Esc) then do nothing; they are not the
// window's commands.
bool FocusedControlTakesKeys(const QWidget &window);

// Tab and Shift+Tab in one of `fields` move the focus to the next (previous) of them, round, with its
// text selected; the window's Tab shortcut does not run while one of them has the keyboard. With one
// field the focus stays. The filter belongs to `owner`.
void TabWithinPanel(QObject *owner, std::vector<QWidget *> fields);

} // namespace calidarix
