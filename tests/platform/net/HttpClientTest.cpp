#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/HttpClient.h"
#include "support/AwaitCompletion.h"
#include "support/DiagnosticLines.h"
#include "support/FaultyHttpServer.h"
#include "support/LoggingRules.h"
#include "support/StubHttpServer.h"

using namespace std::chrono_literals;
using peregra::platform::foundation::Result;
using peregra::platform::net::HttpClient;
using peregra::platform::net::HttpRequest;
using peregra::platform::net::HttpResponse;
using peregra::platform::net::JsonAnswer;
using peregra::platform::net::JsonText;
using peregra::platform::net::notJsonFailure;
using peregra::test::awaitCompletion;
using peregra::test::StubAnswer;
using peregra::test::StubHttpServer;
using peregra::test::StubRequest;

namespace {

HttpResponse sendAndWait(HttpRequest request) {
    auto outcome = awaitCompletion<HttpResponse>([&](auto completion) {
        HttpClient::shared().send(std::move(request), [completion](const HttpResponse& r) { completion(r); });
    });
    return outcome.value_or(HttpResponse{});
}

Result<JsonAnswer> sendForJsonAndWait(HttpRequest request) {
    auto outcome = awaitCompletion<Result<JsonAnswer>>(
        [&](auto completion) { HttpClient::shared().sendForJson(std::move(request), completion); });
    return outcome.value_or(Result<JsonAnswer>::failure("no completion"));
}

Result<JsonText> sendForJsonTextAndWait(HttpRequest request) {
    auto outcome = awaitCompletion<Result<JsonText>>(
        [&](auto completion) { HttpClient::shared().sendForJsonText(std::move(request), completion); });
    return outcome.value_or(Result<JsonText>::failure("no completion"));
}

class HttpClientTest : public ::testing::Test {
protected:
    StubHttpServer server;

    HttpRequest requestTo(const std::string& path) const {
        HttpRequest request;
        request.url = server.baseURL() + path;
        return request;
    }
};

TEST_F(HttpClientTest, DeliversStatusMimeTypeAndBodyOfEveryAnswer) {
    struct Case {
        const char* name;
        StubAnswer answer;
        std::string mimeType;
    };
    std::vector<Case> cases = {
        {"json", StubAnswer::json(R"({"a": [1, 2]})"), "application/json"},
        {"parameters dropped",
         [] {
             auto a = StubAnswer::json("[]", 201);
             a.contentType = "Application/JSON; charset=utf-8";
             return a;
         }(),
         "application/json"},
        {"not found", StubAnswer::text("missing", 404), "text/plain"},
        {"server error", StubAnswer::json(R"({"error": "x"})", 500), "application/json"},
        {"unauthorised, empty",
         [] {
             auto a = StubAnswer::json("", 401);
             a.contentType.clear();
             return a;
         }(),
         ""},
        {"binary body",
         [] {
             auto a = StubAnswer::text(std::string("\x89PNG\r\n\0\xff", 8));
             a.contentType = "image/png";
             return a;
         }(),
         "image/png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.enqueue(c.answer);
        const HttpResponse response = sendAndWait(requestTo("/answer"));
        EXPECT_TRUE(response.received);
        EXPECT_FALSE(response.transportError.has_value()) << response.transportError.value_or("");
        EXPECT_EQ(response.statusCode, c.answer.status);
        EXPECT_EQ(response.mimeType, c.mimeType);
        EXPECT_EQ(response.body, c.answer.body);
    }
}

TEST_F(HttpClientTest, SendsMethodTargetHeadersAndBodyExactlyAsWritten) {
    HttpRequest request = requestTo("//api/route/40/7?q=%2F%20x&n=1");
    request.method = "POST";
    request.headers = {{"content-type", "application/json"},
                       {"Authorization", "Bearer abc.DEF-123"},
                       {"X-MiXeD-Case", "kept"}};
    request.body = "[{\"title\": \"Пушкинская\", \"n\": 1}]";
    server.enqueue(StubAnswer::json("{}"));

    const HttpResponse response = sendAndWait(request);
    ASSERT_FALSE(response.transportError.has_value()) << *response.transportError;
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const StubRequest& arrived = requests[0];
    EXPECT_EQ(arrived.method, "POST");
    EXPECT_EQ(arrived.target, "//api/route/40/7?q=%2F%20x&n=1");
    EXPECT_EQ(arrived.body, request.body);
    for (const auto& [name, value] : request.headers) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(arrived.hasHeaderSpelled(name));
        EXPECT_EQ(arrived.headerCount(name), 1u);
        EXPECT_EQ(arrived.header(name), value);
    }
}

TEST_F(HttpClientTest, KeepsEveryAddressUnnormalised) {
    const std::vector<std::string> targets = {
        "//api/route",
        "/api/places/title/a%20b%2Fc%3F%D0%9F%D1%83",
        "/api/places/tag/trending",
        "/a//b///c/",
        "///three/slashes",
        "/dots.in.names/..x/x../.hidden",
    };
    for (const auto& target : targets) {
        SCOPED_TRACE(target);
        server.enqueue(StubAnswer::json("1"));
        const HttpResponse response = sendAndWait(requestTo(target));
        EXPECT_FALSE(response.transportError.has_value());
        const auto requests = server.requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().target, target);
        EXPECT_EQ(requests.back().method, "GET");
    }
}

