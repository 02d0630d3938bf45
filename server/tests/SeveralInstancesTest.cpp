// Two servers on one PostgreSQL database, as instances behind one address are: whatever one
// decides for a user, the other knows.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include <QUrl>

#include "AccountCallsSupport.h"
#include "ServerFixture.h"
#include "api/CallOutcome.h"
#include "api/CallSupport.h"
#include "api/RouteServerCalls.h"
#include "model/DBPlace.h"
#include "model/DBUser.h"
#include "model/PlaceRoute.h"
#include "model/PlaceTypes.h"
#include "model/PlaceUpdate.h"
#include "platform/net/HttpClient.h"
#include "support/RecordBuilders.h"
#include "support/Wait.h"

using namespace peregra;
using namespace peregra::test;

namespace {

// Two instances on one new database, sharing the test's clock.
class TwoInstances : public ::testing::Test {
protected:
    void SetUp() override {
        std::string problem;
        auto* postgres = sharedPostgres(problem);
        // A fatal failure in SetUp keeps the test body from running, so one() and two() are not
        // called on null pointers.
        if (!postgres) GTEST_FAIL() << problem;
        const auto database = postgres->createDatabase();
        one_ = std::make_unique<RunningServer>(RunningServer::listenOptions({}, 1), database);
        // The second server takes the first one's clock, so one_ has to exist already, and
        // advancing either server moves time for both.
        two_ = std::make_unique<RunningServer>(RunningServer::listenOptions({}, 1), database, one_->clock());
    }
    RunningServer& one() { return *one_; }
    RunningServer& two() { return *two_; }
    // Even numbers go to the first instance and odd ones to the second, which spreads a counting
    // loop evenly over both.
    RunningServer& either(std::size_t i) { return i % 2 == 0 ? *one_ : *two_; }

private:
    std::unique_ptr<RunningServer> one_;
    std::unique_ptr<RunningServer> two_;
};

TEST_F(TwoInstances, ShareAccountsAndTokens) {
    ASSERT_TRUE(signUp(one().baseURL(), "anna", "correct horse").ok());
    // The sign-up differs from the first in case and in instance, so the refusal needs folded
    // names as well as a shared database.
    EXPECT_FALSE(signUp(two().baseURL(), "ANNA", "another password").ok()) << "the name is taken on both";
    const auto login = logIn(two().baseURL(), "anna", "correct horse");
    ASSERT_TRUE(login.ok()) << login.error();
    const auto profile = profileOf(one().baseURL(), login.value()->auth_token);
    ASSERT_TRUE(profile.ok()) << profile.error();
    EXPECT_EQ(profile.value()->userName, "anna");
    // A token expires on both.
    one().advance(7200);
    // Time was moved through one() and the token is checked through two(), which works because
    // both read the same clock.
    EXPECT_FALSE(profileOf(two().baseURL(), login.value()->auth_token).ok());
}

TEST_F(TwoInstances, LockANameOnBothAfterTenFailuresSpreadOverThem) {
    ASSERT_TRUE(signUp(one().baseURL(), "anna", "correct horse").ok());
    // Thirty wrong guesses sent together, half to each instance, then more one by one: no more
    // than ten are checked in all.
    std::vector<int> statuses(30);
    std::vector<std::thread> guesses;
    // Each thread writes its own element of statuses, which is sized beforehand and does not move,
    // so no lock is needed. The index is captured by value because the loop goes on changing it.
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        guesses.emplace_back([&, i] {
            statuses[i] = logInFrom(either(i).port(), "127.0.8.1", "anna", "guess " + std::to_string(i));
        });
    }
    for (auto& guess : guesses) guess.join();
    auto checked = std::count(statuses.begin(), statuses.end(), 401);
    // A 401 means the password was checked and a 429 that the guess was turned away. Together they
    // must make up all 30, so any other status, such as a server error under load, fails here.
    EXPECT_EQ(checked + std::count(statuses.begin(), statuses.end(), 429), 30);
    // The burst may use up fewer than ten checks. If 8 guesses got 401 and 22 got 429, the first
    // two of these would get 401 and the other 18 would get 429, which again makes ten.
    for (std::size_t i = 0; i < 20; ++i) {
        checked += logInFrom(either(i).port(), "127.0.8.1", "anna", "guess") == 401 ? 1 : 0;
    }
    EXPECT_EQ(checked, 10);
    EXPECT_EQ(logInFrom(one().port(), "127.0.8.1", "anna", "correct horse"), 429);
    EXPECT_EQ(logInFrom(two().port(), "127.0.8.1", "anna", "correct horse"), 429);
    EXPECT_EQ(logInFrom(two().port(), "127.0.8.2", "anna", "correct horse"), 200)
        << "another address is not locked";
    // The lock has to run out within 61 seconds of the shared clock, after which the same address
    // can log in again.
    one().advance(61);
    EXPECT_EQ(logInFrom(one().port(), "127.0.8.1", "anna", "correct horse"), 200);
}

TEST_F(TwoInstances, LoseNoneOfManyFavouritesWrittenThroughBothAtOnce) {
    auto anna = signedInUser(one().baseURL(), "anna");
    ASSERT_TRUE(anna);
    constexpr int writes = 200;
    // Titles and coordinates must differ from place to place, or the final count would fall short
    // without any write being lost. The latitudes run from 43.71000 for i = 0 to 43.71199 for i =
    // 199.
    std::vector<std::shared_ptr<PlaceRoute>> places;
    for (int i = 0; i < writes; ++i) {
        // Places picked on the map, each kept by its own coordinates.
        places.push_back(placeStop("Bench " + std::to_string(i), PlaceTypes::GooglePlace,
                                   "43.7" + std::to_string(1000 + i) + " 7.42",
                                   "picked-" + std::to_string(i)));
    }
    // All sent at once from the app's client, alternating between the instances.
    int answered = 0;
    int succeeded = 0;
    for (int i = 0; i < writes; ++i) {
        updateFavoritePlace(platform::net::HttpClient::shared(),
                            callSupport::serverAddress(either(static_cast<std::size_t>(i)).baseURL()), *anna,
                            *places[i], PlaceUpdate::addplace, [&](CallOutcome<nlohmann::json> outcome) {
                                ++answered;
                                succeeded += outcome.succeeded() ? 1 : 0;
                            });
    }
    // Failed calls count as answered too, so a refused write shows up in the next check as a lower
    // number and not as a timeout.
    ASSERT_TRUE(waitUntil([&] { return answered == writes; }, std::chrono::seconds(60)));
    EXPECT_EQ(succeeded, writes);
    for (auto* server : {&one(), &two()}) {
        const auto profile = profileOf(server->baseURL(), *anna->token);
        ASSERT_TRUE(profile.ok());
        // The set holds distinct titles, so a favourite overwritten by a simultaneous write
        // through the other instance would leave fewer than 200. Both instances are asked, since
        // each must see the writes made through the other.
        std::set<std::string> titles;
        for (const auto& place : profile.value()->places) titles.insert(place->title.value_or(""));
        EXPECT_EQ(titles.size(), static_cast<std::size_t>(writes));
    }
}

}  // namespace
