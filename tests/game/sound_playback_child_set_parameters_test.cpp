// The child set's parameters: made through the local registry interface under their own names,
// found by name whatever became of the caller's name text, listed in name order within the
// capacity, and deleted with the set.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_playback_routes_fixture.h"
#include "sound/playback/emitter/child_set_api.h"
#include "sound/values/value_types_api.h"

namespace tavo::sound::test {
namespace {

using namespace tavo::sound::playback;

class ChildSetParametersTest : public RoutesTest {
 protected:
  static constexpr uint32_t kName = 0x826A2000;  // the caller's name text, reused
  static constexpr uint32_t kOut = 0x826A2100;

  void SetUp() override {
    RoutesTest::SetUp();
    SoundChildSetConstruct(kSet, 0);
    registry_ = ReadU32(kSet + 8);  // the set's word +8: its local registry interface
  }
  void TearDown() override {
    if (!destroyed_) SoundChildSetDestruct(kSet);
    RoutesTest::TearDown();
  }

  uint32_t Create(const char* name) {
    vdk::guest::WriteString(kName, name, 16);
    return ChildSetCreateParameter(registry_, kName, values::GetByteValueType(), 0);
  }
  uint32_t Find(const char* name) {
    vdk::guest::WriteString(kName, name, 16);
    return ChildSetFindParameter(registry_, kName);
  }

  uint32_t registry_ = 0;
  bool destroyed_ = false;
};

TEST_F(ChildSetParametersTest, ParametersAreFoundByTheirOwnNames) {
  ASSERT_EQ(registry_, kSet + 12);
  const uint32_t gain = Create("gain");
  const uint32_t pitch = Create("pitch");
  ASSERT_NE(gain, 0u);
  ASSERT_NE(pitch, 0u);
  // The caller's text now says "zzz": the map keys by each parameter's own name.
  vdk::guest::WriteString(kName, "zzz", 16);
  EXPECT_EQ(Find("gain"), gain);
  EXPECT_EQ(Find("pitch"), pitch);
  EXPECT_EQ(Find("zzz"), 0u);
  EXPECT_EQ(Find("gai"), 0u);
}

TEST_F(ChildSetParametersTest, TheListIsInNameOrderWithinItsCapacity) {
  const uint32_t pitch = Create("pitch");
  const uint32_t gain = Create("gain");
  const uint32_t mix = Create("mix");
  PlantU32(kOut + 8, 0xDEADBEEF);
  EXPECT_EQ(ChildSetListParameters(kSet, kOut, 2), 3u);
  EXPECT_EQ(ReadU32(kOut), gain);
  EXPECT_EQ(ReadU32(kOut + 4), mix);
  EXPECT_EQ(ReadU32(kOut + 8), 0xDEADBEEFu);  // beyond the capacity: untouched
  EXPECT_EQ(ChildSetListParameters(kSet, kOut, 3), 3u);
  EXPECT_EQ(ReadU32(kOut + 8), pitch);
}

TEST_F(ChildSetParametersTest, TheSetDeletesItsParametersWithIt) {
  const std::vector<uint32_t> made{Create("gain"), Create("mix")};
  for (uint32_t parameter : made)
    ASSERT_TRUE(IsLive(parameter));
  SoundChildSetDestruct(kSet);
  destroyed_ = true;
  for (uint32_t parameter : made)
    EXPECT_FALSE(IsLive(parameter));
}

}  // namespace
}  // namespace tavo::sound::test
