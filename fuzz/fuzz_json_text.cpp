// The nesting check that guards every parse of outside JSON: on any text that parses, it must
// agree with the parsed value's real depth, so it neither lets deep text through nor refuses an
// answer that is within the limit.
#include <algorithm>
#include <cstddef>

#include "FuzzSupport.h"

using namespace peregra;

namespace {

std::size_t depthOf(const nlohmann::json& value) {
    if (!value.is_structured()) return 0;
    std::size_t deepest = 0;
    for (const auto& element : value) deepest = std::max(deepest, depthOf(element));
    return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::textOf(data, size);
    // The library stops at a NUL byte as if the text ended there; no JSON text holds one.
    if (text.find('\0') != std::string_view::npos) {
        fuzz::require(!platform::foundation::parseJsonText(text).ok(), "a text with a NUL byte is not JSON");
        return 0;
    }
    // Inputs are short (-max_len), so the unguarded parse is safe here.
    const nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) return 0;
    const std::size_t depth = depthOf(value);
    fuzz::require(platform::foundation::jsonNestingWithin(text, depth), "text within its depth passes");
    if (depth > 0) {
        fuzz::require(!platform::foundation::jsonNestingWithin(text, depth - 1),
                      "text one level too deep fails");
    }
    fuzz::require(
        platform::foundation::parseJsonText(text).ok() == (depth <= platform::foundation::kMaxJsonDepth),
        "parsing refuses exactly the text nested beyond the limit");
    return 0;
}
