#include "acquisition/ui/activate_tcp_server_form.h"

#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace calidarix {
namespace {

QLabel *LabelFor(const QWidget &form, const QString &text) {
  for (QLabel *label : form.findChildren<QLabel *>())
    if (label->text() == text)
      return label;
  return nullptr;
}

QPushButton *ButtonFor(const QWidget &form, const QString &text) {
  for (QPushButton *button : form.findChildren<QPushButton *>())
    if (button->text() == text)
      return button;
  return nullptr;
}

// The form proposes this machine, by its name, and port 5000; its buttons only close it.
TEST(ActivateTCPServerForm, ProposesThisMachineAndPort5000) {
  TActivateTCPServerForm form;
  EXPECT_EQ(form.objectName(), "ActivateTCPServerForm");
  EXPECT_EQ(form.windowTitle(), "ActivateTCPServerForm");
  auto *address = form.findChild<QLineEdit *>("Edit1");
  auto *port = form.findChild<QLineEdit *>("Edit2");
  ASSERT_TRUE(address && port);
  EXPECT_FALSE(address->text().isEmpty());
  EXPECT_EQ(address->text(), QHostInfo::localHostName());
  EXPECT_EQ(port->text(), "5000");
  QLabel *addressLabel = LabelFor(form, "IP-Address");
  QLabel *portLabel = LabelFor(form, "Port No");
  ASSERT_TRUE(addressLabel && portLabel);
  EXPECT_EQ(addressLabel->buddy(), address);
  EXPECT_EQ(portLabel->buddy(), port);

  for (const auto &[caption, result] :
       {std::pair{"&Ok", QDialog::Accepted}, {"&Cancel", QDialog::Rejected}}) {
    QPushButton *button = ButtonFor(form, QString::fromLatin1(caption));
    ASSERT_NE(button, nullptr) << caption;
    QTimer::singleShot(0, &form, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    // A watchdog, so that a button that does not close the form fails the test instead of hanging it.
    QTimer::singleShot(10000, &form, [&form] { form.done(-1); });
    EXPECT_EQ(form.exec(), result) << caption;
  }
}

} // namespace
} // namespace calidarix
