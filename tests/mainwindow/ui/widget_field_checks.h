#pragma once
// Checks of the typed fields by which the window's commands reach their widgets and menu items.

#include "acquisition/camera_state.h"
#include "mainwindow/ui/main_window.h"
#include "tests/mainwindow/ui/real_view_fixture.h"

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

// Renames the one object of the window that bears `name` and returns it; null, with a failure, unless
// exactly one object bears the name.
inline QObject *RenameTheOnlyObjectNamed(const QObject &window, const char *name) {
  const QList<QObject *> named = window.findChildren<QObject *>(QString::fromLatin1(name));
  EXPECT_EQ(named.size(), 1) << name;
  if (named.size() != 1)
    return nullptr;
  QObject *object = named.front();
  object->setObjectName(QStringLiteral("Renamed") + object->objectName());
  return object;
}

// The shown window whose widget fields are checked; the camera state its start-up fills is reset after
// each test.
class WidgetFieldsWindow : public RealViewWindow {
protected:
  void TearDown() override {
    RealViewWindow::TearDown();
    ResetCameraState();
  }
  TCalidarix &Start() {
    CreateWindow();
    return ShowWindow();
  }
};

} // namespace calidarix::test
