// The segment sets' switch word, set through its guest entry.
#include <gtest/gtest.h>

#include "effects/behaviours/behaviours_api.h"
#include "support/guest_test.h"

namespace {

namespace behaviours = tavo::effects::behaviours;

// Calls the guest entry with differing first arguments and reads the guest word back, which works
// only after SetUp has registered the functions.
class EffectsBehavioursSegmentSwitchTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
};

TEST_F(EffectsBehavioursSegmentSwitchTest, TheSecondArgumentIsStoredAndTheFirstIgnored) {
  // A large first argument makes it obvious if the wrong one is stored.
  behaviours::kSetEffectLayerEnabled(0x12345678, 1);
  EXPECT_EQ(ReadU32(0x8288B484), 1u);
  behaviours::kSetEffectLayerEnabled(7, 0);
  EXPECT_EQ(ReadU32(0x8288B484), 0u);
}

}  // namespace
