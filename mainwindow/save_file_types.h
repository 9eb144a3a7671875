#pragma once
// The name and the file type of a file chosen in a save dialog that offers several types. The data of
// a file must match its name, so the two are brought together:
//   - an extension the user typed that one of the types has (without regard to case) chooses that
//     type: the chosen one when it has that extension, else the first that has it;
//   - any other extension is replaced by the chosen type's, and a name without one gets it.
// The type's extension is written as its pattern spells it ("*.IRP" gives "IRP").

#include <QString>

namespace calidarix {

struct TSaveNameAndType {
  QString FileName;
  int FilterIndex = 1; // 1-based, as the dialogs count their types
};

// `filter` as the dialogs take it: "text|*.jpg|text|*.bmp", several patterns of one type separated by
// ";". A name that names no file (empty, or a folder ending in "/") is handed back as it is.
TSaveNameAndType MatchSaveNameToType(const QString &fileName, const QString &filter, int filterIndex);

} // namespace calidarix
