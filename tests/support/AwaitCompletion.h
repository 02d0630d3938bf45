#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <utility>

#include "platform/foundation/MainQueue.h"
#include "support/Wait.h"

namespace peregra::test {

// Starts an asynchronous call by handing `start` a completion, then runs the event loop until
// the completion ran. Checks that it runs exactly once, on the main thread, and never inside the
// call itself. Returns the outcome, or nothing when none came.
template <typename Outcome, typename Start>
std::optional<Outcome> awaitCompletion(Start start,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    int completions = 0;
    bool allOnMain = true;
    std::optional<Outcome> outcome;
    start([&](Outcome result) {
        ++completions;
        allOnMain = allOnMain && platform::foundation::isMainThread();
        outcome.emplace(std::move(result));
    });
    EXPECT_EQ(completions, 0) << "the completion ran inside the call";
    EXPECT_TRUE(waitUntil([&] { return completions > 0; }, timeout)) << "no completion";
    drainEvents();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(allOnMain) << "a completion ran off the main thread";
    return outcome;
}

}  // namespace peregra::test
