// The two value-entry panels over the image. An opener sets the captions, the start texts and the mode
// (the panel's Tag); OK reads the numbers and acts by the mode. A panel hides before it acts, so a second
// Enter that arrives while the first is being carried out finds it hidden and does nothing.

#include "mainwindow/ui/main_window.h"

#include "acquisition/scan_thread.h"
#include "analysis/measure_texts.h"
#include "analysis/value_entry.h"
#include "mainwindow/captions.h"
#include "mainwindow/ui/entry_focus.h"
#include "mainwindow/ui/entry_hint.h"
#include "mainwindow/ui/event_hook.h"
#include "platform/numbers.h"
#include "thermogram/thermogram_globals.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <functional>

namespace calidarix {

namespace {

constexpr const char *kTag = "Tag";

int TagOf(const QObject *panel) {
  return panel->property(kTag).toInt();
}

// Enter and Esc on the panels' edits, and the decimal separator typed as the entry's rule reads it.
class EntryKeys : public QObject {
public:
  EntryKeys(QObject *parent, std::function<void()> enter, std::function<void()> escape,
            std::function<TNumberRange()> range)
      : QObject(parent), enter_(std::move(enter)), escape_(std::move(escape)), range_(std::move(range)) {}

  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::KeyPress)
      return false;
    const auto &key = *static_cast<QKeyEvent *>(event);
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
      enter_();
      return true;
    }
    if (key.key() == Qt::Key_Escape) {
      escape_();
      return true;
    }
    return TypeSeparator(static_cast<QLineEdit *>(watched), key, range_());
  }

private:
  std::function<void()> enter_;
  std::function<void()> escape_;
  std::function<TNumberRange()> range_;
};

QLineEdit *ValueEdit(QWidget *parent, const char *name) {
  auto *edit = new QLineEdit(QStringLiteral("0.00"), parent);
  edit->setObjectName(QString::fromLatin1(name));
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setBold(true);
  edit->setFont(font);
  edit->setMaximumWidth(90);
  return edit;
}

