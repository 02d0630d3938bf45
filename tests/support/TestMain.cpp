// The main of every test executable: a Qt application on the offscreen platform, with a private
// runtime directory and the application data directory moved into temporary directories, so
// that no test touches the user's files and none depends on the environment it was started in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/foundation/DataDirectory.h"

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt writes a line of its own to standard error when the runtime directory is missing or not
    // private. A fresh one (made 0700) for every process, whoever started it; the programs the
    // tests start inherit it.
    QTemporaryDir runtimeDirectory;
    if (runtimeDirectory.isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDirectory.path()));
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests fork; "threadsafe" re-runs the test binary so Qt's threads are no hazard.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QApplication application(argc, argv);
    QApplication::setApplicationName("peregra-tests");
    QTemporaryDir dataDirectory;
    peregra::platform::foundation::setApplicationDataDirectory(dataDirectory.path().toStdString());
    return RUN_ALL_TESTS();
}
