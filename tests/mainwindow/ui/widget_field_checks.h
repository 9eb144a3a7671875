#pragma once
// Checks of the typed fields by which the window's commands reach their widgets and menu items.

#include "mainwindow/ui/main_window.h"

#include <QList>
#include <QObject>
#include <QString>
#include <gtest/gtest.h>

#include <ostream>

namespace calidarix::test {

// Each field holds the one object of the window that bears its name: a field bound to the wrong widget,
// or to none, would send its command elsewhere or nowhere. `fields` lists (field, name) pairs; a name
// is a C string or a QString.
template <typename Fields>
void ExpectFieldsHoldTheirNamedObjects(const QObject &window, const Fields &fields) {
  for (const auto &[field, name] : fields) {
    const QString text(name);
    SCOPED_TRACE(text.toStdString());
    ASSERT_NE(field, nullptr);
    const QList<QObject *> named = window.findChildren<QObject *>(text);
    ASSERT_EQ(named.size(), 1);
    EXPECT_EQ(field, named.front());
  }
}

// A case of the tests that rename a widget after the window was built: the command that uses the widget
// must still reach it through the field its builder filled, not by looking its name up.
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
