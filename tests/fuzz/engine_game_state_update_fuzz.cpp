// Game-state updates over a random planted level: sectors whose object and link lists may be
// short, cyclic or self-linked, link counts of any sign, object descriptors of any bytes, up to
// eight player records (the chain may loop), a fixed-object list, persistent and marked nodes,
// the first view's camera object and its anchor. The sector layer, the child-list links and the
// scene layer are the real ones; the other callees are stand-ins. Every record is a checking-heap
// block of exactly its size. After each frame every planted object node still hangs under the
// global root, the dormant root or the parent it was planted under, once.
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "engine/scene/scene_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"
#include "render/scene_driver/volumes/volumes_api.h"

namespace {

using tavo::fuzz::Bind;
using tavo::fuzz::FuzzCheck;
namespace game = tavo::engine::game;
namespace scene = tavo::engine::scene;
namespace volumes = tavo::render::scene_driver;

constexpr uint32_t kStateBlock = 0x82C06220;
constexpr uint32_t kFrameCounter = kStateBlock + 0x64;
constexpr uint32_t kFixedList = kStateBlock + 0x5F4;
constexpr uint32_t kPlayerChain = kStateBlock + 0x600;
constexpr uint32_t kFollowCheck = kStateBlock + 0x1B3C;
constexpr uint32_t kWakeThreshold = kStateBlock + 0x1B3D;
constexpr uint32_t kAnchorHeader = kStateBlock + 0x1B54;
constexpr uint32_t kDormantRoot = kStateBlock + 0x1B58;
constexpr uint32_t kGlobalRoot = kStateBlock + 0x1B60;
constexpr uint32_t kPlayerSectors = 0x82C06080;
constexpr uint32_t kFollowFlag = 0x82C06095;
constexpr uint32_t kTransitionByte = 0x82875E0C;
constexpr uint32_t kSequenceState = 0x82876320;
constexpr uint32_t kPersistentTable = 0x82875AAC;
constexpr uint32_t kMarkedTable = 0x82CA6480;
constexpr uint32_t kMarkedCount = 0x82B91FA0;

void Put8(uint32_t address, uint8_t value) { vdk::guest::At<vdk::be_u8>(address) = value; }
void Put16(uint32_t address, uint16_t value) { vdk::guest::At<vdk::be_u16>(address) = value; }
void Put32(uint32_t address, uint32_t value) { vdk::guest::At<vdk::be_u32>(address) = value; }
uint32_t Get32(uint32_t address) { return vdk::guest::At<vdk::be_u32>(address); }

uint32_t g_paused = 0;
uint32_t g_camera = 0;
uint32_t g_sequence_step = 1;

void Nothing() {}
void NothingWith(uint32_t) {}
void NothingWith2(uint32_t, uint32_t) {}
void NothingWith3(uint32_t, uint32_t, uint32_t) {}
void NothingWithFloat(float) {}
uint8_t Paused() { return static_cast<uint8_t>(g_paused); }
uint32_t Camera(uint32_t index) { return index == 0 ? g_camera : 0; }
uint32_t SequenceStep() { return g_sequence_step; }
uint32_t AppendChild(uint32_t parent, uint32_t node) {
  scene::kUnlinkNode(scene::NodePtr{node});
  scene::kLinkNodeAsLastChild(scene::NodePtr{parent}, scene::NodePtr{node});
  return Get32(parent + 0x10);
}
uint32_t PrependChild(uint32_t parent, uint32_t node) {
  scene::kUnlinkNode(scene::NodePtr{node});
  scene::kLinkNodeAsFirstChild(scene::NodePtr{parent}, scene::NodePtr{node});
  return Get32(parent + 0x10);
}
void CommitStates() {
  volumes::SceneNodePtr sector = volumes::kGetFirstActiveVolume();
  for (int i = 0; i < 4096 && sector.address() != 0; ++i) {
    sector = volumes::kApplyVolumeRequest(sector);
  }
}

class GameStateUpdateWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  GameStateUpdateWorld() {
    uint8_t* base = guest_.base();
    Bind<&Nothing>(base, 0x8213A2C8);        // frame record cache
    Bind<&Nothing>(base, 0x82144800);        // sound engine frame
    Bind<&Paused>(base, 0x82102528);
    Bind<&Nothing>(base, 0x822F73F8);        // transform stamp
    Bind<&Nothing>(base, 0x82129268);        // objects during a sequence
    Bind<&Nothing>(base, 0x82129148);        // persistent objects
    Bind<&Nothing>(base, 0x822F67C0);        // transform stack
    Bind<&SequenceStep>(base, 0x82117B18);
    Bind<&Camera>(base, 0x8211D7F8);
    Bind<&NothingWith>(base, 0x8210EB88);    // tree preparation
    Bind<&NothingWith3>(base, 0x8210E948);   // tree update
    Bind<&NothingWith2>(base, 0x8211F8C8);   // filing in a sector
    Bind<&NothingWith>(base, 0x8211F938);    // object follow
    Bind<&Nothing>(base, 0x8211DCC0);        // view slots
    Bind<&NothingWithFloat>(base, 0x821CAC50);
    Bind<&NothingWith2>(base, 0x821198B0);   // animation park step
    Bind<&NothingWith2>(base, 0x821448C8);   // sound signal
    Bind<&CommitStates>(base, 0x8210E178);
    Bind<&AppendChild>(base, 0x821029F8);
    Bind<&PrependChild>(base, 0x82102AC8);
    Bind<&NothingWith3>(base, 0x8221CBA0);   // transform product
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    auto word = [&]() -> uint32_t {
      uint32_t v = 0;
      for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
      return v;
    };
    blocks_.clear();
    auto block = [&](uint32_t bytes) {
      const uint32_t b = heap.Allocate(bytes);
      FuzzCheck(b != 0, "a planted record");
      std::memset(vdk::guest::HostOf(b), 0, bytes);
      blocks_.push_back(b);
      return b;
    };
    auto node = [&](uint32_t kind, uint32_t owner) {
      const uint32_t n = block(128);
      Put32(n, kind);
      Put32(n + 4, owner);
      return n;
    };

