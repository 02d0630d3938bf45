// The account records: users, profiles, log-in and sign-up requests and answers.
#include "FuzzSupport.h"
#include "model/DBLoginRequest.h"
#include "model/DBLoginResponse.h"
#include "model/DBSignUpRequest.h"
#include "model/DBSignUpResponse.h"
#include "model/DBUser.h"
#include "model/DBUserLogin.h"

using namespace peregra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t which = fuzz::selectorOf(data, size, 6);
    const auto text = fuzz::textOf(data, size).substr(size > 0 ? 1 : 0);
    fuzz::withJson(text, [which](const nlohmann::json& json) {
        switch (which) {
            case 0:
                fuzz::decodeAndRoundTrip<DBUser>(json);
                break;
            case 1:
                fuzz::decodeAndRoundTrip<DBUserLogin>(json);
                break;
            case 2:
                fuzz::decodeAndRoundTrip<DBLoginRequest>(json);
                break;
            case 3:
                fuzz::decodeAndRoundTrip<DBLoginResponse>(json);
                break;
            case 4:
                fuzz::decodeAndRoundTrip<DBSignUpRequest>(json);
                break;
            default:
                fuzz::decodeAndRoundTrip<DBSignUpResponse>(json);
                break;
        }
    });
    return 0;
}
