#pragma once
// Closing an entry over a window, and which keys an entry keeps from the window. The keyboard commands of a
// window are read by the window itself, and an edit that is hidden while it holds the keyboard focus keeps
// it: it then swallows the letters, digits and arrows of the key table, and with every tool button
// unfocusable nothing takes the focus back. Every edit, and every panel holding one, is therefore hidden
// through HideEntry.

class QWidget;

namespace calidarix {

// Hides `entry`; when the keyboard focus is in it, the focus goes back to its window first.
void HideEntry(QWidget *entry);

// Gives `entry` the keyboard focus with its whole text selected, so that what the user types next
// replaces the value shown instead of being added to it. Every edit the program hands the keyboard to
// (an opener, an Enter that moves on, a refused value) goes through here; a click into an edit places
// the cursor as the user chose. The selection is made also while the window is not active: the edit
// keeps it until the window gets the keyboard back.
void FocusEntry(QWidget *entry);

// The control of `window` that holds the keyboard focus takes the keys itself: an edit, a list or a
// grid. The keys it leaves alone (F-keys, Up and Down in an edit, Esc) then do nothing; they are not the
// window's commands.
bool FocusedControlTakesKeys(const QWidget &window);

} // namespace calidarix
