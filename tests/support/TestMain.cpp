// The main of every test executable: a Qt application on the offscreen platform, with the
// application data directory moved into a temporary directory so that no test touches the
// user's files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/foundation/DataDirectory.h"

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests fork; "threadsafe" re-runs the test binary so Qt's threads are no hazard.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QApplication application(argc, argv);
    QApplication::setApplicationName("peregra-tests");
    QTemporaryDir dataDirectory;
    peregra::platform::foundation::setApplicationDataDirectory(dataDirectory.path().toStdString());
    return RUN_ALL_TESTS();
}
