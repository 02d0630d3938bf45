// Clients that hold connections open, send slowly or send too much: the server answers everyone
// else all the same, and refuses the excess at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "RawHttp.h"
#include "ServerFixture.h"

using namespace peregra;
using namespace peregra::test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

std::string loopback(int third, int fourth) {
    return "127.0." + std::to_string(third) + "." + std::to_string(fourth);
}

TEST(HostileClients, IdleAndDrippingConnectionsDoNotDelayOtherClients) {
    // Idle connections are kept for half a minute, longer than the whole test.
    RunningServer server({}, 30);
    const auto page = rawRequest("GET", "/api/places/20/1");

    // 200 silent connections and 50 that drip a request head, from 15 other addresses.
    std::vector<std::unique_ptr<RawConnection>> idle;
    std::vector<std::unique_ptr<RawConnection>> dripping;
    for (int i = 0; i < 200; ++i)
        idle.push_back(std::make_unique<RawConnection>(server.port(), loopback(1, 10 + i % 10)));
    for (int i = 0; i < 50; ++i) {
        dripping.push_back(std::make_unique<RawConnection>(server.port(), loopback(2, 10 + i % 5)));
    }
    for (const auto& connection : idle) ASSERT_TRUE(connection->connected());
    for (const auto& connection : dripping) ASSERT_TRUE(connection->connected());
    std::atomic<bool> probing{true};
    std::thread drip([&] {
        // One byte each 50 ms to every dripping connection; the head is never finished.
        for (std::size_t at = 0; probing && at + 2 < page.size(); ++at) {
            for (auto& connection : dripping) connection->send(page.substr(at, 1));
            std::this_thread::sleep_for(50ms);
        }
    });

    // 100 ordinary requests on ten kept-alive connections.
    const auto start = Clock::now();
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 10; ++c) {
        clients.emplace_back([&] {
            RawConnection connection(server.port());
            for (int r = 0; r < 10; ++r) {
                if (!connection.send(page)) return;
                if (connection.readAnswer(5s).status == 200) ++answered;
            }
        });
    }
    for (auto& client : clients) client.join();
    const auto took = Clock::now() - start;
    probing = false;
    drip.join();

    RecordProperty("milliseconds",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    EXPECT_EQ(answered, 100);
    EXPECT_LT(took, 1s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    // The silent connections were held open all along.
    int closed = 0;
    for (auto& connection : idle) closed += connection->closedWithin(1ms) ? 1 : 0;
    EXPECT_EQ(closed, 0);
}

TEST(HostileClients, ThatDoNotReadTheirAnswersHoldNoWorker) {
    // Two workers only, and a long time to write an answer: a worker that waited for a client to
    // read would be lost to the others for the whole test.
    server::ConnectionLimits limits;
    limits.workers = 2;
    limits.writeSeconds = 60;
    limits.maxRequestsPerConnection = 100000;
    RunningServer server(limits, 60);
    std::string burst;
    for (int i = 0; i < 10000; ++i) burst += rawRequest("GET", "/api/places/8/1");
    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (int i = 0; i < 4; ++i) {
        stalled.push_back(std::make_unique<RawConnection>(server.port(), loopback(8, 1 + i), 4096));
        ASSERT_TRUE(stalled.back()->send(burst));
    }
    // Until their answers stop coming: every socket on the way is full.
    const auto answered = [&] {
        const auto log = server.logText();
        std::size_t count = 0;
        for (std::size_t at = 0; (at = log.find(" 127.0.8.", at)) != std::string::npos; ++at) ++count;
        return count;
    };
    auto seen = answered();
    auto steadySince = Clock::now();
    for (const auto deadline = Clock::now() + 20s;
         Clock::now() < deadline && Clock::now() - steadySince < 500ms;) {
        std::this_thread::sleep_for(20ms);  // polling the log
        if (const auto now = answered(); now != seen) {
            seen = now;
            steadySince = Clock::now();
        }
    }
    ASSERT_GT(seen, 0u);

    const auto start = Clock::now();
    RawConnection other(server.port());
    int served = 0;
    for (int i = 0; i < 10; ++i) {
        other.send(rawRequest("GET", "/api/places/8/1"));
        served += other.readAnswer(3s).status == 200 ? 1 : 0;
    }
    EXPECT_EQ(served, 10);
    EXPECT_LT(Clock::now() - start, 3s);
}

TEST(HostileClients, AreGivenTheirTimeForAWholeRequestNotForEachByte) {
    server::ConnectionLimits limits;
    limits.requestSeconds = 1;
    RunningServer server(limits, 1);

    // A head dripped a byte each 100 ms: every byte comes in time, the whole head does not.
    RawConnection slowHead(server.port());
    const auto head = rawRequest("GET", "/api/places/20/1");
    auto start = Clock::now();
    RawConnection::Answer answer;
    for (std::size_t at = 0; at < head.size() && answer.status == 0; ++at) {
        slowHead.send(head.substr(at, 1));
        answer = slowHead.readAnswer(100ms);
    }
    EXPECT_EQ(answer.status, 408);
    EXPECT_LT(Clock::now() - start, 3s);
    EXPECT_EQ(errorTexts(answer.body), std::vector<std::string>{"The request took too long to arrive."});
    EXPECT_TRUE(slowHead.closedWithin(3s));

    // A body that stops short of its length.
    RawConnection shortBody(server.port());
    start = Clock::now();
    shortBody.send("POST /api/auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"userName\"");
    EXPECT_EQ(shortBody.readAnswer(5s).status, 408);
    EXPECT_LT(Clock::now() - start, 3s);

    // A connection that sends nothing is closed after the idle time, unanswered.
    RawConnection silent(server.port());
    start = Clock::now();
    EXPECT_TRUE(silent.closedWithin(5s));
    EXPECT_LT(Clock::now() - start, 3s);

    // A request that comes whole in its time is answered, also in pieces.
    RawConnection pieces(server.port());
    pieces.send(head.substr(0, 10));
    pieces.send(head.substr(10));
    EXPECT_EQ(pieces.readAnswer().status, 200);
}

TEST(HostileClients, OversizedRequestsAreRefusedAtOnce) {
    RunningServer server;
    const auto headers = [](int count, std::size_t valueBytes = 8) {
        std::string lines;
        for (int i = 0; i < count; ++i)
            lines += "X-Filler-" + std::to_string(i) + ": " + std::string(valueBytes, 'v') + "\r\n";
        return lines;
    };
    struct Case {
        const char* name;
        std::string bytes;
        int status;
    };
    const std::vector<Case> cases = {
        {"a body declared over 1 MiB, none of it sent",
         "POST /api/accounts HTTP/1.1\r\nHost: x\r\nContent-Length: 2147483648\r\n\r\n", 413},
        {"101 header lines", rawRequest("GET", "/api/places/20/1", "", headers(100)), 431},
        {"thousands of header lines sent in one go", rawRequest("GET", "/api/places/20/1", "", headers(4000)),
         431},
        {"a head over 16 KiB in few lines", rawRequest("GET", "/api/places/20/1", "", headers(3, 6000)), 431},
        {"a head that never ends", "GET /api/places/20/1 HTTP/1.1\r\nX-Long: " + std::string(20000, 'v'),
         431},
        {"a chunked body",
         "POST /api/accounts HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n",
         411},
        {"a malformed length", "POST /api/accounts HTTP/1.1\r\nHost: x\r\nContent-Length: 2x\r\n\r\n{}", 400},
        {"two lengths",
         "POST /api/accounts HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(server.port());
        connection.send(c.bytes);
        const auto answer = connection.readAnswer(2s);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(errorTexts(answer.body).size(), 1u) << answer.body;
        EXPECT_TRUE(connection.closedWithin(3s));
    }
    // At the limits a request is served: 99 header lines and the Host line.
    RawConnection connection(server.port());
    connection.send(rawRequest("GET", "/api/places/20/1", "", headers(99)));
    EXPECT_EQ(connection.readAnswer().status, 200);
    EXPECT_NE(server.logText().find("POST /api/accounts 413 "), std::string::npos) << "refusals are logged";
}

TEST(HostileClients, HoldAtMostThirtyTwoConnectionsFromOneAddress) {
    RunningServer server({}, 30);
    const auto page = rawRequest("GET", "/api/places/1/1");
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 32; ++i) {
        held.push_back(std::make_unique<RawConnection>(server.port(), "127.0.3.1"));
        held.back()->send(page);
        ASSERT_EQ(held.back()->readAnswer().status, 200) << i;
    }
    RawConnection over(server.port(), "127.0.3.1");
    over.send(page);
    EXPECT_EQ(over.readAnswer().status, 503);
    EXPECT_TRUE(over.closedWithin(3s));

    RawConnection other(server.port(), "127.0.3.2");
    other.send(page);
    EXPECT_EQ(other.readAnswer().status, 200);

    // Once one of them goes, the address may open another.
    held.pop_back();
    int status = 0;
    for (const auto deadline = Clock::now() + 5s; status != 200 && Clock::now() < deadline;) {
        RawConnection again(server.port(), "127.0.3.1");
        again.send(page);
        status = again.readAnswer().status;
    }
    EXPECT_EQ(status, 200);
}

TEST(HostileClients, ATrustedProxyIsNotCappedAndNamesItsClients) {
    server::ConnectionLimits limits;
    limits.trustedProxies = {"127.0.4.1"};
    RunningServer server(limits, 30);
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 40; ++i) {
        held.push_back(std::make_unique<RawConnection>(server.port(), "127.0.4.1"));
        held.back()->send(
            rawRequest("GET", "/api/places/1/1", "", "X-Forwarded-For: 198.51.100.7, 203.0.113.9\r\n"));
        ASSERT_EQ(held.back()->readAnswer().status, 200) << i;
    }
    // The log names the address the proxy added, not the proxy, nor what the client claimed.
    const auto log = server.logText();
    EXPECT_NE(log.find(" 203.0.113.9 GET /api/places/1/1 200"), std::string::npos) << log;
    EXPECT_EQ(log.find("198.51.100.7"), std::string::npos) << log;
}

}  // namespace
