// A whole scene through the object pool and the scene tree: 200 objects spawned from templates
// under nested parents in three volume roots, the tree walked and checked, then reset, some
// despawned and the rest torn down, the kept and persistent objects not destroyed. The scene
// links, the transform library and stack, the pool and the component passes are the real ones;
// the component kinds' own functions, the volume geometry, the sound signal and the node-link
// release (not built here) are doubles that record their calls.
//   Pool 0x82875AAC: +0 N, +4 first template, +8 last, +12 count, +16 nodes (128 bytes each),
//   +20 component rows (44 bytes each), +24 owner words. Slot hint 0x82837324.
//   Template entry: +0 next, +4 previous, +8 list, +12 key, +16 object.
//   Kind table 0x82836CF8, 24 bytes per kind: +0 link, +8 create, +12 destroy, +16 reset,
//   +20 event.
//   Game object: +0 animation, +4 descriptor (+8 instance id, +12 node, +41 flags: 0x10 kept),
//   +32 volume component (+0 volume).
//   Scene node: +0 kind, +4 owner, +8 first child, +12 last, +16 count, +20 next, +24 previous,
//   +28 parent, +32 local, +36 global, +40 stamp, +48 flags.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/scene/scene_api.h"
#include "engine_objects_pool_fixture.h"
#include "engine_transform_fixture.h"