QLabel *Caption(QWidget *parent, const char *name, const char *text) {
  auto *label = new QLabel(QString::fromLatin1(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

QPushButton *NewPushButton(QWidget *parent, const char *name, const char *text) {
  auto *button = new QPushButton(QString::fromLatin1(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// The modes whose value is taken for the picture shown: its pixels, frames, fields or the area marked
// on it. The others set the program's or the camera's values, whatever picture is shown.
// A panel is open while it is not hidden; the panels are built with the window.
bool PanelOpen(const QWidget *panel) {
  return panel && !panel->isHidden();
}

bool ActsOnPicture(int tag) {
  switch (tag) {
  case 1: // the fixed level of the pixels
  case 2: // a frame of the film
  case 6: // the time delta of the thermogram
  case 7: // the area's average as the reference
    return true;
  default: // the alphas, the sum count, the focus
    return false;
  }
}

bool ActsOnPicture2(int tag) {
  switch (tag) {
  case 1: // emissivity and ambient temperature of the thermogram
  case 2: // the film's frames averaged
  case 7: // the real temperature of the reference area
    return true;
  default: // the air temperatures, the panorama's columns
    return false;
  }
}

// A refused entry keeps the panel open and the focus. A text that is no number gets back the text the
// panel opened with, so that Enter once more takes that; a number out of range stays for correcting.
void KeepRefusedEntry(QLineEdit *edit, const TCheckedNumber &checked, const QString &opened) {
  if (checked.Status != TNumberCheck::OutOfRange)
    edit->setText(opened);
  FocusEntry(edit);
}

} // namespace

void TCalidarix::BuildValuePanels() {
  FMeasure.FixedLevelPanel = new QFrame(ImagePanel);
  FMeasure.FixedLevelPanel->setObjectName(QStringLiteral("FixedLevelPanel"));
  FMeasure.FixedLevelPanel->setFrameShape(QFrame::StyledPanel);
  FMeasure.FixedLevelPanel->setAutoFillBackground(true);
  auto *one = new QHBoxLayout(FMeasure.FixedLevelPanel);
  FMeasure.FixedLevelLabel = Caption(FMeasure.FixedLevelPanel, "FixedLevelLabel", "Fixed Level");
  FMeasure.FixedLevelEdit = ValueEdit(FMeasure.FixedLevelPanel, "FixedLevelEdit");
  // The spin panels step the number in the edit by one; the value counts when OK is pressed.
  auto *up = Caption(FMeasure.FixedLevelPanel, "UpPanel", "Up");
  auto *down = Caption(FMeasure.FixedLevelPanel, "DownPanel", "Down");
  FPanels.UpPanel = up;
  FPanels.DownPanel = down;
  up->setProperty(kTag, 1);
  down->setProperty(kTag, 2);
  for (QLabel *spin : {up, down}) {
    spin->setFrameShape(QFrame::Panel);
    spin->setFrameShadow(QFrame::Raised);
  }
  auto *ok = NewPushButton(FMeasure.FixedLevelPanel, "FixedLevelOKBtn", "&Ok");
  auto *cancel = NewPushButton(FMeasure.FixedLevelPanel, "FixedLevelCancelBtn", "&Cancel");
  for (QWidget *w : std::initializer_list<QWidget *>{FMeasure.FixedLevelLabel, FMeasure.FixedLevelEdit, up,
                                                     down, ok, cancel})
    one->addWidget(w);
  connect(ok, &QPushButton::clicked, this, &TCalidarix::FixedLevelOKBtnClick);
  connect(cancel, &QPushButton::clicked, this, &TCalidarix::FixedLevelCancelBtnClick);
  const auto oneRange = [this] {
    return ValuePanelRule(TagOf(FMeasure.FixedLevelPanel), CurrentDTV ? CurrentDTV->FHeader.FrameCount : 1)
        .Range;
  };
  FMeasure.FixedLevelEdit->installEventFilter(new EntryKeys(
      this, [this] { FixedLevelOKBtnClick(); }, [this] { FixedLevelCancelBtnClick(); }, oneRange));
  // The spin panels' clicks step the edit through the setup panel's hook (ConnectFixedLevelSpin).
  FMeasure.FixedLevelPanel->hide();

  FMeasure.FixedLevel2Panel = new QFrame(ImagePanel);
  FMeasure.FixedLevel2Panel->setObjectName(QStringLiteral("FixedLevel2Panel"));
  FMeasure.FixedLevel2Panel->setFrameShape(QFrame::StyledPanel);
  FMeasure.FixedLevel2Panel->setAutoFillBackground(true);
  auto *two = new QHBoxLayout(FMeasure.FixedLevel2Panel);
  FMeasure.FixedLevel2Label1 = Caption(FMeasure.FixedLevel2Panel, "FixedLevel2Label1", "T1:");
  FMeasure.FixedLevel2Edit1 = ValueEdit(FMeasure.FixedLevel2Panel, "FixedLevel2Edit1");
  FMeasure.FixedLevel2Label2 = Caption(FMeasure.FixedLevel2Panel, "FixedLevel2Label2", "T2:");
  FMeasure.FixedLevel2Edit2 = ValueEdit(FMeasure.FixedLevel2Panel, "FixedLevel2Edit2");
  auto *ok2 = NewPushButton(FMeasure.FixedLevel2Panel, "FixedLevel2OKBtn", "&Ok");
  auto *cancel2 = NewPushButton(FMeasure.FixedLevel2Panel, "FixedLevel2CancelBtn", "&Cancel");
  for (QWidget *w :
       std::initializer_list<QWidget *>{FMeasure.FixedLevel2Label1, FMeasure.FixedLevel2Edit1,
                                        FMeasure.FixedLevel2Label2, FMeasure.FixedLevel2Edit2, ok2, cancel2})
    two->addWidget(w);
  connect(ok2, &QPushButton::clicked, this, &TCalidarix::FixedLevel2OKBtnClick);
  connect(cancel2, &QPushButton::clicked, this, &TCalidarix::FixedLevel2CancelBtnClick);
  const auto twoRange = [this](bool first) {
    const auto rules = ValuePanel2Rules(TagOf(FMeasure.FixedLevel2Panel));
    return first ? rules.first.Range : rules.second.Range;
  };
  FMeasure.FixedLevel2Edit1->installEventFilter(new EntryKeys(
      this, [this] { FocusEntry(FMeasure.FixedLevel2Edit2); }, [this] { FixedLevel2CancelBtnClick(); },
      [twoRange] { return twoRange(true); }));
  FMeasure.FixedLevel2Edit2->installEventFilter(new EntryKeys(
      this, [this] { FixedLevel2OKBtnClick(); }, [this] { FixedLevel2CancelBtnClick(); },
      [twoRange] { return twoRange(false); }));
  FMeasure.FixedLevel2Panel->hide();
}

void TCalidarix::EntryRefusal(QWidget *panel, const QString &text) {
  MeasureNotice(text);
  FEntryRefusal = text;
  FRefusalPanel = panel;
  if (!FRefusalHook)
    FRefusalHook = new TEventHook(this, [this](QObject *watched, QEvent *event) {
      if (event->type() != QEvent::Hide || watched != FRefusalPanel)
        return false;
      // A notice that came after the refusal is not the panel's to take away.
      if (FStatusNotice == FEntryRefusal) {
        FStatusNotice.clear();
        ImagePB->update();
      }
      FEntryRefusal.clear();
      FRefusalPanel = nullptr;
      return false;
    });
  // Installing a filter twice keeps one.
  panel->installEventFilter(FRefusalHook);
}

void TCalidarix::OpenValuePanel(int tag, const QString &caption, const QString &text) {
  FMeasure.FixedLevelLabel->setText(LanguageText(caption, FLanguage));
  FMeasure.FixedLevelEdit->setText(text);
  ValueEntryText = text;
  FMeasure.FixedLevelPanel->setProperty(kTag, tag);
  FMeasure.FixedLevelPanel->adjustSize();
  FMeasure.FixedLevelPanel->move(4, 4);
  FMeasure.FixedLevelPanel->show();
  FMeasure.FixedLevelPanel->raise();
  FocusEntry(FMeasure.FixedLevelEdit);
}

void TCalidarix::OpenValue2Panel(int tag, const QString &caption1, const QString &caption2,
                                 const QString &text1, const QString &text2) {
  FMeasure.FixedLevel2Label1->setText(LanguageText(caption1, FLanguage));
  FMeasure.FixedLevel2Label2->setText(LanguageText(caption2, FLanguage));
  FMeasure.FixedLevel2Edit1->setText(text1);
  FMeasure.FixedLevel2Edit2->setText(text2);
  FMeasure.FValueText1 = text1;
  FMeasure.FValueText2 = text2;
  FMeasure.FixedLevel2Panel->setProperty(kTag, tag);
  FMeasure.FixedLevel2Panel->adjustSize();
  FMeasure.FixedLevel2Panel->move(4, 4);
  FMeasure.FixedLevel2Panel->show();
  FMeasure.FixedLevel2Panel->raise();
  FocusEntry(FMeasure.FixedLevel2Edit1);
}

bool TCalidarix::ValueEntryOverPictureOpen() const {
  const TMeasureState &m = FMeasure;
  return (PanelOpen(m.FixedLevelPanel) && ActsOnPicture(TagOf(m.FixedLevelPanel))) ||
         (PanelOpen(m.FixedLevel2Panel) && ActsOnPicture2(TagOf(m.FixedLevel2Panel))) ||
         PanelOpen(m.HeatPanel);
}

void TCalidarix::EndValueEntriesOverPicture() {
  const TMeasureState &m = FMeasure;
  if (PanelOpen(m.FixedLevelPanel) && ActsOnPicture(TagOf(m.FixedLevelPanel)))
    FixedLevelCancelBtnClick();
  if (PanelOpen(m.FixedLevel2Panel) && ActsOnPicture2(TagOf(m.FixedLevel2Panel)))
    FixedLevel2CancelBtnClick();
  if (PanelOpen(m.HeatPanel))
    HeatCancelBtnClick();
}

void TCalidarix::FixedLevelCancelBtnClick() {
  HideEntry(FMeasure.FixedLevelPanel);
  FAcquisition.FrameSB->setChecked(false);
}

void TCalidarix::FixedLevel2CancelBtnClick() {
  HideEntry(FMeasure.FixedLevel2Panel);
}

void TCalidarix::FixedLevelOKBtnClick() {
  if (FMeasure.FixedLevelPanel->isHidden() || !CurrentDTV)
    return;
  TDTV &dtv = *CurrentDTV;
  const int tag = TagOf(FMeasure.FixedLevelPanel);
  const TCheckedNumber checked =
      CheckEntry(FMeasure.FixedLevelEdit->text(), ValuePanelRule(tag, dtv.FHeader.FrameCount));
  if (!checked.Ok()) {
    EntryRefusal(FMeasure.FixedLevelPanel, QString::fromStdString(checked.Message));
    KeepRefusedEntry(FMeasure.FixedLevelEdit, checked, ValueEntryText);
    return;
  }
  const double v = checked.Value;
  if (tag == 1 && !ApplyFixedLevel(v)) {
    FocusEntry(FMeasure.FixedLevelEdit);
    return;
  }
  HideEntry(FMeasure.FixedLevelPanel);
  switch (tag) {
  case 1:
    // Every temperature of the frame moved: whatever shows one follows, so no two readings disagree.
    PixelsChanged();
    break;
  case 2:
    ChangeFrame(FrameFromEntry(v, dtv.FHeader.FrameCount));
    FAcquisition.FrameSB->setChecked(false);
    break;
  case 3:
    if (ArrayStatistic == 4)
      AlphaIn = v;
    if (ArrayStatistic == 5)
      AlphaOut = v;
    CountArray(FMarkers.FCurrentArea, true);
    RepaintOverlays();
    break;
  case 4:
    if (const std::optional<int> count = SumCountFromEntry(v)) {
      FRegistrySettings.SumCount = *count;
      ApplySumCount();
      dtv.FSumming = true;
      dtv.FSumDone = 0;
      dtv.AccumulateFrame();
    } else {
      MeasureNotice(QStringLiteral("Sum count: at least 1 frame is needed"));
    }
    break;
  case 5:
    // The entry is in thousandths of the focus motor's travel.
    RequestCameraFocus(v / 1000.0);
    FFocusTool = false;
    RepaintOverlays();
    break;
  case 6:
    dtv.FTimeDelta = RoundToInt32(v);
    FFocusTool = false;
    RepaintOverlays();
    break;
  case 7:
    SigmaRefValue = v;
    SigmaRefSet = 1;
    CountArray(FMarkers.FCurrentArea, true);
    RepaintOverlays();
    break;
  default:
    break;
  }
}

void TCalidarix::FixedLevel2OKBtnClick() {
  if (FMeasure.FixedLevel2Panel->isHidden() || !CurrentDTV)
    return;
  const auto [rule1, rule2] = ValuePanel2Rules(TagOf(FMeasure.FixedLevel2Panel));
  const TCheckedNumber checked[] = {CheckEntry(FMeasure.FixedLevel2Edit1->text(), rule1),
                                    CheckEntry(FMeasure.FixedLevel2Edit2->text(), rule2)};
  const std::pair<QLineEdit *, const QString *> entries[] = {
      {FMeasure.FixedLevel2Edit1, &FMeasure.FValueText1}, {FMeasure.FixedLevel2Edit2, &FMeasure.FValueText2}};
  for (int i = 0; i < 2; ++i)
    if (!checked[i].Ok()) {
      EntryRefusal(FMeasure.FixedLevel2Panel, QString::fromStdString(checked[i].Message));
      KeepRefusedEntry(entries[i].first, checked[i], *entries[i].second);
      return;
    }
  const double e1 = checked[0].Value;
  const double e2 = checked[1].Value;
  HideEntry(FMeasure.FixedLevel2Panel);
  TDTV &dtv = *CurrentDTV;
  const auto showEmissivity = [this, &dtv] {
    FMeasure.FEmissivityText = QStringLiteral("E:") + QString::fromStdString(FixedText(dtv.FEmissivity, 2));
    ImagePB->update();
  };
  switch (TagOf(FMeasure.FixedLevel2Panel)) {
  case 1:
    // The whole frame is corrected from the data as read, so OK pressed twice does not compound. A
    // thermogram without a file (the demo image, averaged frames) is corrected as it stands.
    if (FMarkers.FCurrentArea.IsEmpty() && !dtv.FFileName.isEmpty())
      dtv.LoadFromFile(dtv.FFileName, std::max(dtv.FFrameIndex, 1));
    EmissivityCorrect(e1, e2);
    ChangeDTV(false);
    showEmissivity();
    break;
  case 2:
    AverageFilmFrames(TruncToInt32(e1), TruncToInt32(e2));
    ChangeDTV(false);
    break;
  case 3: {
    const TAirTemperatures air = AirTemperatures(e1, e2);
    TIn = air.In;
    TOut = air.Out;
    QString caption = FMeasure.FixedLevelLabel->text();
    QString text = FMeasure.FixedLevelEdit->text();
    if (ArrayStatistic == 4) {
      caption = QStringLiteral("Array In Alpha");
      text = Fixed2(AlphaIn);
    } else if (ArrayStatistic == 5) {
      caption = QStringLiteral("Array Out Alpha");
      text = Fixed2(AlphaOut);
    }
    OpenValuePanel(3, caption, text);
    break;
  }
  case 6:
    // The columns of a panorama of strips; the line count is only shown.
    FPanoSequence.Sequence.SetLastCol(TruncToInt32(e1) - 1);
    break;
  case 7:
    SetEmissivity(dtv.RawToTemperature(FMeasure.FRefRawAvg), e1, e2);
    ChangeDTV(false);
    showEmissivity();
    break;
  default:
    break;
  }
}

void TCalidarix::EmissivityActionExecute() {
  if (!CurrentDTV)
    return;
  OpenValue2Panel(1, QStringLiteral("E:"), QStringLiteral("Ta:"), Fixed2(CurrentDTV->FEmissivity),
                  Fixed2(CurrentDTV->FAmbientTemp));
}

void TCalidarix::RealTemperatureActionExecute() {
  if (!CurrentDTV || FMarkers.FCurrentArea.IsEmpty())
    return;
  CountArray(FMarkers.FCurrentArea, true);
  FMeasure.FRefRawAvg = FMeasure.FAreaRawAvg;
  const double mean = CurrentDTV->RawToTemperature(FMeasure.FAreaRawAvg);
  OpenValue2Panel(7, QStringLiteral("Tr:"), QStringLiteral("Ta:"),
                  QString::fromStdString(FloatToText(RoundHalfEven(mean))),
                  QString::fromStdString(FloatToText(CurrentDTV->FAmbientTemp)));
}

} // namespace calidarix
