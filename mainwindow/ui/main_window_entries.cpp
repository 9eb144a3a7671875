// The entries the window opens over the picture shown: the comment line's editor, the range entry, and
// the value and heat panels whose value is taken for that picture. Each belongs to the picture it was
// opened for. When another picture replaces it (another file read into the view, another frame of a
// film, the first frame of a scan) the entry ends as Esc ends it: what was typed was never confirmed
// for the new picture, and the picture it was typed for is no longer in memory to take it. The live
// frames after a scan's first are one picture going on, as the camera's own pause for the range entry
// already treats them. While an entry is open a film's playback stands still (FilmTimerTimer), so that
// no played frame takes the picture from under it.

#include "mainwindow/ui/main_window.h"

#include <QLineEdit>

namespace calidarix {

namespace {

// Entries are built with the window; a picture shown before that has none open.
bool EntryOpen(const QWidget *entry) {
  return entry && !entry->isHidden();
}

} // namespace

void TCalidarix::PictureReplaced() {
  ++FPanels.PictureNumber;
  EndEntriesOverPicture();
}

bool TCalidarix::EntryOverPictureOpen() const {
  return EntryOpen(FPanels.InfoEdit) || EntryOpen(MaxEdit) || EntryOpen(MinEdit) ||
         ValueEntryOverPictureOpen();
}

void TCalidarix::EndEntriesOverPicture() {
  if (EntryOpen(FPanels.InfoEdit))
    InfoEditKeyDown(Qt::Key_Escape);
  if (EntryOpen(MaxEdit))
    MaxEditKeyDown(Qt::Key_Escape);
  if (EntryOpen(MinEdit))
    MinEditKeyDown(Qt::Key_Escape);
  EndValueEntriesOverPicture();
}

} // namespace calidarix
