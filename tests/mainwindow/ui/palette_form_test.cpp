#include "mainwindow/ui/palette_form.h"

#include "analysis/markers.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/thermogram_view.h"
#include "tests/mainwindow/ui/shell_fakes.h"
#include "tests/support/key_events.h"
#include "tests/support/test_support.h"
#include "thermogram/builtin_palettes.h"
#include "thermogram/palette_commands.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

#include <memory>

namespace calidarix {
namespace {

using test::QPath;
using test::TempDir;

void MouseOnPanel(QWidget *widget, QEvent::Type type, int x, Qt::MouseButton button = Qt::LeftButton) {
  const QPointF at(x, 3);
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                    held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

void Focus(QWidget *widget, QEvent::Type type) {
  QFocusEvent event(type, Qt::OtherFocusReason);
  QApplication::sendEvent(widget, &event);
}

QLabel *NodeLabel(TPaletteForm &form, int node) {
  return form.findChild<QLabel *>(QStringLiteral("NodeLabel%1").arg(node));
}

void ExpectColor(TRGB actual, TRGB expected) {
  EXPECT_EQ(actual.R, expected.R);
  EXPECT_EQ(actual.G, expected.G);
  EXPECT_EQ(actual.B, expected.B);
}

// The form with its file dialogs and messages answered by the test.
struct ScriptedForm {
  ScriptedForm() {
    form.RunFileDialog = [this](QWidget *, TPalFileDialog &dialog, bool save) {
      if (answer.isEmpty())
        return false;
      dialog.FileName = answer;
      if (save)
        dialog.FilterIndex = filter;
      return true;
    };
    form.ShowError = [this](QWidget *, const QString &text) { errors << text; };
  }
  ~ScriptedForm() { ResetThermogramGlobals(); }
  TPaletteForm form;
  QString answer;
  int filter = 1;
  QStringList errors;
};

TEST(PaletteForm, OpensWithTheGreyRampTheEndNodesAndTheSwatches) {
  TPaletteForm form;
  EXPECT_EQ(form.objectName(), "PaletteForm");
  EXPECT_EQ(form.windowTitle(), "Palette");
  EXPECT_EQ(form.FPalTable(), GreyRamp());
  form.show();
  EXPECT_TRUE(NodeLabel(form, 1)->isVisible());
  EXPECT_EQ(NodeLabel(form, 1)->text(), "0");
  EXPECT_EQ(NodeLabel(form, 32)->text(), "255");
  EXPECT_EQ(NodeLabel(form, 32)->x(), 255);
  EXPECT_FALSE(NodeLabel(form, 2)->isVisible());
  EXPECT_EQ(form.Edit1->text(), "0");
  EXPECT_EQ(form.findChild<QFrame *>("Panel24")->toolTip(), "Orange");
  EXPECT_EQ(form.SavePalDialog.Filter,
            QString::fromUtf8("IR Palette|*.IRP|Microsoft Palette\u00ae|*.PAL|RGB(64)|*.COL"));
}

// 52 ticks 5 pixels apart from x = 8, the even ones a pixel longer: below the strip from row 1 down, above
// it from two rows above the bottom edge up.
TEST(PaletteForm, TheRulersTicksHangBelowTheStripAndStandAboveIt) {
  TPaletteForm form;
  form.show();
  const QImage below = form.PaintBox1->grab().toImage();
  const QImage above = form.PaintBox2->grab().toImage();
  const auto tickRows = [](const QImage &picture, int x) {
    QString rows;
    for (int y = 0; y < picture.height(); ++y)
      rows += picture.pixel(x, y) == qRgb(0, 0, 0) ? QLatin1Char('#') : QLatin1Char('.');
    return rows;
  };
  ASSERT_EQ(below.height(), 5);
  ASSERT_EQ(above.height(), 5);
  EXPECT_EQ(tickRows(below, 8), ".###.");
  EXPECT_EQ(tickRows(below, 13), ".##..");
  EXPECT_EQ(tickRows(above, 8), ".###.");
  EXPECT_EQ(tickRows(above, 13), "..##.");
  EXPECT_EQ(tickRows(above, 9), ".....");
  EXPECT_EQ(tickRows(above, 8 + 5 * 51), "..##.");
}

TEST(PaletteForm, MouseAddsSelectsDragsAndDeletesNodes) {
  TPaletteForm form;
  form.show();
  MouseOnPanel(form.findChild<QFrame *>("Panel1"), QEvent::MouseButtonPress, 2); // the red swatch on node 1
  ExpectColor(form.Nodes().Color(1), {255, 0, 0});
  MouseOnPanel(form.LabelsPanel, QEvent::MouseButtonPress, 128); // a new node takes the panel's colour
  ASSERT_TRUE(NodeLabel(form, 2)->isVisible());
  EXPECT_EQ(NodeLabel(form, 2)->text(), "128");
  EXPECT_EQ(form.Nodes().Selected(), 2);
  EXPECT_TRUE(NodeLabel(form, 2)->autoFillBackground());
  EXPECT_FALSE(NodeLabel(form, 1)->autoFillBackground());
  ExpectColor(form.FPalTable()[128], {255, 0, 0});

  // A press right of the last entry still puts the node inside the palette.
  MouseOnPanel(form.LabelsPanel, QEvent::MouseButtonPress, 270);
  EXPECT_EQ(form.Nodes().Position(3), 255);

  // Dragging node 2 follows the mouse within its label and stops at 254.
  QLabel *label = NodeLabel(form, 2);
  MouseOnPanel(label, QEvent::MouseButtonPress, 3);
  MouseOnPanel(label, QEvent::MouseMove, 13);
  EXPECT_EQ(form.Nodes().Position(2), 138);
  EXPECT_EQ(label->x(), 138);
  MouseOnPanel(label, QEvent::MouseMove, 500);
  EXPECT_EQ(form.Nodes().Position(2), 254);
  MouseOnPanel(label, QEvent::MouseButtonRelease, 500);
  MouseOnPanel(label, QEvent::MouseMove, 10);
  EXPECT_EQ(form.Nodes().Position(2), 254) << "no drag after the button is released";

  // Right-clicking an end node deletes nothing; right-clicking the selected node selects node 1.
  MouseOnPanel(NodeLabel(form, 32), QEvent::MouseButtonPress, 2, Qt::RightButton);
  EXPECT_TRUE(form.Nodes().Visible(32));
  MouseOnPanel(label, QEvent::MouseButtonPress, 2, Qt::RightButton);
  EXPECT_FALSE(label->isVisible());
  EXPECT_EQ(form.Nodes().Selected(), 1);
  EXPECT_TRUE(NodeLabel(form, 1)->autoFillBackground());
  EXPECT_EQ(form.Edit1->text(), "255");
}

TEST(PaletteForm, ColourEditsTakeLimitedValuesAndRestoreTextThatIsNoNumber) {
  TPaletteForm form;
  form.LabelsPanelMouseDown(100); // node 2, black
  form.Edit2->setText("40");
  Focus(form.Edit1, QEvent::FocusIn);
  form.Edit1->setText("abc");
  Focus(form.Edit1, QEvent::FocusOut);
  EXPECT_EQ(form.Edit1->text(), "0");
  Focus(form.Edit3, QEvent::FocusIn);
  form.Edit3->setText("300");
  Focus(form.Edit3, QEvent::FocusOut);
  EXPECT_EQ(form.Edit3->text(), "255");
  ExpectColor(form.Nodes().Color(2), {0, 40, 255});
  ExpectColor(form.FPalTable()[100], {0, 40, 255});
  EXPECT_EQ(form.ColorPanel->palette().color(QPalette::Window), QColor(0, 40, 255));
}

TEST(PaletteForm, EnterMovesThroughTheEditsToOk) {
  TPaletteForm form;
  form.show();
  QApplication::setActiveWindow(&form);
  form.Edit1->setFocus();
  QApplication::processEvents();
  if (!form.Edit1->hasFocus())
    GTEST_SKIP() << "the window system gave the dialog no focus";
  for (QWidget *next : {static_cast<QWidget *>(form.Edit2), static_cast<QWidget *>(form.Edit3),
                        static_cast<QWidget *>(form.BitBtn1)}) {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &enter);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), next);
  }
  EXPECT_TRUE(form.isVisible()) << "Enter in an edit must not end the dialog";
}