namespace tavo::engine::objects::pool_test {
namespace {

constexpr uint32_t kHint = 0x82837324;
constexpr uint32_t kKindTable = 0x82836CF8;
constexpr uint32_t kStamp = 0x82CA6588;
constexpr uint32_t kLevelVolumes = 0x82C060A4;
constexpr uint32_t kCount = 200;
constexpr uint32_t kPlacement = 0x82780000;
constexpr uint32_t kDespawnSound = 0x828373E8;
constexpr uint32_t kPersistentTable = 0x82BFF7C0;  // +0 count, +4 objects
constexpr uint32_t kVolumeBase = 0x82700000;       // volume v at kVolumeBase + 0x100 * v

constexpr uint32_t KindFunction(uint32_t kind, uint32_t column) {
  return 0x82810000 + kind * 0x100 + column * 4;
}

class SceneEndToEndTest : public ObjectPoolTest {
 protected:
  void SetUp() override {
    ObjectPoolTest::SetUp();
    for (uint32_t k = 0; k < 11; ++k)
      for (uint32_t column = 0; column < 24; column += 4)
        PlantU32(kKindTable + 24 * k + column, KindFunction(k, column));
    PlantU32(kHint, 0xFFFFFFFFu);
    PlantU32(kStamp, 5);
    PlantU32(kLevelVolumes, kVolumeBase);
    PlantU32(kPlacement, 0xC0FFEE);
    PlantFloat(transform::test::kImageOne, 1.0f);
    PlantFloat(transform::test::kImageTwo, 2.0f);
    PlantFloat(transform::test::kImageZero, 0.0f);
    PlantFloat(transform::test::kImageTolerance, transform::test::kTolerance);
    for (uint32_t k : {0u, 1u, 8u}) {
      RegisterRawDouble(KindFunction(k, 8), [this, k](vdk::PPCContext& c, uint8_t*) {
        PlantU32(c.r3.u32 + 4 * k, Allocate(k == 0 ? 0x1B4 : 0x70));
      });
      RegisterRawDouble(KindFunction(k, 0), [this, k](vdk::PPCContext& c, uint8_t*) {
        // The animation component takes the template's animation set.
        if (k == 0) PlantU32(ReadU32(c.r3.u32) + 0x14, ReadU32(ReadU32(c.r4.u32) + 0x14));
        // The descriptor takes the template's flags (the kept bit among them).
        if (k == 1) {
          const uint32_t mine = ReadU32(c.r3.u32 + 4), model = ReadU32(c.r4.u32 + 4);
          PlantU8(mine + 41, ReadU8(model + 41));
        }
      });
      RegisterRawDouble(KindFunction(k, 16), [this, k](vdk::PPCContext& c, uint8_t*) {
        ++resets_[{k, c.r4.u32}];
      });
      RegisterRawDouble(KindFunction(k, 12), [this, k](vdk::PPCContext& c, uint8_t*) {
        destroyed_[c.r3.u32].push_back(k);
      });
      RegisterRawDouble(KindFunction(k, 20), [this, k](vdk::PPCContext& c, uint8_t*) {
        if (k == 1) applied_[c.r3.u32].push_back(c.r4.u32);
      });
    }
    PlantU32(kDespawnSound, 0x5D);
    RegisterDouble<void(uint32_t, uint32_t)>(0x821448C8, [this](uint32_t node, uint32_t code) {
      EXPECT_EQ(code, 0x5Du);
      signalled_.push_back(node);
    });
    RegisterDouble<void(uint32_t)>(0x8211F720,
                                   [this](uint32_t node) { released_.push_back(node); });
    // Every point lies in its owner's volume (the bounds word of each volume checked).
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82284D68, [this](uint32_t, uint32_t bounds) {
      ++bounds_[bounds];
      return 1u;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82284E18, [](uint32_t, uint32_t) {
      ADD_FAILURE() << "no level volume search expected";
      return 0u;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(
        0x8211F3D0, [this](uint32_t word, uint32_t value) { PlantU32(word, value); });
  }

  // A translation transform (kind 2: identity rows, the translation in row 3, unit extra).
  void PlantTranslation(uint32_t address, float x, float y, float z) {
    const float words[21] = {0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1, 1, 1, 1, 1};
    for (uint32_t w = 0; w < 21; ++w)
      PlantU32(address + 4 * w, std::bit_cast<uint32_t>(words[w]));
    PlantU32(address, 2);
  }
  float GlobalAt(uint32_t node, uint32_t offset) const {
    return std::bit_cast<float>(ReadU32(ReadU32(node + 36) + offset));
  }
  void BuildPool() {
    ObjectPoolTest::BuildPool(kCount, [this](uint32_t i, uint32_t node) {
      PlantTranslation(ReadU32(node + 32), 0, 1, static_cast<float>(i));
    });
  }
  void AddTemplate(uint32_t key, uint8_t flags) {
    const uint32_t object = Allocate(44);
    const uint32_t descriptor = Allocate(0x70);
    PlantU8(descriptor + 41, flags);
    const uint32_t animation = Allocate(0x1B4), set = Allocate(0x40);
    PlantU32(set + 0x38, 0x3800 + key);
    PlantU32(animation + 0x14, set);
    PlantU32(object + 0, animation);
    PlantU32(object + 4, descriptor);
    PlantU32(object + 32, Allocate(0x70));
    ListObject(key, object);
  }
  // The node of an object in volume v (its volume component naming the volume), as owner.
  uint32_t Owner(uint32_t v) {
    const uint32_t node = Root(), object = Allocate(44), volume = Allocate(0x70);
    PlantU32(node + 0, 2);
    PlantU32(node + 4, object);
    PlantU32(object + 32, volume);
    PlantU32(volume, kVolumeBase + 0x100 * v);
    PlantU32(kVolumeBase + 0x100 * v + 4, 0xB0 + v);
    return node;
  }
  uint32_t Root(float x = 0) {
    const uint32_t node = Allocate(128);
    PlantU32(node + 0, 1);
    PlantU32(node + 32, Allocate(84));
    PlantU32(node + 36, Allocate(84));
    PlantTranslation(ReadU32(node + 32), x, 0, 0);
    PlantTranslation(ReadU32(node + 36), x, 0, 0);
    return node;
  }
  uint32_t Node(uint32_t i) const { return nodes_ + 128 * i; }
  uint32_t Object(uint32_t i) const { return ReadU32(Node(i) + 4); }
  uint32_t Descriptor(uint32_t i) const { return ReadU32(Object(i) + 4); }

  // Every node under the root, parents before children, checking each link on the way.
  void Walk(uint32_t root, std::vector<uint32_t>& seen) {
    uint32_t previous = 0, count = 0;
    for (uint32_t child = ReadU32(root + 8); child != 0; child = ReadU32(child + 20)) {
      EXPECT_EQ(ReadU32(child + 28), root);
      EXPECT_EQ(ReadU32(child + 24), previous);
      seen.push_back(child);
      Walk(child, seen);
      previous = child;
      ASSERT_LE(++count, kCount);
    }
    EXPECT_EQ(ReadU32(root + 12), previous);
    EXPECT_EQ(ReadU32(root + 16), count);
  }

  std::map<std::pair<uint32_t, uint32_t>, int> resets_;
  std::map<uint32_t, int> bounds_;
  std::map<uint32_t, std::vector<uint32_t>> destroyed_, applied_;
  std::vector<uint32_t> signalled_, released_;
};

TEST_F(SceneEndToEndTest, TwoHundredObjectsSpawnedWalkedResetDespawnedAndTornDown) {
  BuildPool();
  AddTemplate(5, 0x00);
  AddTemplate(6, 0x10);  // kept on teardown
  const uint32_t roots[3] = {Root(100), Root(200), Root(300)};
  const uint32_t owners[3] = {Owner(0), Owner(1), Owner(2)};
  // Object i goes into volume i % 3; every fourth one under its volume's root, the others
  // under the object spawned three before it (same volume): chains four deep.
  std::vector<uint32_t> parent_of(kCount), volume_of(kCount), depth(kCount);
  std::vector<float> z(kCount);
  for (uint32_t i = 0; i < kCount; ++i) {
    volume_of[i] = i % 3;
    const bool top = (i / 3) % 4 == 0;
    parent_of[i] = top ? roots[i % 3] : Node(i - 3);
    depth[i] = top ? 1 : depth[i - 3] + 1;
    z[i] = static_cast<float>(i) + (top ? 0.0f : z[i - 3]);
    const uint32_t key = (i % 10 == 7) ? 6 : 5;
    ASSERT_EQ(kSpawnPooledObject(key, parent_of[i], owners[i % 3], 0, kPlacement), Node(i)) << i;
  }
  EXPECT_TRUE(TakeErrors().empty());
  EXPECT_EQ(TrapLines(), 0);
  EXPECT_EQ(bounds_, (std::map<uint32_t, int>{{0xB0, 67}, {0xB1, 67}, {0xB2, 66}}));
  for (uint32_t i = 0; i < kCount; ++i) {
    EXPECT_EQ(ReadU32(owners_ + 4 * i), owners[i % 3]);
    EXPECT_EQ(ReadU32(Node(i) + 28), parent_of[i]) << i;
    EXPECT_EQ(ReadU32(Descriptor(i) + 8), 0x10000u + i);
    EXPECT_EQ(ReadU32(Descriptor(i) + 12), Node(i));
    EXPECT_EQ(ReadU32(ReadU32(Object(i) + 32)), kVolumeBase + 0x100 * volume_of[i]) << i;
    EXPECT_EQ(ReadU32(Node(i) + 40), 5u);
    // The global transform: the parent's composed with the node's own translation.
    EXPECT_EQ(ReadU32(ReadU32(Node(i) + 36)), 2u);
    EXPECT_EQ(GlobalAt(Node(i), 0x34), 100.0f * static_cast<float>(1 + i % 3)) << i;
    EXPECT_EQ(GlobalAt(Node(i), 0x38), static_cast<float>(depth[i])) << i;
    EXPECT_EQ(GlobalAt(Node(i), 0x3C), z[i]) << i;
    const uint32_t word = i % 10 == 7 ? 0x3806u : 0x3805u;
    EXPECT_EQ(ReadU32(Node(i) + 52), word);
    EXPECT_EQ(ReadU32(Node(i) + 56), word);
    EXPECT_EQ(ReadU32(ReadU32(Object(i)) + 0x18), 0xC0FFEEu);  // the placement copied
  }
  EXPECT_EQ((resets_[{0, 5}]), 200);
  EXPECT_EQ((resets_[{1, 5}]), 200);
  EXPECT_EQ((resets_[{8, 5}]), 200);
  size_t total = 0;
  for (uint32_t v = 0; v < 3; ++v) {
    std::vector<uint32_t> seen;
    Walk(roots[v], seen);
    total += seen.size();
    for (uint32_t node : seen)
      EXPECT_EQ(volume_of[(node - nodes_) / 128], v);
    EXPECT_EQ(seen.size(), v == 2 ? 66u : 67u);
  }
  EXPECT_EQ(total, size_t{kCount});

  resets_.clear();
  // The reset walk recomputes each global transform through the transform stack: clear them
  // first to see them come back.
  for (uint32_t i = 0; i < kCount; ++i)
    PlantTranslation(ReadU32(Node(i) + 36), -1, -1, -1);
  PlantU32(kStamp, 6);  // a later frame: every node's global is stale
  scene::kInitTransformStack();
  scene::kResetTransformStack();
  for (uint32_t v = 0; v < 3; ++v)
    kResetObjectsInTree(2, vdk::GuestPtr<scene::SceneNode>(roots[v]));
  for (uint32_t i = 0; i < kCount; ++i) {
    EXPECT_EQ(GlobalAt(Node(i), 0x34), 100.0f * static_cast<float>(1 + i % 3)) << i;
    EXPECT_EQ(GlobalAt(Node(i), 0x38), static_cast<float>(depth[i])) << i;
    EXPECT_EQ(GlobalAt(Node(i), 0x3C), z[i]) << i;
  }
  EXPECT_EQ((resets_[{0, 2}]), 200);
  EXPECT_EQ((resets_[{1, 2}]), 200);
  EXPECT_EQ((resets_[{8, 2}]), 200);
  EXPECT_TRUE(TakeErrors().empty());

  // Despawn the deepest objects of the first volume (slots 9, 21, ..., 189): each leaves its
  // parent's children and frees its slot.
  std::vector<uint32_t> gone;
  for (uint32_t i = 9; i < kCount; i += 12)
    gone.push_back(i);
  ASSERT_EQ(gone.size(), 16u);
  for (uint32_t i : gone) {
    ASSERT_EQ(depth[i], 4u);
    kDestroyDynamicObject(0x10000 + i);
  }
  EXPECT_TRUE(TakeErrors().empty());
  std::vector<uint32_t> gone_nodes;
  for (uint32_t i : gone) {
    gone_nodes.push_back(Node(i));
    EXPECT_EQ(ReadU32(owners_ + 4 * i), 0u);
    EXPECT_EQ(ReadU32(Node(i) + 28), 0u);
    EXPECT_EQ(ReadU32(Node(i) + 20), 0u);
    EXPECT_EQ(ReadU32(Descriptor(i) + 0), 0xFFFFFFFFu);
    EXPECT_EQ(ReadU32(Descriptor(i) + 4), 0xFFFFFFFFu);
  }
  EXPECT_EQ(signalled_, gone_nodes);
  EXPECT_EQ(released_, gone_nodes);
  {
    std::vector<uint32_t> seen;
    Walk(roots[0], seen);
    EXPECT_EQ(seen.size(), 51u);
    for (uint32_t i : gone)
      EXPECT_EQ(std::count(seen.begin(), seen.end(), Node(i)), 0);
  }

  // Tear the three trees down: every node unlinked bottom-up; the kept objects (every tenth from
  // slot 7) untouched, the persistent ones (slots 1 and 4) told to reset, the rest destroyed
  // (their components in reverse kind order).
  PlantU32(kPersistentTable, 2);
  PlantU32(kPersistentTable + 4, Object(1));
  PlantU32(kPersistentTable + 8, Object(4));
  for (uint32_t v = 0; v < 3; ++v)
    kTearDownTree(vdk::GuestPtr<scene::SceneNode>(roots[v]));
  EXPECT_TRUE(TakeErrors().empty());
  for (uint32_t v = 0; v < 3; ++v) {
    EXPECT_EQ(ReadU32(roots[v] + 8), 0u);
    EXPECT_EQ(ReadU32(roots[v] + 12), 0u);
    EXPECT_EQ(ReadU32(roots[v] + 16), 0u);
  }
  int kept = 0;
  for (uint32_t i = 0; i < kCount; ++i) {
    EXPECT_EQ(ReadU32(Node(i) + 28), 0u) << i;
    EXPECT_EQ(ReadU32(Node(i) + 8), 0u) << i;
    const bool despawned = std::count(gone.begin(), gone.end(), i) != 0;
    const bool persistent = i == 1 || i == 4;
    const bool keep = i % 10 == 7;
    kept += keep && !despawned;
    const std::vector<uint32_t> none;
    const std::vector<uint32_t> all = {8, 1, 0};
    EXPECT_EQ(destroyed_[Object(i)], despawned || keep || persistent ? none : all) << i;
    EXPECT_EQ(applied_[Object(i)], persistent ? std::vector<uint32_t>{1} : none) << i;
  }
  EXPECT_EQ(kept, 17);  // 20 kept, of which slots 57, 117 and 177 despawned
}

// A chain of 60 nodes under a root, deeper than the 50-slot transform stack (slot 0 the base),
// with a leaf beside the chain: the reset walk leaves every global equal to the product of the
// locals from the root down, also past the stack's depth, and the stack as it began.
TEST_F(SceneEndToEndTest, AResetWalkDeeperThanTheTransformStackComputesEveryGlobal) {
  constexpr uint32_t kDepthWord = 0x82B91F98;
  constexpr uint32_t kChain = 60;
  const uint32_t root = Root(100);
  PlantU32(root + 40, 0);  // stale
  // A game object node with its animation and descriptor components.
  auto object_node = [this](uint32_t v) {
    const uint32_t node = Owner(v), object = ReadU32(node + 4);
    PlantU32(object + 0, Allocate(0x1B4));
    PlantU32(object + 4, Allocate(0x70));
    return node;
  };
  std::vector<uint32_t> chain;
  uint32_t parent = root;
  for (uint32_t k = 1; k <= kChain; ++k) {
    const uint32_t node = object_node(k % 3);
    PlantTranslation(ReadU32(node + 32), 1, static_cast<float>(k), 0.5f);
    PlantTranslation(ReadU32(node + 36), -1, -1, -1);
    PlantU32(node + 28, parent);
    PlantU32(parent + 8, node);
    chain.push_back(node);
    parent = node;
  }
  const uint32_t leaf = object_node(0);
  PlantTranslation(ReadU32(leaf + 32), 0, 0, 7);
  PlantU32(leaf + 28, root);
  PlantU32(chain[0] + 20, leaf);
  PlantU32(kStamp, 6);
  scene::kInitTransformStack();
  scene::kResetTransformStack();

  kResetObjectsInTree(2, vdk::GuestPtr<scene::SceneNode>(root));

  const uint32_t expected = Allocate(84);
  float y = 0;
  for (uint32_t k = 1; k <= kChain; ++k) {
    y += static_cast<float>(k);
    PlantTranslation(expected, 100.0f + static_cast<float>(k), y, 0.5f * static_cast<float>(k));
    const uint32_t node = chain[k - 1];
    EXPECT_EQ(ReadBytes(ReadU32(node + 36), 84), ReadBytes(expected, 84)) << "depth " << k;
    EXPECT_EQ(ReadU32(node + 40), 6u) << "depth " << k;  // current after the walk
  }
  PlantTranslation(expected, 100, 0, 7);
  EXPECT_EQ(ReadBytes(ReadU32(leaf + 36), 84), ReadBytes(expected, 84));
  EXPECT_EQ(ReadU32(kDepthWord), 1u);
  for (uint32_t k : {0u, 1u, 8u})
    EXPECT_EQ((resets_[{k, 2}]), static_cast<int>(kChain + 1)) << k;
  EXPECT_TRUE(TakeErrors().empty());
}

}  // namespace
}  // namespace tavo::engine::objects::pool_test
