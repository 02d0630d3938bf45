// The settings file's text: every failure is one line that names the file and quotes no value,
// never a crash.
#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "shell/AppSettings.h"

using namespace peregra;

namespace {

constexpr const char* keyNames[] = {
    "routeServerBaseURL",       "mapKitAPIKey",         "placesAPIKey", "googleDirectionAPIKey",
    "directionsServiceBaseURL", "navigationLinkBaseURL"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto settings = AppSettings::parse(fuzz::textOf(data, size), "fuzz/settings.json");
    if (settings.ok()) {
        for (const std::string* address : {&settings->routeServerBaseURL, &settings->directionsServiceBaseURL,
                                           &settings->navigationLinkBaseURL}) {
            fuzz::require(AppSettings::addressProblem(*address).empty(),
                          "an accepted address passes the check");
        }
        return 0;
    }
    const std::string& message = settings.error();
    fuzz::require(message.rfind("settings file fuzz/settings.json: ", 0) == 0, "the message names the file");
    fuzz::require(message.find('\n') == std::string::npos, "the message is one line");
    // No value of the file reaches the message. Checked for long letter-and-digit values, which
    // no fixed wording of a message holds unless they are part of a key's name.
    auto json = platform::foundation::parseJsonText(fuzz::textOf(data, size));
    if (!json.ok() || !json.value().is_object()) return 0;
    for (const auto& [key, value] : json.value().items()) {
        if (!value.is_string()) continue;
        const std::string& text = value.get_ref<const std::string&>();
        const bool plain = text.size() >= 12 && std::all_of(text.begin(), text.end(), [](char c) {
                               return std::isalnum(static_cast<unsigned char>(c)) != 0;
                           });
        const bool inAKeyName =
            std::any_of(std::begin(keyNames), std::end(keyNames), [&text](const char* name) {
                return std::string_view(name).find(text) != std::string_view::npos;
            });
        if (plain && !inAKeyName)
            fuzz::require(message.find(text) == std::string::npos, "no value is quoted");
    }
    return 0;
}
