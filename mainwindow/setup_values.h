#pragma once
// The values the setup panel edits: the texts its edits open with, and the check that turns the texts
// the user typed back into values. The check looks at every field before anything is applied, so a bad
// field never leaves the settings half changed; it names the first bad field.
//
// Each edit is one setting's row (mainwindow/settings_table.h): it opens with the field's value and
// takes what the row's range accepts: "Film frames" 0 .. 65535 (a film's frame count is a 16-bit field;
// 0 sets no limit), "Frame time" 0 or more milliseconds, "Sum count" 1 or more (the summation divides by
// it), all within 32 bits, and temperatures (absolute zero .. 10000 °C) for "Fixed Min", "Fixed Max" and
// "Limit". Numbers use "." as decimal separator. A refused text gets the typed-number check's message,
// which names the range. A new edit is an entry in SetupEdits() (with its text below) and the panel's
// edit for it.

#include "mainwindow/registry_settings.h"
#include "mainwindow/settings_table.h"
#include "platform/checked_number.h"

#include <QString>

#include <optional>
#include <span>

namespace calidarix {

// The edits, in the panel's order.
enum class SetupField { FilmFrames, FrameTime, SumCount, FixedMin, FixedMax, Limit };

struct SetupTexts {
  QString FilmFrames;
  QString FrameTime;
  QString SumCount;
  QString FixedMin;
  QString FixedMax;
  QString Limit;
};

// One edit: the setting it shows (an integer or real row of the settings table) and its text.
struct SetupEdit {
  SetupField Field;
  SettingField Setting;
  QString SetupTexts::*Text;
};

// The edits in the panel's order.
std::span<const SetupEdit> SetupEdits();

// The panel's values sit in their settings' own fields; FLimitOn follows the limit.
using SetupNumbers = RegistrySettings;

struct SetupCheck {
  std::optional<SetupNumbers> Values;
  SetupField Field = SetupField::FilmFrames; // the bad field when Values is empty
  QString Error;                             // what is wrong with it, without the field's name
};

// The texts the edits open with: decimal integers, and the shortest decimal text of the reals.
SetupTexts SetupTextsFor(const SetupNumbers &values);

// Checks every text. The fixed range comes out ordered: equal bounds get Max := Min + 1, and a Max
// below Min swaps the two. The alarm is on exactly when the limit is not 0.
SetupCheck CheckSetupTexts(const SetupTexts &texts);

// Copies the edits' fields, and the alarm switch that goes with the limit, from checked values.
void ApplySetupNumbers(const SetupNumbers &values, RegistrySettings &settings);

// The fixed-level entry's Up (tag 1) and Down (tag 2) panels: the number in the edit plus or minus 1,
// as text with two decimals. A text that is not a number counts as 4.00; Down leaves a value below
// 1.00 as it is. Another tag returns the text unchanged.
QString FixedLevelStep(const QString &text, int tag);

} // namespace calidarix
