#include "mainwindow/ui/film_save_form.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

namespace calidarix {
namespace {

TEST(FilmSaveForm, OnlyTheChosenOptionsEditsCanBeTypedIn) {
  TFilmSaveForm form;
  EXPECT_TRUE(form.AllRB->isChecked());
  const auto enabled = [&] {
    return std::vector<bool>{form.NumbersEdit1->isEnabled(), form.NumbersEdit2->isEnabled(),
                             form.FramesStrEdit->isEnabled(), form.EveryEdit1->isEnabled(),
                             form.EveryEdit2->isEnabled()};
  };
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false, false, false}));
  const struct {
    QRadioButton *button;
    std::vector<bool> edits;
    TFramesOption option;
  } cases[] = {
      {form.NumbersRB, {true, true, false, false, false}, TFramesOption::Numbers},
      {form.EveryRB, {false, false, false, true, true}, TFramesOption::Every},
      {form.FramesStrRB, {false, false, true, false, false}, TFramesOption::FramesList},
      {form.CurrentRB, {false, false, false, false, false}, TFramesOption::Current},
      {form.AllRB, {false, false, false, false, false}, TFramesOption::All},
  };
  for (const auto &c : cases) {
    c.button->click();
    EXPECT_EQ(enabled(), c.edits) << c.button->objectName().toStdString();
    EXPECT_EQ(form.Choice().Option, c.option);
  }
}

TEST(FilmSaveForm, TheChoiceCarriesTheTextsAsTyped) {
  TFilmSaveForm form;
  const TFramesChoice defaults = form.Choice();
  EXPECT_EQ(defaults.NumbersFrom, QStringLiteral("1"));
  EXPECT_EQ(defaults.NumbersTo, QStringLiteral("2"));
  EXPECT_EQ(defaults.FramesList, QStringLiteral("1-10"));
  EXPECT_EQ(defaults.EveryStep, QStringLiteral("2"));
  EXPECT_EQ(defaults.EveryFrom, QStringLiteral("1"));
  form.EveryRB->click();
  form.EveryEdit1->setText(QStringLiteral("5"));
  form.EveryEdit2->setText(QStringLiteral("2"));
  const TFramesChoice c = form.Choice();
  EXPECT_EQ(c.Option, TFramesOption::Every);
  EXPECT_EQ(c.EveryStep, QStringLiteral("5"));
  EXPECT_EQ(c.EveryFrom, QStringLiteral("2"));
}

// Ok with a text that is no frame number keeps the dialog open, with the keyboard in that edit and a
// hint that says which numbers it takes; the text put right, Ok closes it with the choice.
TEST(FilmSaveForm, OkKeepsTheDialogOpenWhileAnEditHoldsNoFrameNumber) {
  TFilmSaveForm form;
  const struct {
    QRadioButton *option;
    QLineEdit *edit;
    const char *typed;
    const char *hint;
  } cases[] = {
      {form.NumbersRB, form.NumbersEdit1, "1e39", "Enter a whole number from 1 to 12"},
      {form.NumbersRB, form.NumbersEdit2, "nan", "Enter a whole number from 1 to 12"},
      {form.EveryRB, form.EveryEdit1, "0", "Enter a whole number from 1 to 12"},
      {form.FramesStrRB, form.FramesStrEdit, "1-x", "1-10"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    bool stayed = false;
    QWidget *focused = nullptr;
    QString hint;
    QTimer::singleShot(0, &form, [&] {
      QTest::mouseClick(c.option, Qt::LeftButton);
      QTest::mouseClick(c.edit, Qt::LeftButton);
      QTest::keyClick(c.edit, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(c.edit, QString::fromLatin1(c.typed));
      QTest::mouseClick(form.Button1, Qt::LeftButton);
      stayed = form.isVisible();
      focused = form.focusWidget();
      hint = QToolTip::text();
      // Put right: the refused text is selected, so the digit typed replaces it.
      QTest::keyClicks(c.edit, QStringLiteral("3"));
      QTest::keyClick(c.edit, Qt::Key_Return);
    });
    const std::optional<TFramesChoice> choice = form.Execute(nullptr, 12, 1, TReversedRange::TakeFirst);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(focused, c.edit);
    EXPECT_TRUE(hint.contains(QString::fromLatin1(c.hint))) << hint.toStdString();
    ASSERT_TRUE(choice.has_value()) << "Ok with a frame number closes the dialog";
    EXPECT_EQ(c.edit->text(), QStringLiteral("3"));
  }
}

} // namespace
} // namespace calidarix