    const uint32_t global = node(1, 0);
    const uint32_t dormant = node(1, 0);
    Put32(kGlobalRoot, global);
    Put32(kDormantRoot, dormant);
    Put8(kWakeThreshold, byte());
    Put8(kFollowCheck, byte() & 1);
    Put8(kFollowFlag, byte() & 1);
    Put8(kTransitionByte, 0);
    Put16(kSequenceState, 0);
    for (uint32_t i = 0; i < 5; ++i) Put32(kPlayerSectors + 4 * i, 0);

    // Sectors.
    const uint32_t sector_count = 1 + byte() % 12;
    std::vector<uint32_t> sectors, descriptors;
    for (uint32_t i = 0; i < sector_count; ++i) {
      descriptors.push_back(block(0x1A0));
      sectors.push_back(node(4, descriptors.back()));
      Put8(descriptors.back() + 0x7E, byte());
    }
    auto sector_of = [&](uint8_t b) { return b % 8 == 7 ? 0u : sectors[b % sector_count]; };

    // Objects: descriptor bytes, a sector, a parent (a root or an earlier object node).
    const uint32_t object_count = byte() % 24;
    std::vector<uint32_t> nodes, cells;
    std::vector<uint32_t> parents;
    for (uint32_t i = 0; i < object_count; ++i) {
      const uint32_t object = block(44);
      const uint32_t descriptor = block(100);
      const uint32_t cell = block(28);
      const uint32_t n = node(2, object);
      const uint8_t shape = byte();
      if ((shape & 0x01) == 0) Put32(object + 4, descriptor);
      if (shape & 0x02) Put32(object + 0x10, block(600));
      if ((shape & 0x04) == 0) Put32(object + 0x20, cell);
      Put32(cell, sector_of(byte()));
      Put8(descriptor + 0x11, byte() % 4);
      Put8(descriptor + 0x28, byte() & 1);
      Put8(descriptor + 0x29, byte());
      Put8(descriptor + 0x38, byte());
      const uint8_t where = byte();
      uint32_t parent = where % 3 == 0 ? dormant : global;
      if (where % 5 == 4 && !nodes.empty()) parent = nodes[where % nodes.size()];
      scene::kLinkNodeAsLastChild(scene::NodePtr{parent}, scene::NodePtr{n});
      nodes.push_back(n);
      cells.push_back(cell);
      parents.push_back(parent);
    }
    auto node_of = [&](uint8_t b) {
      return nodes.empty() || b == 0xFF ? 0u : nodes[b % nodes.size()];
    };

    // Cell lists (item, next): a few cells, the last one may link back to an earlier one or to
    // itself.
    auto cells_list = [&](auto item_of) {
      const uint32_t n = byte() % 5;
      std::vector<uint32_t> list;
      for (uint32_t k = 0; k < n; ++k) {
        list.push_back(block(8));
        Put32(list.back(), item_of(byte()));
        if (k > 0) Put32(list[k - 1] + 4, list.back());
      }
      if (!list.empty()) {
        const uint8_t loop = byte();
        if (loop & 0x80) Put32(list.back() + 4, list[loop % list.size()]);
      }
      return list.empty() ? 0u : list.front();
    };
    for (uint32_t i = 0; i < sector_count; ++i) {
      Put32(descriptors[i] + 0x00, cells_list(node_of));
      Put32(descriptors[i] + 0x3C, cells_list(sector_of));
      const uint8_t count = byte();
      Put32(descriptors[i] + 0x44,
            count & 0x80 ? word() : static_cast<uint32_t>(static_cast<int8_t>(count) % 6));
    }

