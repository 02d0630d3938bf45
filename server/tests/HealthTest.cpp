/*
 * Asks the health address of running servers for its answer when all is well, when the walking
 * graph is absent and, on Postgres, when the database has gone.
 */
#include <gtest/gtest.h>

#include "ServerFixture.h"

using namespace peregra;
using namespace peregra::test;

namespace {

PEREGRA_ON_EACH_BACKEND(Health);

TEST_P(Health, AnswersWhetherTheDatabaseAndTheWalkingGraphServeAndNothingElse) {
    // The name is kept because the Postgres part drops this same database later. The local
    // variable hides the fixture's method, hence the this->.
    const auto database = this->database();
    RunningServer server(database);
    auto answer = exchange("GET", server.baseURL() + "/health");
    EXPECT_EQ(answer.statusCode, 200);
    // The whole body is compared, so an extra member would fail the test.
    EXPECT_EQ(nlohmann::json::parse(answer.body), (nlohmann::json{{"status", "ok"}}));

    RunningServer withoutGraph(RunningServer::listenOptions({}, 1), this->database(), nullptr, false);
    answer = exchange("GET", withoutGraph.baseURL() + "/health");
    EXPECT_EQ(answer.statusCode, 503);
    EXPECT_EQ(errorTexts(answer.body), std::vector<std::string>{"The walking graph is not loaded."});

    if (GetParam() == Backend::postgres) {
        // The database goes away under a running server.
        postgres()->dropDatabase(database);
        // This asks the first server, which has its graph, so the database is the only thing to
        // report.
        answer = exchange("GET", server.baseURL() + "/health");
        EXPECT_EQ(answer.statusCode, 503);
        EXPECT_EQ(errorTexts(answer.body), std::vector<std::string>{"The database does not answer."});
    }
}

}  // namespace