TEST_F(HttpClientTest, AddsNoSecondContentTypeAndNoneToAGet) {
    HttpRequest post = requestTo("/post");
    post.method = "POST";
    post.headers = {{"Content-Type", "application/json"}};
    post.body = "{}";
    server.enqueue(StubAnswer::json("{}"));
    sendAndWait(post);
    server.enqueue(StubAnswer::json("{}"));
    sendAndWait(requestTo("/get"));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].headerCount("content-type"), 1u);
    EXPECT_TRUE(requests[0].hasHeaderSpelled("Content-Type"));
    EXPECT_EQ(requests[1].headerCount("content-type"), 0u);
    EXPECT_EQ(requests[1].headerCount("authorization"), 0u);
    EXPECT_EQ(requests[1].body, "");
}

TEST_F(HttpClientTest, TransferFailuresAreTransportErrors) {
    struct Case {
        const char* name;
        std::string url;
        std::chrono::milliseconds timeout;
        std::optional<StubAnswer> answer;
    };
    StubAnswer slow = StubAnswer::json("{}");
    slow.delay = 5s;
    const std::vector<Case> cases = {
        {"closed port", StubHttpServer::closedPortURL() + "/x", 60s, std::nullopt},
        {"time-out", server.baseURL() + "/slow", 200ms, slow},
        {"dropped connection", server.baseURL() + "/drop", 60s, StubAnswer::dropped()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.answer) server.enqueue(*c.answer);
        const std::size_t before = server.requestCount();
        HttpRequest request;
        request.url = c.url;
        request.timeout = c.timeout;
        const HttpResponse response = sendAndWait(request);
        EXPECT_TRUE(response.transportError.has_value());
        if (c.answer) {
            EXPECT_EQ(server.requestCount(), before + 1) << "sent once, not retried";
        }

        // The JSON call turns the same failures into a failure.
        if (c.answer) server.enqueue(*c.answer);
        const auto json = sendForJsonAndWait(request);
        EXPECT_FALSE(json.ok());
    }
}

