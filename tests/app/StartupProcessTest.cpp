// Runs the peregra executable itself, the way a user or scripts/run starts it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "support/TempDir.h"

#ifndef PEREGRA_EXECUTABLE
#error "PEREGRA_EXECUTABLE must name the peregra executable"
#endif

namespace peregra {
namespace {

namespace fs = std::filesystem;

// Three distinct, recognisable strings, so that searching a run's output for them shows whether a
// key was printed.
const std::vector<std::string> keyValues = {"maps-key-of-the-process-test", "places-key-of-the-process-test",
                                            "directions-key-of-the-process-test"};

// A complete set that start-up accepts; plain http passes because the hosts are loopback
// addresses. Tests that need a bad file change one key of a copy, so that only one thing is wrong
// with it.
nlohmann::json goodSettings() {
    return {
        {"routeServerBaseURL", "http://127.0.0.1:9"},
        {"mapKitAPIKey", keyValues[0]},
        {"placesAPIKey", keyValues[1]},
        {"googleDirectionAPIKey", keyValues[2]},
        {"directionsServiceBaseURL", "http://127.0.0.1:10"},
        {"navigationLinkBaseURL", "http://127.0.0.1:11"},
    };
}

// The temporary stream is closed at the end of the statement, so the file is complete before a
// process is started on it. An existing file is overwritten, which lets each case prepare its
// files again.
void writeSettings(const fs::path& path, const nlohmann::json& json) { std::ofstream(path) << json.dump(2); }

// A private home, configuration directory and data directory for each run, and no display.
class StartupProcessTest : public ::testing::Test {
protected:
    // Starts from the environment of the test process, so the runtime directory checked below is
    // passed on. Each call returns a new copy, and variables added for one run do not reach the
    // next.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Inherited values of these would change the results: PEREGRA_SETTINGS would stand in for
        // the file that must be missing, a display would prevent the offscreen line, and logging
        // rules could silence expected lines.
        for (const char* name :
             {"PEREGRA_SETTINGS", "PEREGRA_DATA_DIR", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
              "QT_LOGGING_RULES"}) {
            env.remove(QString::fromLatin1(name));
        }
        env.insert("HOME", QString::fromStdString(home_.path().string()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(configHome().string()));
        env.insert("XDG_DATA_HOME", QString::fromStdString((home_.path() / "data").string()));
        return env;
    }
    fs::path configHome() const { return home_.path() / "config"; }
    fs::path file(const std::string& name) const { return files_.file(name); }

