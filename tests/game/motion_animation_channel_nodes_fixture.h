// A planted animated object for the channel-node, deformation and skinning tests: an object node
// (type 2) whose game object's word +0 is its animation state, a channel node array, a pool of
// scene nodes handed out by a double of the animation pool, and logs of the pool's calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/guest_test.h"

namespace tavo::test {

class AnimatedObjectTest : public GuestTest {
 protected:
  static constexpr uint32_t kObjectNode = 0x82A00000;  // type 2, +4 the game object
  static constexpr uint32_t kObject = 0x82A00100;      // +0 the animation state
  static constexpr uint32_t kState = 0x82A00200;       // 420 bytes
  static constexpr uint32_t kChannels = 0x82A01000;    // channel nodes, 140 bytes each
  static constexpr uint32_t kEntries = 0x82A02000;     // the frame's channel entries, 6 bytes each
  static constexpr uint32_t kPairs = 0x82A02400;       // parent pairs, 4 bytes each
  static constexpr uint32_t kPairsB = 0x82A02500;
  static constexpr uint32_t kClip = 0x82A02800;        // an AnimationClip
  static constexpr uint32_t kPool = 0x82A10000;        // scene nodes, 128 bytes each
  static constexpr uint32_t kChannelCount = 8;
  static constexpr uint16_t kEntryCapacity = 64;

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantU32(kObjectNode + 0, 2);
    PlantU32(kObjectNode + 4, kObject);
    PlantU32(kObject + 0, kState);
    PlantU32(kState + 152, kChannelCount);
    PlantU32(kState + 160, kEntries);
    PlantU16(kState + 130, kEntryCapacity);  // the entry array's capacity
    PlantU16(kClip + 80, 30);  // frame count
    RegisterDouble<uint32_t()>(0x82119238, [this] {
      const uint32_t node = kPool + 128 * static_cast<uint32_t>(handed_.size());
      handed_.push_back(node);
      return node;
    });
    RegisterDouble<void(uint32_t)>(0x82119370, [this](uint32_t node) { freed_.push_back(node); });
    // The pool's append: unlinks the child (the scene layer's unlink) and appends it.
    RegisterDouble<void(uint32_t, uint32_t)>(0x821188D0, [this](uint32_t parent, uint32_t child) {
      appended_.push_back({parent, child});
      Unlink(child);
      const uint32_t last = ReadU32(parent + 12);
      PlantU32(child + 24, last);
      PlantU32(child + 28, parent);
      if (ReadU32(parent + 8) != 0)
        PlantU32(last + 20, child);
      else
        PlantU32(parent + 8, child);
      PlantU32(parent + 12, child);
      PlantU32(parent + 16, ReadU32(parent + 16) + 1);
    });
  }

  void Unlink(uint32_t node) {
    const uint32_t next = ReadU32(node + 20), prev = ReadU32(node + 24), parent = ReadU32(node + 28);
    if (next != 0) PlantU32(next + 24, prev);
    if (prev != 0) PlantU32(prev + 20, next);
    if (parent != 0) {
      PlantU32(parent + 16, ReadU32(parent + 16) - 1);
      if (ReadU32(parent + 8) == node) PlantU32(parent + 8, next);
      if (ReadU32(parent + 12) == node) PlantU32(parent + 12, prev);
    }
    PlantU32(node + 20, 0);
    PlantU32(node + 24, 0);
    PlantU32(node + 28, 0);
  }

  static uint32_t Channel(uint32_t i) { return kChannels + 140 * i; }

  // The frame's channel entries (index bytes at +2), in order.
  void PlantEntries(const std::vector<uint8_t>& channels) {
    PlantU8(kClip + 83, static_cast<uint8_t>(channels.size()));
    for (size_t i = 0; i < channels.size(); ++i) {
      PlantU16(kEntries + 6 * i, 0xFFFF);
      PlantU8(kEntries + 6 * i + 2, channels[i]);
      PlantU8(kEntries + 6 * i + 5, 0xFF);
    }
  }

  // The active list from the state's first active node, as channel indices (at most 20).
  std::vector<uint32_t> ActiveList() {
    std::vector<uint32_t> out;
    for (uint32_t n = ReadU32(kState + 156); n != 0 && out.size() < 20; n = ReadU32(n + 8))
      out.push_back((n - kChannels) / 140);
    return out;
  }

  std::vector<uint32_t> handed_;
  std::vector<uint32_t> freed_;
  std::vector<std::pair<uint32_t, uint32_t>> appended_;
};

}  // namespace tavo::test