// A colour the edit limits, or a text it gives up for its value on entry, is said beside the edit once
// the focus has moved on, with Enter as with Tab.
TEST(PaletteForm, AColourTheEditChangesIsSaidBesideIt) {
  TPaletteForm form;
  form.show();
  QApplication::setActiveWindow(&form);
  form.Edit1->setFocus();
  QApplication::processEvents();
  if (!form.Edit1->hasFocus())
    GTEST_SKIP() << "the window system gave the dialog no focus";
  const auto typeInFocus = [](const QString &text) {
    QWidget *edit = QApplication::focusWidget();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    for (QChar c : text)
      QTest::keyClick(edit, c.toLatin1());
  };
  const auto hintShown = [](const QString &words) {
    QApplication::processEvents();
    return QToolTip::isVisible() && QToolTip::text().contains(words);
  };
  struct Case {
    const char *typed;
    const char *taken;
    int red;
    const char *hint;
  };
  for (const Case &c : {Case{"999", "255", 255, "Red is now 255"}, Case{"1e39", "255", 255, "Red is now 255"},
                        Case{"-7", "0", 0, "Red is now 0"}}) {
    SCOPED_TRACE(c.typed);
    form.Edit1->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), form.Edit1);
    typeInFocus(QString::fromLatin1(c.typed));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.Edit2) << "Enter moves on";
    EXPECT_EQ(form.Edit1->text(), c.taken);
    EXPECT_EQ(form.Nodes().Color(1).R, c.red);
    EXPECT_TRUE(hintShown(QString::fromLatin1(c.hint))) << QToolTip::text().toStdString();
    QToolTip::hideText();
  }

  typeInFocus(QStringLiteral("300"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form.Edit3);
  EXPECT_EQ(form.Edit2->text(), "255");
  EXPECT_TRUE(hintShown(QStringLiteral("Green is now 255"))) << QToolTip::text().toStdString();
  EXPECT_EQ(form.Nodes().Color(1).G, 255);
}