TEST_F(HttpClientTest, RefusesBadAddressesWithoutSending) {
    const std::vector<std::string> urls = {
        "",
        "not a url",
        "file:///etc/passwd",
        "ftp://127.0.0.1:" + std::to_string(server.port()) + "/x",
        "http://",
        "http://127.0.0.1:" + std::to_string(server.port()) + "/a b",
        "http://127.0.0.1:" + std::to_string(server.port()) + "/%zz",
        // Would be resolved to another address before sending.
        "http://127.0.0.1:" + std::to_string(server.port()) + "/api/places/title/..",
        "http://127.0.0.1:" + std::to_string(server.port()) + "/api/./x",
        "http://127.0.0.1:" + std::to_string(server.port()) + "/api/%2E%2E",
    };
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        HttpRequest request;
        request.url = url;
        const HttpResponse response = sendAndWait(request);
        EXPECT_FALSE(response.received);
        ASSERT_TRUE(response.transportError.has_value());
        EXPECT_EQ(response.transportError->find(url.empty() ? "\x01" : url), std::string::npos)
            << "the description does not quote the address";
        EXPECT_FALSE(sendForJsonAndWait(request).ok());
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

// One debug line per exchange, off by default: method, the address without user information,
// query or fragment (where passwords and keys travel), and how the exchange ended.
TEST_F(HttpClientTest, WritesOneLinePerExchangeWhenItsDebugLinesAreOn) {
    struct Case {
        const char* name;
        std::string method;
        std::string url;
        std::optional<StubAnswer> answer;
        std::string lineStart;
    };
    const std::string port = std::to_string(server.port());
    const std::string closed = StubHttpServer::closedPortURL();
    const std::vector<Case> cases = {
        {"answered",
         "GET",
         "http://user:pass-of-the-test@127.0.0.1:" + port + "/api/route/50/5?key=key-of-the-test#there",
         StubAnswer::json("[]"),
         "GET http://127.0.0.1:" + port + "/api/route/50/5: HTTP status 200 ("},
        {"an error status", "POST", server.baseURL() + "/api/login", StubAnswer::json("{}", 401),
         "POST " + server.baseURL() + "/api/login: HTTP status 401 ("},
        {"refused connection", "GET", closed + "/x?key=key-of-the-test", std::nullopt,
         "GET " + closed + "/x: the connection was refused ("},
        {"not sent", "GET", "ftp://127.0.0.1:" + port + "/x", std::nullopt,
         "GET ftp://127.0.0.1:" + port + "/x: not sent: only http and https addresses are sent (0 ms)"},
        {"not an address", "GET", "http://127.0.0.1:" + port + "/a b?key=key-of-the-test", std::nullopt,
         "GET an invalid address: not sent: the address is not a valid URL (0 ms)"},
    };
    peregra::test::LoggingRules rules("peregra.net.debug=true");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.answer) server.enqueue(*c.answer);
        peregra::test::DiagnosticLines lines;
        HttpRequest request;
        request.method = c.method;
        request.url = c.url;
        request.headers = {{"Authorization", "Bearer token-of-the-test"}};
        sendAndWait(request);
        ASSERT_EQ(lines.lines().size(), 1u);
        const std::string& line = lines.lines()[0];
        EXPECT_EQ(line.rfind(c.lineStart, 0), 0u) << line;
        EXPECT_TRUE(line.ends_with(" ms)")) << line;
        for (const char* secret : {"pass-of-the-test", "key-of-the-test", "token-of-the-test", "there"}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

TEST_F(HttpClientTest, WritesNoLineForAnExchangeByDefault) {
    server.enqueue(StubAnswer::json("[]"));
    peregra::test::DiagnosticLines lines;
    EXPECT_EQ(sendAndWait(requestTo("/api/places/20/1")).statusCode, 200);
    EXPECT_TRUE(sendAndWait(requestTo("/api/./x")).transportError.has_value());
    EXPECT_EQ(lines.lines(), std::vector<std::string>{});
}

TEST_F(HttpClientTest, RefusesHeadersWithLineBreaksOrControlCharacters) {
    HttpRequest request = requestTo("/x");
    request.headers = {{"X-Test", "a\r\nInjected: yes"}};
    EXPECT_TRUE(sendAndWait(request).transportError.has_value());
    request.headers = {{"Bad Name", "a"}};
    EXPECT_TRUE(sendAndWait(request).transportError.has_value());
    for (const std::string& value :
         {std::string("a\vb"), std::string("a\x7f"), std::string("a\x01"), std::string("a\0b", 3)}) {
        request.headers = {{"Authorization", "Bearer " + value}};
        EXPECT_TRUE(sendAndWait(request).transportError.has_value());
    }
    EXPECT_EQ(server.requestCount(), 0u);
    // A tab is a blank of a header value.
    request.headers = {{"X-Test", "a\tb"}};
    server.enqueue(StubAnswer::json("{}"));
    EXPECT_FALSE(sendAndWait(request).transportError.has_value());
}

TEST_F(HttpClientTest, JsonCallAcceptsAnyTopLevelValueWhateverTheStatus) {
    struct Case {
        std::string body;
        int status;
        bool json;
    };
    const std::vector<Case> cases = {
        {"42", 200, true},     {"\"text\"", 200, true},
        {"null", 200, true},   {R"({"errors": ["x"]})", 400, true},
        {"[1, 2", 200, false}, {"<html>oops</html>", 500, false},
        {"", 200, false},      {std::string("{}\0<html>", 8), 200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        server.enqueue(StubAnswer::json(c.body, c.status));
        const auto outcome = sendForJsonAndWait(requestTo("/json"));
        ASSERT_EQ(outcome.ok(), c.json) << (outcome.ok() ? "" : outcome.error());
        if (!c.json) continue;
        EXPECT_EQ(outcome->statusCode, c.status);
        EXPECT_EQ(outcome->body, c.body);
        EXPECT_EQ(outcome->value, nlohmann::json::parse(c.body));
    }
}

TEST_F(HttpClientTest, CallFromAnotherThreadCompletesOnTheMainThread) {
    server.enqueue(StubAnswer::json("7"));
    auto outcome = awaitCompletion<HttpResponse>([&](auto completion) {
        std::thread worker([&] {
            HttpClient::shared().send(requestTo("/thread"),
                                      [completion](const HttpResponse& r) { completion(r); });
        });
        worker.join();
    });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->body, "7");
}

}  // namespace

namespace {

TEST_F(HttpClientTest, FollowsRedirectsOnlyWithinTheSameServer) {
    StubHttpServer other;
    StubAnswer here = StubAnswer::text("moved", 302);
    here.headers = {{"Location", server.baseURL() + "/moved-here"}};
    server.answerTarget("/start-here", here);
    server.answerTarget("/moved-here", StubAnswer::json("\"arrived\""));
    StubAnswer away = StubAnswer::text("moved", 302);
    away.headers = {{"Location", other.baseURL() + "/elsewhere"}};
    server.answerTarget("/start-away", away);
    other.enqueue(StubAnswer::json("\"leaked\""));

    HttpRequest request = requestTo("/start-here");
    request.headers = {{"Authorization", "Bearer secret"}};
    const HttpResponse followed = sendAndWait(request);
    EXPECT_EQ(followed.statusCode, 200);
    EXPECT_EQ(followed.body, "\"arrived\"");

    request.url = server.baseURL() + "/start-away";
    const HttpResponse stopped = sendAndWait(request);
    EXPECT_NE(stopped.body, "\"leaked\"");
    EXPECT_EQ(stopped.transportError, "the server redirected the request elsewhere");
    EXPECT_EQ(other.requestCount(), 0u) << "the token must not travel to another server";

    // Following a 307 would send the body a second time.
    StubAnswer again = StubAnswer::text("moved", 307);
    again.headers = {{"Location", server.baseURL() + "/moved-here"}};
    server.answerTarget("/post-here", again);
    const std::size_t before = server.requestCount();
    HttpRequest post = requestTo("/post-here");
    post.method = "POST";
    post.headers = {{"Content-Type", "application/json"}};
    post.body = "{}";
    const HttpResponse resent = sendAndWait(post);
    EXPECT_TRUE(resent.transportError.has_value());
    EXPECT_EQ(server.requestCount(), before + 1);
}

}  // namespace

namespace {

using peregra::test::FaultyHttpServer;

// Qt's HTTP stack sends a request again when the connection drops before an answer; the
// server then acts twice on one call (two removals, two sign-ups).
TEST(HttpClientFaultTest, ACallReachesTheServerAtMostOnceWhenTheConnectionIsReset) {
    struct Case {
        const char* method;
        std::string body;
    };
    for (const Case& c : {Case{"POST", R"({"id": "p1"})"}, Case{"GET", ""}, Case{"PUT", "{}"},
                          Case{"DELETE", ""}, Case{"PATCH", "[]"}}) {
        SCOPED_TRACE(c.method);
        FaultyHttpServer server(FaultyHttpServer::Fault::resetBeforeAnswer);
        HttpRequest request;
        request.method = c.method;
        request.url = server.baseURL() + "/api/profile/removeplace";
        request.headers = {{"Content-Type", "application/json"}};
        request.body = c.body;
        const HttpResponse response = sendAndWait(request);
        EXPECT_FALSE(response.received);
        ASSERT_TRUE(response.transportError.has_value());
        EXPECT_EQ(*response.transportError, "the server closed the connection");
        // Give a late second attempt time to arrive.
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(server.requestCount(), 1u);
    }
}

// The idle time-out alone never fires while bytes keep coming.
TEST(HttpClientFaultTest, AnAnswerDrippingInEndsAtTheCallsDeadline) {
    FaultyHttpServer server(FaultyHttpServer::Fault::dripAnswer, 20ms);
    HttpRequest request;
    request.url = server.baseURL() + "/api/places/20/1";
    request.timeout = 5s;
    request.deadline = 500ms;
    const auto started = std::chrono::steady_clock::now();
    const HttpResponse response = sendAndWait(request);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(response.transportError.has_value());
    EXPECT_EQ(*response.transportError, "the request timed out");
    EXPECT_EQ(response.body, "");
    EXPECT_LT(took, 4s) << "ended by the deadline, not the idle time-out";
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST(HttpClientFaultTest, AnAnswerLargerThanTheLimitFailsAsItArrives) {
    StubHttpServer stub;
    struct Case {
        const char* name;
        std::size_t bodyBytes;
        std::size_t limit;
        bool taken;
    };
    for (const Case& c :
         {Case{"at the limit", 100'000, 100'000, true}, Case{"one byte over", 100'001, 100'000, false},
          Case{"far over", 3'000'000, 100'000, false}}) {
        SCOPED_TRACE(c.name);
        stub.enqueue(StubAnswer::json('"' + std::string(c.bodyBytes - 2, 'x') + '"'));
        HttpRequest request;
        request.url = stub.baseURL() + "/big";
        request.maxBodyBytes = c.limit;
        const HttpResponse response = sendAndWait(request);
        if (c.taken) {
            EXPECT_FALSE(response.transportError.has_value());
            EXPECT_EQ(response.body.size(), c.bodyBytes);
        } else {
            ASSERT_TRUE(response.transportError.has_value());
            EXPECT_EQ(*response.transportError, "the answer is larger than 100000 bytes");
            EXPECT_EQ(response.body, "");
        }
    }

    // With the default limit, an answer announcing 17 MB is refused when its head arrives, not
    // after 17 MB have been read (the drip would take hours).
    FaultyHttpServer dripping(FaultyHttpServer::Fault::dripAnswer, 10ms, 17 * 1024 * 1024);
    HttpRequest request;
    request.url = dripping.baseURL() + "/big";
    const auto outcome = sendForJsonAndWait(request);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), "the answer is larger than 16777216 bytes");
}

// The text call fails as the JSON call does on a failed transfer or too deep a nesting, and
// otherwise hands the body over as it came, JSON or not, for the caller's reader.
TEST(HttpClientFaultTest, AJsonTextCallChecksWhatTheJsonCallChecksAndReadsNothing) {
    StubHttpServer stub;
    struct Case {
        const char* name;
        std::string body;
        std::size_t limit;
        bool refused;
    };
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    for (const Case& c :
         {Case{"records", R"([{"id": "1"}])", 1000, false}, Case{"not JSON", "[1, 2", 1000, false},
          Case{"too deep", deep, 1000, true}, Case{"too large", R"(["0123456789"])", 10, true}}) {
        SCOPED_TRACE(c.name);
        HttpRequest request;
        request.url = stub.baseURL() + "/api/places/20/1";
        request.maxBodyBytes = c.limit;
        stub.enqueue(StubAnswer::json(c.body, 203));
        const auto json = sendForJsonAndWait(request);
        stub.enqueue(StubAnswer::json(c.body, 203));
        const auto text = sendForJsonTextAndWait(request);
        if (c.refused) {
            ASSERT_FALSE(json.ok());
            ASSERT_FALSE(text.ok());
            EXPECT_EQ(text.error(), json.error());
            continue;
        }
        ASSERT_TRUE(text.ok()) << text.error();
        EXPECT_EQ(text->statusCode, 203);
        EXPECT_EQ(text->mimeType, "application/json");
        EXPECT_EQ(text->body, c.body);
        if (!json.ok()) {
            EXPECT_EQ(json.error(), notJsonFailure(203));
        }
    }
}

TEST(HttpClientFaultTest, AJsonAnswerNestedTooDeeplyIsAFailure) {
    StubHttpServer stub;
    stub.enqueue(StubAnswer::json(std::string(1'000'000, '[') + std::string(1'000'000, ']')));
    HttpRequest request;
    request.url = stub.baseURL() + "/api/places/20/1";
    const auto outcome = sendForJsonAndWait(request);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), "the answer is JSON nested too deeply (HTTP status 200)");
}

}  // namespace
