// A command that acts on the thermogram shown after its dialogs keeps that thermogram until it ends: the
// database program's request to open another file, sent as that program sends it while a dialog is open,
// is taken once the command has ended, and the command writes what it was asked about. A save that is
// not made says why.

#include "mainwindow/ui/info_form.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/sibling_link.h"
#include "platform/messages.h"
#include "tests/mainwindow/saved_files.h"
#include "tests/mainwindow/ui/file_window_fixture.h"
#include "tests/support/key_events.h"
#include "tests/support/modal_dialogs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <linux/input-event-codes.h>
#include <memory>
#include <thread>

namespace calidarix {
namespace {

bool RunEventsUntilItHolds(const std::function<bool()> &done, int ms = 20000) {
  const QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

class SiblingRequestDuringCommands : public test::FileWindow {
protected:
  void SetUp() override {
    FileWindow::SetUp();
    // The window publishes itself to the database program through its local socket, as it does for
    // the real one.
    fakes.services.sibling = std::make_unique<ProcessSiblingLink>();
  }
  void TearDown() override {
    if (sender.joinable())
      sender.join();
    FileWindow::TearDown();
  }

  TCalidarix &StartShowing(const QString &file) {
    TCalidarix &w = Start();
    EXPECT_NE(w.FPublishedHandle, 0) << "the window was not published to the database program";
    EXPECT_TRUE(w.OpenInView(file));
    w.UpDateFilesList(QFileInfo(file).absolutePath());
    return w;
  }

  // The database program asks for `file` as it does: it names the file in the registry, then sends
  // WM_SIBLINGOPEN to the window's published handle from its own process (here its own thread) and
  // waits for the answer. The events run meanwhile, as in the dialog that is open, until the window
  // has answered.
  void SiblingOpens(const QString &file) {
    fakes.registry->strings[QStringLiteral("dtvimage\\Quillmere_Interface/FileName_To_Open")] = file;
    answered = false;
    const WindowHandle target = HandleFromRegistryValue(window->FPublishedHandle);
    sender = std::thread([this, target] {
      answer = SendMessageToProcessWindow(target, WM_SIBLINGOPEN, 0, 0, std::chrono::seconds(10));
      answered = true;
    });
    EXPECT_TRUE(RunEventsUntilItHolds([this] { return answered.load(); })) << "the window never answered";
    sender.join();
    EXPECT_EQ(answer, std::optional<LRESULT>(1)) << "the request was not taken";
    // What the request set going has its time to show before the user answers.
    QTest::qWait(50);
  }

  // A film of `frames` 4 x 2 frames with Offsets offset, offset + 1, ..., each frame's pixels its own,
  // commented `comment`.
  QString CommentedFilm(const std::string &name, int frames, float offset, const QString &comment) {
    TDTV t;
    t.ResetHeader();
    t.FHeader.Width = 4;
    t.FHeader.Height = 2;
    t.FHeader.Scale = static_cast<float>(10.0 / 65535);
    t.SetCommentText(comment);
    const QString path = Path(name);
    for (int i = 0; i < frames; ++i) {
      t.FHeader.Offset = offset + static_cast<float>(i);
      t.FRaw = {0, 1, 2, 3, 4, 5, static_cast<std::uint16_t>(100 * (i + 1)), 65535};
      EXPECT_TRUE(i == 0 ? t.StartFilm(path) : t.AppendFilmFrame(path));
    }
    return path;
  }

  static std::vector<float> Offsets(const std::vector<test::SavedFrame> &frames) {
    std::vector<float> out;
    for (const test::SavedFrame &f : frames)
      out.push_back(f.Offset);
    return out;
  }

  // The comment dialog of the save with a comment takes `comment`, typed, and Enter.
  static void TypeTheComment(const QString &comment) {
    test::AnswerModal<QDialog>([comment](QDialog &dialog) {
      ASSERT_EQ(&dialog, InfoForm) << "another dialog showed";
      test::TypeAndEnter(dialog, comment);
    });
  }

  // The request was put off, said so, and ran once the command had ended: the file asked for is shown.
  void ExpectTheRequestRanAfterwards(const QString &asked) {
    EXPECT_TRUE(RunEventsUntilItHolds([&] { return CurrentDTV->FFileName == asked; }, 5000))
        << "the database program's request was lost; shown: " << CurrentDTV->FFileName.toStdString();
    EXPECT_TRUE(logger && logger->Lines().join('\n').contains(QStringLiteral("waits until")))
        << "the log does not say that the request waited";
  }

  std::thread sender;
  std::atomic<bool> answered{false};
  std::optional<LRESULT> answer;
};

// Alt+F2 on a.dtv, "comment for A" typed and confirmed; while the file dialog is open the database
// program asks for b.dtv; the user keeps the name a.dtv. a.dtv holds A's picture and the comment typed,
// and b.dtv is shown afterwards.
TEST_F(SiblingRequestDuringCommands, SaveWithACommentWritesThePictureAndCommentItWasAskedFor) {
  const QString a = Thermogram("a.dtv", 1.0f);
  const QString b = Thermogram("b.dtv", 2.0f, 6, 3);
  TCalidarix &w = StartShowing(a);
  const std::vector<std::uint16_t> pixelsOfA = CurrentDTV->FRaw;
  dialogs->SaveAnswers.push_back({a, 1});
  dialogs->WhileOpen = [&] { SiblingOpens(b); };
  TypeTheComment(QStringLiteral("comment for A"));
  test::PressKeyWithCodeInFocus(w, Qt::Key_F2, KEY_F2, Qt::AltModifier);

  ASSERT_EQ(dialogs->SaveRequests.size(), 1);
  const std::vector<test::SavedFrame> saved = test::ReadSavedFrames(a);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_FLOAT_EQ(saved[0].Offset, 1.0f);
  EXPECT_EQ(saved[0].Width, 4);
  EXPECT_EQ(saved[0].Raw, pixelsOfA);
  EXPECT_EQ(saved[0].Comment.toStdString(), "comment for A");
  EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join(';').toStdString();
  ExpectTheRequestRanAfterwards(b);
  EXPECT_FLOAT_EQ(CurrentDTV->FHeader.Offset, 2.0f);
  EXPECT_EQ(test::ReadSavedFrames(b).size(), 1u) << "b.dtv is left as it was";
}

// Alt+F2 on a 6-frame film; while "Frames to Save" is open the database program asks for a 3-frame film;
// All into part.dtv: part.dtv holds the six frames of the film shown, with its comment.
TEST_F(SiblingRequestDuringCommands, SaveAsOfFilmFramesWritesTheFramesOfTheFilmShown) {
  const QString six = CommentedFilm("six.dtv", 6, 10.0f, QStringLiteral("six frames"));
  const QString three = CommentedFilm("three.dtv", 3, 30.0f, QStringLiteral("three frames"));
  TCalidarix &w = StartShowing(six);
  dialogs->SaveAnswers.push_back({Path("part.dtv"), 1});
  TFramesChoice all;
  all.Option = TFramesOption::All;
  dialogs->FramesAnswers.push_back(all);
  dialogs->WhileOpen = [&] {
    if (dialogs->FramesAsked == 1)
      SiblingOpens(three);
  };
  TypeTheComment(QStringLiteral("six frames"));
  test::PressKeyWithCodeInFocus(w, Qt::Key_F2, KEY_F2, Qt::AltModifier);

  ASSERT_EQ(dialogs->FramesAsked, 1);
  const std::vector<test::SavedFrame> part = test::ReadSavedFrames(Path("part.dtv"));
  EXPECT_EQ(Offsets(part), (std::vector<float>{10, 11, 12, 13, 14, 15}));
  const std::vector<test::SavedFrame> shown = test::ReadSavedFrames(six);
  ASSERT_EQ(part.size(), shown.size());
  for (std::size_t k = 0; k < part.size(); ++k) {
    EXPECT_EQ(part[k].Raw, shown[k].Raw) << "frame " << k + 1;
    EXPECT_EQ(part[k].Comment.toStdString(), "six frames") << "frame " << k + 1;
  }
  EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join(';').toStdString();
  ExpectTheRequestRanAfterwards(three);
  EXPECT_EQ(Offsets(test::ReadSavedFrames(three)), (std::vector<float>{30, 31, 32}));
}

// Del on frame 3 of film A; while the real question "Delete frame 3 from ...?" is open the database
// program asks for film B; Yes. Film A loses its frame 3 and keeps its own comment; film B is untouched
// and shown afterwards.
TEST_F(SiblingRequestDuringCommands, DeletingAFrameRewritesTheFilmAskedAboutWithItsOwnComment) {
  const QString filmA = CommentedFilm("a.dtv", 6, 10.0f, QStringLiteral("comment of film A"));
  const QString filmB = CommentedFilm("b.dtv", 3, 30.0f, QStringLiteral("comment of film B"));
  TCalidarix &w = StartShowing(filmA);
  ASSERT_TRUE(w.ChangeFrame(3));
  w.SetDialogs(std::make_unique<QtUserDialogs>());
  QString asked;
  test::AnswerModal<QMessageBox>([&](QMessageBox &question) {
    asked = question.text();
    SiblingOpens(filmB);
    QTest::mouseClick(question.button(QMessageBox::Yes), Qt::LeftButton);
  });
  test::PressKeyWithCodeInFocus(w, Qt::Key_Delete, KEY_DELETE);

  EXPECT_TRUE(asked.startsWith(QStringLiteral("Delete frame 3 from"))) << asked.toStdString();
  const std::vector<test::SavedFrame> a = test::ReadSavedFrames(filmA);
  EXPECT_EQ(Offsets(a), (std::vector<float>{10, 11, 13, 14, 15}));
  for (const test::SavedFrame &frame : a)
    EXPECT_EQ(frame.Comment.toStdString(), "comment of film A");
  ASSERT_EQ(a.size(), 5u);
  EXPECT_EQ(a[2].Raw[6], 400) << "the pixels of the former frame 4";
  const std::vector<test::SavedFrame> b = test::ReadSavedFrames(filmB);
  EXPECT_EQ(Offsets(b), (std::vector<float>{30, 31, 32}));
  for (const test::SavedFrame &frame : b)
    EXPECT_EQ(frame.Comment.toStdString(), "comment of film B");
  ExpectTheRequestRanAfterwards(filmB);
}

// The request waits for each command in turn: asked for during Save As, it comes up again while the
// question of a Delete given straight after (before the window ran its events again) is open, waits
// again, and runs once the Delete has ended.
TEST_F(SiblingRequestDuringCommands, ARequestPutOffAgainRunsAfterTheLastCommand) {
  const QString a = Thermogram("a.dtv", 1.0f);
  const QString b = Thermogram("b.dtv", 2.0f);
  TCalidarix &w = StartShowing(a);
  dialogs->SaveAnswers.push_back({Path("copy.dtv"), 1});
  dialogs->WhileOpen = [&] { SiblingOpens(b); };
  TypeTheComment(QStringLiteral("pump"));
  test::PressKeyWithCodeInFocus(w, Qt::Key_F2, KEY_F2, Qt::AltModifier);
  ASSERT_EQ(CurrentDTV->FFileName, Path("copy.dtv"));

  QString shownDuringTheQuestion;
  dialogs->WhileOpen = [&] {
    QTest::qWait(100);
    shownDuringTheQuestion = CurrentDTV->FFileName;
  };
  dialogs->ConfirmAnswers = {false};
  test::PressKeyWithCodeInFocus(w, Qt::Key_Delete, KEY_DELETE);

  ASSERT_EQ(dialogs->Questions.size(), 1);
  EXPECT_EQ(shownDuringTheQuestion, Path("copy.dtv"));
  EXPECT_TRUE(logger->Lines().join('\n').contains(QStringLiteral("waits until the deletion has ended")))
      << logger->Lines().join('\n').toStdString();
  ExpectTheRequestRanAfterwards(b);
  const std::vector<test::SavedFrame> copy = test::ReadSavedFrames(Path("copy.dtv"));
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_FLOAT_EQ(copy[0].Offset, 1.0f);
  EXPECT_EQ(copy[0].Comment.toStdString(), "pump");
}

class SaveRefusals : public test::FileWindow {};

// F2 and Alt+F2 while a film is recorded: the frame shown is one of the film's, so nothing is saved
// beside it, and the user is told so instead of being left without a word.
TEST_F(SaveRefusals, ASaveWhileAFilmIsRecordedSaysWhyNothingIsSaved) {
  TCalidarix &w = Start();
  fakes.acquisition->scanRunning = true;
  fakes.acquisition->filmRecording = true;
  for (const Qt::KeyboardModifiers modifiers :
       {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::AltModifier)}) {
    SCOPED_TRACE(modifiers == Qt::AltModifier ? "Alt+F2" : "F2");
    w.FStatusNotice.clear();
    test::PressKeyWithCodeInFocus(w, Qt::Key_F2, KEY_F2, modifiers);
    EXPECT_EQ(w.FStatusNotice.toStdString(),
              "Save: not now, a film is being recorded; the frame is kept in it");
  }
  EXPECT_TRUE(dialogs->SaveRequests.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(Path("DATABASE.KVD")));
}

} // namespace
} // namespace calidarix
