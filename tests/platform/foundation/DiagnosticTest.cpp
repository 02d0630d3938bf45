// Which diagnostic lines the logging rules let through, and what reaches standard output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QLoggingCategory>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/foundation/Diagnostic.h"
#include "support/DiagnosticLines.h"
#include "support/LoggingRules.h"
#include "support/TempDir.h"

namespace peregra::platform::foundation {
namespace {

// Declared as every piece and folder declares its own.
Q_LOGGING_CATEGORY(lcSubject, "peregra.subject", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNeighbour, "peregra.neighbour", QtInfoMsg)

TEST(Diagnostic, TheRulesDecideWhichLevelsOfACategoryAreWritten) {
    // `written` lists, in call order, those of the five texts below that get through under
    // `rules`, where a semicolon separates one rule from the next.
    struct Case {
        const char* rules;
        std::vector<std::string> written;
    };
    // Both categories start at info level, so without rules only "debug" is dropped. "fatal" gets
    // through even when its category is switched off. In the last row the later, narrower rule
    // wins over *.debug=true, so "debug" stays out.
    const std::vector<Case> cases = {
        {"", {"info", "warning", "fatal", "neighbour"}},
        {"peregra.subject=false", {"fatal", "neighbour"}},
        {"peregra.subject.debug=true", {"debug", "info", "warning", "fatal", "neighbour"}},
        {"peregra.*.info=false", {"warning", "fatal"}},
        {"peregra.subject.warning=false;peregra.neighbour=false", {"info", "fatal"}},
        {"*.debug=true;peregra.subject.debug=false", {"info", "warning", "fatal", "neighbour"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules);
        // The rules must be in force before the first diagnostic() call, and both objects are made
        // anew for each case so that no rule or line carries over.
        test::LoggingRules rules(QString::fromUtf8(c.rules));
        test::DiagnosticLines captured;
        diagnostic(lcSubject(), QtDebugMsg, "debug");
        // Without a level the line counts as info, which is why peregra.*.info=false drops both
        // this line and "neighbour".
        diagnostic(lcSubject(), "info");
        diagnostic(lcSubject(), QtWarningMsg, "warning");
        diagnostic(lcSubject(), QtFatalMsg, "fatal");
        diagnostic(lcNeighbour(), "neighbour");
        EXPECT_EQ(captured.lines(), c.written);
    }
}

// An unreadable file yields a marker and not an empty string, because an empty string is just what
// the test expects of standard error.
std::string contents(const std::filesystem::path& file) {
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) return "<unreadable>";
    return in.readAll().toStdString();
}

// Standard output and standard error go to files while it lives.
class StandardStreamsToFiles {
public:
    explicit StandardStreamsToFiles(const test::TempDir& directory)
        : out_(directory.file("out")), err_(directory.file("err")) {
        redirect(STDOUT_FILENO, stdout, out_, savedOut_);
        redirect(STDERR_FILENO, stderr, err_, savedErr_);
    }
    ~StandardStreamsToFiles() { restore(); }
    // May run twice, once from the test and once from the destructor. The second run finds both
    // descriptors at -1 and does nothing.
    void restore() {
        putBack(STDOUT_FILENO, stdout, savedOut_);
        putBack(STDERR_FILENO, stderr, savedErr_);
    }
    std::string out() const { return contents(out_); }
    std::string err() const { return contents(err_); }

private:
    // Flushing first sends text already buffered to the old destination. The duplicate in `saved`
    // keeps that destination open, and once dup2 has pointed `fd` at the file, the descriptor from
    // fopen is no longer needed and can be closed.
    static void redirect(int fd, std::FILE* stream, const std::filesystem::path& file, int& saved) {
        std::fflush(stream);
        saved = ::dup(fd);
        std::FILE* opened = std::fopen(file.c_str(), "wb");
        ::dup2(::fileno(opened), fd);
        std::fclose(opened);
    }
    static void putBack(int fd, std::FILE* stream, int& saved) {
        if (saved < 0) return;
        // Text still in the stdio buffer belongs to the file, so it is flushed before the
        // descriptor is switched back.
        std::fflush(stream);
        ::dup2(saved, fd);
        ::close(saved);
        saved = -1;
    }
    std::filesystem::path out_;
    std::filesystem::path err_;
    // -1 means that nothing is saved, so there is nothing to put back.
    int savedOut_ = -1;
    int savedErr_ = -1;
};

// Whatever the level or category, a line that is written is the text alone, byte for byte, on
// standard output: no category, no level, nothing of Qt's message pattern, nothing on standard
// error.
TEST(Diagnostic, AWrittenLineIsThePlainTextOnStandardOutput) {
    test::TempDir directory;
    StandardStreamsToFiles streams(directory);
    diagnostic(lcSubject(), QtWarningMsg, "Error: the answer is not JSON (HTTP status 503)");
    diagnostic(lcNeighbour(), "Location status is OK.");
    diagnostic(lcSubject(), QtDebugMsg, "not written by default");
    // Each line break character becomes one space, so \n gives one and \r\n gives two. The bytes
    // \xff\xfe are not valid UTF-8 and must come through unchanged, which a detour through QString
    // would not ensure.
    diagnostic(lcSubject(), QtFatalMsg, "one\nevent\r\n\xff\xfe kept as bytes");
    // Restoring flushes the captured text into the files before they are read. It also has to come
    // before the checks, as gtest prints its failures to standard output.
    streams.restore();
    EXPECT_EQ(streams.out(),
              "Error: the answer is not JSON (HTTP status 503)\n"
              "Location status is OK.\n"
              "one event  \xff\xfe kept as bytes\n");
    EXPECT_EQ(streams.err(), "");
}

}  // namespace
}  // namespace peregra::platform::foundation
