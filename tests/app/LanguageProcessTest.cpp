// The real program takes the language of its texts from the system's locale variables, as a
// user's session sets them: the Russian catalogue built into it for a Russian locale, the
// texts as written for any other. The help text shows which one it took.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"

#ifndef PEREGRA_EXECUTABLE
#error "PEREGRA_EXECUTABLE must name the peregra executable"
#endif

namespace peregra {
namespace {

TEST(LanguageProcessTest, TheHelpTextFollowsTheSystemsLocaleVariables) {
    constexpr const char* russian = "Использование: peregra [--settings FILE]";
    constexpr const char* english = "Usage: peregra [--settings FILE]";
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> variables;
        const char* firstLine;
    };
    // The machine may have no Russian locale of its C library: Qt reads the variables itself.
    for (const Case& c : {
             Case{"LANG Russian", {{"LANG", "ru_RU.UTF-8"}}, russian},
             Case{"LC_ALL Russian over an English LANG",
                  {{"LANG", "en_GB.UTF-8"}, {"LC_ALL", "ru_RU.UTF-8"}},
                  russian},
             Case{"LC_MESSAGES Russian", {{"LANG", "C.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}}, russian},
             Case{"Russian of another country", {{"LANG", "ru_UA.UTF-8"}}, russian},
             Case{"LC_ALL English over a Russian LANG",
                  {{"LANG", "ru_RU.UTF-8"}, {"LC_ALL", "C.UTF-8"}},
                  english},
             Case{"a language without a catalogue", {{"LANG", "de_DE.UTF-8"}}, english},
             Case{"the C locale", {{"LANG", "C"}}, english},
         }) {
        SCOPED_TRACE(c.name);
        test::TempDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "PEREGRA_SETTINGS", "DISPLAY",
                                 "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(QString::fromLatin1(name));
        }
        environment.insert("HOME", QString::fromStdString(home.path().string()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home.path() / "config").string()));
        for (const auto& [name, value] : c.variables) environment.insert(name, value);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(PEREGRA_EXECUTABLE), {"--help"});
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith(QString::fromUtf8(c.firstLine))) << out.toStdString();
        // The options keep their names in every language.
        EXPECT_TRUE(out.contains("--data-dir DIR")) << out.toStdString();
    }
}

}  // namespace
}  // namespace peregra
