// A process whose identifier state was never seeded: the all-zero state gives
// a fixed identifier. Its own program, so no other test seeds the state first.
#include "ofd/uuid4.h"

#include <gtest/gtest.h>

TEST(OfdUuidZeroState, UnseededStateGivesTheZeroIdentifier)
{
    char text[33];
    uuid4_generate(text);
    EXPECT_STREQ(text, "00000000000040008000000000000000");
}
