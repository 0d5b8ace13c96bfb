#ifndef DISCOVERYRESPONDERS_H
#define DISCOVERYRESPONDERS_H

// Simulated discovery responders on loopback for the searches of one test
// process. The searches read their probe targets once per process, so the
// responders are started once per test suite and named in
// KIV_TEST_DISCOVERY_TARGETS before the first search.

#include "simdiscovery.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

class DiscoveryResponders
{
public:
    static bool start(int count)
    {
        QStringList targets;
        for (int i = 0; i < count; ++i) {
            all().push_back(new kivsim::SimDiscovery);
            if (!all().back()->start())
                return false;
            targets << QStringLiteral("127.0.0.1:%1").arg(all().back()->port());
        }
        qputenv("KIV_TEST_DISCOVERY_TARGETS", targets.join(QLatin1Char(',')).toUtf8());
        return true;
    }
    static void stop()
    {
        for (kivsim::SimDiscovery *responder : all())
            delete responder;
        all().clear();
    }
    static kivsim::SimDiscovery *at(size_t i) { return all().at(i); }
    // Every responder silent, its probes forgotten.
    static void reset()
    {
        for (kivsim::SimDiscovery *responder : all()) {
            responder->setReplies({});
            responder->setFlood({});
            responder->clearProbes();
        }
    }

private:
    static std::vector<kivsim::SimDiscovery *> &all()
    {
        static std::vector<kivsim::SimDiscovery *> responders;
        return responders;
    }
};

// A test suite with `count` responders, silent at the start of each test.
template <int count>
class RespondersTest : public ::testing::Test
{
public:
    static void SetUpTestSuite() { ASSERT_TRUE(DiscoveryResponders::start(count)); }
    static void TearDownTestSuite() { DiscoveryResponders::stop(); }

protected:
    void SetUp() override { DiscoveryResponders::reset(); }
};

#endif // DISCOVERYRESPONDERS_H
