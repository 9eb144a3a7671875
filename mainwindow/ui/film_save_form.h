#pragma once
// "Frames to Save": the modal dialog in which the user chooses which frames of a film a Save As or a
// picture export takes. It keeps the edits of the chosen option enabled, and Ok closes it only when
// the option's texts select frames of the film (SelectFilmFrames); otherwise the dialog stays, with the
// keyboard in the edit at fault and a hint that says what it takes. The commands read its choice
// (Choice) after it closes. Created once, so the option and the texts stay as the user left them from
// one use to the next.

#include "mainwindow/frame_selection.h"

#include <QDialog>

#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace calidarix {

class TFilmSaveForm : public QDialog {
  Q_OBJECT
public:
  explicit TFilmSaveForm(QWidget *parent = nullptr);

  // Shows the dialog modally for a film of frameCount frames showing currentFrame, whose caller reads
  // a backwards range as `reversed` says; the choice when it was closed with OK, nullopt otherwise.
  std::optional<TFramesChoice> Execute(QWidget *parent, int frameCount, int currentFrame,
                                       TReversedRange reversed);
  // Ok: the dialog closes when the choice selects frames, else the edit at fault keeps the keyboard.
  void Button1Click();
  // The option checked and the texts of the edits as they stand.
  TFramesChoice Choice() const;

  void AllRBEnter();
  void CurrentRBEnter();
  void NumbersRBEnter();
  void FramesStrRBEnter();
  void EveryRBClick();

  QGroupBox *GroupBox1;
  QRadioButton *AllRB, *CurrentRB, *NumbersRB, *FramesStrRB, *EveryRB;
  QLineEdit *NumbersEdit1, *NumbersEdit2, *FramesStrEdit, *EveryEdit1, *EveryEdit2;
  QLabel *Label1, *Label2;
  QPushButton *Button1, *Button2;

private:
  void EnableEdits(bool numbers, bool framesList, bool every);
  QLineEdit *EditOf(TFramesField field) const;
  // The film of the present showing.
  int FFrameCount = 1;
  int FCurrentFrame = 1;
  TReversedRange FReversed = TReversedRange::TakeLast;
};

extern TFilmSaveForm *FilmSaveForm;

} // namespace calidarix
