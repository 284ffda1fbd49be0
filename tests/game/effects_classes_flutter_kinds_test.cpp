// What effect kinds 7, 8 and 9 share: the set-ups' instance fields, each from its own image
// constant, and position and direction addresses that hold no four floats, which a set-up refuses
// before it reads, writes, draws or allocates anything.
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/held.h>
#include <vdkruntime/crt/random.h>

#include "effects/classes/kinds/ballistic_cloud/ballistic_cloud_api.h"
#include "effects/classes/kinds/flutter/flutter_api.h"
#include "effects/classes/kinds/swarm/swarm_api.h"
#include "effects_classes_flutter_fixture.h"

namespace flutter_kinds_test {
namespace {

namespace classes = tavo::effects::classes;

// Both tests drive the three set-ups through the same argument list on the same instance record,
// clearing the record before each call. The first plants distinct constants and checks which one
// lands in which field. The second passes unreadable vectors and compares snapshots of the emitter
// globals, the record, the next handle and the random seed, so that a refusal is shown to come
// before any side effect.
constexpr uint32_t kEmitterPosition = 0x82C18390;
constexpr uint32_t kEmitterDirection = 0x82C18380;
constexpr uint32_t kTarget = 0x82C183A0;
// The refusal test first asserts that no 16 bytes are held here, since its unmapped rows depend on
// that.
constexpr uint32_t kUnmapped = 0x00010000;

class EffectsClassesFlutterKindsTest : public EffectsClassesFlutterKindsFixture {};

// The fixture gives several of these addresses equal values, such as 0.5 at both 0x820056A8 and
// 0x82009990, so a set-up reading the wrong one would pass there. The values here are exact in
// binary, so the fields compare without rounding.
TEST_F(EffectsClassesFlutterKindsTest, SetupsFillTheInstanceFieldsFromTheirOwnConstants) {
  // Every constant the three set-ups store gets a value no other constant has.
  const std::pair<uint32_t, float> constants[] = {
      {0x82005390, 0.0625f}, {0x820056A8, 0.1875f}, {0x820099DC, 5.5f},  {0x82005DC0, 0.3125f},
      {0x820093C4, 6.5f},    {0x820056A4, 1.375f},  {0x820099EC, 7.25f}, {0x82009990, 0.4375f},
  };
  for (const auto& [address, value] : constants) PlantFloat(address, value);
  PlantFloat(0x82009450, 0.0f);  // the rejection loops end at their first try
  PlantFloat(0x820092EC, 0.0f);
  PlantVector(kPosition, 1.0f, 2.0f, 30.0f, 0.0f);
  PlantVector(kDirection, 0.0f, 0.0f, 1.0f, 0.0f);
  struct Case {
    uint32_t kind;
    float field5c, width, height, field68;
  };
  // Kind 7 takes its first and last fields from one constant, and kinds 8 and 9 share the constant
  // of their last field. Width and height come from a single constant within each kind.
  const Case cases[] = {{7, 0.0625f, 0.1875f, 0.1875f, 0.0625f},
                        {8, 0.3125f, 6.5f, 6.5f, 1.375f},
                        {9, 7.25f, 0.4375f, 0.4375f, 1.375f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Without clearing, a field left by the previous kind could satisfy the check for this one.
    for (uint32_t at = kInstance; at < kInstance + 208; at += 4) PlantU32(at, 0);
    const uint32_t result =
        c.kind == 7   ? CallSetup(classes::kSetupFlutterFountain, c.kind, 1)
        : c.kind == 8 ? CallSetup(classes::kSetupHomingSwarm, c.kind, 1)
                      : CallSetup(classes::kCreateBallisticCloud, c.kind, 1);
    ASSERT_EQ(result, 1u);
    EXPECT_EQ(Field(kField5C), c.field5c);
    EXPECT_EQ(Field(kWidth), c.width);
    EXPECT_EQ(Field(kHeight), c.height);
    EXPECT_EQ(Field(kField68), c.field68);
    // The floor is the position's z less its constant, 30 - 5.5 = 24.5, and is checked for kind 7
    // alone.
    if (c.kind == 7) { EXPECT_EQ(Field(kFloor), 30.0f - 5.5f); }
  }
}

TEST_F(EffectsClassesFlutterKindsTest, SetupsRefuseVectorsThatAreNotInGuestMemory) {
  ASSERT_FALSE(vdk::guest::HoldsBytes(kUnmapped, 16));
  // Four floats running past the end of committed memory: find the end of the page the
  // position's region ends in.
  uint32_t edge = kPosition;
  while (vdk::guest::HoldsBytes(edge, 16)) edge += 0x1000;
  edge -= 8;
  ASSERT_FALSE(vdk::guest::HoldsBytes(edge, 16));
  ASSERT_TRUE(vdk::guest::HoldsBytes(edge, 8));

  struct Case {
    const char* name;
    uint32_t kind;
    uint32_t position;
    uint32_t direction;
  };
  // Unusable directions are tried with kind 7 only; the swarm and cloud rows vary the position and
  // keep a valid direction.
  const Case cases[] = {
      {"flutter, no position", 7, 0, kDirection},
      {"flutter, unmapped position", 7, kUnmapped, kDirection},
      {"flutter, position across the edge", 7, edge, kDirection},
      {"flutter, no direction", 7, kPosition, 0},
      {"flutter, unmapped direction", 7, kPosition, kUnmapped},
      {"swarm, no position", 8, 0, kDirection},
      {"swarm, position across the edge", 8, edge, kDirection},
      {"cloud, no position", 9, 0, kDirection},
      {"cloud, unmapped position", 9, kUnmapped, kDirection},
  };
  // Nonzero values make a premature copy visible. In the rows with a bad direction the position is
  // good, so a set-up that stored it before checking the direction would change the globals.
  PlantVector(kPosition, 1.0f, 2.0f, 3.0f, 4.0f);
  PlantVector(kDirection, 0.0f, 0.0f, 1.0f, 0.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint32_t at = kInstance; at < kInstance + 208; at += 4) PlantU32(at, 0);
    finds.clear();
    const auto globals = ReadBytes(kEmitterDirection, 48);  // direction, position, target
    // The record is all zeros here, so the comparison also requires the finished bit to stay
    // clear, unlike a refused allocation, which sets it.
    const auto record = ReadBytes(kInstance, 208);
    const uint32_t next_handle = NextHandle();
    const uint32_t seed = vdk::crt::RandSeed();
    // Starts at the accepting value so that a row whose kind matches no call below fails instead
    // of passing by default.
    uint32_t result = 1;
    // The count of 3 asks for real elements, so a set-up that got past the check would have
    // something to allocate and draw.
    const auto call = [&](auto entry) {
      return entry(c.kind, kInstance, c.position, c.direction, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f,
                   0.0f, 0.0f, 0, 3);
    };
    if (c.kind == 7) result = call(classes::kSetupFlutterFountain);
    if (c.kind == 8) result = call(classes::kSetupHomingSwarm);
    if (c.kind == 9) result = call(classes::kCreateBallisticCloud);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(ReadBytes(kEmitterDirection, 48), globals);
    EXPECT_EQ(ReadBytes(kInstance, 208), record);
    // Handles are given out in sequence, so an unchanged next handle means nothing was allocated.
    EXPECT_EQ(NextHandle(), next_handle);
    EXPECT_EQ(vdk::crt::RandSeed(), seed);
    // Kind 7 normally searches for a running instance, so the vectors must be checked before that
    // search too.
    EXPECT_TRUE(finds.empty());
  }
  // The 48-byte snapshot covers all three globals only while they lie 16 bytes apart in this
  // order, starting from the direction.
  static_assert(kEmitterPosition == kEmitterDirection + 16 && kTarget == kEmitterPosition + 16);
}

}  // namespace
}  // namespace flutter_kinds_test
