// The sector pass, ratios in one run: a player moved through a ring of 64 sectors (each linked
// to its two neighbours, four parkable objects each), one UpdateSectorActivation per move, against
// the same pass on native-endian host structs. The sector layer, the animation park step and the
// sound signal are the same stand-ins on both sides (through the function table for the guest
// side, directly for the host side); the child-list links are the scene layer's on the guest side
// and native list operations on the host side.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/scene/scene_api.h"
#include "guest_pair_bench.h"

namespace {

namespace game = tavo::engine::game;
namespace scene = tavo::engine::scene;
using tavo::bench::Get;
using tavo::bench::Put;

constexpr uint32_t kSectorCount = 64;
constexpr uint32_t kObjectsPerSector = 4;
constexpr uint32_t kArena = 0x50000000;
constexpr uint32_t kArenaSize = 0x200000;
constexpr uint32_t kSectorNodes = kArena;  // 64 sector nodes of 128 bytes
constexpr uint32_t kStateBlock = 0x82C06220;

// ---- The sector layer stand-in, shared by both sides -----------------------------------------

struct LayerState {
  // requested holds the state waiting for the coming commit (1 show, 0 hide, -1 none), and now
  // holds the last committed one, -1 until a commit has set it.
  int8_t requested = -1, now = -1;
  bool listed = false;
};
struct Layer {
  LayerState states[kSectorCount];
  std::vector<uint32_t> list;
};
Layer* g_layer = nullptr;

// Serves both sides because host sectors carry the guest addresses as ids. The nodes lie 128 bytes
// apart, so kSectorNodes + 384 gives 3; the remainder keeps the index inside the arrays for any
// address.
uint32_t IndexOf(uint32_t sector) { return ((sector - kSectorNodes) / 128) % kSectorCount; }

[[gnu::noinline]] uint32_t BenchRequest(uint32_t sector, int8_t state) {
  LayerState& s = g_layer->states[IndexOf(sector)];
  if (state == -1 || state == s.requested) return 0;
  // A show replaces a pending hide, but a hide does not replace a pending show. When the player
  // goes from sector 0 to 1, sectors 0, 63 and 1 are asked to hide, then 1, 0 and 2 to show: 0 and
  // 1 end on show and only 63 keeps its hide.
  if (s.requested == -1 || (s.requested == 0 && state == 1)) {
    s.requested = state;
  } else {
    return 1;
  }
  if (state == 1 && !s.listed) {
    s.listed = true;
    g_layer->list.push_back(sector);
  }
  return 1;
}
[[gnu::noinline]] uint32_t BenchJustShown(uint32_t sector) {
  const LayerState& s = g_layer->states[IndexOf(sector)];
  // Holds only between the request and BenchCommit, which updates now and clears requested. A
  // sector already shown and requested again gives false, so its objects are not woken a second
  // time.
  return s.requested == 1 && s.now != 1;
}
[[gnu::noinline]] uint32_t BenchJustHidden(uint32_t sector) {
  const LayerState& s = g_layer->states[IndexOf(sector)];
  return s.requested == 0 && s.now != 0;
}
[[gnu::noinline]] uint32_t BenchFirst() { return g_layer->list.empty() ? 0 : g_layer->list[0]; }
[[gnu::noinline]] uint32_t BenchNext(uint32_t sector) {
  const auto& list = g_layer->list;
  for (size_t i = 0; i + 1 < list.size(); ++i) {
    if (list[i] == sector) return list[i + 1];
  }
  return 0;
}
[[gnu::noinline]] void BenchCommit() {
  std::vector<uint32_t> kept;
  for (const uint32_t sector : g_layer->list) {
    LayerState& s = g_layer->states[IndexOf(sector)];
    // Both tests read requested, so it is reset only after them. Sectors that stay listed go to a
    // separate vector, in the same order, because the loop is still reading the list.
    if (BenchJustShown(sector)) {
      s.now = 1;
    } else if (BenchJustHidden(sector)) {
      s.now = 0;
      s.listed = false;
    }
    s.requested = -1;
    if (s.listed) kept.push_back(sector);
  }
  g_layer->list.swap(kept);
}
uint32_t g_finished = 0;
[[gnu::noinline]] void BenchParkAnimation(uint32_t, uint32_t) { ++g_finished; }
[[gnu::noinline]] void BenchSignal(uint32_t, uint32_t) { benchmark::ClobberMemory(); }
uint32_t BenchAppend(uint32_t parent, uint32_t node) {
  scene::kUnlinkNode(scene::NodePtr{node});
  scene::kLinkNodeAsLastChild(scene::NodePtr{parent}, scene::NodePtr{node});
  return 0;
}
uint32_t BenchPrepend(uint32_t parent, uint32_t node) {
  scene::kUnlinkNode(scene::NodePtr{node});
  scene::kLinkNodeAsFirstChild(scene::NodePtr{parent}, scene::NodePtr{node});
  return 0;
}

// ---- The pass on host structs ------------------------------------------------------------------

struct HostNode;
// The permanent-object test, a call on both sides.
[[gnu::noinline]] bool HostPermanent(const HostNode* n);

struct HostObject;
struct HostNode {
  uint32_t kind = 2;
  HostObject* object = nullptr;
  HostNode *first_child = nullptr, *last_child = nullptr;
  int32_t child_count = 0;
  HostNode *next = nullptr, *prev = nullptr, *parent = nullptr;
  uint32_t address = 0;  // the id the stand-ins see
};
struct HostDescriptor {
  // Flag 0x02 lets an object be woken, 0x01 makes waking depend on force and a wake_level below 2,
  // and 0x04 marks one that has been woken. The default of 0x02 matches the byte PlantGuestLevel
  // writes at offset 0x29.
  uint8_t wake_level = 0, first_child = 0, flags = 0x02, threshold = 0;
};
struct HostSector;
struct HostObject {
  HostDescriptor* descriptor = nullptr;
  uint32_t state = 0;
  HostSector** cell = nullptr;
};
struct HostSector {
  uint32_t id = 0;
  std::vector<HostNode*> objects;
  std::vector<HostSector*> links;
  int32_t link_count = 0;
  uint8_t stamp = 0;
};
struct HostPlayer {
  HostNode* pending = nullptr;
  HostNode* node = nullptr;
  HostPlayer* next = nullptr;
};

struct HostWorld {
  // Planted nodes, objects and cells point at one another and at these two list heads, so the
  // vectors must not grow and the world must not be copied once it is planted.
  HostNode global, dormant;
  std::vector<HostNode> nodes;
  std::vector<HostObject> objects;
  std::vector<HostDescriptor> descriptors;
  std::vector<HostSector*> cells;
  std::vector<HostSector> sectors;
  HostPlayer player;
  // The sector each player was in at the last pass that acted. Null marks a slot not yet filled,
  // which makes the next pass park the global list, permanent objects excepted, before anything
  // else.
  HostSector* table[4] = {};
  uint8_t wake_threshold = 10;
  bool transition = false;

