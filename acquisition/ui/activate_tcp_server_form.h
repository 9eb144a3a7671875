#pragma once
// The remote-control server's activation form: the address and the port a server would listen on.
// The program makes it with its other windows and never shows it, and nothing reads its fields: no
// command of the window starts the server (acquisition/tcp_remote_server.h).

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace calidarix {

class TActivateTCPServerForm : public QDialog {
  Q_OBJECT
public:
  explicit TActivateTCPServerForm(QWidget *parent = nullptr);

  QLabel *Label1;   // "IP-Address"
  QLineEdit *Edit1; // this machine, by its name
  QLabel *Label2;   // "Port No"
  QLineEdit *Edit2; // "5000"
  QPushButton *OkBtn;
  QPushButton *CancelBtn;
};

extern TActivateTCPServerForm *ActivateTCPServerForm;

} // namespace calidarix
