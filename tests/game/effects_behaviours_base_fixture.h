// A fixture for the behaviour registry: the real effect object heap (reset for every test; its
// moving mode, on under TAVO_EFFECT_HEAP_MOVING=1 or for a scope, moves every object on every
// allocation and free and poisons the space left, so a stale address reads poison), a free that
// logs before it frees, test behaviours with a method table of doubles that log their calls, and
// the registry's globals.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/registry.h>

#include "effects/classes/heap/heap_api.h"
#include "engine/game/timing/stopwatch_records.h"
#include "engine/memory/memory_records.h"
#include "support/guest_test.h"

namespace tavo::test {

class EffectsBehavioursBaseFixture : public GuestTest {
 protected:
  static constexpr uint32_t kTable = 0x8288B4D8;
  static constexpr uint32_t kCount = 0x8288D5C0;
  static constexpr uint32_t kReapBlocked = 0x8288D5C4;
  static constexpr uint32_t kFrameStamp = 0x82837E94;
  static constexpr uint32_t kFrameCounter = 0x82C06284;
  static constexpr uint32_t kSceneDriver = 0x82B3CB84;
  static constexpr uint32_t kHeapCount = 0x829A3E18;  // objects in the heap's registry
  static constexpr uint32_t kFree = 0x821ABE70;
  // The test behaviours' method table and its five doubles.
  static constexpr uint32_t kVtable = 0x82B8AF00;
  static constexpr uint32_t kMethods = 0x82700000;
  static constexpr uint32_t kObjectSize = 0x40;
  // Per-object words the doubles read: what Draw and Trigger do.
  static constexpr uint32_t kFinishInDraw = 0x20;
  static constexpr uint32_t kAlphaInDraw = 0x24;
  static constexpr uint32_t kSubHandle = 0x28;  // a sub-object Release frees
  static constexpr uint32_t kName = 0x2C;

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    effects::classes::kResetEffectHeap();
    const vdk::GuestFunction free = vdk::guest::Registry::Global().Find(kFree);
    ASSERT_NE(free, nullptr);
    RegisterRawDouble(kFree, [this, free](vdk::PPCContext& c, uint8_t* b) {
      log_.push_back("free " + std::to_string(c.r3.u32));
      free(c, b);
    });
    RegisterDouble<uint8_t()>(0x82102528, [this] { return paused_; });
    RegisterDouble<uint8_t()>(0x820FFBE0, [this] { return held_; });
    RegisterDouble<float()>(0x821ECA50, [this] {
      log_.push_back("get alpha");
      return 0.5f;
    });
    RegisterDouble<void(double)>(0x821EC988, [this](double a) {
      log_.push_back("set alpha " + std::to_string(static_cast<int>(a * 100)));
    });
    RegisterDouble<void()>(0x821E1988, [this] { log_.push_back("flush"); });
    for (uint32_t slot = 0; slot < 5; ++slot) PlantU32(kVtable + 4 * slot, kMethods + 4 * slot);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kMethods, [this](uint32_t object, uint32_t) {
      log_.push_back("delete " + NameOf(object));
      return object;
    });
    RegisterDouble<uint32_t(uint32_t)>(kMethods + 4, [this](uint32_t object) {
      log_.push_back("release " + NameOf(object));
      const uint32_t sub = ReadU32(object + kSubHandle);
      if (sub != 0) vdk::guest::Call<void(uint32_t)>(0x821ABE70, sub);
      return object;
    });
    RegisterDouble<uint32_t(uint32_t)>(kMethods + 8, [this](uint32_t object) {
      log_.push_back("trigger " + NameOf(object));
      return 0u;
    });
    RegisterDouble<void(uint32_t)>(kMethods + 12, [this](uint32_t object) {
      log_.push_back("update " + NameOf(object));
    });
    RegisterDouble<void(uint32_t, uint32_t)>(kMethods + 16, [this](uint32_t object,
                                                                   uint32_t view) {
      log_.push_back("draw " + NameOf(object) + " " + std::to_string(view));
      if (ReadU32(object + kFinishInDraw) != 0) PlantU8(object + 0x1C, 1);
    });
  }

  // A new heap object of size bytes (zero-filled); its handle.
  uint32_t Alloc(uint32_t size) {
    const uint32_t handle = effects::classes::kAllocEffectObject(size);
    EXPECT_NE(handle, 0u);
    return handle;
  }
  // The object's address now (0 for a handle the heap does not know).
  static uint32_t AddressOf(uint32_t handle) {
    return effects::classes::kResolveEffectHandle(handle);
  }
  uint32_t LiveObjects() const { return ReadU32(kHeapCount); }

  // A test behaviour named name in table slot slot; its handle.
  uint32_t AddBehaviour(uint32_t slot, const std::string& name) {
    const uint32_t handle = Alloc(kObjectSize);
    const uint32_t object = AddressOf(handle);
    PlantU32(object, kVtable);
    PlantU32(object + kName, static_cast<uint32_t>(names_.size()));
    names_.push_back(name);
    PlantU32(kTable + 4 * slot, handle);
    PlantU32(kCount, ReadU32(kCount) + 1);
    return handle;
  }
  std::string NameOf(uint32_t object) {
    const uint32_t index = ReadU32(object + kName);
    return index < names_.size() ? names_[index] : "stale";
  }
  void Finish(uint32_t handle) { PlantU8(AddressOf(handle) + 0x1C, 1); }

  std::vector<std::string> names_;
  std::vector<std::string> log_;
  uint8_t paused_ = 0;
  uint8_t held_ = 0;
};

}  // namespace tavo::test
