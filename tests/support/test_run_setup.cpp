#include "tests/support/test_run_setup.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstring>
#include <gmock/gmock.h>

namespace calidarix::test {

bool PrepareTestRun(int &argc, char **argv) {
  // Looked for before Google Test takes its flags out of argv.
  bool listing = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
      listing = true;
  testing::InitGoogleMock(&argc, argv);
  // No test may reach a device address outside the loopback range, whoever starts it.
  if (qEnvironmentVariableIsEmpty("CALIDARIX_NETWORK"))
    qputenv("CALIDARIX_NETWORK", "loopback");
  // Nor open a camera of the machine: video devices are looked for in a folder that holds none.
  if (qEnvironmentVariableIsEmpty("CALIDARIX_VIDEO_DEVICES"))
    qputenv("CALIDARIX_VIDEO_DEVICES", "/nonexistent/calidarix-video");
  // Nor leave files in the user's own data folder, such as the user logs of the windows it opens: the
  // run has a data folder of its own, removed when the run ends.
  static QTemporaryDir dataHome(QDir::tempPath() + QStringLiteral("/calidarix-test-data-XXXXXX"));
  if (dataHome.isValid())
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
  return listing;
}

} // namespace calidarix::test
