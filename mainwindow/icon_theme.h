#pragma once
// The icon theme the program's pictures come from: the desktop's own, or, when the desktop names none,
// the freedesktop theme that the program's packages install.

#include <QString>

namespace calidarix {

// The theme taken when the desktop names none.
inline constexpr const char *kProgramIconTheme = "Adwaita";

// The theme to use, given the one the desktop names. "hicolor" is the fallback every theme ends in
// rather than a desktop's choice: a desktop that names only it names none.
QString IconThemeFor(const QString &desktopTheme);

// Makes IconThemeFor's choice the application's icon theme; called once the application object exists.
void ChooseIconTheme();

} // namespace calidarix
