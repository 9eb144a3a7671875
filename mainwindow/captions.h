#pragma once
// The English and Russian texts of the program, and the routines that set and choose them.
//
// The tables are data: one row per text. Components are found by objectName, and their texts are set
// through Qt properties ("toolTip" for hints; "text", else "title", for captions), so this code needs no
// widget classes and works on any QObject tree. The main window's rows are set in the order given; each
// of the program's other windows has rows of its own. Texts that the program composes where it shows
// them (notices, messages, captions that carry a number) have a table of their own, keyed by the English
// text, so that every text of the program has its Russian in this one file.

#include <QString>
#include <array>
#include <cstddef>
#include <span>

class QObject;

namespace calidarix {

enum class CaptionTarget {
  BaseCaption,   // FBaseCaption: the caption that view updates append the file name to
  WindowCaption, // the root window's title
  Hint,          // a component's hint (tool tip)
  Caption,       // a component's caption (text of a label, button, check box, panel, menu item; menu title)
  StatText,      // one of the five statistic abbreviations drawn on the image
  Items,         // the items of a list, "|" between them (the rows of the list's own model)
  Headers,       // the column captions of a table, "|" between them (the header of the table's own model)
  Title,         // the title of a menu or a group box
  Text,          // a text composed where it is shown; no component
};

struct CaptionRow {
  const char *component; // objectName; for StatText the index 0..4 as text
  CaptionTarget target;
  const char *english;
  const char *russian; // nullptr: the Russian set leaves this text as it is
};

// Every row, in setting order.
std::span<const CaptionRow> CaptionTable();

// The texts of the window's own components that the rows above do not name (the faces of the tool
// buttons, the items of the points list, the video button), set after them in the same way.
std::span<const CaptionRow> OwnCaptionTable();

// The rows of the program's windows other than the main one: each window's own, found by its objectName.
// A row whose component is empty names the window itself (WindowCaption: its title).
struct WindowCaptionRows {
  const char *window; // objectName of the window
  std::span<const CaptionRow> rows;
};
std::span<const WindowCaptionRows> WindowCaptionTable();

// The composed texts, all of target Text. The English text is the key: "%1" .. "%9" stand for the values
// put in, in the Russian text as in the English one.
std::span<const CaptionRow> TextTable();

// 0 English, 1 Russian; every other value shows English.
int EffectiveLanguage(int language);

// `text` in `language`. In Russian: the Russian of the row whose English is `text`; else, when `text`
// has the form of a row with values put in, the Russian of the row that fits it with the most words of
// its own, with the values put back (a value the English does not quote is itself put into Russian, so
// that a reason inside a notice reads Russian too); a text the table does not know stays as it is. In
// English (and any other language) `text` as it is.
QString LanguageText(const QString &text, int language);

// The texts that are not component properties: kept by the main window.
struct LanguageTexts {
  QString baseCaption;
  std::array<QString, 5> statTexts; // Min, Max, Avg, Pts, point prefix
};

// Sets the text of every row of both tables in the chosen language on the objects below `root` (and on
// `root` itself for the window caption). Rows whose component does not exist are skipped. Does not
// store the language.
LanguageTexts SetLanguageCaptions(QObject &root, int language);

// Sets the texts of the rows of `window`'s objectName on `window` and the objects below it; a window the
// table does not list is left alone.
void SetWindowCaptions(QObject &window, int language);

} // namespace calidarix
