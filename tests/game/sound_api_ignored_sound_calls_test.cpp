// The sound calls of the script built-ins that have no effect: the empty entries and the query
// that answers 0.
#include <gtest/gtest.h>

#include "sound/api/sound_api.h"
#include "support/empty_entry_test.h"

namespace {

using SoundIgnoredCallsTest = EmptyEntryTest;

TEST_F(SoundIgnoredCallsTest, EachReturnsAtOnceLeavingTheRegisters) {
  ExpectReturnsAtOnce({0x82143708, 0x821436E0, 0x82143718, 0x82143778});
}

TEST_F(SoundIgnoredCallsTest, TheQueryAnswersZeroWhateverItIsGiven) {
  for (const uint32_t category : {0u, 1u, 0x828373F4u, 0xFFFFFFFFu}) {
    ctx().r3.u64 = category;
    ctx().r4.u64 = 0x4444;
    CallRaw(0x82143780);
    EXPECT_EQ(ctx().r3.u64, 0u) << category;
    EXPECT_EQ(ctx().r4.u64, 0x4444u) << category;
  }
}

}  // namespace
