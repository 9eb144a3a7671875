#include "mainwindow/ui/window_placement.h"

#include "platform/window_bounds.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QObject>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace calidarix {

namespace {

// How long a window manager's answers are awaited after a window was placed or shown, how often the
// window is looked at meanwhile (a frame that grows around a window that stays where it is moves
// nothing that Qt would report), and how often it is placed again: a window manager that will not have
// the bounds is not asked for ever.
constexpr int kAnswerWindowMs = 2000;
constexpr int kLookEveryMs = 40;
constexpr int kMostPlacements = 4;

// The frame the window manager has put around a window now; none before the window is first shown.
QMargins FrameMargins(const QWidget &window) {
  const QWindow *handle = window.windowHandle();
  return handle ? handle->frameMargins() : QMargins();
}

bool LeftToWindowManager(const QWidget &window) {
  return (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) != 0;
}

// Gives a window the outer bounds `frame` with the frame it has now, by its own bounds: moving a window
// by its frame goes by the frame Qt last heard of, which a window manager may have changed since. A
// shown window is asked through its window on the screen: the widget may still hold bounds it asked
// for that the window manager has answered otherwise, and would then ask for nothing.
void SetFrame(QWidget &window, const QRect &frame) {
  const QRect inner = frame.marginsRemoved(FrameMargins(window));
  const QRect client(inner.topLeft(), inner.size().expandedTo(QSize(1, 1)));
  if (QWindow *handle = window.windowHandle(); handle && window.isVisible())
    handle->setGeometry(client);
  else
    window.setGeometry(client);
}

// Looks at a window for a while after Start(): at each move and resize and every few milliseconds,
// until Stop(), the end of the while, or the window manager taking the window over (maximised, full
// screen, minimised).
class AnswerWatch : public QObject {
public:
  AnswerWatch(QWidget *window, const char *name) : QObject(window), window_(window) {
    setObjectName(QString::fromLatin1(name));
    window->installEventFilter(this);
    looks_.setInterval(kLookEveryMs);
    connect(&looks_, &QTimer::timeout, this, [this] { LookNow(); });
  }

protected:
  virtual void Look(QWidget &window) = 0;

  void Start() {
    deadline_.setRemainingTime(kAnswerWindowMs);
    looks_.start();
    LookNow();
  }
  void Stop() { looks_.stop(); }
  bool Watching() const { return looks_.isActive(); }

  bool eventFilter(QObject *watched, QEvent *event) override {
    const QEvent::Type type = event->type();
    if (watched == window_ && Watching() && (type == QEvent::Move || type == QEvent::Resize))
      LookNow();
    return false;
  }

private:
  void LookNow() {
    if (deadline_.hasExpired() || LeftToWindowManager(*window_)) {
      Stop();
      return;
    }
    Look(*window_);
  }

  QWidget *window_;
  QTimer looks_;
  QDeadlineTimer deadline_;
};

// The outer bounds a window was last placed at. The window's geometry says at once what was asked for;
// the window manager answers later, framing, unmaximising or moving the window; until it has answered,
// the window is placed again whenever its frame lies elsewhere.
class FramePlacement : public AnswerWatch {
public:
  explicit FramePlacement(QWidget *window) : AnswerWatch(window, "FramePlacement") {}

  void Place(QWidget &window, const QRect &frame) {
    wanted_ = frame;
    placements_ = 1;
    SetFrame(window, wanted_);
    Start();
  }

  void Forget() { Stop(); }

protected:
  void Look(QWidget &window) override {
    // A hidden window has no frame: it is looked at again once shown.
    if (!window.isVisible() || WindowFrame(window) == wanted_)
      return;
    if (placements_ >= kMostPlacements) {
      Stop();
      return;
    }
    ++placements_;
    SetFrame(window, wanted_);
  }

private:
  QRect wanted_;
  int placements_ = 0;
};

// Gives a window the bounds `bounds`, its frame not included.
void SetBounds(QWidget &window, const QRect &bounds) {
  if (QWindow *handle = window.windowHandle(); handle && window.isVisible())
    handle->setGeometry(bounds);
  else
    window.setGeometry(bounds);
}

// The bounds a window takes again when it leaves the maximised or full-screen state it was given back.
// The window manager answers the state change with the bounds it kept from when it maximised the
// window, so the window is placed again while that answer may still come.
class NormalBoundsKeeper : public AnswerWatch {
public:
  explicit NormalBoundsKeeper(QWidget *window) : AnswerWatch(window, "NormalBoundsKeeper"), window_(window) {}

