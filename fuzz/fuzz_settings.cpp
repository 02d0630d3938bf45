// The settings file's text: every failure is one line that names the file, never a crash.
#include <string>

#include "FuzzSupport.h"
#include "shell/AppSettings.h"

using namespace peregra;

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
    return 0;
}
