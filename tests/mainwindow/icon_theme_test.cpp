#include "mainwindow/icon_theme.h"

#include <gtest/gtest.h>

namespace calidarix {
namespace {

// The desktop's theme is kept; a desktop that names none, or only the fallback every theme ends in,
// gets the program's.
TEST(IconTheme, TheDesktopsThemeUnlessItNamesNone) {
  const std::pair<const char *, const char *> cases[] = {
      {"", "Adwaita"}, {"hicolor", "Adwaita"}, {"breeze", "breeze"}, {"Adwaita", "Adwaita"}};
  for (auto [desktop, chosen] : cases)
    EXPECT_EQ(IconThemeFor(QString::fromLatin1(desktop)), QString::fromLatin1(chosen)) << desktop;
}

} // namespace
} // namespace calidarix
