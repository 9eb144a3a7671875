#pragma once
// A word beside an entry that did not take what was typed: a character its filter drops, or a number
// it limits to its range. It shows under the entry as a tool tip in the program's language and goes to
// the log; the keyboard focus stays where it is.

#include "platform/checked_number.h"

#include <QRect>
#include <QString>

#include <string>

class QKeyEvent;
class QLineEdit;
class QWidget;

namespace calidarix {

// Shows `text` under `at` (a rectangle of `entry`; empty: the whole entry).
void ShowEntryHint(QWidget *entry, const QString &text, const QRect &at = QRect());

// Whether a key types a printable character into an edit: a key held with Ctrl, Alt or Meta is a
// command (Ctrl+A selects all), whatever text it carries.
bool TypesCharacter(const QKeyEvent &key);

// A '.' or ',' typed into a number edit goes in as `TypedSeparator` says (an entry of fractions reads
// either as its decimal point); true when the key was taken so. Key filters ask this before they drop
// characters.
bool TypeSeparator(QLineEdit *edit, const QKeyEvent &key, const TNumberRange &range);

// The hint for a typed character that the entry's filter drops, with the message of the entry's range.
QString DroppedCharacterHint(const QString &typed, const std::string &rangeMessage);

} // namespace calidarix
