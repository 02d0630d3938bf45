// The nesting check that guards every parse of outside JSON: on any text that parses, it must
// agree with the deepest nesting the parser meets, so it neither lets deep text through nor
// refuses an answer that is within the limit.
#include <algorithm>
#include <cstddef>
#include <optional>

#include "FuzzSupport.h"

using namespace peregra;

namespace {

// The deepest nesting the parser meets, counting values a later duplicate key replaces.
std::optional<std::size_t> parsedDepthOf(std::string_view text) {
    std::size_t deepest = 0;
    const auto count = [&deepest](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        if (event == nlohmann::json::parse_event_t::object_start ||
            event == nlohmann::json::parse_event_t::array_start) {
            deepest = std::max(deepest, static_cast<std::size_t>(depth) + 1);
        }
        return true;
    };
    if (nlohmann::json::parse(text.begin(), text.end(), count, false).is_discarded()) return std::nullopt;
    return deepest;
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
    const auto parsed = parsedDepthOf(text);
    if (!parsed) return 0;
    const std::size_t depth = *parsed;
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
