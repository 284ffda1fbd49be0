// Shared fixture of the scene tree tests: the transform library's constants planted, the
// registered functions installed, a bump allocator at the engine allocator's address (zeroed
// blocks from kHeap up) and nodes planted and read at literal offsets:
//   SceneNode (128 bytes): +0 owner kind, +4 owner, +8 first child, +12 last child, +16 child
//   count, +20 next, +24 previous, +28 parent, +32 local transform, +36 global transform, +40
//   stamp, +44 category mask, +48 flags, +52 visual volume, +56 collision volume, +60 offset
//   vector, +72 opacity, +76 marker value, +80 draw parameter, +84 lighting mode, +88/+100/+112
//   lighting vectors, +124 view slot byte, +125 byte, +126 memory-phase byte.
//   Globals: stamp 0x82CA6588; world stack depth 0x82B91F98, slots 0x82CA76A0, published top
//   0x82CA769C and 0x82C44A70, running frame 0x82CA6584; view stack count 0x82CA65C0, entries
//   0x82CA65E0 (84 bytes each), current 0x82CA6580.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"
#include "engine/scene/scene_api.h"
#include "engine_transform_fixture.h"

namespace tavo::engine::scene::test {

using transform::test::Bits;
using transform::test::MakeTransform;
using transform::test::SameTransform;
using transform::test::TransformValue;

inline constexpr uint32_t kHeap = 0x82400000;
inline constexpr uint32_t kHeapEnd = 0x82A00000;
inline constexpr uint32_t kOpacityConstant = 0x82005DB8;
inline constexpr float kOpacity = 255.0f;

inline constexpr uint32_t kStamp = 0x82CA6588;
inline constexpr uint32_t kStackDepth = 0x82B91F98;
inline constexpr uint32_t kStackSlots = 0x82CA76A0;
inline constexpr uint32_t kStackTopCopy = 0x82CA769C;
inline constexpr uint32_t kCurrentScene = 0x82C44A70;
inline constexpr uint32_t kViewCount = 0x82CA65C0;
inline constexpr uint32_t kViewEntries = 0x82CA65E0;
inline constexpr uint32_t kCurrentView = 0x82CA6580;

// Node field offsets.
inline constexpr uint32_t kKind = 0;
inline constexpr uint32_t kOwner = 4;
inline constexpr uint32_t kFirst = 8;
inline constexpr uint32_t kLast = 12;
inline constexpr uint32_t kCount = 16;
inline constexpr uint32_t kNext = 20;
inline constexpr uint32_t kPrev = 24;
inline constexpr uint32_t kParent = 28;
inline constexpr uint32_t kLocal = 32;
inline constexpr uint32_t kGlobal = 36;
inline constexpr uint32_t kNodeStamp = 40;
inline constexpr uint32_t kMask = 44;
inline constexpr uint32_t kFlags = 48;
inline constexpr uint32_t kVisual = 52;
inline constexpr uint32_t kCollision = 56;
inline constexpr uint32_t kOffsetVector = 60;
inline constexpr uint32_t kNodeOpacity = 72;
inline constexpr uint32_t kMarker = 76;

// The tree as the link calls should leave it: each node's parent (0: none), its children in
// order, and the nodes UnlinkNodeKeepNext took out that nothing relinked since (their next link
// is the stale one it keeps).
struct LinkModel {
  std::map<uint32_t, std::list<uint32_t>> children;
  std::map<uint32_t, uint32_t> parent;
  std::set<uint32_t> kept_next;

  void Add(uint32_t node) {
    children[node];
    parent[node] = 0;
  }
  // at is root or lies below it.
  bool InSubtree(uint32_t at, uint32_t root) const {
    for (; at != 0; at = parent.at(at))
      if (at == root) return true;
    return false;
  }
  void Detach(uint32_t node) {
    if (const uint32_t p = parent[node]; p != 0) children[p].remove(node);
    parent[node] = 0;
    kept_next.erase(node);
  }
  // False, nothing changed, when the link would close a loop.
  bool Link(uint32_t p, uint32_t node, bool first) {
    if (InSubtree(p, node)) return false;
    Detach(node);
    if (first)
      children[p].push_front(node);
    else
      children[p].push_back(node);
    parent[node] = p;
    return true;
  }
};

class SceneTest : public transform::test::TransformTest {
 protected:
  void SetUp() override {
    TransformTest::SetUp();
    PlantFloat(kOpacityConstant, kOpacity);
    RegisterDouble(memory::kEngineAlloc, [this](uint32_t size, uint32_t use_second) {
      allocations_.push_back({size, use_second});
      if (size > kHeapEnd - next_) return 0u;  // as the allocator refuses what it cannot give
      return Allocate(size);
    });
  }

  // A node made by the scene code, with a local transform of its own (planted identity).
  uint32_t NewNode() {
    const uint32_t node = kNewSceneNode().address();
    const uint32_t local = Allocate(84);
    PlantTransform(local, MakeTransform(1, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, {1, 1, 1, 1}));
    PlantU32(node + kLocal, local);
    return node;
  }
  // Zeroed bytes from the test heap, outside the allocator's record of calls.
  uint32_t Allocate(uint32_t size) {
    const uint32_t block = next_;
    next_ = (next_ + size + 15u) & ~15u;
    return block;
  }

  static NodePtr N(uint32_t address) { return NodePtr(address); }
  uint32_t Local(uint32_t node) const { return ReadU32(node + kLocal); }
  uint32_t Global(uint32_t node) const { return ReadU32(node + kGlobal); }
  int32_t NodeStamp(uint32_t node) const {
    return static_cast<int32_t>(ReadU32(node + kNodeStamp));
  }

  std::vector<std::pair<uint32_t, uint32_t>> allocations_;
  uint32_t next_ = kHeap;
};

}  // namespace tavo::engine::scene::test
