// The object tests' fixture: scene nodes, game objects, descriptors and sectors planted at
// literal offsets, the engine state fields the object code reads at their literal addresses, and
// doubles at the addresses of every routine the object update, the walks and the placement call
// (recording each call; the transform stack double counts its depth, the reparent double relinks
// the planted nodes as the scene layer would).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "support/recorded_calls.h"

namespace tavo::engine::game::test {

// Routines the object code calls.
inline constexpr uint32_t kHasRecordForNode = 0x82131358;
inline constexpr uint32_t kSequenceStep = 0x821175D8;
inline constexpr uint32_t kAdvanceAnimation = 0x82118CD0;
inline constexpr uint32_t kAttachedStep = 0x82131D68;
inline constexpr uint32_t kAnimateObject = 0x8211C1A0;
inline constexpr uint32_t kAnimationTimeStep = 0x82118DF0;
inline constexpr uint32_t kBehaviourStep = 0x82133188;
inline constexpr uint32_t kFrameStep = 0x82120C20;
inline constexpr uint32_t kRefTargetFlagSet = 0x8211DA18;
inline constexpr uint32_t kFileInSector = 0x8211F8C8;
inline constexpr uint32_t kFollowStep = 0x8211F938;
inline constexpr uint32_t kPushNodeTransform = 0x822F74B0;
inline constexpr uint32_t kPopTransformStack = 0x822F6888;
inline constexpr uint32_t kReparentNode = 0x822F75A0;
inline constexpr uint32_t kGetViewSlotObject = 0x8211D7F8;
inline constexpr uint32_t kGetLinkedNodeWord = 0x82122AC8;
inline constexpr uint32_t kFirstChangedSector = 0x82287B88;
inline constexpr uint32_t kCommitSectorState = 0x82285880;
inline constexpr uint32_t kScriptRelease = 0x82250B58;
inline constexpr uint32_t kDetachAnimation = 0x82119BD8;

// Engine state fields and flags.
inline constexpr uint32_t kFrameCounterAddress = 0x82C06284;     // block +0x64
inline constexpr uint32_t kFirstPlayerRecordAddress = 0x82C06820;  // block +0x600
inline constexpr uint32_t kTimeStopAddress = 0x82C07D5A;           // block +0x1B3A
inline constexpr uint32_t kFollowCheckAddress = 0x82C07D5C;        // block +0x1B3C
inline constexpr uint32_t kDormantRootAddress = 0x82C07D78;        // block +0x1B58
inline constexpr uint32_t kGlobalRootAddress = 0x82C07D80;         // block +0x1B60
inline constexpr uint32_t kSectorFollowAddress = 0x82C06095;
inline constexpr uint32_t kSequenceStateAddress = 0x82876320;  // 16-bit
inline constexpr uint32_t kTransitionAddress = 0x82875E0C;

inline constexpr uint32_t kFrame = 0x1234;

// Nodes or objects, in order.
using Order = std::vector<uint32_t>;

class EngineObjectsFixture : public RecordedCallsTest {
 protected:
  void SetUp() override {
    RecordedCallsTest::SetUp();
    InstallRegisteredFunctions();
    PlantU32(kFrameCounterAddress, kFrame);
    RegisterRawDouble(kHasRecordForNode, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kHasRecordForNode, c);
      c.r3.u64 = player_nodes.count(c.r3.u32) ? 1 : 0;
    });
    RegisterRawDouble(kRefTargetFlagSet, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kRefTargetFlagSet, c);
      c.r3.u64 = permanent_nodes.count(c.r3.u32) ? 1 : 0;
    });
    RegisterRawDouble(kAdvanceAnimation, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kAdvanceAnimation, c);
      c.r3.u64 = advance_result;
    });
    RegisterRawDouble(kBehaviourStep, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kBehaviourStep, c);
      if (clear_descriptor_in_behaviour) PlantU32(ReadU32(c.r3.u32 + 4) + 4, 0);
    });
    RegisterRawDouble(kPushNodeTransform, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kPushNodeTransform, c);
      ++depth;
      c.r3.u64 = 1;
    });
    RegisterRawDouble(kPopTransformStack, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kPopTransformStack, c);
      if (--depth < 0) stack_underflow = true;
      c.r3.u64 = 1;
    });
    RegisterRawDouble(kReparentNode, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kReparentNode, c);
      Unlink(c.r3.u32);
      if ((c.r5.u32 & 0xFF) != 0) {
        PrependChild(c.r4.u32, c.r3.u32);
      } else {
        AppendChild(c.r4.u32, c.r3.u32);
      }
    });
    RegisterRawDouble(kGetViewSlotObject, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kGetViewSlotObject, c);
      c.r3.u64 = c.r3.u32 == 0 ? view_slot0_object : 0;
    });
    RegisterRawDouble(kGetLinkedNodeWord, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kGetLinkedNodeWord, c);
      c.r3.u64 = ReadU32(c.r3.u32 + 0x68);
    });
    RecordCalls({kSequenceStep, kAttachedStep, kAnimateObject, kAnimationTimeStep, kFrameStep,
                 kFileInSector, kFollowStep, kScriptRelease, kDetachAnimation});
  }

  // ---- Planting -----------------------------------------------------------------------------

  uint32_t Alloc(uint32_t size) {
    const uint32_t address = next_;
    next_ += (size + 15) & ~15u;
    for (uint32_t k = 0; k < size; k += 4) PlantU32(address + k, 0);
    return address;
  }

  // A scene node of the type with its global transform at (x, y, z).
  uint32_t PlantNode(uint32_t type, float x = 0, float y = 0, float z = 0) {
    const uint32_t node = Alloc(128);
    PlantU32(node, type);
    const uint32_t global = Alloc(84);
    PlantU32(global, 2);
    PlantFloat(global + 0x34, x);
    PlantFloat(global + 0x38, y);
    PlantFloat(global + 0x3C, z);
    PlantU32(node + 0x24, global);
    return node;
  }
  // An object node: node, game object and descriptor (flag byte, behaviour word, group byte).
  uint32_t PlantObjectNode(uint8_t flags = 0x04, uint32_t behaviour = 0, uint8_t group = 0,
                           float x = 0, float y = 0, float z = 0) {
    const uint32_t node = PlantNode(2, x, y, z);
    const uint32_t object = Alloc(44);
    const uint32_t desc = Alloc(100);
    PlantU32(node + 4, object);
    PlantU32(object + 4, desc);
    PlantU32(desc + 0x20, behaviour);
    PlantU8(desc + 0x28, group);
    PlantU8(desc + 0x29, flags);
    return node;
  }
  uint32_t ObjectOf(uint32_t node) const { return ReadU32(node + 4); }
  uint32_t DescOf(uint32_t node) const { return ReadU32(ObjectOf(node) + 4); }
  uint32_t StampOf(uint32_t node) const { return ReadU32(DescOf(node) + 0x14); }
  uint8_t FlagsOf(uint32_t node) const { return ReadU8(DescOf(node) + 0x29); }
  void SetStamp(uint32_t node, uint32_t stamp) { PlantU32(DescOf(node) + 0x14, stamp); }
  void SetRange(uint32_t node, uint8_t range) { PlantU8(DescOf(node) + 0x37, range); }
  void SetFlags(uint32_t node, uint8_t flags) { PlantU8(DescOf(node) + 0x29, flags); }

  // An animation controller with an instance whose current animation has the frame count.
  uint32_t PlantController(uint32_t node, bool has_animation = true, uint16_t frames = 10) {
    const uint32_t ctl = Alloc(0x1B4);
    const uint32_t instance = Alloc(0x60);
    PlantU32(ctl + 4, instance);
    if (has_animation) {
      const uint32_t animation = Alloc(0x60);
      PlantU16(animation + 0x50, frames);
      PlantU32(instance + 0x54, animation);
    }
    PlantU32(ObjectOf(node), ctl);
    return ctl;
  }
  // The object's sector cell holding the sector.
  void PlantSectorCell(uint32_t node, uint32_t sector) {
    const uint32_t cell = Alloc(28);
    PlantU32(cell, sector);
    PlantU32(ObjectOf(node) + 0x20, cell);
  }
  uint32_t SectorCellWord(uint32_t node) const { return ReadU32(ReadU32(ObjectOf(node) + 0x20)); }

  // A sector: +4 its content record, whose +0 is the first object cell, +0x3C the first link
  // cell and +0x44 the number of links; cells are (item, next).
  uint32_t PlantSector(const Order& objects) {
    const uint32_t sector = Alloc(8);
    const uint32_t content = Alloc(0x80);
    PlantU32(sector + 4, content);
    PlantU32(content, PlantCells(objects));
    return sector;
  }
  void PlantLinks(uint32_t sector, const Order& linked, int32_t count) {
    const uint32_t content = ReadU32(sector + 4);
    PlantU32(content + 0x3C, PlantCells(linked));
    PlantU32(content + 0x44, static_cast<uint32_t>(count));
  }
  // A chain of (item, next) cells; returns the first (0 for none).
  uint32_t PlantCells(const Order& items) {
    uint32_t first = 0, previous = 0;
    for (const uint32_t item : items) {
      const uint32_t cell = Alloc(8);
      PlantU32(cell, item);
      if (previous == 0) {
        first = cell;
      } else {
        PlantU32(previous + 4, cell);
      }
      previous = cell;
    }
    return first;
  }

  // The global and the dormant root, planted empty at their engine fields.
  void PlantRoots() {
    root_ = PlantNode(0);
    dormant_ = PlantNode(0);
    PlantU32(kGlobalRootAddress, root_);
    PlantU32(kDormantRootAddress, dormant_);
  }

  // Player records, in chain order, with their current object nodes.
  void PlantPlayers(std::vector<uint32_t> nodes) {
    uint32_t previous = 0;
    for (const uint32_t node : nodes) {
      const uint32_t record = Alloc(12);
      PlantU32(record + 4, node);
      if (previous == 0) {
        PlantU32(kFirstPlayerRecordAddress, record);
      } else {
        PlantU32(previous + 8, record);
      }
      previous = record;
      player_nodes.insert(node);
    }
  }

  // ---- Child lists (first +8, last +0xC, count +0x10, next +0x14, previous +0x18, parent
  // +0x1C) ----------------------------------------------------------------------------------

  void AppendChild(uint32_t parent, uint32_t child) {
    const uint32_t last = ReadU32(parent + 0x0C);
    PlantU32(child + 0x18, last);
    PlantU32(child + 0x14, 0);
    if (last != 0) {
      PlantU32(last + 0x14, child);
    } else {
      PlantU32(parent + 0x08, child);
    }
    PlantU32(parent + 0x0C, child);
    PlantU32(child + 0x1C, parent);
    PlantU32(parent + 0x10, ReadU32(parent + 0x10) + 1);
  }
  void PrependChild(uint32_t parent, uint32_t child) {
    const uint32_t first = ReadU32(parent + 0x08);
    PlantU32(child + 0x14, first);
    PlantU32(child + 0x18, 0);
    if (first != 0) {
      PlantU32(first + 0x18, child);
    } else {
      PlantU32(parent + 0x0C, child);
    }
    PlantU32(parent + 0x08, child);
    PlantU32(child + 0x1C, parent);
    PlantU32(parent + 0x10, ReadU32(parent + 0x10) + 1);
  }
  void Unlink(uint32_t child) {
    const uint32_t parent = ReadU32(child + 0x1C);
    if (parent == 0) return;
    const uint32_t next = ReadU32(child + 0x14);
    const uint32_t previous = ReadU32(child + 0x18);
    if (previous != 0) {
      PlantU32(previous + 0x14, next);
    } else {
      PlantU32(parent + 0x08, next);
    }
    if (next != 0) {
      PlantU32(next + 0x18, previous);
    } else {
      PlantU32(parent + 0x0C, previous);
    }
    PlantU32(parent + 0x10, ReadU32(parent + 0x10) - 1);
    PlantU32(child + 0x1C, 0);
    PlantU32(child + 0x14, 0);
    PlantU32(child + 0x18, 0);
  }
  std::vector<uint32_t> ChildrenOf(uint32_t parent) const {
    std::vector<uint32_t> out;
    for (uint32_t c = ReadU32(parent + 0x08); c != 0 && out.size() < 64; c = ReadU32(c + 0x14))
      out.push_back(c);
    return out;
  }

  // ---- Reading the recorded calls -----------------------------------------------------------

  // The transform stack ended where it began and never went below it.
  void ExpectBalanced() {
    EXPECT_EQ(depth, 0);
    EXPECT_FALSE(stack_underflow);
  }

  // r3 of each call of the routine, in order.
  std::vector<uint32_t> NodesOf(uint32_t address) const {
    std::vector<uint32_t> out;
    for (const Call& call : CallsOf(address)) out.push_back(call.R(3));
    return out;
  }
  // The transform stack as the walk drove it: "+node" for a push, "-" for a pop.
  std::vector<std::string> StackEvents(const std::vector<std::pair<uint32_t, std::string>>& names) {
    std::vector<std::string> out;
    for (const Call& call : calls_) {
      if (call.address == kPopTransformStack) out.push_back("-");
      if (call.address != kPushNodeTransform) continue;
      std::string name = "?";
      for (const auto& [node, n] : names) {
        if (node == call.R(3)) name = n;
      }
      out.push_back("+" + name);
    }
    return out;
  }

  std::set<uint32_t> player_nodes;
  std::set<uint32_t> permanent_nodes;
  uint32_t advance_result = 0;
  bool clear_descriptor_in_behaviour = false;
  uint32_t view_slot0_object = 0;
  int depth = 0;
  bool stack_underflow = false;
  // Set by PlantRoots.
  uint32_t root_ = 0;
  uint32_t dormant_ = 0;

 private:
  uint32_t next_ = 0x82400000;
};

}  // namespace tavo::engine::game::test
