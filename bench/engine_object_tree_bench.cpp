// The frame's object tree walk, ratios in one run: UpdateObjectTree over 2,000 planted objects
// under a scene root (1,900 direct children and 10 group objects of 10 members each; every
// fourth object keeps its out-of-range bit with two players), against the same walk and object
// update on native-endian host structs. The routines the walk calls outside the object code
// (transform pushes and pops, the permanent-object and player tests, the object layer's frame
// and follow steps) are stand-ins on both sides, so the ratio is the cost of the walk and the
// object update themselves. The frame counter advances before each walk, so every object
// updates in every run.
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/scene/scene_api.h"
#include "guest_pair_bench.h"
#include "motion/animation/animation_api.h"

namespace {

namespace game = tavo::engine::game;
namespace scene = tavo::engine::scene;
using tavo::bench::Get;
using tavo::bench::Put;
using tavo::bench::PutF;

// Objects that get updated, group members included: 1,900 direct ones plus 10 * 10. The 10 group
// objects come on top, so 2,010 nodes hang below the root.
constexpr uint32_t kObjects = 2000;
constexpr uint32_t kGroups = 10;
constexpr uint32_t kMembers = 10;
// The guest records are bump-allocated from here. An object takes 128 + 96 + 48 + 112 = 384 bytes,
// so the whole scene, with its root and two player records, ends at 0x823BC800.
constexpr uint32_t kArena = 0x82300000;
constexpr uint32_t kFrameCounter = 0x82C06284;  // engine state block +0x64
constexpr uint32_t kPlayerRecord = 0x82C06820;  // +0x600
constexpr uint32_t kTimeStop = 0x82C07D5A;      // +0x1B3A
constexpr uint32_t kFollowCheck = 0x82C07D5C;   // +0x1B3C
constexpr uint32_t kSectorFollow = 0x82C06095;
constexpr uint32_t kSequenceState = 0x82876320;
constexpr uint32_t kTransition = 0x82875E0C;

// ---- Stand-ins, called through the function table by the guest walk and directly by the host
// walk.

uint32_t g_depth = 0;
// Shared by both walks, so the check after timing expects the sum of the host's and the guest's
// steps.
uint32_t g_frame_steps = 0;
uint32_t g_follow_steps = 0;

// Not inlined, so the host walk pays for a real call too. The depth is shared by both sides and
// must be back at 0 after each walk.
[[gnu::noinline]] uint32_t BenchPush(scene::NodePtr) { return ++g_depth, 1; }
[[gnu::noinline]] uint32_t BenchPop() { return --g_depth, 1; }
// The 0 lets every type 2 child into the walk; any other value would skip it.
[[gnu::noinline]] uint32_t BenchNotPermanent(uint32_t) { return 0; }
[[gnu::noinline]] uint32_t BenchNotPlayer(uint32_t) { return 0; }
[[gnu::noinline]] void BenchFrameStep(scene::NodePtr) { benchmark::DoNotOptimize(++g_frame_steps); }
[[gnu::noinline]] void BenchFollowStep(scene::NodePtr) {
  benchmark::DoNotOptimize(++g_follow_steps);
}

// ---- The same walk on host structs -------------------------------------------------------------

// A transform: kind, the matrix (translation in elements 12 to 14), four more floats.
struct HostTransform {
  uint32_t kind = 2;
  float m[16] = {};
  float extra[4] = {};
};
// The defaults describe an object that is updated on each new frame: bit 0x04 is what HostWalk
// requires, and group 0 makes it a plain object. Bit 0x80 is the out-of-range bit.
struct HostDesc {
  uint32_t stamp = 0;
  uint32_t behaviour = 0;
  uint8_t group = 0;
  uint8_t flags = 0x04;
  uint8_t range = 0;
};
struct HostFollow {
  uint32_t behaviour = 0, state = 0;
  uint8_t countdown = 0;
};
struct HostObject {
  void* animation = nullptr;
  HostDesc* desc = nullptr;
  HostFollow** follow = nullptr;
  uint32_t body = 0;
};
struct HostNode {
  uint32_t type = 2;
  HostObject* object = nullptr;
  HostNode* first = nullptr;
  HostNode* last = nullptr;
  int32_t count = 0;
  HostNode* next = nullptr;
  HostNode* prev = nullptr;
  HostTransform* global = nullptr;
  uint32_t flags = 0;
};
struct HostPlayer {
  HostNode* node;
  HostPlayer* next;
};

// The host records are laid out as the guest's: one arena, each object's node, transform, object
// and descriptor in turn, each rounded to 16 bytes of the guest record's size.
class HostArena {
 public:
  // Constructs the next record in the arena and aborts if T is larger than the guest record's
  // rounded size or the arena is full. A size of 84 takes 96 bytes, so host records are spaced
  // like the guest's. No destructor is run, so T must not own anything.
  template <typename T>
  T* Make(uint32_t guest_size) {
    static_assert(alignof(T) <= 16);
    const size_t size = (guest_size + 15) & ~size_t{15};
    if (sizeof(T) > size || used_ + size > bytes_.size()) std::abort();
    T* record = new (bytes_.data() + used_) T();
    used_ += size;
    return record;
  }