TEST(PaletteForm, InvertRotateAndRestoreButtons) {
  TPaletteForm form;
  form.LabelsPanelMouseDown(10);
  form.RotateBtn->click();
  EXPECT_EQ(NodeLabel(form, 2)->text(), "246");
  ExpectColor(form.Nodes().Color(1), {255, 255, 255});
  form.InvertBtn->click();
  ExpectColor(form.Nodes().Color(2), {255, 255, 255}); // the selected node, shown in the edits
  EXPECT_EQ(form.Edit1->text(), "255");
  form.ResetBtn->click();
  EXPECT_EQ(form.FPalTable(), GreyRamp());
  EXPECT_EQ(form.Nodes().Selected(), 1);
  EXPECT_EQ(form.Edit1->text(), "0");
}

TEST(PaletteForm, SavingWritesTheFormatOfTheChosenFilter) {
  TempDir dir;
  ScriptedForm s;
  // A palette whose channels differ: red at the left end, an orange node in the middle, white at the
  // right.
  s.form.show();
  MouseOnPanel(s.form.findChild<QFrame *>("Panel1"), QEvent::MouseButtonPress, 2);
  MouseOnPanel(s.form.LabelsPanel, QEvent::MouseButtonPress, 100);
  MouseOnPanel(s.form.findChild<QFrame *>("Panel24"), QEvent::MouseButtonPress, 2);
  const TPaletteTable table = s.form.FPalTable();
  ASSERT_NE(table[50].R, table[50].G);
  ASSERT_NE(table[150].G, table[150].B);
  const struct {
    int filter;
    const char *name;
    std::size_t size;
    std::size_t first; // where the colours begin
    std::size_t step;  // bytes per colour
  } cases[] = {{1, "p1.irp", 192, 0, 0}, {2, "p2.pal", 1048, 24, 4}, {3, "p3.col", 768, 0, 3}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.filter);
    s.answer = QPath(dir.file(c.name));
    s.filter = c.filter;
    s.form.SavePalSB->click();
    const std::vector<std::uint8_t> bytes = test::ReadFile(dir.file(c.name));
    ASSERT_EQ(bytes.size(), c.size);
    EXPECT_EQ(LastSavedPalName, s.answer);
    if (c.step == 0) {
      // The node file, loaded into another editor, gives the same palette.
      ScriptedForm loaded;
      loaded.answer = s.answer;
      loaded.form.OpenPalSB->click();
      EXPECT_TRUE(loaded.errors.isEmpty());
      EXPECT_EQ(loaded.form.FPalTable(), table);
      continue;
    }
    // Read back, every entry holds the palette's colour in the order red, green, blue.
    for (std::size_t i = 0; i < 256; ++i) {
      const std::size_t at = c.first + i * c.step;
      ASSERT_EQ((TRGB{bytes[at], bytes[at + 1], bytes[at + 2]}), table[i]) << "entry " << i;
    }
  }
  EXPECT_TRUE(s.errors.isEmpty());

  s.answer = QPath(dir.file("no/such/folder.irp"));
  s.filter = 1;
  s.form.SavePalSB->click();
  EXPECT_EQ(s.errors.size(), 1) << "a failed save is reported";
}

