#pragma once
// The comment dialog of the save with a comment: the comment's text, and a spoken comment of five
// seconds recorded into the drive C folder's "IRSound.wav", which Save As then moves beside the saved
// thermogram. Opened for the retry of a save that could not be written, it says that the recording
// made for that save goes with this one (until Sound records a new one). A recording and a playback never run
// at the same time; while either runs the dialog's event loop keeps going and every wait has an end.
//
// OK, Cancel, Enter, Esc or the window's close pressed while the recording runs do not cut it short:
// the answer is kept, the five seconds are recorded and saved, and then the dialog closes with the
// last answer given. An OK during the recording thus saves the thermogram with its spoken comment.

#include <QDialog>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace calidarix {

class SoundDevice;
class UserDialogs;

class TInfoForm : public QDialog {
public:
  explicit TInfoForm(QWidget *parent = nullptr);
  ~TInfoForm() override;

  QLineEdit *InfoEdit = nullptr;
  QPushButton *CancelBtn = nullptr;
  QPushButton *OkBtn = nullptr;
  QPushButton *KeyboardBtn = nullptr;
  QPushButton *SoundBtn = nullptr;
  QProgressBar *SoundProgress = nullptr;
  // Shown while the recording of a failed save waits for this one.
  QLabel *KeptSoundLabel = nullptr;
  QTimer *SoundTimer = nullptr;
  QAction *EscAct = nullptr;
  QAction *EnterAct = nullptr;
  QAction *SoundAct = nullptr;

  int FSoundTicks = 0;
  bool FPlaying = false;
  bool FRecording = false;
  // A spoken comment was recorded since the dialog was last shown.
  bool FRecorded = false;

  // Records the spoken comment (Alt+Space and the Sound button). Does nothing while playing.
  void SoundActExecute();
  void SoundTimerTimer();
  void KeyboardBtnClick();
  // Plays a wave file when it exists and nothing is being recorded or played, and returns when it has
  // ended; false when it could not be played (the reason has been shown). `played` follows the sound
  // in percent.
  bool PlayWaveFile(const QString &fileName, const std::function<void(int percent)> &played = {});

  // The sound device (the program's by default) and the message boxes; tests replace them.
  void SetSoundDevice(SoundDevice *device) { FDevice = device; }
  void SetDialogs(UserDialogs *dialogs) { FDialogs = dialogs; }
  // Whether the next showing finds a recording kept for it (a save's retry).
  void SetKeptRecording(bool kept) { FKeptRecording = kept; }

  // Ends the dialog with `result`, or once the running recording has been saved.
  void done(int result) override;

protected:
  void showEvent(QShowEvent *event) override;

private:
  void FormShow();
  void ShowError(const QString &text);
  SoundDevice &Device();

  SoundDevice *FDevice = nullptr;
  UserDialogs *FDialogs = nullptr;
  // The answer given while the recording ran; -1 while none was.
  int FPendingResult = -1;
  bool FKeptRecording = false;
};

extern TInfoForm *InfoForm;

} // namespace calidarix
