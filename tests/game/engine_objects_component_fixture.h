// Shared fixture of the component tests: the registered functions installed, a bump allocator at
// the engine allocator's address (zeroed blocks from kHeap up, the calls recorded), the error
// calls and the saved-value registry calls recorded as text in one log, in order. Objects and
// components are planted and read at literal offsets:
//   GameObject (44 bytes): component kind k at +4k.
//   Descriptor (100 bytes): +0x04 word, +0x0C node, +0x10 byte, +0x11 kind, +0x14 frame word,
//   +0x1D counter, +0x1E maximum, +0x1F third byte, +0x20 behaviour flags, +0x24 second word,
//   +0x28 first-child byte, +0x29 state flags, +0x2A/+0x2B scene settings, +0x2C/+0x30 word
//   snapshots, +0x34/+0x35/+0x36 byte snapshots, +0x37 byte, +0x3C floats, +0x44 words, +0x4C
//   vectors.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"
#include "engine/transform/saved_values_api.h"
#include "script/errors/errors_api.h"
#include "support/guest_test.h"

namespace tavo::engine::objects::test {

inline constexpr uint32_t kHeap = 0x82400000;
inline constexpr uint32_t kHeapEnd = 0x82A00000;
inline constexpr uint32_t kImageZero = 0x82005390;
inline constexpr uint32_t kErrorModule = 0x82836E18;
inline constexpr uint8_t kModule = 0x2C;

class ComponentTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantFloat(kImageZero, 0.0f);
    PlantU8(kErrorModule, kModule);
    InstallRegisteredFunctions();
    RegisterDouble(memory::kEngineAlloc, [this](uint32_t size, uint32_t use_second) {
      allocations_.push_back({size, use_second});
      return Allocate(size);
    });
    RegisterDouble(memory::kEngineFree, [this](vdk::GuestPtr<vdk::be_u32> cell, uint32_t second) {
      Note("free " + Hex(*cell) + " " + std::to_string(second));
      *cell = 0;
    });
    RegisterDouble(script::errors::kClearError,
                   [this](uint32_t context) { Note("clear " + std::to_string(context)); });
    RegisterDouble(script::errors::kRaiseError,
                   [this](uint16_t fatal_below, uint8_t module, uint32_t context, uint16_t code,
                          uint32_t a, uint32_t b, uint32_t c, uint32_t extra) {
                     EXPECT_EQ(fatal_below, 48);
                     EXPECT_EQ(module, kModule);
                     EXPECT_EQ(context, 0u);
                     EXPECT_EQ(a, 0xFFFFFFFFu);
                     EXPECT_EQ(b, 255u);
                     EXPECT_EQ(c, 255u);
                     EXPECT_EQ(extra, 0u);
                     Note("error " + std::to_string(code));
                   });
    RegisterDouble(transform::kSaveByteValue, [this](uint32_t owner, uint32_t tag) {
      Note("save byte " + Hex(owner) + " " + Hex(tag));
      return 1u;
    });
    RegisterDouble(transform::kSaveBitFieldValue,
                   [this](uint32_t owner, uint32_t mask, uint32_t tag) {
                     Note("save bits " + Hex(owner) + " " + Hex(mask) + " " + Hex(tag));
                     return 1u;
                   });
    RegisterDouble(transform::kDropSavedValue, [this](uint32_t owner, uint32_t tag) {
      Note("drop " + Hex(owner) + " " + Hex(tag));
      return 1u;
    });
  }

  static std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", v);
    return text;
  }
  void Note(std::string line) { log_.push_back(std::move(line)); }

  uint32_t Allocate(uint32_t size) {
    const uint32_t block = next_;
    next_ += (size + 15u) & ~15u;
    EXPECT_LE(next_, kHeapEnd);
    return block;
  }
  // A zeroed 44-byte game object.
  uint32_t NewObject() { return Allocate(44); }
  // A node of owner kind 2 carrying the object (128 bytes; +0 kind, +4 owner, +36 global).
  uint32_t NewObjectNode(uint32_t object) {
    const uint32_t node = Allocate(128);
    PlantU32(node, 2);
    PlantU32(node + 4, object);
    return node;
  }

  std::vector<std::pair<uint32_t, uint32_t>> allocations_;
  std::vector<std::string> log_;
  uint32_t next_ = kHeap;
};

using Log = std::vector<std::string>;

}  // namespace tavo::engine::objects::test