TEST(PaletteForm, ANameSavedWithoutExtensionTakesTheFiltersAndLoadFindsIt) {
  TempDir dir;
  ScriptedForm s;
  const struct {
    int filter;
    const char *typed;
    const char *written;
    std::size_t size;
  } cases[] = {
      {1, "nodes", "nodes.IRP", 192},
      {2, "riff", "riff.PAL", 1048},
      {3, "bytes", "bytes.COL", 768},
      {1, "dot.", "dot.IRP", 192},
      // A file's data matches its name: an extension of another format chooses that format, one of no
      // format gives way to the chosen format's.
      {1, "known.col", "known.col", 768},
      {3, "typed.rgb", "typed.COL", 768},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    s.answer = QPath(dir.file(c.typed));
    s.filter = c.filter;
    s.form.SavePalSB->click();
    EXPECT_EQ(test::ReadFile(dir.file(c.written)).size(), c.size);
    EXPECT_EQ(LastSavedPalName, QPath(dir.file(c.written)));
  }
  EXPECT_TRUE(s.errors.isEmpty());
  const QStringList files = QDir(QPath(dir.path())).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(files, QStringList({"bytes.COL", "dot.IRP", "known.col", "nodes.IRP", "riff.PAL", "typed.COL"}))
      << files.join(' ').toStdString();

  // The load dialog's own pattern lists the node files saved under their filter's extension.
  const QString loadPattern = s.form.OpenPalDialog.Filter.section('|', 1, 1);
  EXPECT_EQ(QDir(QPath(dir.path())).entryList({loadPattern}, QDir::Files, QDir::Name),
            QStringList({"dot.IRP", "nodes.IRP"}));
}

// Answers the next file dialog once it shows, from inside its modal run; one that never shows fails
// the test instead of leaving it waiting.
void AnswerFileDialog(std::function<void(QFileDialog &)> answer) {
  auto *poll = new QTimer;
  const QDeadlineTimer deadline(10000);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, deadline, answer = std::move(answer)] {
    auto *box = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!box && !deadline.hasExpired())
      return;
    poll->stop();
    poll->deleteLater();
    if (!box) {
      ADD_FAILURE() << "no file dialog showed";
      return;
    }
    answer(*box);
  });
  poll->start(20);
}

// Waits until the keyboard focus is inside the widget; false when the window system gave it none.
bool FocusReaches(QWidget &widget) {
  widget.activateWindow();
  const QDeadlineTimer deadline(5000);
  while (!widget.isAncestorOf(QApplication::focusWidget()) && !deadline.hasExpired())
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  return widget.isAncestorOf(QApplication::focusWidget());
}

// Types a file name where the dialog has the focus and confirms it with Enter.
void TypeNameAndEnter(QFileDialog &box, const QString &name) {
  if (!FocusReaches(box)) {
    ADD_FAILURE() << "the file dialog got no focus";
    box.reject();
    return;
  }
  for (const QChar c : name)
    test::TypeKey(QApplication::focusWidget(), Qt::Key_A + (c.toUpper().unicode() - 'A'), QString(c));
  test::TypeKey(QApplication::focusWidget(), Qt::Key_Return);
}

TEST(PaletteForm, TheSaveDialogGivesATypedNameTheExtensionOfTheChosenFilter) {
  TempDir dir;
  TPaletteForm form;
  form.ShowError = [](QWidget *, const QString &text) { ADD_FAILURE() << text.toStdString(); };
  form.SavePalDialog.InitialDir = QPath(dir.path());

  // The dialog opens on the node file filter.
  AnswerFileDialog([](QFileDialog &box) { TypeNameAndEnter(box, QStringLiteral("nodes")); });
  form.SavePalSB->click();
  EXPECT_EQ(test::ReadFile(dir.file("nodes.IRP")).size(), 192u);

  // Another filter picked with the keyboard: its extension, and its format.
  AnswerFileDialog([](QFileDialog &box) {
    auto *types = box.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    auto *name = box.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!types || !name) {
      ADD_FAILURE() << "the dialog has no file type list or name edit";
      box.reject();
      return;
    }
    types->setFocus();
    test::TypeKey(types, Qt::Key_Down); // to the RIFF palette
    test::TypeKey(types, Qt::Key_Down); // to the raw colours
    name->setFocus();
    TypeNameAndEnter(box, QStringLiteral("bytes"));
  });
  form.SavePalSB->click();
  EXPECT_EQ(form.SavePalDialog.FilterIndex, 3);
  EXPECT_EQ(test::ReadFile(dir.file("bytes.COL")).size(), 768u);

  EXPECT_EQ(QDir(QPath(dir.path())).entryList(QDir::Files, QDir::Name),
            QStringList({"bytes.COL", "nodes.IRP"}));
}