    // Kept apart from files_, so a settings file written by a test never lies where the program
    // looks by default. GoogleTest builds a new fixture for each test, but the cases inside one
    // test share both directories.
    test::TempDir home_;
    test::TempDir files_;
};

// The environment pairs are added to the cleaned environment; placeholders are expanded in their
// values, not in their names.
struct FailureCase {
    const char* name;
    std::function<void(const fs::path& files)> prepare;
    QStringList arguments;  // "FILES/" stands for the test's file directory
    std::vector<std::pair<QString, QString>> environment;
    std::string expectedStderr;  // "FILES/" and "CONFIG/" stand for the two directories
};

// Works on its own copy, since QString::replace edits in place. With files at /tmp/a,
// "--settings=FILES/x.json" becomes "--settings=/tmp/a/x.json"; text without a placeholder comes
// back unchanged.
QString expand(QString text, const fs::path& files, const fs::path& config) {
    text.replace("FILES/", QString::fromStdString(files.string() + "/"));
    text.replace("CONFIG/", QString::fromStdString(config.string() + "/"));
    return text;
}

// Peregra's own lines of an output, in order: its messages ("peregra: ...") and the hint that
// follows a bad option. Qt may add lines of its own (about the runtime directory, fonts, the
// platform), which depend on the machine and are not ours to pin.
std::string peregraLines(const std::string& output) {
    std::string ours;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        // The newline belongs to its line, and a last line without one runs to the end of the
        // output. For "warn\nperegra: x\n" the first line is 0 to 5 and is dropped, the second is
        // 5 to 16 and is kept with its newline.
        end = end == std::string::npos ? output.size() : end + 1;
        const std::string_view line(output.data() + start, end - start);
        if (line.starts_with("peregra: ") || line.starts_with("Try 'peregra --help'.")) ours += line;
        start = end;
    }
    return ours;
}

// What the runs here rely on, however the suite was started (plain ctest, an IDE, a CI shell): the
// test process, and so every program it starts, has a runtime directory of its own that Qt takes
// without a word.
TEST(TestProcess, HasAPrivateRuntimeDirectoryThatQtTakesWithoutAWord) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    struct stat status {};
    ASSERT_EQ(::stat(runtime, &status), 0) << runtime;
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_uid, ::geteuid());
    // The mask drops the file type bits, leaving the permissions: 040700 becomes 0700, open to the
    // owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0700U);

    // Static, because the message handler is a plain function pointer: the lambda can capture
    // nothing, yet may use a static variable.
    static std::vector<std::string> messages;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { messages.push_back(text.toStdString()); });
    const QString location = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Put back before the checks, so that messages of later tests do not land in this vector.
    qInstallMessageHandler(previous);
    EXPECT_EQ(location.toStdString(), runtime);
    EXPECT_EQ(messages, std::vector<std::string>{});
}