  void Keep(const QRect &normal) {
    Stop();
    normal_ = normal;
    pending_ = normal.isValid();
  }
  void Forget() { Keep(QRect()); }
  QRect Pending() const { return pending_ ? normal_ : QRect(); }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (pending_ && watched == window_ && event->type() == QEvent::WindowStateChange &&
        !LeftToWindowManager(*window_)) {
      pending_ = false;
      placements_ = 0;
      Start();
    }
    return AnswerWatch::eventFilter(watched, event);
  }

  void Look(QWidget &window) override {
    if (!window.isVisible() || window.geometry() == normal_)
      return;
    if (placements_ >= kMostPlacements) {
      Stop();
      return;
    }
    ++placements_;
    SetBounds(window, normal_);
  }

private:
  QWidget *window_;
  QRect normal_;
  bool pending_ = false;
  int placements_ = 0;
};

// A window that is shown: once the window manager has framed and placed it, it is moved within the
// available geometry of its screen when it does not lie there.
class OnScreenKeeper : public AnswerWatch {
public:
  explicit OnScreenKeeper(QWidget *window) : AnswerWatch(window, "OnScreenKeeper") {}

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == parent() && event->type() == QEvent::Show)
      Start();
    return AnswerWatch::eventFilter(watched, event);
  }

  void Look(QWidget &window) override {
    if (!window.isVisible())
      return;
    const QRect frame = WindowFrame(window);
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
      screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
      return;
    const QRect kept = KeptWithin(frame, screen->availableGeometry());
    if (kept != frame)
      SetFrame(window, kept);
  }
};

template <typename Watch> Watch *WatchOf(QWidget &window, const char *name) {
  auto *watch = window.findChild<Watch *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
  return watch ? watch : new Watch(&window);
}

} // namespace

QRect WindowFrame(const QWidget &window) {
  const QWindow *handle = window.windowHandle();
  return handle ? handle->frameGeometry() : window.frameGeometry();
}

void PlaceWindowFrame(QWidget *window, const QRect &frame) {
  if (!window)
    return;
  // Placed anew, the window has no bounds of its own to go back to.
  if (auto *keeper = window->findChild<NormalBoundsKeeper *>(QStringLiteral("NormalBoundsKeeper"),
                                                             Qt::FindDirectChildrenOnly))
    keeper->Forget();
  WatchOf<FramePlacement>(*window, "FramePlacement")->Place(*window, frame);
}

void RestoreWindow(QWidget *window, const QRect &bounds, Qt::WindowStates state, const QRect &normal) {
  if (!window)
    return;
  if (auto *placement =
          window->findChild<FramePlacement *>(QStringLiteral("FramePlacement"), Qt::FindDirectChildrenOnly))
    placement->Forget();
  // The bounds by hand, for a display without a window manager; with one, the state gives the same.
  window->setGeometry(bounds);
  const bool filling = (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
  WatchOf<NormalBoundsKeeper>(*window, "NormalBoundsKeeper")->Keep(filling ? normal : QRect());
  if (filling)
    window->setWindowState(state);
}

QRect KeptNormalBounds(const QWidget &window) {
  const auto *keeper = window.findChild<NormalBoundsKeeper *>(QStringLiteral("NormalBoundsKeeper"),
                                                              Qt::FindDirectChildrenOnly);
  return keeper ? keeper->Pending() : QRect();
}

void KeepOnScreenWhenShown(QWidget *window) {
  if (window)
    WatchOf<OnScreenKeeper>(*window, "OnScreenKeeper");
}

} // namespace calidarix