// Once a name is confirmed in an open dialog: a message box over it (such as "File not found") fails
// the test and is closed, and a dialog that stays open is cancelled, so that the test goes on.
void FailOnMessageOrOpenDialog(QFileDialog &box) {
  auto *poll = new QTimer(&box); // goes with the dialog at the latest
  const QDeadlineTimer deadline(3000);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, deadline, dialog = QPointer<QFileDialog>(&box)] {
    if (auto *message = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
      ADD_FAILURE() << "the dialog says: " << message->text().simplified().toStdString();
      message->reject();
      return;
    }
    if (!dialog || !dialog->isVisible() || deadline.hasExpired()) {
      poll->stop();
      poll->deleteLater();
      if (dialog && dialog->isVisible()) {
        ADD_FAILURE() << "the open dialog stayed open";
        dialog->reject();
      }
    }
  });
  poll->start(20);
}

// A palette saved as "mypal" is the file "mypal.IRP"; the load dialog finds it by the name typed, as it
// does by any case of the extension.
TEST(PaletteForm, TheLoadDialogFindsTheFileWhateverTheCaseOfItsExtension) {
  TempDir dir;
  TPaletteForm form;
  form.ShowError = [](QWidget *, const QString &text) { ADD_FAILURE() << text.toStdString(); };
  form.SavePalDialog.InitialDir = form.OpenPalDialog.InitialDir = QPath(dir.path());
  form.LabelsPanelMouseDown(128);
  form.ColPanelClick(form.findChild<QFrame *>("Panel1"));
  const QString node = NodeLabel(form, 2)->text();
  const TPaletteTable saved = form.FPalTable();
  AnswerFileDialog([](QFileDialog &box) { TypeNameAndEnter(box, QStringLiteral("mypal")); });
  form.SavePalSB->click();
  ASSERT_EQ(QDir(QPath(dir.path())).entryList(QDir::Files), QStringList{"mypal.IRP"});

  for (const char *typed : {"mypal", "mypal.irp"}) {
    SCOPED_TRACE(typed);
    form.ResetBtn->click();
    ASSERT_FALSE(NodeLabel(form, 2)->isVisibleTo(&form));
    LastSavedPalName.clear();
    AnswerFileDialog([typed](QFileDialog &box) {
      FailOnMessageOrOpenDialog(box); // watching from before Enter, which may open a message at once
      TypeNameAndEnter(box, QString::fromLatin1(typed));
    });
    form.OpenPalSB->click();
    EXPECT_EQ(LastSavedPalName, QPath(dir.file("mypal.IRP")));
    EXPECT_TRUE(NodeLabel(form, 2)->isVisibleTo(&form));
    EXPECT_EQ(NodeLabel(form, 2)->text(), node);
    EXPECT_EQ(form.FPalTable(), saved);
  }
}

