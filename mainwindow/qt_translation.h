#pragma once
// Qt's own texts in the program's language: the file dialogs ("Look in", "File name", the column
// headers), the buttons of the message boxes, the context menus of the edits. They come from Qt's
// translation of the language (qtbase_ru.qm, Debian's qt6-translations-l10n), installed on the
// application at start-up and at every switch of the language; English needs none.

#include <QString>

namespace calidarix {

// The file of Qt's translation for `language` (0 English, 1 Russian, every other value English), in
// Qt's translations folder; empty for English.
QString QtTranslationFile(int language);

// Installs Qt's translation for `language` on the application object, in place of the one installed
// before (none for English). False when the language has a translation that could not be loaded: Qt's
// texts then stay English.
bool UseQtTranslation(int language);

} // namespace calidarix
