// A planted level for the sector pass and the game-state update: scene nodes of game objects
// under the global and the dormant root, sectors with object and link lists, player records; a
// host model of the sector layer answering its queries; child-list doubles that re-link through
// the scene layer; recording doubles of the animation and sound steps.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/scene/scene_api.h"
#include "support/recorded_calls.h"

class EngineSectorsTest : public RecordedCallsTest {
 protected:
  // Literal addresses of the planted level.
  static constexpr uint32_t kArena = 0x50000000;
  static constexpr uint32_t kArenaSize = 0x200000;
  static constexpr uint32_t kStateBlock = 0x82C06220;
  static constexpr uint32_t kFrameCounter = kStateBlock + 0x64;
  static constexpr uint32_t kFixedList = kStateBlock + 0x5F4;
  static constexpr uint32_t kPlayerChain = kStateBlock + 0x600;
  static constexpr uint32_t kWakeThreshold = kStateBlock + 0x1B3D;
  static constexpr uint32_t kDormantRoot = kStateBlock + 0x1B58;
  static constexpr uint32_t kGlobalRoot = kStateBlock + 0x1B60;
  static constexpr uint32_t kPlayerSectors = 0x82C06080;
  static constexpr uint32_t kTransitionByte = 0x82875E0C;
  static constexpr uint32_t kPersistentTable = 0x82875AAC;
  static constexpr uint32_t kMarkedTable = 0x82CA6480;
  static constexpr uint32_t kMarkedCount = 0x82B91FA0;
  static constexpr uint32_t kSoundInstanceId = 0x828373E8;

  // Callees.
  static constexpr uint32_t kRequestState = 0x822857A0;
  static constexpr uint32_t kJustShown = 0x82285830;
  static constexpr uint32_t kJustHidden = 0x82285858;
  static constexpr uint32_t kFirstChanged = 0x82287B88;
  static constexpr uint32_t kNextChanged = 0x82287B98;
  static constexpr uint32_t kCommitStates = 0x8210E178;
  static constexpr uint32_t kAppendChild = 0x821029F8;
  static constexpr uint32_t kPrependChild = 0x82102AC8;
  static constexpr uint32_t kParkAnimation = 0x821198B0;
  static constexpr uint32_t kSignalSound = 0x821448C8;

  // The sector layer's visibility state of one sector: the request of this pass (-1 none), the
  // committed state (-1 undecided, 0 hidden, 1 shown), its place on the changed-sector list.
  struct SectorState {
    int8_t requested = -1;
    int8_t now = -1;
    bool listed = false;
  };
  // The sector layer as a host model: a show request wins over a hide request of the same pass,
  // a show lists the sector; the commit applies the listed sectors' requests and unlists the
  // hidden ones.
  struct SectorLayerModel {
    std::map<uint32_t, SectorState> states;
    std::vector<uint32_t> list;
    void Request(uint32_t sector, int8_t state) {
      SectorState& s = states[sector];
      if (state == -1 || state == s.requested) return;
      if (s.requested == -1 || (s.requested == 0 && state == 1)) {
        s.requested = state;
      } else {
        return;
      }
      if (state == 1 && !s.listed) {
        s.listed = true;
        list.push_back(sector);
      }
    }
    bool JustShown(uint32_t sector) {
      const SectorState& s = states[sector];
      return s.requested == 1 && s.now != 1;
    }
    bool JustHidden(uint32_t sector) {
      const SectorState& s = states[sector];
      return s.requested == 0 && s.now != 0;
    }
    void Commit() {
      std::vector<uint32_t> kept;
      for (const uint32_t sector : list) {
        SectorState& s = states[sector];
        if (JustShown(sector)) {
          s.now = 1;
        } else if (JustHidden(sector)) {
          s.now = 0;
          s.listed = false;
        }
        s.requested = -1;
        if (s.listed) kept.push_back(sector);
      }
      list = kept;
    }
    bool Shown(uint32_t sector) { return states[sector].now == 1; }
  };

  void SetUp() override {
    RecordedCallsTest::SetUp();
    Commit(kArena, kArenaSize);
    InstallRegisteredFunctions();
    global_root_ = NewNode(1, 0);
    dormant_root_ = NewNode(1, 0);
    PlantU32(kGlobalRoot, global_root_);
    PlantU32(kDormantRoot, dormant_root_);
    PlantU8(kWakeThreshold, 10);
    PlantU32(kSoundInstanceId, 0x5D);
    InstallSectorLayer();
    InstallChildLinks();
    RecordCalls(kParkAnimation);
    RecordCalls(kSignalSound);
  }

  uint32_t Allocate(uint32_t size) {
    const uint32_t address = kArena + next_;
    next_ += (size + 15) & ~15u;
    EXPECT_LE(next_, kArenaSize);
    return address;
  }

  // A scene node (128 bytes) with its owner kind and owner.
  uint32_t NewNode(uint32_t kind, uint32_t owner) {
    const uint32_t node = Allocate(128);
    PlantU32(node + 0x00, kind);
    PlantU32(node + 0x04, owner);
    return node;
  }

