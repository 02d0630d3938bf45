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
    return fuzz::roundTripOneOf<DBUser, DBUserLogin, DBLoginRequest, DBLoginResponse, DBSignUpRequest,
                                DBSignUpResponse>(data, size);
}
