// Results handed from a worker thread through queued signals: whatever was
// sent and never reached its slot is freed once, and a slot that arrives after
// the shutdown does not touch a freed result.
#include "protocol/reportsInFlight.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {
std::atomic<int> alive{0};

struct counted
{
    counted() { ++alive; }
    ~counted() { --alive; }
};
} // namespace

TEST(ReportsInFlight, TakenResultsAreTheSlotsAndTheRestIsFreedAtShutdown)
{
    alive = 0;
    reportsInFlight<counted> inFlight;
    auto *delivered = new counted;
    auto *queued = new counted;
    auto *alsoQueued = new counted;
    inFlight.note(delivered);
    inFlight.note(queued);
    inFlight.note(alsoQueued);
    inFlight.note(nullptr);

    ASSERT_TRUE(inFlight.take(delivered));
    delete delivered;
    EXPECT_FALSE(inFlight.take(delivered)); // taken once only

    inFlight.freeAll();
    EXPECT_EQ(alive, 0);
    // Deliveries still queued at the shutdown find their result gone.
    EXPECT_FALSE(inFlight.take(queued));
    EXPECT_FALSE(inFlight.take(alsoQueued));
    // A null report has nothing to free and is the slot's as it is.
    EXPECT_TRUE(inFlight.take(nullptr));
}

TEST(ReportsInFlight, NotedFromManyThreadsFreedByTheOwnerOnDestruction)
{
    alive = 0;
    {
        reportsInFlight<counted> inFlight;
        std::vector<std::thread> senders;
        for (int t = 0; t < 4; ++t) {
            senders.emplace_back([&inFlight] {
                for (int i = 0; i < 100; ++i) {
                    auto *result = new counted;
                    inFlight.note(result);
                    if (i % 2 == 0 && inFlight.take(result))
                        delete result;
                }
            });
        }
        for (std::thread &sender : senders)
            sender.join();
    }
    EXPECT_EQ(alive, 0);
}
