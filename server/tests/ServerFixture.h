#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "core/PlaceCatalogue.h"
#include "core/RouteServer.h"
#include "core/Seeding.h"
#include "core/SqliteStorage.h"
#include "geo/WalkingGraph.h"
#include "platform/net/HttpClient.h"
#include "support/AwaitCompletion.h"
#include "support/TempDir.h"

namespace peregra::test {

// The city's walking graph, loaded once for the whole test program.
inline std::shared_ptr<const geo::WalkingGraph> cityGraph() {
    static const auto graph = [] {
        auto loaded = geo::WalkingGraph::load(PEREGRA_CITY_EXTRACT);
        EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error());
        return loaded.ok() ? loaded.value() : nullptr;
    }();
    return graph;
}

// A log that the server's threads write and the test reads.
class SharedLog : public std::stringbuf {
public:
    std::string text() {
        std::lock_guard lock(mutex_);
        return str();
    }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::lock_guard lock(mutex_);
        return std::stringbuf::xsputn(s, n);
    }
    int_type overflow(int_type c) override {
        std::lock_guard lock(mutex_);
        return std::stringbuf::overflow(c);
    }

private:
    std::recursive_mutex mutex_;
};

// The route server on 127.0.0.1 and a free port, with a fresh database in a temporary directory
// seeded from the small test data set, serving on its own thread until the object goes. Its
// clock is the test's: `advance` moves it.
class RunningServer {
public:
    static constexpr const char* directionsKey = "directions-key-for-the-tests";

    // `keepAliveSeconds` short by default, so that stopping does not wait long for idle
    // connections.
    explicit RunningServer(server::ConnectionLimits limits = {}, int keepAliveSeconds = 1)
        : RunningServer(listenOptions(std::move(limits), keepAliveSeconds)) {}
    explicit RunningServer(server::ListenOptions listen) : logStream_(&log_) {
        storage_ = std::make_shared<server::SqliteStorage>(dir_.file("server.sqlite"));
        std::string problem;
        EXPECT_TRUE(server::seedPlacesIfEmpty(*storage_, PEREGRA_TEST_PLACES, problem)) << problem;
        std::vector<std::string> skipped;
        server::ServerContext context;
        context.storage = storage_;
        context.catalogue = std::make_shared<server::PlaceCatalogue>(
            server::PlaceCatalogue::fromRecords(storage_->places(), skipped));
        context.graph = cityGraph();
        context.directionsKey = directionsKey;
        context.clock = [this] { return now_.load(); };
        server_ = std::make_unique<server::RouteServer>(std::move(context), logStream_);
        const auto port = server_->bind(listen, problem);
        EXPECT_TRUE(port) << problem;
        port_ = port.value_or(0);
        thread_ = std::thread([this] { server_->run(); });
    }
    ~RunningServer() {
        server_->stop();
        thread_.join();
    }
    RunningServer(const RunningServer&) = delete;
    RunningServer& operator=(const RunningServer&) = delete;

    static server::ListenOptions listenOptions(server::ConnectionLimits limits, int keepAliveSeconds) {
        server::ListenOptions listen;
        listen.limits = std::move(limits);
        listen.keepAliveSeconds = keepAliveSeconds;
        return listen;
    }

    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }
    void advance(std::int64_t seconds) { now_ += seconds; }
    std::string logText() { return log_.text(); }

private:
    TempDir dir_;
    SharedLog log_;
    std::ostream logStream_;
    std::shared_ptr<server::SqliteStorage> storage_;
    std::unique_ptr<server::RouteServer> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<std::int64_t> now_{1'800'000'000};
};

// One exchange through the app's HTTP client, for requests the app's calls never make.
inline platform::net::HttpResponse exchange(const std::string& method, const std::string& url,
                                            std::string body = {},
                                            std::vector<std::pair<std::string, std::string>> headers = {}) {
    platform::net::HttpRequest request;
    request.method = method;
    request.url = url;
    request.body = std::move(body);
    request.headers = std::move(headers);
    auto response = awaitCompletion<platform::net::HttpResponse>(
        [&](auto done) { platform::net::HttpClient::shared().send(request, done); });
    return response.value_or(platform::net::HttpResponse{});
}

// The error texts of an answer in the server's one error shape ({"key": ["text", ...]}); empty
// when the body has another shape.
inline std::vector<std::string> errorTexts(const std::string& body, const std::string& key = "error") {
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object() || json.size() != 1 || !json.contains(key) || !json[key].is_array()) return {};
    std::vector<std::string> texts;
    for (const auto& text : json[key]) {
        if (text.is_string()) texts.push_back(text.get<std::string>());
    }
    return texts;
}

}  // namespace peregra::test