  // The child-list links are calls on both sides, as the scene layer's are for the guest pass.
  [[gnu::noinline]] static void Unlink(HostNode* n) {
    HostNode* p = n->parent;
    // A node without a parent is in no list. This lets Relink call Unlink unconditionally, even
    // right after ParkGlobal has done so itself.
    if (p == nullptr) return;
    (n->prev ? n->prev->next : p->first_child) = n->next;
    (n->next ? n->next->prev : p->last_child) = n->prev;
    --p->child_count;
    n->next = n->prev = n->parent = nullptr;
  }
  [[gnu::noinline]] static void Relink(HostNode* parent, HostNode* n) {
    Unlink(n);
    n->parent = parent;
    if (n->object->descriptor->first_child) {
      n->next = parent->first_child;
      (parent->first_child ? parent->first_child->prev : parent->last_child) = n;
      parent->first_child = n;
    } else {
      n->prev = parent->last_child;
      (parent->last_child ? parent->last_child->next : parent->first_child) = n;
      parent->last_child = n;
    }
    ++parent->child_count;
  }
  void Group(HostSector* s, int8_t state) {
    BenchRequest(s->id, state);
    const int32_t count = std::min<int32_t>(s->link_count, static_cast<int32_t>(s->links.size()));
    for (int32_t i = 0; i < count; ++i) BenchRequest(s->links[i]->id, state);
  }
  void Wake(HostNode* n, bool force) {
    HostDescriptor* d = n->object->descriptor;
    if (!(d->flags & 0x02) || d->threshold > wake_threshold) return;
    if ((d->flags & 0x01) && (!force || d->wake_level >= 2)) return;
    if (n->parent != &dormant) return;
    Relink(&global, n);
    d->flags |= 0x04;
  }
  template <class Test>
  void ParkGlobal(Test test, bool clear) {
    for (HostNode *n = global.first_child, *next = nullptr; n != nullptr; n = next) {
      // Taken before the move, since Unlink clears n->next and Relink then ties n into the dormant
      // list, so the walk could not continue from n.
      next = n->next;
      if (n->kind != 2 || HostPermanent(n) || !test(n)) continue;
      Unlink(n);
      Relink(&dormant, n);
      if (clear) n->object->descriptor->flags &= ~0x04;
    }
  }
  // One step collects the players' sectors, requests hides for those left and shows for the
  // current ones, parks objects of hidden sectors, wakes those of shown ones and commits. Once
  // running, a move by one sector parks four objects and wakes four, leaving 13 nodes in the
  // global list: three sectors of four and the player.
  [[gnu::noinline]] void Pass() {
    if (transition) return;
    HostSector* sectors_now[4];
    uint32_t count = 0;
    for (HostPlayer* p = &player; p != nullptr && count < 4; p = p->next) {
      sectors_now[count++] = *p->node->object->cell;
    }
    bool changed = false, first = false;
    for (uint32_t i = 0; i < count; ++i) {
      changed |= sectors_now[i] != table[i];
      first |= table[i] == nullptr;
    }
    // With a slot still empty, every object that is not permanent is parked, and the wake step
    // below brings back those in the shown group. On the first move 256 are parked and 12 return.
    if (first) {
      ParkGlobal([](HostNode*) { return true; }, false);
    } else if (!changed) {
      return;
    }
    for (uint32_t i = 0; i < count; ++i) {
      if (sectors_now[i] == table[i]) continue;
      if (table[i] != nullptr) Group(table[i], 0);
      table[i] = sectors_now[i];
    }
    // The loop covers unchanged slots too, because a player who moved away may just have asked to
    // hide a sector that another player still needs.
    for (uint32_t i = 0; i < count; ++i) {
      if (!(player.node->object->descriptor->flags & 0x01)) Group(table[i], 1);
    }
    ParkGlobal([](HostNode* n) { return BenchJustHidden((*n->object->cell)->id) != 0; }, true);
    for (uint32_t s = BenchFirst(); s != 0; s = BenchNext(s)) {
      if (!BenchJustShown(s)) continue;
      for (HostNode* n : sectors[IndexOf(s)].objects) Wake(n, true);
    }
    // Walks the whole dormant list on each acting pass, 244 nodes once the benchmark is running.
    // Clearing 0x04 keeps a node from being signalled again next time.
    for (HostNode* n = dormant.first_child; n != nullptr; n = n->next) {
      if (n->object == nullptr || n->object->descriptor == nullptr) continue;
      if (!(n->object->descriptor->flags & 0x04)) continue;
      BenchParkAnimation(n->address, 0);
      n->object->descriptor->flags &= ~0x04;
      BenchSignal(n->address, 0);
    }
    // Must come last, because the just-shown and just-hidden tests above depend on requests that
    // have not been committed.
    BenchCommit();
  }
};

bool HostPermanent(const HostNode* n) { return n->object->state != 0; }

// ---- The planted guest level and its host twin ---------------------------------------------

struct Level {
  std::vector<uint32_t> sector_nodes;
  uint32_t player_cell = 0;
};

Level PlantGuestLevel() {
  Level level;
  uint32_t next = kSectorNodes + 128 * kSectorCount;
  auto allocate = [&](uint32_t size) {
    const uint32_t a = next;
    next += (size + 15) & ~15u;
    // Cleared because the code below leaves null links, zero counts and end-of-list markers
    // unwritten.
    for (uint32_t i = 0; i < size; i += 4) Put(a + i, 0);
    return a;
  };
  auto node = [&](uint32_t kind, uint32_t owner) {
    const uint32_t n = allocate(128);
    Put(n, kind);
    Put(n + 4, owner);
    return n;
  };
  const uint32_t global = node(1, 0);
  const uint32_t dormant = node(1, 0);
  Put(kStateBlock + 0x1B60, global);
  Put(kStateBlock + 0x1B58, dormant);
  vdk::guest::At<vdk::be_u8>(kStateBlock + 0x1B3D) = 10;
  std::vector<uint32_t> descriptors;
  for (uint32_t s = 0; s < kSectorCount; ++s) {
    // Sector nodes get fixed addresses 128 bytes apart instead of coming from allocate, because
    // IndexOf turns an address back into a sector number.
    const uint32_t sector = kSectorNodes + 128 * s;
    for (uint32_t i = 0; i < 128; i += 4) Put(sector + i, 0);
    descriptors.push_back(allocate(0x1A0));
    Put(sector, 4);
    Put(sector + 4, descriptors.back());
    level.sector_nodes.push_back(sector);
  }
  auto object = [&](uint32_t sector, bool permanent) {
    const uint32_t o = allocate(44);
    const uint32_t d = allocate(100);
    const uint32_t cell = allocate(28);
    Put(o + 4, d);
    Put(o + 0x10, permanent ? allocate(16) : 0);
    Put(o + 0x20, cell);
    Put(cell, sector);
    vdk::guest::At<vdk::be_u8>(d + 0x29) = 0x02;
    const uint32_t n = node(2, o);
    scene::kLinkNodeAsLastChild(scene::NodePtr{global}, scene::NodePtr{n});
    return std::pair{n, cell};
  };
  const auto [player, player_cell] = object(level.sector_nodes[0], true);
  level.player_cell = player_cell;
  for (uint32_t s = 0; s < kSectorCount; ++s) {
    uint32_t previous = 0;
    for (uint32_t k = 0; k < kObjectsPerSector; ++k) {
      const uint32_t n = object(level.sector_nodes[s], false).first;
      const uint32_t cell = allocate(8);
      Put(cell, n);
      // Builds a singly linked list of (node, next) cells: the first goes into the descriptor,
      // each later one into the previous cell's second word. The last keeps the zero from allocate
      // as its end.
      if (previous == 0) {
        Put(descriptors[s], cell);
      } else {
        Put(previous + 4, cell);
      }
      previous = cell;
    }
    const uint32_t a = allocate(8), b = allocate(8);
    // The two neighbours wrap round the ring: sector 0 gets 63 and 1, sector 63 gets 62 and 0.
    // PlantHostLevel lists them in the same order.
    Put(a, level.sector_nodes[(s + kSectorCount - 1) % kSectorCount]);
    Put(a + 4, b);
    Put(b, level.sector_nodes[(s + 1) % kSectorCount]);
    Put(descriptors[s] + 0x3C, a);
    Put(descriptors[s] + 0x44, 2);
  }
  const uint32_t record = allocate(12);
  Put(record + 4, player);
  Put(kStateBlock + 0x600, record);
  for (uint32_t i = 0; i < 4; ++i) Put(0x82C06080 + 4 * i, 0);
  return level;
}

void PlantHostLevel(HostWorld& w, const Level& level) {
  const uint32_t objects = 1 + kSectorCount * kObjectsPerSector;
  w.nodes.resize(objects);
  w.objects.resize(objects);
  w.descriptors.resize(objects);
  w.cells.resize(objects);
  w.sectors.resize(kSectorCount);
  for (uint32_t s = 0; s < kSectorCount; ++s) {
    w.sectors[s].id = level.sector_nodes[s];
    w.sectors[s].links = {&w.sectors[(s + kSectorCount - 1) % kSectorCount],
                          &w.sectors[(s + 1) % kSectorCount]};
    w.sectors[s].link_count = 2;
  }
  for (uint32_t i = 0; i < objects; ++i) {
    // Index 0 is the player and the rest follow four to a sector, the order in which the guest
    // level links them: i = 4 falls in sector 0 and i = 5 in sector 1.
    const uint32_t sector = i == 0 ? 0 : (i - 1) / kObjectsPerSector;
    w.objects[i].descriptor = &w.descriptors[i];
    w.objects[i].cell = &w.cells[i];
    w.objects[i].state = i == 0 ? 1 : 0;
    w.cells[i] = &w.sectors[sector];
    w.nodes[i].object = &w.objects[i];
    w.nodes[i].address = 0x60000000 + 128 * i;
    w.nodes[i].parent = nullptr;
    HostWorld::Relink(&w.global, &w.nodes[i]);
    if (i > 0) w.sectors[sector].objects.push_back(&w.nodes[i]);
  }
  w.player.node = &w.nodes[0];
}

void UpdateSectorActivationThrough64Sectors(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env;
  vdk::memory::GuestMemory::Active()->Commit(kArena, kArenaSize);
  tavo::bench::TableOverrides overrides;
  overrides.Install(0x822857A0, vdk::guest::HostFunction<&BenchRequest>(),
                    vdk::guest::TypedHostFunction<&BenchRequest>());
  overrides.Install(0x82285830, vdk::guest::HostFunction<&BenchJustShown>(),
                    vdk::guest::TypedHostFunction<&BenchJustShown>());
  overrides.Install(0x82285858, vdk::guest::HostFunction<&BenchJustHidden>(),
                    vdk::guest::TypedHostFunction<&BenchJustHidden>());
  overrides.Install(0x82287B88, vdk::guest::HostFunction<&BenchFirst>(),
                    vdk::guest::TypedHostFunction<&BenchFirst>());
  overrides.Install(0x82287B98, vdk::guest::HostFunction<&BenchNext>(),
                    vdk::guest::TypedHostFunction<&BenchNext>());
  overrides.Install(0x8210E178, vdk::guest::HostFunction<&BenchCommit>(),
                    vdk::guest::TypedHostFunction<&BenchCommit>());
  overrides.Install(0x821198B0, vdk::guest::HostFunction<&BenchParkAnimation>(),
                    vdk::guest::TypedHostFunction<&BenchParkAnimation>());
  overrides.Install(0x821448C8, vdk::guest::HostFunction<&BenchSignal>(),
                    vdk::guest::TypedHostFunction<&BenchSignal>());
  overrides.Install(0x821029F8, vdk::guest::HostFunction<&BenchAppend>(),
                    vdk::guest::TypedHostFunction<&BenchAppend>());
  overrides.Install(0x82102AC8, vdk::guest::HostFunction<&BenchPrepend>(),
                    vdk::guest::TypedHostFunction<&BenchPrepend>());
  vdk::guest::At<vdk::be_u8>(0x82875E0C) = 0;  // no level transition
  Put(0x82875AAC, 0);                          // no persistent nodes
  vdk::guest::At<vdk::be_u16>(0x82B91FA0) = 0;  // no marked nodes
  Put(kStateBlock + 0x5F4, 0);                 // no fixed objects

  const Level level = PlantGuestLevel();
  static HostWorld host;
  // The static world survives between calls of this function, so it is reset here. This has to
  // come before planting, which stores addresses that lie inside it.
  host = HostWorld{};
  PlantHostLevel(host, level);
  Layer guest_layer, host_layer;
  uint32_t guest_step = 0, host_step = 0;
  tavo::bench::TimePair(
      state, kSectorCount,
      [&] {
        g_layer = &host_layer;
        for (uint32_t n = 0; n < kSectorCount; ++n) {
          // The increment comes first, so the player, planted in sector 0, moves to sector 1 at
          // once and each step is a real change. A round of 64 steps ends on sector 0 again, so
          // both sides finish there even after different numbers of rounds.
          host.cells[0] = &host.sectors[++host_step % kSectorCount];
          host.Pass();
        }
        benchmark::DoNotOptimize(host.table[0]);
      },
      [&] {
        g_layer = &guest_layer;
        for (uint32_t n = 0; n < kSectorCount; ++n) {
          Put(level.player_cell, level.sector_nodes[++guest_step % kSectorCount]);
          game::kUpdateSectorActivation();
        }
      },
      "host_ns", "guest_ns");
  if (Get(0x82C06080) != host.table[0]->id) state.SkipWithError("the two sides disagree");
  // Compares how many children are left in the global list, which catches a difference in parking
  // or waking that the sector table would not show.
  if (Get(Get(kStateBlock + 0x1B60) + 0x10) != static_cast<uint32_t>(host.global.child_count)) {
    state.SkipWithError("the two sides park differently");
  }
}
BENCHMARK(UpdateSectorActivationThrough64Sectors)->Iterations(100);

}  // namespace
