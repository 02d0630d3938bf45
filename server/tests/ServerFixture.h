#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "PostgresCluster.h"
#include "core/PlaceCatalogue.h"
#include "core/RouteServer.h"
#include "core/Seeding.h"
#include "core/Storage.h"
#include "core/StorageChoice.h"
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

// The storage back ends the server runs on.
enum class Backend { sqlite, postgres };

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::sqlite ? "sqlite" : "postgres";
}

// How a test's name shows its back end.
inline void PrintTo(Backend backend, std::ostream* out) {
    *out << (backend == Backend::sqlite ? "sqlite" : "postgres");
}

// A test run once on each storage back end, each time on a fresh database. Where PostgreSQL
// cannot be started the PostgreSQL runs fail, saying why: they are never skipped.
class OnEachBackend : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::postgres) {
            std::string problem;
            postgres_ = sharedPostgres(problem);
            if (!postgres_) GTEST_FAIL() << problem;
        }
    }
    // A new database: an SQLite file of its own, or a new database on the shared PostgreSQL.
    std::string database() {
        if (GetParam() == Backend::sqlite) return dir_.file("server-" + std::to_string(++files_) + ".sqlite");
        return postgres_->createDatabase();
    }
    // The shared PostgreSQL, in the PostgreSQL runs.
    PostgresCluster* postgres() { return postgres_; }

private:
    TempDir dir_;
    PostgresCluster* postgres_ = nullptr;
    int files_ = 0;
};

// Runs the fixture's TEST_P cases of `suite` on each back end.
#define PEREGRA_ON_EACH_BACKEND(suite)                                                                    \
    class suite : public ::peregra::test::OnEachBackend {};                                               \
    INSTANTIATE_TEST_SUITE_P(                                                                             \
        , suite, ::testing::Values(::peregra::test::Backend::sqlite, ::peregra::test::Backend::postgres), \
        ::peregra::test::backendName)

// The seconds of a test's clock, which several servers may share.
using TestClock = std::shared_ptr<std::atomic<std::int64_t>>;

inline TestClock newTestClock() { return std::make_shared<std::atomic<std::int64_t>>(1'800'000'000); }

// The route server on 127.0.0.1 and a free port, with a fresh database (an SQLite file in a
// temporary directory unless another is given: a file or a PostgreSQL connection string)
// seeded from the small test data set, serving on its own thread until the object goes. Its
// clock is the test's: `advance` moves it.
class RunningServer {
public:
    static constexpr const char* directionsKey = "directions-key-for-the-tests";

    // `keepAliveSeconds` short by default, so that stopping does not wait long for idle
    // connections.
    explicit RunningServer(server::ConnectionLimits limits = {}, int keepAliveSeconds = 1)
        : RunningServer(listenOptions(std::move(limits), keepAliveSeconds)) {}
    explicit RunningServer(const std::string& database) : RunningServer(listenOptions({}, 1), database) {}
    // Without `walkingGraph` the server runs as one whose graph could not be loaded.
    explicit RunningServer(server::ListenOptions listen, std::string database = {}, TestClock clock = nullptr,
                           bool walkingGraph = true)
        : logStream_(&log_), now_(clock ? std::move(clock) : newTestClock()) {
        if (database.empty()) database = dir_.file("server.sqlite");
        auto chosen = server::openStorage(database);
        storage_ = chosen.storage;
        std::string problem;
        EXPECT_TRUE(server::seedPlacesIfEmpty(*storage_, PEREGRA_TEST_PLACES, problem)) << problem;
        std::vector<std::string> skipped;
        server::ServerContext context;
        context.storage = storage_;
        context.catalogue = std::make_shared<server::PlaceCatalogue>(
            server::PlaceCatalogue::fromRecords(storage_->places(), skipped));
        if (walkingGraph) context.graph = cityGraph();
        context.directionsKey = directionsKey;
        context.clock = [now = now_] { return now->load(); };
        context.throttle = chosen.throttle;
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
    void advance(std::int64_t seconds) { *now_ += seconds; }
    const TestClock& clock() const { return now_; }
    server::Storage& storage() { return *storage_; }
    std::string logText() { return log_.text(); }

private:
    TempDir dir_;
    SharedLog log_;
    std::ostream logStream_;
    std::shared_ptr<server::Storage> storage_;
    std::unique_ptr<server::RouteServer> server_;
    std::thread thread_;
    int port_ = 0;
    TestClock now_;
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