    // Player records: up to eight, on object nodes; the chain may loop.
    const uint32_t player_count = byte() % 9;
    std::vector<uint32_t> records;
    for (uint32_t i = 0; i < player_count; ++i) {
      records.push_back(block(12));
      Put32(records.back() + 4, node_of(byte()));
      if (byte() & 1) Put32(records.back(), node_of(byte()));
      if (i > 0) Put32(records[i - 1] + 8, records.back());
    }
    if (!records.empty() && (byte() & 1)) {
      Put32(records.back() + 8, records[byte() % records.size()]);
    }
    Put32(kPlayerChain, records.empty() ? 0 : records.front());

    // The fixed-object list, the persistent nodes (the array holds planted node copies) and the
    // marked-node table.
    const uint32_t fixed_count = byte() % 4;
    uint32_t previous = 0;
    Put32(kFixedList, 0);
    for (uint32_t i = 0; i < fixed_count; ++i) {
      const uint32_t element = block(20);
      Put32(element + 0x0C, node_of(byte()));
      Put8(element + 0x10, byte() & 1);
      if (previous == 0) {
        Put32(kFixedList, element);
      } else {
        Put32(previous, element);
      }
      previous = element;
    }
    if (previous != 0 && (byte() & 1)) Put32(previous, previous);
    const uint32_t persistent = byte() % 3;
    const uint32_t array = block(128 * (persistent + 1));
    for (uint32_t i = 0; i < persistent; ++i) {
      Put32(array + 128 * i, 2);
      const uint32_t copied = node_of(byte());
    Put32(array + 128 * i + 4, copied == 0 ? 0 : Get32(copied + 4));
    }
    Put32(kPersistentTable + 0x00, persistent);
    Put32(kPersistentTable + 0x10, array);
    for (uint32_t i = 0; i < 32; ++i) Put32(kMarkedTable + 4 * i, i < 4 ? node_of(byte()) : 0);
    Put16(kMarkedCount,
          static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(byte()) % 6)));

    // The camera object and the anchor.
    g_camera = node_of(byte());
    uint32_t header = 0;
    if (byte() & 1) {
      header = block(100);
      Put32(header + 0x60, byte() & 1);
      vdk::guest::At<vdk::be_f32>(header + 0x50) = static_cast<float>(static_cast<int8_t>(byte()));
    }
    Put32(kAnchorHeader, header);

    // Frames: each may move a player's object to another sector and change the frame's bits.
    for (uint32_t frame = 0; frame < 8; ++frame) {
      const uint8_t bits = byte();
      g_paused = bits & 0x01;
      g_sequence_step = (bits >> 1) & 1;
      Put16(kSequenceState, bits & 0x04 ? 2 : 0);
      Put8(kTransitionByte, (bits & 0x38) == 0x38 ? 1 : 0);
      Put32(kFrameCounter, frame);
      if (!cells.empty()) Put32(cells[byte() % cells.size()], sector_of(byte()));
      game::kGameStateUpdate();
      tavo::fuzz::HeapChecks::AfterStep(heap);
      CheckTree(global, dormant, nodes, parents);
    }

    for (uint32_t i = 0; i < 32; ++i) Put32(kMarkedTable + 4 * i, 0);
    Put16(kMarkedCount, 0);
    Put32(kPersistentTable + 0x00, 0);
    Put32(kPersistentTable + 0x10, 0);
    Put32(kFixedList, 0);
    Put32(kPlayerChain, 0);
    Put32(kAnchorHeader, 0);
    Put32(kGlobalRoot, 0);
    Put32(kDormantRoot, 0);
    volumes::kClearActiveVolumeList();
    for (const uint32_t b : blocks_) FuzzCheck(heap.Free(b), "a planted record is live");
    checks_.AfterRun(heap);
  }

 private:
  static void CheckTree(uint32_t global, uint32_t dormant, const std::vector<uint32_t>& nodes,
                        const std::vector<uint32_t>& parents) {
    std::set<uint32_t> seen;
    for (size_t i = 0; i < nodes.size(); ++i) {
      const uint32_t parent = Get32(nodes[i] + 0x1C);
      FuzzCheck(parent == global || parent == dormant || parent == parents[i],
                "an object node hangs under a root or its planted parent");
      uint32_t child = Get32(parent + 0x08);
      bool found = false;
      for (uint32_t k = 0; k < 4096 && child != 0; ++k) {
        if (child == nodes[i]) found = true;
        child = Get32(child + 0x14);
      }
      FuzzCheck(found, "an object node is among its parent's children");
      FuzzCheck(seen.insert(nodes[i]).second, "each node once");
    }
  }

  std::vector<uint32_t> blocks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<GameStateUpdateWorld>(data, size);
}