// Each case runs the executable once and expects status 2, its message on standard error, nothing
// on standard output and no key value in the message.
TEST_F(StartupProcessTest, BadSettingsOrOptionsStopStartUpWithStatusTwoAndOneMessage) {
    // Writes all three broken files for whichever case uses it, so one case can pass one file by
    // flag and another by environment and tell from the message which was read.
    const auto badKey = [](const fs::path& files) {
        nlohmann::json json = goodSettings();
        json["mapKitAPIKey"] = "";
        writeSettings(files / "empty-key.json", json);
        json = goodSettings();
        json["routeServerBaseURL"] = "http://routes.example.org";
        writeSettings(files / "remote-http.json", json);
        // Written as raw text because 1e400 exceeds the largest double, about 1.8e308, and so
        // could not be stored in a json value and dumped.
        std::ofstream(files / "overflow.json") << R"({"mapKitAPIKey": 1e400})";
    };
    // Several rows hold two possible complaints to pin which one wins. An unknown option is
    // reported although the settings file is bad too, so options are judged first. In the row with
    // Qt's options the settings error shows that none of them was refused as unknown.
    const std::vector<FailureCase> cases = {
        {"file from the flag",
         badKey,
         {"--settings", "FILES/empty-key.json"},
         {},
         "peregra: settings file FILES/empty-key.json: key \"mapKitAPIKey\": empty value\n"},
        {"file from the environment",
         badKey,
         {},
         {{"PEREGRA_SETTINGS", "FILES/remote-http.json"}},
         "peregra: settings file FILES/remote-http.json: key \"routeServerBaseURL\": plain http is "
         "accepted only for a loopback host (127.0.0.0/8, ::1, localhost); use https://\n"},
        {"the flag beats the environment",
         badKey,
         {"--settings=FILES/empty-key.json"},
         {{"PEREGRA_SETTINGS", "FILES/remote-http.json"}},
         "peregra: settings file FILES/empty-key.json: key \"mapKitAPIKey\": empty value\n"},
        {"a number beyond a double",
         badKey,
         {"--settings", "FILES/overflow.json"},
         {},
         "peregra: settings file FILES/overflow.json: not valid JSON (a value is out of range)\n"},
        {"no file in the configuration directory",
         [](const fs::path&) {},
         {},
         {},
         "peregra: settings file CONFIG/peregra/settings.json: does not exist\n"},
        {"Qt's own options go to Qt",
         badKey,
         {"-platform", "offscreen", "-reverse", "--settings", "FILES/empty-key.json", "-style=fusion"},
         {},
         "peregra: settings file FILES/empty-key.json: key \"mapKitAPIKey\": empty value\n"},
        {"unknown option",
         badKey,
         {"--settings", "FILES/empty-key.json", "--verbose"},
         {},
         "peregra: unknown option --verbose\nTry 'peregra --help'.\n"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(files_.path());
        QProcess process;
        QProcessEnvironment env = environment();
        for (const auto& [name, value] : c.environment) {
            env.insert(name, expand(value, files_.path(), configHome()));
        }
        process.setProcessEnvironment(env);
        QStringList arguments;
        for (const QString& argument : c.arguments) {
            arguments << expand(argument, files_.path(), configHome());
        }
        process.start(QStringLiteral(PEREGRA_EXECUTABLE), arguments);
        // False if the program could not be started or is still running after 30 seconds; the test
        // then stops, as there is no exit status to check.
        ASSERT_TRUE(process.waitForFinished(30000));
        // Checked along with the code, because QProcess gives a meaningful exit code only after a
        // normal exit.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 2);
        const std::string err = process.readAllStandardError().toStdString();
        const std::string out = process.readAllStandardOutput().toStdString();
        EXPECT_EQ(peregraLines(err),
                  expand(QString::fromStdString(c.expectedStderr), files_.path(), configHome()).toStdString())
            << err;
        EXPECT_EQ(out, "");
        for (const std::string& key : keyValues) {
            EXPECT_EQ(err.find(key), std::string::npos);
        }
    }
}

// The configuration directory is empty and no settings are named, so help must work without a
// settings file, and without a display.
TEST_F(StartupProcessTest, HelpListsTheOptionsAndSucceeds) {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral(PEREGRA_EXECUTABLE), {"--help"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    const std::string out = process.readAllStandardOutput().toStdString();
    // rfind with position 0 can match only at the very start, so this means "begins with".
    EXPECT_EQ(out.rfind("Usage: peregra", 0), 0u) << out;
    EXPECT_NE(out.find("--settings FILE"), std::string::npos);
    EXPECT_NE(out.find("--data-dir DIR"), std::string::npos);
}

// The version of the build, before any settings are looked for (there are none here).
TEST_F(StartupProcessTest, VersionPrintsTheBuildsVersionAndSucceeds) {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral(PEREGRA_EXECUTABLE), {"--version"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    // The macro is a string literal joined to its neighbours, so a build version of 1.2.3 would
    // expect "peregra 1.2.3\n" and nothing else.
    EXPECT_EQ(process.readAllStandardOutput().toStdString(), "peregra " PEREGRA_VERSION "\n");
    EXPECT_EQ(process.readAllStandardError().toStdString(), "");
}

// The program does not end by itself here, so the test collects its output until the documents
// line appears, checks that it is still running, and then kills it.
TEST_F(StartupProcessTest, GoodSettingsStartTheApplicationOffscreenAndWriteTheDocumentsLine) {
    writeSettings(file("good.json"), goodSettings());
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral(PEREGRA_EXECUTABLE),
                  {"--settings", QString::fromStdString(file("good.json").string()), "--data-dir",
                   QString::fromStdString((files_.path() / "store").string())});
    ASSERT_TRUE(process.waitForStarted(30000));

    const std::string documentsLine = "file://" + (home_.path() / "Documents").string() + "\n";
    std::string out;
    QDeadlineTimer deadline(30000);
    // Output is gathered piece by piece, as the line may arrive split. Each wait lasts at most 100
    // ms, so the deadline and an early exit are noticed soon; an early exit then fails the check
    // after the loop.
    while (out.find(documentsLine) == std::string::npos && !deadline.hasExpired() &&
           process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput().toStdString();
    }
    // Still running: the application loop is up with its window.
    EXPECT_EQ(process.state(), QProcess::Running);
    process.kill();
    // Waiting for the end lets the last read pick up whatever was written before the kill. The
    // exit code is not checked, since a killed process has none of its own.
    process.waitForFinished(30000);
    out += process.readAllStandardOutput().toStdString();
    const std::string err = process.readAllStandardError().toStdString();

    EXPECT_EQ(out.rfind("No display found: running on Qt's offscreen platform\n" + documentsLine, 0), 0u)
        << out << err;
    for (const std::string& key : keyValues) {
        EXPECT_EQ(out.find(key), std::string::npos);
        EXPECT_EQ(err.find(key), std::string::npos);
    }
}

// QT_LOGGING_RULES in the environment silences the categories it names, and only those: the
// start-up's lines stay plain on standard output, with nothing of the category anywhere.
TEST_F(StartupProcessTest, LoggingRulesInTheEnvironmentSilenceStartUpLinesByCategory) {
    // Tells which of the two start-up lines must survive the rules; null rules leave the variable
    // unset.
    struct Case {
        const char* rules;
        bool offscreenLine;
        bool documentsLine;
    };
    // The rows show that the documents line belongs to peregra.app and the offscreen line to
    // peregra.ui at info level. A semicolon separates two rules, and the wildcard row silences
    // both lines.
    const std::vector<Case> cases = {
        {nullptr, true, true},
        {"peregra.app=false", true, false},
        {"peregra.ui.info=false", false, true},
        {"peregra.app.debug=true;peregra.ui=false", false, true},
        {"peregra.*=false", false, false},
    };
    writeSettings(file("good.json"), goodSettings());
    const std::string offscreenLine = "No display found: running on Qt's offscreen platform\n";
    const std::string documentsLine = "file://" + (home_.path() / "Documents").string() + "\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules == nullptr ? "no rules" : c.rules);
        QProcessEnvironment env = environment();
        if (c.rules != nullptr) env.insert("QT_LOGGING_RULES", c.rules);
        // Makes the program end by itself with status 0, so its complete output can be read
        // without killing it. All rows use the same store directory, so later runs start on one
        // that already exists.
        env.insert("PEREGRA_QUIT_AFTER_FIRST_PAINT", "1");
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(PEREGRA_EXECUTABLE),
                      {"--settings", QString::fromStdString(file("good.json").string()), "--data-dir",
                       QString::fromStdString((files_.path() / "store").string())});
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0);
        const std::string out = process.readAllStandardOutput().toStdString();
        const std::string err = process.readAllStandardError().toStdString();
        // With "peregra.app=false" this is the offscreen line alone. With both lines silenced it
        // is empty and matches any output, which is why the checks below are needed as well.
        const std::string expectedStart =
            (c.offscreenLine ? offscreenLine : std::string()) + (c.documentsLine ? documentsLine : std::string());
        EXPECT_EQ(out.rfind(expectedStart, 0), 0u) << out;
        // Looks through the whole output, so a silenced line that turns up later is caught too.
        EXPECT_EQ(out.find(offscreenLine) != std::string::npos, c.offscreenLine) << out;
        EXPECT_EQ(out.find(documentsLine) != std::string::npos, c.documentsLine) << out;
        if (!c.offscreenLine && !c.documentsLine) {
            EXPECT_EQ(out, "");
        }
        // A category name in the output would mean that lines carry a logging prefix instead of
        // being plain.
        for (const char* category : {"peregra.app", "peregra.ui"}) {
            EXPECT_EQ(out.find(category), std::string::npos) << out;
            EXPECT_EQ(err.find(category), std::string::npos) << err;
        }
        // Neither line may move to standard error, whether it is silenced or not.
        EXPECT_EQ(err.find("Documents"), std::string::npos) << err;
        EXPECT_EQ(err.find("No display found"), std::string::npos) << err;
    }
}

}  // namespace
}  // namespace peregra
