#include "acquisition/ui/activate_tcp_server_form.h"

#include "mainwindow/ui/entry_hint.h"
#include "platform/checked_number.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace calidarix {

TActivateTCPServerForm *ActivateTCPServerForm = nullptr;

TActivateTCPServerForm::TActivateTCPServerForm(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ActivateTCPServerForm"));
  setWindowTitle(QStringLiteral("ActivateTCPServerForm"));
  Label1 = new QLabel(QStringLiteral("IP-Address"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  // The machine's own name rather than one of its addresses: it stays right whichever network the
  // machine is on.
  Edit1 = new QLineEdit(QHostInfo::localHostName(), this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Label2 = new QLabel(QStringLiteral("Port No"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Edit2 = new QLineEdit(QStringLiteral("5000"), this);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Label1->setBuddy(Edit1);
  Label2->setBuddy(Edit2);
  OkBtn = new QPushButton(QStringLiteral("&Ok"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  OkBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  // A port is 16 bits and 0 is no port: anything else keeps the dialog open and says why.
  connect(OkBtn, &QPushButton::clicked, this, [this] {
    const TCheckedNumber port = CheckNumber(Edit2->text().toStdString(), '.', {1, 65535, true});
    if (port.Ok())
      return accept();
    ShowEntryHint(Edit2, QString::fromStdString(port.Message));
    Edit2->setFocus();
    Edit2->selectAll();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  auto *fields = new QGridLayout;
  fields->addWidget(Label1, 0, 0);
  fields->addWidget(Edit1, 0, 1);
  fields->addWidget(Label2, 1, 0);
  fields->addWidget(Edit2, 1, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  auto *layout = new QGridLayout(this);
  layout->addLayout(fields, 0, 0);
  layout->addLayout(buttons, 1, 0);
}

} // namespace calidarix
