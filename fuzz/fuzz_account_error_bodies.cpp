// The error bodies of a failed log-in or sign-up: an object of lists of texts, read for one key.
#include "FuzzSupport.h"
#include "api/CallSupport.h"

using namespace peregra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::textOf(data, size);
    for (const char* key : {"login failure", "DuplicateUserName"}) {
        const auto joined = callSupport::joinedErrorTexts(text, key);
        if (!joined) continue;
        // Only a body that is JSON gives texts, and then the texts are the key's list, joined.
        auto json = platform::foundation::parseJsonText(text);
        fuzz::require(json.ok() && json.value().is_object(), "texts come only from a JSON object");
        const auto& list = json.value().at(key);
        std::string expected;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0) expected += "\n";
            expected += list[i].get<std::string>();
        }
        fuzz::require(!list.empty() && *joined == expected, "the message is the key's texts joined");
    }
    return 0;
}
