#pragma once
// A case of the tests that rename a widget after the window was built: the command that uses the widget
// must still reach it through the field its builder filled, not by looking its name up.

#include "mainwindow/ui/main_window.h"

#include <QObject>

#include <ostream>

namespace calidarix::test {

struct RenamedWidgetCase {
  const char *what; // the test's name
  const char *name; // the object renamed
  void (*use)(TCalidarix &w, QObject &renamed);
};

// A failing case is named by its test in the output.
inline void PrintTo(const RenamedWidgetCase &c, std::ostream *out) {
  *out << c.what;
}

} // namespace calidarix::test
