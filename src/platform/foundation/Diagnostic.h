#pragma once

#include <QtCore/qlogging.h>

#include <functional>
#include <string_view>

class QLoggingCategory;

namespace peregra::platform::foundation {

// Writes one plain line to the diagnostic output (standard output), with no level, no category
// and no decoration. Callers pass whole events; a line break inside the text is written as a
// blank so that one event always stays one line. Safe to call from any thread.
//
// Every line belongs to a category: each piece of the platform and each folder of the program
// declares one for its own lines (Q_LOGGING_CATEGORY with QtInfoMsg as the lowest level shown
// by default). The line is written only when its category is enabled for `level` under the
// logging rules in force (QT_LOGGING_RULES, QLoggingCategory::setFilterRules), so rules silence
// or add categories as they do Qt's own:
//   QtInfoMsg     an event (the default level);
//   QtWarningMsg  a failure ("Error: ..."); "peregra.*.info=false" keeps just these;
//   QtDebugMsg    chattier lines, off until a rule turns them on ("peregra.net.debug=true");
//   QtFatalMsg    why the process is about to stop: written whatever the rules say (the caller
//                 stops the process itself).
// The lines are written here, not through Qt's message handler: Qt's handler writes to
// standard error with its own pattern, and a handler of ours would change how Qt's own
// messages reach whoever installs one.
void diagnostic(const QLoggingCategory& category, std::string_view line);
void diagnostic(const QLoggingCategory& category, QtMsgType level, std::string_view line);

// Sends every later diagnostic line that its category lets through to `sink` instead of
// standard output until the returned guard is destroyed. Used where a program needs to see what
// it reported (tests among them).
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