 private:
  // 2 MiB, of which the 2,010 objects use 771,840 bytes. It must not grow, since the nodes hold
  // raw pointers into it.
  alignas(16) std::vector<std::byte> bytes_ = std::vector<std::byte>(2u << 20);
  size_t used_ = 0;
};

struct HostWorld {
  HostArena arena;
  std::vector<HostNode*> nodes;
  std::vector<HostDesc*> descs;
  HostNode root;
  std::vector<HostPlayer> players;
  uint32_t frame = 0;
  uint8_t time_stop = 0, follow_check = 0, sector_follow = 0, transition = 0;
  uint16_t sequence = 0;
};

// Assumes the node is out of range, then clears the bit at the first of up to four players that
// has flag 0x01, is the node itself, or is nearer than the range. The distance is the sum of the
// axis differences, and an equal distance is out. Object 8 (x 8, range 8) is 7 from the player at
// x 1, so in range; object 68 (x 68, range 4) is 67 away and keeps the bit.
void HostRange(HostWorld& w, HostNode* node) {
  HostDesc* desc = node->object->desc;
  desc->flags |= 0x80;
  const float range = static_cast<float>(desc->range);
  int k = 0;
  for (HostPlayer* p = w.players.empty() ? nullptr : &w.players[0]; p && k < 4; p = p->next, ++k) {
    HostNode* q = p->node;
    const bool in = (q->object->desc->flags & 0x01) != 0 || q == node ||
                    std::fabs(q->global->m[12] - node->global->m[12]) +
                            std::fabs(q->global->m[13] - node->global->m[13]) +
                            std::fabs(q->global->m[14] - node->global->m[14]) <
                        range;
    if (in) {
      desc->flags &= static_cast<uint8_t>(~0x80);
      return;
    }
  }
}

void HostUpdate(HostWorld& w, HostNode* node) {
  HostObject* object = node->object;
  HostDesc* desc = object->desc;
  // Stamped before any early return, so a second visit in the same frame is turned away by
  // HostWalk.
  desc->stamp = w.frame;
  if (w.sector_follow != 0 && BenchNotPlayer(0) != 0) return;
  if (w.sequence == 2 || object->animation == nullptr) {
    // No animation in this scene.
  }
  BenchFrameStep(scene::NodePtr());
  if (w.sector_follow != 0 && BenchNotPermanent(0) != 0) return;
  if ((node->flags & 0x20) != 0) return;
  if (w.follow_check == 1 && BenchNotPermanent(0) != 0 && object->body != 0) return;
  // The follow step is held back only while a record with bit 2 set in both its state and its
  // behaviour is still counting down. The planted objects have no such record, so the step runs
  // for each of them.
  bool follow = true;
  if (object->follow != nullptr && *object->follow != nullptr) {
    const HostFollow* f = *object->follow;
    if ((f->state & 2) != 0 && (f->behaviour & 2) != 0) follow = f->countdown == 0;
  }
  if (w.transition == 0 && follow) BenchFollowStep(scene::NodePtr());
}

// The anchor always counts as in range. Other objects get the range test only if their behaviour
// has a bit of 0x004C0000; without one, their flag is left as it was.
void HostNodeUpdate(HostWorld& w, HostNode* node, HostNode* anchor) {
  HostDesc* desc = node->object->desc;
  if (node == anchor) {
    desc->flags &= static_cast<uint8_t>(~0x80);
  } else if ((desc->behaviour & 0x004C0000) != 0) {
    HostRange(w, node);
  }
  HostUpdate(w, node);
}

// Three cases: a node that is not type 2 only passes the walk on to its children, a group object
// walks its members without being updated itself, and a plain object is updated. Each path that
// pushes also pops. The depth limit ends a runaway recursion.
void HostWalk(HostWorld& w, HostNode* node, HostNode* anchor, uint32_t depth) {
  if (depth > 256) return;
  if (node->type != 2) {
    BenchPush(scene::NodePtr());
    // A sibling link that points to its own node ends the list, just as null does.
    for (HostNode* c = node->first; c; c = c->next == c ? nullptr : c->next) {
      if (c->type == 2 && BenchNotPermanent(0) == 0) HostWalk(w, c, anchor, depth + 1);
    }
    BenchPop();
    return;
  }
  HostDesc* desc = node->object->desc;
  if (desc == nullptr) return;
  // Group objects skip this test, so their members are reached on every walk. A plain object needs
  // flag 0x04 and a stamp from another frame.
  if (desc->group == 0 && ((desc->flags & 0x04) == 0 || desc->stamp == w.frame)) return;
  BenchPush(scene::NodePtr());
  if (desc->group != 0) {
    // Members are walked from last to first, unlike the children of the root.
    for (HostNode* c = node->last; c; c = c->prev == c ? nullptr : c->prev) {
      if (c->type == 2 && BenchNotPermanent(0) == 0) HostWalk(w, c, anchor, depth + 1);
    }
  } else {
    // While time is stopped, only objects with behaviour bit 0x00100000 are updated.
    if (w.time_stop == 0 || (desc->behaviour & 0x00100000) != 0) HostNodeUpdate(w, node, anchor);
    // The second pop and push leave the depth unchanged but add two calls per plain object, which
    // are part of the measured walk.
    BenchPop();
    BenchPush(scene::NodePtr());
    // Only the first player's node has its children walked after its own update. In this scene
    // that node has none.
    if (!w.players.empty() && node == w.players[0].node) {
      for (HostNode* c = node->first; c; c = c->next == c ? nullptr : c->next) {
        if (c->type == 2 && BenchNotPermanent(0) == 0) HostWalk(w, c, anchor, depth + 1);
      }
    }
  }
  BenchPop();
}

// Appends at the tail and links both directions, because groups are walked backwards. The child's
// next must still be null, as it is in a new node.
void HostAppend(HostNode* parent, HostNode* child) {
  child->prev = parent->last;
  if (parent->last) {
    parent->last->next = child;
  } else {
    parent->first = child;
  }
  parent->last = child;
  ++parent->count;
}

// ---- The planted guest scene ------------------------------------------------------------------

struct GuestScene {
  uint32_t next = kArena;
  uint32_t root = 0;
  uint32_t anchor = 0;
  std::vector<uint32_t> nodes;  // by host index

