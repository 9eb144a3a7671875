#include "mainwindow/ui/event_hook.h"

#include <QEvent>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace calidarix {
namespace {

// A window with a hook on its child whose destructor removes the hooks first, as the main window's
// does. The hook records into state outside the window what it sees after that destructor began.
struct LateEvents {
  bool destroying = false;
  std::vector<QEvent::Type> seen;
};

class HookedWindow : public QWidget {
public:
  HookedWindow(bool deleteHooks, LateEvents &late) : deleteHooks_(deleteHooks), late_(late) {
    auto *child = new QLabel(QStringLiteral("panel"), this);
    auto *hook = new TEventHook(this, [&late](QObject *, QEvent *event) {
      if (late.destroying)
        late.seen.push_back(event->type());
      return false;
    });
    hook->Watch(child);
  }
  ~HookedWindow() override {
    if (deleteHooks_)
      DeleteEventHooks(*this);
    // From here on the window's own parts are gone; the QWidget destructor that follows closes
    // the window and hides the child.
    late_.destroying = true;
  }

private:
  bool deleteHooks_;
  LateEvents &late_;
};

TEST(EventHooks, AWindowThatDeletesItsHooksFirstGetsNoEventsFromItsOwnClosing) {
  for (const bool deleteHooks : {false, true}) {
    SCOPED_TRACE(deleteHooks ? "hooks deleted" : "hooks kept");
    LateEvents late;
    auto *window = new HookedWindow(deleteHooks, late);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    delete window;
    // A hook left in place sees the closing's events, when a hook of the main window would call
    // into a window that is half gone.
    EXPECT_EQ(late.seen.empty(), deleteHooks) << late.seen.size() << " late events";
  }
}

TEST(EventHooks, OnlyTheHooksAreDeleted) {
  QWidget owner;
  auto *label = new QLabel(&owner);
  auto *timer = new QTimer(&owner);
  new TEventHook(&owner, [](QObject *, QEvent *) { return false; });
  new TEventHook(&owner, [](QObject *, QEvent *) { return false; });
  ASSERT_EQ(owner.children().size(), 4);
  DeleteEventHooks(owner);
  EXPECT_EQ(owner.children(), (QObjectList{label, timer}));
}

} // namespace
} // namespace calidarix
