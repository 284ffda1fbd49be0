// Activation of objects waiting in the inactive tree and their suspension.

#include <string>
#include <vector>

#include "engine_objects_kinds_fixture.h"

namespace tavo::engine::objects::test {
namespace {

using Calls = std::vector<std::string>;

inline constexpr uint32_t kWorldRoot = 0x82C07D80;
inline constexpr uint32_t kInactiveRoot = 0x82C07D78;

class ActivationTest : public KindsTest {
 protected:
  void SetUp() override {
    KindsTest::SetUp();
    for (uint32_t entry : {0x82126F08u, 0x8212A400u}) {
      RegisterDouble<uint32_t(uint32_t, uint32_t)>(
          entry, [this, entry](uint32_t parent, uint32_t child) {
            Log(std::string(entry == 0x82126F08 ? "LinkFirst(" : "LinkLast(") + Hex(parent) + "," +
                Hex(child) + ")");
            PlantU32(child + 28, parent);
            return 1u;
          });
    }
    RegisterDouble<void(uint32_t, uint32_t)>(0x8211FB58, [this](uint32_t node, uint32_t at) {
      Log("Place(" + Hex(node) + "," + std::to_string(ReadFloat(at)) + "," +
          std::to_string(ReadFloat(at + 4)) + "," + std::to_string(ReadFloat(at + 8)) + ")");
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821198B0, [this](uint32_t node, uint32_t object) {
      Log("ReleaseChannels(" + Hex(node) + "," + Hex(object) + ")");
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821448C8, [this](uint32_t id, uint32_t code) {
      Log("Signal(" + Hex(id) + "," + Hex(code) + ")");
    });
    world_ = Allocate(128);
    inactive_ = Allocate(128);
    PlantU32(kWorldRoot, world_);
    PlantU32(kInactiveRoot, inactive_);
    for (uint32_t root : {world_, inactive_})
      PlantU32(root + 36, Translation(0, 0, 0));
    object_ = MakeObject({0, 1});
    c0_ = ReadU32(object_);
    descriptor_ = ReadU32(object_ + 4);
    node_ = Allocate(128);
    PlantU32(descriptor_ + 12, node_);
    PlantU32(node_ + 32, Translation(1.0f, 2.0f, 3.0f));  // local
    PlantU32(node_ + 28, inactive_);
  }
  // A translation transform (kind 2) with the identity rows.
  uint32_t Translation(float x, float y, float z) {
    const uint32_t t = Allocate(84);
    PlantU32(t, 2);
    for (uint32_t i = 0; i < 16; ++i)
      PlantFloat(t + 4 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    PlantFloat(t + 0x34, x);
    PlantFloat(t + 0x38, y);
    PlantFloat(t + 0x3C, z);
    return t;
  }
  uint32_t world_ = 0, inactive_ = 0, object_ = 0, c0_ = 0, descriptor_ = 0, node_ = 0;
};

TEST_F(ActivationTest, WaitingObjectMovesToTheWorldIsPlacedMarkedAndStamped) {
  PlantU32(kClock, 4321);
  PlantU8(descriptor_ + 41, 0x80);
  kActivateObject(ObjectRef(object_));
  EXPECT_EQ(Take(), (Calls{"LinkLast(" + Hex(world_) + "," + Hex(node_) + ")",
                           "Place(" + Hex(node_) + ",1.000000,2.000000,3.000000)"}));
  EXPECT_EQ(ReadU8(descriptor_ + 41), 0x86);
  EXPECT_EQ(ReadU32(c0_ + 0xC8), 4321u);
  EXPECT_EQ(ReadU32(c0_ + 0xD0), 4321u);

  // A first-child object is linked first.
  PlantU32(node_ + 28, inactive_);
  PlantU8(descriptor_ + 40, 1);
  kActivateObject(ObjectRef(object_));
  EXPECT_EQ(Take()[0], "LinkFirst(" + Hex(world_) + "," + Hex(node_) + ")");
}

TEST_F(ActivationTest, ObjectAlreadyInTheWorldIsOnlyReplacedAndRestamped) {
  const uint32_t parent = Allocate(128);
  PlantU32(parent + 36, Translation(10.0f, 0.0f, -1.0f));
  PlantU32(node_ + 28, parent);
  kActivateObject(ObjectRef(object_));
  EXPECT_EQ(Take(), (Calls{"Place(" + Hex(node_) + ",11.000000,2.000000,2.000000)"}));
}

TEST_F(ActivationTest, ChannelsAreReservedOnlyWithoutABufferForAStateThatNeedsThem) {
  const uint32_t state = Allocate(0x60);
  const uint32_t channels = Allocate(0x60);
  PlantU32(c0_ + 4, state);
  PlantU32(state + 0x54, channels);
  PlantU8(channels + 0x53, 5);
  PlantU32(c0_ + 0xBC, 0x99);
  kActivateObject(ObjectRef(object_));
  Calls calls = Take();
  EXPECT_EQ(calls.back(), "Alloc(30,1)");
  EXPECT_EQ(ReadU16(c0_ + 0x82), 5);
  EXPECT_EQ(ReadU32(c0_ + 0xBC), 0u);
  // A buffer already present is not resized.
  PlantU16(c0_ + 0x82, 1);
  kActivateObject(ObjectRef(object_));
  calls = Take();
  EXPECT_EQ(calls.back().rfind("Place(", 0), 0u);
  EXPECT_EQ(ReadU16(c0_ + 0x82), 1);
}

struct SuspendCase {
  uint8_t before;
  uint8_t after;
};
class SuspendTest : public ActivationTest, public ::testing::WithParamInterface<SuspendCase> {};

TEST_P(SuspendTest, StopsChannelsAndSoundAndClearsTheActiveMarksUnlessKeptActive) {
  PlantU8(descriptor_ + 41, GetParam().before);
  kSuspendObject(ObjectRef(object_));
  EXPECT_EQ(Take(), (Calls{"ReleaseChannels(" + Hex(node_) + "," + Hex(object_) + ")",
                           "Signal(" + Hex(node_) + ",5D)"}));
  EXPECT_EQ(ReadU8(descriptor_ + 41), GetParam().after);
}
INSTANTIATE_TEST_SUITE_P(Flags, SuspendTest,
                         ::testing::Values(SuspendCase{0x06, 0x00}, SuspendCase{0xFE, 0xF8},
                                           SuspendCase{0x07, 0x07},  // stays active
                                           SuspendCase{0x04, 0x04},  // not active
                                           SuspendCase{0x1A, 0x18}));

}  // namespace
}  // namespace tavo::engine::objects::test
