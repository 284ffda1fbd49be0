// Channel collision sets, the surface search, the key search, animated motion and the probe's
// defaults. Records at literal offsets as in engine_objects_zone_queries_test.cpp; besides:
// GameObject +4 descriptor (its +8 the key word), +8 motion link (+0 the motion record: +84 the
// motion vector, +328 the auxiliary record); value list items +4 value.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_services_api.h"
#include "engine/objects/objects_zones_api.h"
#include "engine_objects_services_fixture.h"
#include "motion/animation/animation_api.h"
#include "motion/camera/camera_api.h"
#include "render/collision/collision_api.h"

namespace tavo::engine::objects::test {
namespace {

class CollisionSetTest : public ObjectServicesTest {
 protected:
  uint32_t Node(uint32_t key = 0) {
    const uint32_t node = Allocate(128), object = Allocate(44), descriptor = Allocate(100);
    PlantU32(node + 0, 2);
    PlantU32(node + 4, object);
    PlantU32(object + 4, descriptor);
    PlantU32(descriptor + 8, key);
    return node;
  }
  // Kind 3's value list (+12) with count items of values 0x100 + i, every slot active (+0x3C).
  uint32_t Channel3(uint32_t node, int count) {
    const uint32_t slots = Allocate(112), list = Allocate(12);
    PlantU32(ReadU32(node + 4) + 20, slots);
    uint32_t previous = list;
    for (int i = 0; i < count; ++i) {
      const uint32_t item = Allocate(12);
      PlantU32(item + 4, 0x100 + static_cast<uint32_t>(i));
      PlantU16(item + 8, static_cast<uint16_t>(i));
      PlantU32(previous, item);
      previous = item;
    }
    PlantU32(list + 4, previous);
    PlantU32(list + 8, static_cast<uint32_t>(count));
    PlantU32(slots + 12, list);
    PlantU32(slots + 0x3C, 0x55555555);
    return slots;
  }
};

TEST_F(CollisionSetTest, AChannelOfTwelvePresentItemsMergesTheFirstTen) {
  std::vector<uint32_t> merged;
  int16_t merged_count = -1;
  uint32_t set_seen = 0;
  RegisterDouble(render::collision::kMergeCollisionMeshes,
                 [&](uint32_t set, uint32_t items, int16_t count) {
                   set_seen = set;
                   merged_count = count;
                   for (int16_t k = 0; k < count; ++k)
                     merged.push_back(ReadU32(items + 4 * static_cast<uint32_t>(k)));
                 });
  const uint32_t node = Node();
  Channel3(node, 12);
  PlantU32(0x82C06070, 0x82500000);
  EXPECT_EQ(kGetObjectCollisionMesh(3, node), 0x82500000u);
  EXPECT_EQ(set_seen, 0x82500000u);
  ASSERT_EQ(merged_count, 10);
  for (uint32_t k = 0; k < 10; ++k)
    EXPECT_EQ(merged[k], 0x100 + k);
  // Without a slot record, and for channel 4: an empty merge.
  for (const auto& [channel, n] : {std::pair<uint32_t, uint32_t>{3, Node()}, {4, node}}) {
    merged.clear();
    kBuildChannelCollisionSet(channel, n, 0x82500000);
    EXPECT_EQ(merged_count, 0);
  }
}

TEST_F(CollisionSetTest, TheKeySearchReturnsTheFirstObjectInPreOrder) {
  // root -> a (key 7) -> a1 (key 7); root -> b (key 7): a's object.
  const uint32_t root = Node(1), a = Node(7), a1 = Node(7), b = Node(7);
  PlantU32(root + 8, a);
  PlantU32(a + 20, b);
  PlantU32(a + 8, a1);
  EXPECT_EQ(kFindObjectByInfoKey(7, root), ReadU32(a + 4));
  EXPECT_EQ(kFindObjectByInfoKey(1, root), ReadU32(root + 4));
  EXPECT_EQ(kFindObjectByInfoKey(9, root), 0u);
}

TEST_F(CollisionSetTest, AnimatedMotionWritesTheVectorOnlyWhenThereIsOneAndAppliesTheRotation) {
  const uint32_t node = Node(), link = Allocate(12), motion = Allocate(400);
  PlantU32(ReadU32(node + 4) + 8, link);
  PlantU32(link, motion);
  PlantU32(motion + 84, 0xAAAA);
  const uint32_t vector = Allocate(12);
  PlantU32(vector, 0x3F800000);
  PlantU32(vector + 4, 0x7FA00001);  // a signalling NaN moves as its word
  PlantU32(vector + 8, 0x40000000);
  uint32_t rotated = 0;
  for (const bool with_vector : {false, true}) {
    RegisterDouble(motion::animation::kEvaluateMotionVector,
                   [&](uint32_t, float) { return with_vector ? vector : 0u; });
    RegisterDouble(motion::animation::kEvaluateMotionRotation, [](uint32_t, float) { return 1u; });
    RegisterDouble(motion::camera::kApplyMotionRotation, [&](uint32_t m, uint32_t w) {
      EXPECT_EQ(m, motion);
      rotated = w;
    });
    kApplyAnimatedMotion(node, 0.5f);
    EXPECT_EQ(rotated, 0x82885740u);  // the root-rotation accumulator
    EXPECT_EQ(ReadU32(motion + 84), with_vector ? 0x3F800000u : 0xAAAAu);
  }
  EXPECT_EQ(ReadU32(motion + 88), 0x7FA00001u);
}

TEST_F(CollisionSetTest, AProbeWithoutItsRecordsLeavesTheZeroConstant) {
  PlantFloat(0x82005390, 0.0f);
  const uint32_t node = Node(), out = Allocate(12);
  PlantU32(out, 0xFFFFFFFF);
  kGetProbeSurfaceVector(node, out, 3, 0);  // no motion link
  EXPECT_EQ(ReadU32(out), 0u);
  const uint32_t link = Allocate(12), motion = Allocate(400), auxiliary = Allocate(364);
  PlantU32(ReadU32(node + 4) + 8, link);
  PlantU32(link, motion);
  PlantU32(motion + 328, auxiliary);
  PlantU32(auxiliary + 8 + 32, 0xCDCDCDCD);  // entry 0 not set
  for (const int32_t k : {0, 6, -1}) {
    PlantU32(out, 0xFFFFFFFF);
    kGetProbeSurfaceVector(node, out, k, 0);
    EXPECT_EQ(ReadU32(out), 0u);
  }
}


TEST_F(CollisionSetTest, ChannelsFollowTheAnimationsPositionInTheAnimationList) {
  // ObjectCore +4 the animation, +20 the set (its +16 the first animation, linked by +80); the
  // animation's +84 record, byte +95 1: not synchronised. Slot record list heads +16 channel 0,
  // +20 channel 2, +24 channel 1, +28 channel 3 (each a word naming the first node, nodes linked
  // by +0, +4 a value); current values +32 channel 0, +36 channel 2, +40 channel 3, +44 channel 1.
  constexpr uint32_t kOld = 0xDEAD;
  struct Case {
    const char* name;
    int position;          // of the current animation in the list (3: not in it)
    bool unsynchronised;   // the +84 record's byte +95 is 1
    bool channel2_missing; // channel 2 has no list head
    bool slots;            // the object has a slot record
    // expected current values as node positions (-1: 0; -2: unchanged)
    int expected;
    // The word naming memory that holds nothing: 0 none, 1 the set's first animation, 2 the
    // second animation's link, 3 the current animation's record, 4 each channel list's second
    // node's link, 5 each channel list's head word, 6 none, but the third animation's link leads
    // back to the first, 7 the current animation.
    int nothing = 0;
  } cases[] = {
      {"the first animation", 0, false, false, true, 0},
      {"the third animation", 2, false, false, true, 2},
      {"an animation not in the list: past every channel list", 3, false, false, true, -1},
      {"a missing channel-2 list gives 0", 1, false, true, true, 1},
      {"unsynchronised: nothing changes", 2, true, false, true, -2},
      {"no slot record: nothing", 2, false, false, false, -2},
      {"a first animation naming nothing: an empty list", 3, false, false, true, 0, 1},
      {"a link naming nothing ends the list after two", 3, false, false, true, 2, 2},
      {"a record naming nothing keeps nothing as it is", 1, false, false, true, 1, 3},
      {"a second node's link naming nothing ends its list there", 2, false, false, true, -1, 4},
      {"a link naming nothing after the node taken", 1, false, false, true, 1, 4},
      {"a head naming nothing: an empty list", 0, false, false, true, -1, 5},
      {"an animation list leading back: past every channel list", 3, false, false, true, -1, 6},
      {"a current animation naming nothing: not in the list", 3, false, false, true, -1, 7},
  };
  constexpr uint32_t kNothing = 0x00100000;  // guest memory never committed
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t node = Node(), object = ReadU32(node + 4);
    const uint32_t core = Allocate(0x1B4), set = Allocate(32), slots = Allocate(112);
    PlantU32(object, core);
    PlantU32(core + 20, set);
    uint32_t animations[3] = {Allocate(96), Allocate(96), Allocate(96)};
    PlantU32(set + 16, animations[0]);
    PlantU32(animations[0] + 80, animations[1]);
    PlantU32(animations[1] + 80, animations[2]);
    const uint32_t current = c.position < 3 ? animations[c.position] : Allocate(96);
    PlantU32(core + 4, current);
    const uint32_t record = Allocate(96);
    PlantU8(record + 95, c.unsynchronised ? 1 : 0);
    PlantU32(current + 84, c.nothing == 3 ? kNothing : record);
    if (c.nothing == 1) PlantU32(set + 16, kNothing);
    if (c.nothing == 2) PlantU32(animations[1] + 80, kNothing);
    if (c.nothing == 6) PlantU32(animations[2] + 80, animations[0]);
    if (c.nothing == 7) PlantU32(core + 4, kNothing);
    if (c.slots) PlantU32(object + 20, slots);
    // Per channel (0, 1, 2, 3) a list of three nodes with values 0x10 * channel + position.
    const uint32_t head_at[4] = {16, 24, 20, 28}, value_at[4] = {32, 44, 36, 40};
    uint32_t nodes[4][3];
    for (uint32_t ch = 0; ch < 4; ++ch) {
      PlantU32(slots + value_at[ch], kOld);
      if (ch == 2 && c.channel2_missing) continue;
      const uint32_t head = Allocate(4);
      uint32_t previous = head;
      for (uint32_t k = 0; k < 3; ++k) {
        nodes[ch][k] = Allocate(8);
        PlantU32(nodes[ch][k] + 4, 0x10 * ch + k);
        PlantU32(previous, nodes[ch][k]);
        previous = nodes[ch][k];
      }
      PlantU32(slots + head_at[ch], head);
      if (c.nothing == 4) PlantU32(nodes[ch][1], kNothing);
      if (c.nothing == 5) PlantU32(head, kNothing);
    }
    kSyncChannelsToAnimation(node);
    for (uint32_t ch = 0; ch < 4; ++ch) {
      SCOPED_TRACE(ch);
      uint32_t want = 0;
      if (c.expected == -2) {
        want = kOld;
      } else if (c.expected >= 0 && !(ch == 2 && c.channel2_missing)) {
        const uint32_t n = nodes[ch][c.expected];
        want = ch == 1 ? ReadU32(n + 4) : n;  // channel 1 takes the node's value word
      }
      EXPECT_EQ(ReadU32(slots + value_at[ch]), want);
    }
  }
}

}  // namespace
}  // namespace tavo::engine::objects::test
