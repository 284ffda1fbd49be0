// A fixture for the behaviour registry: a host model of the effect object heap behind doubles of
// ResolveEffectHandle and FreeEffectObject (handles to data addresses; in moving mode every free
// moves every live object and poisons the space it left, so a stale address reads poison), test
// behaviours with a method table of doubles that log their calls, and the registry's globals.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
  static constexpr uint32_t kHeap = 0x40000000;
  static constexpr uint32_t kHeapSize = 0x40000;
  static constexpr uint32_t kPoison = 0xA5A5A5A5;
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
    Commit(kHeap, kHeapSize);
    InstallRegisteredFunctions();
    RegisterDouble<uint32_t(uint32_t)>(0x821ABC88, [this](uint32_t handle) {
      ++resolves_;
      const auto it = objects_.find(handle);
      return it == objects_.end() ? 0u : it->second.address;
    });
    RegisterDouble<void(uint32_t)>(0x821ABE70, [this](uint32_t handle) { Free(handle); });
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
    const uint32_t handle = next_handle_++;
    objects_[handle] = {next_address_, size};
    for (uint32_t i = 0; i < size; i += 4) PlantU32(next_address_ + i, 0);
    next_address_ += (size + 15) & ~15u;
    EXPECT_LE(next_address_, kHeap + kHeapSize);
    return handle;
  }
  void Free(uint32_t handle) {
    log_.push_back("free " + std::to_string(handle));
    const auto it = objects_.find(handle);
    if (it == objects_.end()) return;
    Poison(it->second);
    objects_.erase(it);
    if (moving_) MoveAll();
  }
  // Every live object copied to a new place, the old place poisoned.
  void MoveAll() {
    for (auto& [handle, object] : objects_) {
      const std::vector<uint8_t> bytes = ReadBytes(object.address, object.size);
      Poison(object);
      object.address = next_address_;
      PlantBytes(object.address, bytes);
      next_address_ += (object.size + 15) & ~15u;
      if (next_address_ + 0x1000 > kHeap + kHeapSize) next_address_ = kHeap;
    }
  }
  uint32_t AddressOf(uint32_t handle) const {
    const auto it = objects_.find(handle);
    return it == objects_.end() ? 0 : it->second.address;
  }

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

  struct Object {
    uint32_t address;
    uint32_t size;
  };
  void Poison(const Object& object) {
    for (uint32_t i = 0; i + 4 <= object.size; i += 4) PlantU32(object.address + i, kPoison);
  }

  std::map<uint32_t, Object> objects_;
  std::vector<std::string> names_;
  std::vector<std::string> log_;
  uint32_t next_handle_ = 1;
  uint32_t next_address_ = kHeap;
  uint32_t resolves_ = 0;
  bool moving_ = false;
  uint8_t paused_ = 0;
  uint8_t held_ = 0;
};

}  // namespace tavo::test
