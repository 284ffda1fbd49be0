// The parameter base's value access without an entry of its own: the second copy of the
// address-of-value read.
#include <vector>

#include <gtest/gtest.h>

#include "sound/framework/parameters/sound_parameter_api.h"
#include "support/guest_test.h"

namespace {

using namespace tavo::sound::framework;

class SoundParameterAccessTest : public GuestTest {
 protected:
  static constexpr uint32_t kParameter = 0x40000000;
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    Commit(kParameter, 0x100);
    RegisterDouble(kNotifyParameterRead, [this](uint32_t p) {
      reads_.push_back(p);
      PlantU32(p + 28, 0x55);  // a listener may change the value before it is used
    });
  }
  std::vector<uint32_t> reads_;
};

TEST_F(SoundParameterAccessTest, TheCopyTellsTheListenersThenGivesTheValuePlace) {
  EXPECT_EQ(SoundParameterGetValuePtrCopy(kParameter), kParameter + 28);
  EXPECT_EQ(reads_, std::vector<uint32_t>{kParameter});
  EXPECT_EQ(ReadU32(kParameter + 28), 0x55u);
}

}  // namespace
