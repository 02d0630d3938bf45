#pragma once

#include <functional>
#include <string_view>

namespace peregra::platform::foundation {

// Writes one plain line to the diagnostic output (standard output), with no level and no
// decoration. Callers pass whole events; a line break inside the text is written as a blank so
// that one event always stays one line. Safe to call from any thread.
void diagnostic(std::string_view line);

// Sends every later diagnostic line to `sink` instead of standard output until the returned
// guard is destroyed. Used where a program needs to see what it reported (tests among them).
class DiagnosticCapture {
public:
    explicit DiagnosticCapture(std::function<void(std::string_view)> sink);
    ~DiagnosticCapture();
    DiagnosticCapture(const DiagnosticCapture&) = delete;
    DiagnosticCapture& operator=(const DiagnosticCapture&) = delete;

private:
    std::function<void(std::string_view)> previous_;
};

}  // namespace peregra::platform::foundation
