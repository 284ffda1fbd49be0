// The support code's fixture: scene nodes linked as the scene links them, game objects with
// motion cells, and doubles for the object layer's root attachment, the scene's local-transform
// derivation and the owner-kind test.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "motion_camera_steps_fixture.h"

namespace tavo::test {

inline constexpr uint32_t kNodes = 0x82500000;  // node i at kNodes + 0x100 i
inline constexpr uint32_t kObjects = 0x82510000;
inline constexpr uint32_t kGlobals = 0x82520000;
inline constexpr uint32_t kDescriptor = 0x82530000;
inline constexpr uint32_t kSummary = 0x82C3BB60;
inline constexpr uint32_t kObjectSlot = kSummary + 4 + 3 * 104;

inline constexpr uint32_t Node(int i) {
  return kNodes + 0x100u * static_cast<uint32_t>(i);
}
inline constexpr uint32_t GlobalOf(int i) {
  return kGlobals + 0x100u * static_cast<uint32_t>(i);
}

class SupportTest : public MotionStepsTest {
 protected:
  void SetUp() override {
    MotionStepsTest::SetUp();
    for (int i = 0; i < 16; ++i) {
      PlantU32(Node(i), 1);
      PlantU32(Node(i) + 36, GlobalOf(i));
      PlantIdentity(GlobalOf(i));
    }
    PlantU32(kDescriptor, 1);
    PlantU32(kRecord + 4, kDescriptor);
    RegisterDouble<void(uint32_t)>(0x8210EDE0, [this](uint32_t n) { to_root_.push_back(n); });
    RegisterDouble<void(uint32_t)>(0x822F7558, [this](uint32_t n) { derived_.push_back(n); });
    RegisterDouble<uint32_t(uint32_t)>(0x82125160,
                                       [this](uint32_t n) { return kind_one_.count(n) ? 1u : 0u; });
  }

  // Links child as the last child of parent (no unlinking: fresh nodes only).
  void Link(uint32_t parent, uint32_t child) {
    const uint32_t last = ReadU32(parent + 12);
    PlantU32(child + 24, last);
    PlantU32(child + 20, 0);
    PlantU32(child + 28, parent);
    if (last != 0) {
      PlantU32(last + 20, child);
    } else {
      PlantU32(parent + 8, child);
    }
    PlantU32(parent + 12, child);
    PlantU32(parent + 16, ReadU32(parent + 16) + 1);
  }
  std::vector<uint32_t> Children(uint32_t parent) {
    std::vector<uint32_t> out;
    for (uint32_t c = ReadU32(parent + 8); c != 0 && out.size() < 32; c = ReadU32(c + 20)) {
      out.push_back(c);
    }
    return out;
  }
  // Makes node i a game object whose motion cell holds the record.
  void GiveRecord(int i, uint32_t record) {
    const uint32_t object = kObjects + 0x40u * static_cast<uint32_t>(i);
    const uint32_t cell = object + 0x20;
    PlantU32(Node(i), 2);
    PlantU32(Node(i) + 4, object);
    PlantU32(object + 8, cell);
    PlantU32(cell, record);
  }

  std::vector<uint32_t> to_root_;
  std::vector<uint32_t> derived_;
  std::set<uint32_t> kind_one_;
};

}  // namespace tavo::test