TEST(PaletteForm, OpeningANodeFileOrRefusingABadOne) {
  TempDir dir;
  ScriptedForm s;
  s.form.LabelsPanelMouseDown(50);
  test::Bytes two;
  two.u8(0).u8(1).u32(0).u8(100).u8(1).u32(0xff);
  test::WriteFile(dir.file("two.IRP"), two.data());
  const TPaletteTable before = s.form.FPalTable();

  s.answer = QPath(dir.file("two.IRP"));
  s.form.OpenPalSB->click();
  EXPECT_TRUE(s.errors.isEmpty());
  EXPECT_EQ(LastSavedPalName, s.answer);
  EXPECT_FALSE(NodeLabel(s.form, 2)->isVisibleTo(&s.form));
  EXPECT_EQ(NodeLabel(s.form, 32)->text(), "100");
  ExpectColor(s.form.FPalTable()[100], {255, 0, 0});
  ExpectColor(s.form.FPalTable()[200], before[200]);
  EXPECT_EQ(s.form.Nodes().Selected(), 1);

  // A file whose second record is cut short names one node: it ends the palette, and the nodes the
  // file does not name keep their state.
  s.form.LabelsPanelMouseDown(50); // node 2 again, green
  s.form.ColPanelClick(s.form.findChild<QFrame *>("Panel2"));
  test::WriteFile(dir.file("cut.irp"), std::vector<std::uint8_t>(two.data().begin(), two.data().end() - 1));
  s.answer = QPath(dir.file("cut.irp"));
  s.form.OpenPalSB->click();
  EXPECT_TRUE(s.errors.isEmpty());
  EXPECT_TRUE(NodeLabel(s.form, 1)->isVisibleTo(&s.form));
  EXPECT_EQ(NodeLabel(s.form, 32)->text(), "0");
  EXPECT_TRUE(NodeLabel(s.form, 2)->isVisibleTo(&s.form));
  EXPECT_EQ(NodeLabel(s.form, 2)->text(), "50");
  EXPECT_GE(s.form.FPalTable()[50].G, 254) << "the green node still counts";
  EXPECT_EQ(s.form.Nodes().Selected(), 1);

  // A file that went away since it was chosen changes nothing and says nothing.
  const TPaletteTable shown = s.form.FPalTable();
  s.answer = QPath(dir.file("gone.irp"));
  s.form.OpenPalSB->click();
  EXPECT_TRUE(s.errors.isEmpty());
  EXPECT_EQ(s.form.FPalTable(), shown);
}

// ---- The main window's "Other..." ----

class OtherPalette : public ::testing::Test {
protected:
  void SetUp() override { fakes.services.view = std::make_unique<MainWindowThermogramView>(); }
  void TearDown() override {
    PaletteForm = nullptr;
    editor.reset();
    window.reset();
    Calidarix = nullptr;
    ResetThermogramGlobals();
    ResetViewGlobals();
    ResetMarkerSettings();
  }

  TCalidarix &Start() {
    window = std::make_unique<TCalidarix>(fakes.services);
    Calidarix = window.get();
    window->FormCreate({});
    window->show();
    QApplication::processEvents();
    editor = std::make_unique<TPaletteForm>();
    PaletteForm = editor.get();
    return *window;
  }

  // Runs "Other..." with the editor ended by `end` once it shows.
  void RunOther(std::function<void()> end) {
    QTimer::singleShot(0, editor.get(), std::move(end));
    window->PalettePopupMenu->findChild<QAction *>("Other1")->trigger();
  }

  test::FakeServices fakes;
  std::unique_ptr<TCalidarix> window;
  std::unique_ptr<TPaletteForm> editor;
};

TEST_F(OtherPalette, OkMakesTheEditorsPaletteSlotEightCancelTakesNothing) {
  TCalidarix &w = Start();
  TempDir dir;
  w.FPalOpenDirectory = "/old/open/";
  RunOther([this] {
    EXPECT_EQ(editor->OpenPalDialog.InitialDir, "/old/open/");
    editor->LabelsPanelMouseDown(128);
    editor->ColPanelClick(editor->findChild<QFrame *>("Panel1"));
    editor->BitBtn2->click();
  });
  EXPECT_EQ(w.FPaletteSlots.FPalettes[kEditorPaletteSlot], GreyRamp());
  EXPECT_NE(w.FPaletteSlots.PalNumber, kEditorPaletteSlot);
  EXPECT_EQ(w.FPalOpenDirectory, "") << "no file was opened in the editor";

  editor->OpenPalDialog.FileName = QPath(dir.file("nodes.irp"));
  RunOther([this] { editor->BitBtn1->click(); });
  EXPECT_EQ(w.FPaletteSlots.FPalettes[kEditorPaletteSlot], editor->FPalTable());
  ExpectColor(w.FPaletteSlots.FPalettes[kEditorPaletteSlot][128], {255, 0, 0});
  EXPECT_EQ(w.FPaletteSlots.PalNumber, kEditorPaletteSlot);
  EXPECT_EQ(CurrentDTV->FPalette, editor->FPalTable());
  EXPECT_EQ(w.FPalOpenDirectory, QPath(dir.path()) + "/");
}

} // namespace
} // namespace calidarix
