// The scene tree's public link calls in sequences read from the input, over a pool of six nodes:
// linking as first or last child, unlinking (with and without keeping the next link),
// reparenting, and the world sequencing's, the object layer's, the animation pool's and the
// level release's child appends, each called at its entries, with parents and nodes the input
// picks (a node under itself or its own subtree, and a 0 parent for the calls that refuse one).
// After every call each parent's first child, last child and count agree with the sibling links,
// every listed child names its parent, every child is listed by the parent it names, and a
// detached node has no previous link and no next link unless UnlinkNodeKeepNext left it one.
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>

#include "engine/game/world_update/child_nodes_api.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine/scene/scene_api.h"
#include "fuzz_guest_world.h"
#include "fuzz_target.h"
#include "motion/animation/node_pools/node_pools_api.h"
#include "resource/level/level_load_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace scene = tavo::engine::scene;
using scene::NodePtr;

constexpr uint32_t kScratch = 0x38000000;
constexpr uint32_t kNodeSize = 128;
constexpr uint32_t kPool = 6;
constexpr int kMostSteps = 400;

// Link offsets of a node.
constexpr uint32_t kFirst = 8, kLast = 12, kCount = 16, kNext = 20, kPrev = 24, kParent = 28;

uint32_t Node(uint32_t i) {
  return kScratch + kNodeSize * i;
}
uint32_t Word(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}
bool InPool(uint32_t address) {
  return address >= kScratch && address < Node(kPool) && (address - kScratch) % kNodeSize == 0;
}

class LinkWorld {
 public:
  LinkWorld() { FuzzCheck(guest_.memory().Commit(kScratch, 0x1000), "the node pool"); }

  void Run(const uint8_t* data, size_t size) {
    std::memset(vdk::guest::Base() + kScratch, 0, kNodeSize * kPool);
    bool kept_next[kPool] = {};
    size_t at = 0;
    const auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    for (int step = 0; step < kMostSteps && at < size; ++step) {
      const uint8_t op = byte();
      const uint8_t pick_parent = byte();
      const uint32_t n_index = byte() % kPool;
      const uint32_t n = Node(n_index);
      // One parent pick in seven is 0, for the calls that refuse it.
      const bool zero_parent = pick_parent % 7 == 6;
      const uint32_t p = zero_parent ? 0 : Node(pick_parent % kPool);
      bool linking = true;
      switch (op % 16) {
        case 0: scene::kLinkNodeAsLastChild(NodePtr(p), NodePtr(n)); break;
        case 1: scene::kLinkNodeAsFirstChild(NodePtr(p), NodePtr(n)); break;
        case 2: scene::kReparentNode(NodePtr(n), NodePtr(p), op & 0x10); break;
        case 3:
          scene::kUnlinkNode(NodePtr(n));
          kept_next[n_index] = false;
          linking = false;
          break;
        case 4:
          scene::kUnlinkNodeKeepNext(NodePtr(n));
          kept_next[n_index] = true;
          linking = false;
          break;
        case 5: Call(tavo::engine::game::kAppendChildNodes, op, p, n); break;
        case 6: Call(tavo::engine::game::kPrependChildNodes, op, p, n); break;
        // The calls below expect a parent: they are given one.
        case 7:
          tavo::engine::objects::kAppendChildNode(NodePtr(Parent(p)), NodePtr(n));
          break;
        case 8:
          tavo::engine::objects::kPrependChildNode(NodePtr(Parent(p)), NodePtr(n));
          break;
        case 9:
          tavo::engine::objects::kLinkNodeFirstChild(NodePtr(Parent(p)), NodePtr(n));
          break;
        case 10:
          tavo::engine::objects::kLinkNodeLastChild(NodePtr(Parent(p)), NodePtr(n));
          break;
        case 11: tavo::motion::animation::kAppendChildSceneNode(Parent(p), n); break;
        case 12: tavo::resource::level::AppendChildNode(NodePtr(p), NodePtr(n)); break;
        default: linking = false; break;
      }
      // A link that took the node gave it fresh links; a refused one left it as it was.
      if (linking && Word(n + kParent) != 0) kept_next[n_index] = false;
      CheckLinks(kept_next);
    }
  }

 private:
  static uint32_t Parent(uint32_t p) { return p != 0 ? p : Node(0); }

  // Each entry of a set of entries with identical code, picked by the operation's high bits.
  template <typename Entries>
  static void Call(const Entries& entries, uint8_t op, uint32_t p, uint32_t n) {
    const auto& addresses = entries.kAddresses;
    const uint32_t entry = addresses[(op >> 4) % addresses.size()];
    const uint32_t count = vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(entry, p, n);
    FuzzCheck(p == 0 ? count == 0 : count == Word(p + kCount), "the count returned is the parent's");
  }

  static void CheckLinks(const bool (&kept_next)[kPool]) {
    for (uint32_t i = 0; i < kPool; ++i) {
      const uint32_t p = Node(i);
      uint32_t previous = 0;
      uint32_t length = 0;
      for (uint32_t c = Word(p + kFirst); c != 0; c = Word(c + kNext)) {
        FuzzCheck(InPool(c), "a child is a node of the pool");
        FuzzCheck(++length <= kPool, "a child list ends");
        FuzzCheck(Word(c + kParent) == p, "a listed child names its parent");
        FuzzCheck(Word(c + kPrev) == previous, "a child's previous link is the one before it");
        previous = c;
      }
      FuzzCheck(Word(p + kLast) == previous, "the last child ends the list");
      FuzzCheck(Word(p + kCount) == length, "the count is the list's length");
    }
    for (uint32_t i = 0; i < kPool; ++i) {
      const uint32_t n = Node(i);
      const uint32_t p = Word(n + kParent);
      if (p == 0) {
        FuzzCheck(Word(n + kPrev) == 0, "a detached node has no previous link");
        FuzzCheck(kept_next[i] || Word(n + kNext) == 0, "a detached node has no next link");
        continue;
      }
      FuzzCheck(InPool(p), "a parent is a node of the pool");
      bool listed = false;
      uint32_t k = 0;
      for (uint32_t c = Word(p + kFirst); c != 0 && k <= kPool; c = Word(c + kNext), ++k)
        listed = listed || c == n;
      FuzzCheck(listed, "a child is listed by the parent it names");
    }
  }

  tavo::fuzz::GuestFuzzWorld guest_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static LinkWorld world;
  world.Run(data, size);
  return 0;
}
