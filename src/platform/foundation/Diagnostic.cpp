/*
 * Turns an event into one line and hands it to the current sink, or to standard output when no
 * sink is set. One mutex guards the sink and is held during delivery, so lines from several
 * threads do not mix. A sink must therefore not report a diagnostic itself or create or destroy a
 * capture, as the mutex is not recursive.
 */
#include "platform/foundation/Diagnostic.h"

#include <QLoggingCategory>

#include <cstdio>
#include <mutex>
#include <string>

namespace peregra::platform::foundation {

namespace {

std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(std::string_view)>& currentSink() {
    static std::function<void(std::string_view)> sink;
    return sink;
}

}  // namespace

void diagnostic(const QLoggingCategory& category, std::string_view line) {
    diagnostic(category, QtInfoMsg, line);
}

void diagnostic(const QLoggingCategory& category, QtMsgType level, std::string_view line) {
    if (!category.isEnabled(level)) return;
    std::string text(line);
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    std::lock_guard lock(sinkMutex());
    if (auto& sink = currentSink()) {
        sink(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

DiagnosticCapture::DiagnosticCapture(std::function<void(std::string_view)> sink) {
    std::lock_guard lock(sinkMutex());
    previous_ = std::move(currentSink());
    currentSink() = std::move(sink);
}

// Each guard puts back the sink it found, so nested guards must end in reverse order of creation.
DiagnosticCapture::~DiagnosticCapture() {
    std::lock_guard lock(sinkMutex());
    currentSink() = std::move(previous_);
}

}  // namespace peregra::platform::foundation