  // Hands out zeroed records at 16-byte steps. Fields that are not set later, such as the update
  // stamp and the list links, rely on these zeros.
  uint32_t Alloc(uint32_t size) {
    const uint32_t a = next;
    next += (size + 15) & ~15u;
    for (uint32_t k = 0; k < size; k += 4) Put(a + k, 0);
    return a;
  }
  uint32_t Node(uint32_t type, float x) {
    const uint32_t node = Alloc(128);
    const uint32_t global = Alloc(84);
    Put(node, type);
    Put(node + 0x24, global);
    // The matrix starts after the 4-byte kind, so element 12, the x translation, is at 4 + 4 * 12
    // = 0x34. The y and z translations stay 0.
    PutF(global + 0x34, x);
    return node;
  }
  uint32_t Object(const HostDesc& d, float x) {
    const uint32_t node = Node(2, x);
    const uint32_t object = Alloc(44);
    const uint32_t desc = Alloc(100);
    Put(node + 4, object);
    Put(object + 4, desc);
    Put(desc + 0x20, d.behaviour);
    vdk::guest::At<vdk::be_u8>(desc + 0x28) = d.group;
    vdk::guest::At<vdk::be_u8>(desc + 0x29) = d.flags;
    vdk::guest::At<vdk::be_u8>(desc + 0x37) = d.range;
    return node;
  }
  static void Append(uint32_t parent, uint32_t child) {
    // Read before the tail is overwritten below: the old tail decides whether the child becomes
    // its next sibling or the parent's first child.
    const uint32_t last = Get(parent + 0x0C);
    Put(child + 0x18, last);
    Put(last != 0 ? last + 0x14 : parent + 0x08, child);
    Put(parent + 0x0C, child);
    Put(child + 0x1C, parent);
    Put(parent + 0x10, Get(parent + 0x10) + 1);
  }
};

// The description of object i: every fourth keeps its range bit, its range covers some players.
HostDesc DescriptionOf(uint32_t i) {
  HostDesc d;
  // 0x00040000 is within the 0x004C0000 mask that HostNodeUpdate tests, so these objects go
  // through HostRange.
  d.behaviour = i % 4 == 0 ? 0x00040000 : 0;
  d.range = static_cast<uint8_t>(i % 64);
  return d;
}

// Builds the same scene on both sides, in the same order, so that one index names the same object
// in the host's nodes and descriptors and in the guest's nodes.
void Plant(HostWorld& w, GuestScene& g) {
  // Type 0 makes the root a plain container. With the default type 2, HostWalk would read through
  // its null object pointer.
  w.root.type = 0;
  g.root = g.Node(0, 0);
  std::vector<uint32_t>& guest = g.nodes;
  uint32_t index = 0;
  auto make = [&](const HostDesc& d, float x) {
    HostNode* n = w.arena.Make<HostNode>(128);
    n->global = w.arena.Make<HostTransform>(84);
    n->global->m[12] = x;
    n->object = w.arena.Make<HostObject>(44);
    n->object->desc = w.arena.Make<HostDesc>(100);
    *n->object->desc = d;
    w.nodes.push_back(n);
    w.descs.push_back(n->object->desc);
    guest.push_back(g.Object(d, x));
    return index++;
  };
  const uint32_t direct = kObjects - kGroups * kMembers;
  for (uint32_t i = 0; i < direct; ++i) {
    const uint32_t k = make(DescriptionOf(i), static_cast<float>(i % 100));
    HostAppend(&w.root, w.nodes[k]);
    GuestScene::Append(g.root, guest[k]);
  }
  for (uint32_t gi = 0; gi < kGroups; ++gi) {
    HostDesc group;
    group.group = 1;
    const uint32_t k = make(group, 0);
    HostAppend(&w.root, w.nodes[k]);
    GuestScene::Append(g.root, guest[k]);
    for (uint32_t m = 0; m < kMembers; ++m) {
      // The description number counts members only, while the returned index counts group objects
      // too: the last member is described as object 1999 but is node 2009.
      const uint32_t c = make(DescriptionOf(direct + gi * kMembers + m), static_cast<float>(m));
      HostAppend(w.nodes[k], w.nodes[c]);
      GuestScene::Append(guest[k], guest[c]);
    }
  }
  // Two players: objects 1 and 2; the anchor is object 4.
  w.players = {{w.nodes[1], nullptr}, {w.nodes[2], nullptr}};
  // Points into the vector's own storage, so the players must not be added to or removed after
  // this.
  w.players[0].next = &w.players[1];
  // Guest player records hold the node at +4 and the next player at +8. The second's next stays 0
  // from Alloc and ends the list.
  const uint32_t first = g.Alloc(12), second = g.Alloc(12);
  Put(first + 4, guest[1]);
  Put(first + 8, second);
  Put(second + 4, guest[2]);
  Put(kPlayerRecord, first);
  g.anchor = guest[4];
}

template <auto Fn>
void Stand(tavo::bench::TableOverrides& overrides, uint32_t address) {
  overrides.Install(address, vdk::guest::HostFunction<Fn>(), vdk::guest::TypedHostFunction<Fn>());
}

void UpdateObjectTree2000(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env;
  tavo::bench::TableOverrides overrides;
  Stand<&BenchPush>(overrides, scene::kPushNodeTransform.kAddress);
  Stand<&BenchPop>(overrides, scene::kPopTransformStack.kAddress);
  Stand<&BenchNotPermanent>(overrides, tavo::motion::animation::kRefTargetFlagSet.kAddress);
  Stand<&BenchNotPlayer>(overrides, tavo::engine::objects::kHasRecordForNode.kAddress);
  Stand<&BenchFrameStep>(overrides, tavo::engine::objects::kUpdateLightComponent.kAddress);
  Stand<&BenchFollowStep>(overrides, tavo::engine::objects::kUpdateObjectVolume.kAddress);
  for (const uint32_t a : {kTimeStop, kFollowCheck, kSectorFollow, kTransition})
    vdk::guest::At<vdk::be_u8>(a) = 0;
  vdk::guest::At<vdk::be_u16>(kSequenceState) = 0;

  HostWorld host;
  GuestScene guest;
  Plant(host, guest);
  HostNode* host_anchor = host.nodes[4];
  // The first walks run with frame 1 on the host and 2 on the guest. Only the difference from the
  // stamps, which start at 0, matters, so the two counters need not agree.
  uint32_t guest_frame = 1;
  Put(kFrameCounter, guest_frame);

  g_frame_steps = 0;
  tavo::bench::TimePair(
      state, kObjects,
      [&] {
        ++host.frame;
        HostWalk(host, &host.root, host_anchor, 0);
      },
      [&] {
        Put(kFrameCounter, ++guest_frame);
        game::kUpdateObjectTree(guest.root, guest.anchor, 0);
      },
      "host_ns", "guest_ns");
  if (g_depth != 0) state.SkipWithError("unbalanced transform stack");
  // Both walks update every object once per run.
  const uint64_t runs = state.iterations() + 1;
  // Both sides count into one variable: with 300 iterations and one further run of each side, 2 *
  // 301 * 2,000 = 1,204,000 steps. Group objects add none.
  if (g_frame_steps != 2 * runs * kObjects) state.SkipWithError("not every object updated");
  // The out-of-range bits agree.
  for (uint32_t i = 0; i < kObjects + kGroups; ++i) {
    // From the node to its object to its descriptor. The whole flags byte is compared, for the
    // group objects as well.
    const uint32_t desc = Get(Get(guest.nodes[i] + 4) + 4);
    const uint8_t guest_flags = vdk::guest::At<vdk::be_u8>(desc + 0x29);
    if (guest_flags != host.descs[i]->flags) {
      state.SkipWithError("the walks disagree on an out-of-range bit");
      break;
    }
  }
}
BENCHMARK(UpdateObjectTree2000)->Iterations(300);

}  // namespace
