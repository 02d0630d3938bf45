#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Diagnostic.h"

namespace peregra::test {

// Collects the diagnostic lines written while it lives.
class DiagnosticLines {
public:
    DiagnosticLines() : capture_([this](std::string_view line) { lines_.emplace_back(line); }) {}
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    platform::foundation::DiagnosticCapture capture_;
};

}  // namespace peregra::test