  struct ObjectPlan {
    uint8_t flags = 0x02;  // descriptor +0x29
    uint8_t threshold = 0;  // descriptor +0x38
    uint8_t first_child = 0;  // descriptor +0x28
    uint8_t wake_level = 0;  // descriptor +0x11
    bool permanent = false;  // object +0x10 non-zero
    uint32_t sector = 0;  // first word of the sector cell
  };
  struct PlantedObject {
    uint32_t node, object, descriptor, cell;
  };
  // A game object with a descriptor and a sector cell, its node linked under parent (0: none).
  PlantedObject NewObject(const ObjectPlan& plan, uint32_t parent) {
    PlantedObject o{};
    o.object = Allocate(44);
    o.descriptor = Allocate(100);
    o.cell = Allocate(28);
    o.node = NewNode(2, o.object);
    PlantU32(o.object + 0x04, o.descriptor);
    PlantU32(o.object + 0x10, plan.permanent ? Allocate(600) : 0);
    PlantU32(o.object + 0x20, o.cell);
    PlantU32(o.cell, plan.sector);
    PlantU8(o.descriptor + 0x11, plan.wake_level);
    PlantU8(o.descriptor + 0x28, plan.first_child);
    PlantU8(o.descriptor + 0x29, plan.flags);
    PlantU8(o.descriptor + 0x38, plan.threshold);
    if (parent != 0) LinkLast(parent, o.node);
    return o;
  }

  // A sector node whose descriptor has the object list and the link list given.
  struct PlantedSector {
    uint32_t node, descriptor;
  };
  PlantedSector NewSector() {
    PlantedSector s{};
    s.descriptor = Allocate(0x1A0);
    s.node = NewNode(4, s.descriptor);
    return s;
  }
  // A list of two-word cells (item, next) holding the items; returns the first cell.
  uint32_t NewCells(const std::vector<uint32_t>& items) {
    uint32_t first = 0, last = 0;
    for (const uint32_t item : items) {
      const uint32_t cell = Allocate(8);
      PlantU32(cell, item);
      if (last != 0) PlantU32(last + 4, cell);
      if (first == 0) first = cell;
      last = cell;
    }
    return first;
  }
  void SetSectorObjects(const PlantedSector& s, const std::vector<uint32_t>& nodes) {
    PlantU32(s.descriptor + 0x00, NewCells(nodes));
  }
  void SetSectorLinks(const PlantedSector& s, const std::vector<uint32_t>& sectors,
                      int32_t count) {
    PlantU32(s.descriptor + 0x3C, NewCells(sectors));
    PlantU32(s.descriptor + 0x44, static_cast<uint32_t>(count));
  }

  // Player records chained from the engine state block, one per current object node.
  std::vector<uint32_t> SetPlayers(const std::vector<uint32_t>& nodes) {
    std::vector<uint32_t> records;
    for (const uint32_t node : nodes) {
      const uint32_t record = Allocate(12);
      PlantU32(record + 4, node);
      if (!records.empty()) PlantU32(records.back() + 8, record);
      records.push_back(record);
    }
    PlantU32(kPlayerChain, records.empty() ? 0 : records.front());
    return records;
  }

  // The children of a node in sibling order.
  std::vector<uint32_t> Children(uint32_t parent) const {
    std::vector<uint32_t> out;
    for (uint32_t node = ReadU32(parent + 0x08); node != 0 && out.size() < 4096;
         node = ReadU32(node + 0x14)) {
      out.push_back(node);
    }
    return out;
  }
  bool Awake(const PlantedObject& o) const { return (ReadU8(o.descriptor + 0x29) & 0x04) != 0; }

  // Scene-layer links, as the child-list doubles use them.
  void LinkLast(uint32_t parent, uint32_t node) {
    tavo::engine::scene::kLinkNodeAsLastChild(tavo::engine::scene::NodePtr{parent},
                                              tavo::engine::scene::NodePtr{node});
  }

  void InstallSectorLayer() {
    RegisterRawDouble(kRequestState, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kRequestState, c);
      layer_.Request(c.r3.u32, static_cast<int8_t>(c.r4.u32 & 0xFF));
      c.r3.u64 = 1;
    });
    RegisterRawDouble(kJustShown, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kJustShown, c);
      c.r3.u64 = layer_.JustShown(c.r3.u32) ? 1 : 0;
    });
    RegisterRawDouble(kJustHidden, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kJustHidden, c);
      c.r3.u64 = layer_.JustHidden(c.r3.u32) ? 1 : 0;
    });
    RegisterRawDouble(kFirstChanged, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kFirstChanged, c);
      c.r3.u64 = layer_.list.empty() ? 0 : layer_.list.front();
    });
    RegisterRawDouble(kNextChanged, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kNextChanged, c);
      uint32_t next = 0;
      for (size_t i = 0; i + 1 < layer_.list.size(); ++i) {
        if (layer_.list[i] == c.r3.u32) next = layer_.list[i + 1];
      }
      c.r3.u64 = next;
    });
    RegisterRawDouble(kCommitStates, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kCommitStates, c);
      layer_.Commit();
    });
  }

  void InstallChildLinks() {
    using tavo::engine::scene::NodePtr;
    RegisterRawDouble(kAppendChild, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kAppendChild, c);
      const uint32_t parent = c.r3.u32, node = c.r4.u32;
      tavo::engine::scene::kUnlinkNode(NodePtr{node});
      tavo::engine::scene::kLinkNodeAsLastChild(NodePtr{parent}, NodePtr{node});
      c.r3.u64 = ReadU32(parent + 0x10);
    });
    RegisterRawDouble(kPrependChild, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kPrependChild, c);
      const uint32_t parent = c.r3.u32, node = c.r4.u32;
      tavo::engine::scene::kUnlinkNode(NodePtr{node});
      tavo::engine::scene::kLinkNodeAsFirstChild(NodePtr{parent}, NodePtr{node});
      c.r3.u64 = ReadU32(parent + 0x10);
    });
  }

  SectorLayerModel layer_;
  uint32_t next_ = 0;
  uint32_t global_root_ = 0;
  uint32_t dormant_root_ = 0;
};
