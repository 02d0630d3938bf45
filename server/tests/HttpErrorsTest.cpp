/*
 * Sends bad requests to a running server and checks that each is answered with the right status
 * and a JSON body holding a single error text. A table of cases covers unknown paths, wrong
 * methods, undecodable paths and unacceptable bodies, and a separate test checks the wording for a
 * wrong method. One server takes the whole table in turn, so a refusal must also leave it able to
 * answer the next case.
 */
#include <gtest/gtest.h>

#include "AccountCallsSupport.h"
#include "ServerFixture.h"

using namespace peregra;
using namespace peregra::test;

namespace {

TEST(HttpErrors, AreAnsweredAsJsonWithTheirStatus) {
    RunningServer server;
    struct Case {
        const char* name;
        std::string method;
        std::string path;
        std::string body;
        int status;
    };
    // The NUL bytes are added as characters to a std::string, because a plain C string would end
    // at the first one and the rest would never be sent. The last body is 1024 * 1024 + 1 =
    // 1048577 spaces, one byte over 1 MiB, and is refused for its size with 413 rather than as bad
    // JSON with 400.
    const std::vector<Case> cases = {
        {"unknown path", "GET", "/api/nothing", "", 404},
        {"root", "GET", "/", "", 404},
        {"a known path one level deeper", "GET", "/api/profile/home/more", "", 404},
        {"wrong method", "GET", "/api/auth/login", "", 405},
        {"wrong method on a path with values", "DELETE", "/api/places/20/1", "", 405},
        {"not UTF-8 once decoded", "GET", "/api/places/title/%FF", "", 400},
        {"a control character", "GET", "/api/places/title/%00", "", 400},
        {"body not JSON", "POST", "/api/accounts", "userName=anna", 400},
        {"JSON with trailing text", "POST", "/api/auth/login", R"({"userName": "a", "password": "b"} x)",
         400},
        {"JSON followed by a NUL byte and more", "POST", "/api/auth/login",
         std::string(R"({"userName":"n","password":"x"})") + '\0' + "junk", 400},
        {"a NUL byte inside a string", "POST", "/api/auth/login",
         std::string(R"({"userName":"n)") + '\0' + R"(","password":"x"})", 400},
        {"a member twice", "POST", "/api/accounts",
         R"({"userName": "a", "userName": "b", "password": "p", "email": "", "name": "", "surname": ""})",
         400},
        {"nested too deeply", "POST", "/api/accounts", std::string(100, '[') + std::string(100, ']'), 400},
        {"a field of the wrong type", "POST", "/api/accounts",
         R"({"userName": 5, "password": "p", "email": "", "name": "", "surname": ""})", 400},
        {"body too large", "POST", "/api/accounts", std::string(1024 * 1024 + 1, ' '), 413},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto raw =
            exchange(c.method, server.baseURL() + c.path, c.body, {{"Content-Type", "application/json"}});
        // Without an answer there is no status or body to judge, so the test stops here and shows
        // the transport error.
        ASSERT_TRUE(raw.received) << raw.transportError.value_or("");
        EXPECT_EQ(raw.statusCode, c.status);
        EXPECT_EQ(raw.mimeType, "application/json");
        // Login reports its errors under a key of its own, but only for POST: the GET to the same
        // path is refused with 405 under the ordinary "error" key.
        const auto key = c.path == "/api/auth/login" && c.method == "POST" ? "login failure" : "error";
        EXPECT_EQ(errorTexts(raw.body, key).size(), 1u) << raw.body;
    }
    // None of the refused sign-ups made an account.
    EXPECT_FALSE(logIn(server.baseURL(), "a", "p").ok());
}

TEST(HttpErrors, WrongMethodNamesTheMethodsThePathTakes) {
    RunningServer server;
    auto raw = exchange("GET", server.baseURL() + "/api/profile/addplace");
    EXPECT_EQ(raw.statusCode, 405);
    EXPECT_EQ(errorTexts(raw.body), std::vector<std::string>{"This address takes POST."});
}

}  // namespace
