// Shared fixture of the component-kind tests: image constants planted, the registered functions
// installed, a bump allocator at the engine allocator (zeroed blocks from kHeap), doubles that log
// the calls of the neighbours, and a planted component-kind table whose functions are doubles
// (or, for kind 0, the real animation component functions). Literal layouts:
//   GameObject (44 bytes): component k at +4k.
//   Kind table 0x82836CF8, 24 bytes per kind: +0 link, +4 unused, +8 create, +12 destroy,
//   +16 reset, +20 second handler.
//   Descriptor: +0 set-up word, +8 key, +12 node, +17 kind byte, +41 state flags.
//   Animation component (436 bytes): +0x04 state, +0x0C pose, +0x14 animation set, +0x18 local
//   transform, +0x6C global pointer, +0x82 capacity, +0x94/+0x98 channels, +0xA0 buffer, +0xC4
//   link list, +0xC8 start time, +0xF0 speed, +0xF4/+0xF8, +0x100 second placement, +0x154,
//   +0x155 flags, +0x156 period, +0x157 counter, +0x158 runs, +0x15A, +0x16A limit, +0x16B
//   counter, +0x188/+0x18C/+0x190 event-bit list, +0x194.
//   Scene node: +0 owner kind, +4 owner, +28 parent, +32 local, +36 global, +44, +72 opacity.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "support/guest_test.h"

namespace tavo::engine::objects::test {

using kinds::AnimationRef;
using kinds::NodeRef;
using kinds::ObjectRef;
using kinds::TransformRef;

inline constexpr uint32_t kHeap = 0x82600000;
inline constexpr uint32_t kKindTable = 0x82836CF8;
inline constexpr uint32_t kErrorModule = 0x82836E18;
inline constexpr uint32_t kClock = 0x82C0628C;
inline constexpr uint32_t kSoundCode = 0x828373E8;
// Fake code addresses of the planted kind functions: kind k, column c (8 create, 12 destroy,
// 16 reset, 20 second handler).
inline constexpr uint32_t KindFunction(uint32_t kind, uint32_t column) {
  return 0x82810000 + kind * 0x100 + column * 0x4;
}

class KindsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005DBC, -1.0f);
    PlantFloat(0x82005D9C, 2.5f);
    PlantFloat(0x8200940C, 3.5f);
    PlantFloat(0x820091D4, 4.5f);
    PlantFloat(0x820092B0, 5.5f);
    PlantU8(kErrorModule, 7);
    PlantU32(kSoundCode, 0x5D);
    for (uint32_t k = 0; k < 11; ++k) {
      for (uint32_t column = 0; column < 24; column += 4) {
        PlantU32(kKindTable + 24 * k + column, KindFunction(k, column));
      }
    }
    InstallRegisteredFunctions();
    RegisterDouble(memory::kEngineAlloc, [this](uint32_t size, uint32_t channel) {
      Log("Alloc(" + std::to_string(size) + "," + std::to_string(channel) + ")");
      return Allocate(size);
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x82189958, [this](uint32_t ref, uint32_t channel) {
      Log("Free(" + Hex(ReadU32(ref)) + "," + std::to_string(channel) + ")");
      PlantU32(ref, 0);
    });
    RegisterRawDouble(0x82296510, [this](vdk::PPCContext& c, uint8_t*) {
      // threshold, module byte, code, and the second report value (255 or 0)
      Log("Raise(" + std::to_string(c.r3.u32) + "," + std::to_string(c.r4.u32 & 0xFF) + "," +
          std::to_string(c.r6.u32 & 0xFFFF) + "," + std::to_string(c.r8.u32) + ")");
    });
    RegisterDouble<void(uint32_t)>(
        0x82296400, [this](uint32_t context) { Log("Clear(" + std::to_string(context) + ")"); });
  }

  static std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
  }
  void Log(const std::string& line) { calls_.push_back(line); }
  std::vector<std::string> Take() { return std::exchange(calls_, {}); }

  uint32_t Allocate(uint32_t size) {
    const uint32_t block = next_;
    next_ += (size + 15) & ~15u;
    for (uint32_t i = 0; i < size; i += 4)
      PlantU32(block + i, 0);
    return block;
  }

  // Doubles for one column of the planted table: each logs "<name><kind>(object,arg)".
  void RegisterKindColumn(uint32_t column, const std::string& name, uint32_t first = 0) {
    for (uint32_t k = first; k < 11; ++k) {
      RegisterRawDouble(KindFunction(k, column), [this, k, name](vdk::PPCContext& c, uint8_t*) {
        Log(name + std::to_string(k) + "(" + Hex(c.r3.u32) + "," + std::to_string(c.r4.u32) + ")");
      });
    }
  }

  // A game object with the given kinds filled by fresh zeroed blocks; a descriptor set up
  // (word 0 = 0) with node 0.
  uint32_t MakeObject(std::initializer_list<uint32_t> kinds, uint32_t component_size = 0x1B4) {
    const uint32_t object = Allocate(44);
    for (uint32_t k : kinds)
      PlantU32(object + 4 * k, Allocate(component_size));
    return object;
  }

  std::vector<std::string> calls_;
  uint32_t next_ = kHeap;
};

}  // namespace tavo::engine::objects::test
