// Shared set-up of the behaviour factory, entry and teardown tests: the effect heap as a test
// double that moves every live object on every allocation and free (and poisons the space left),
// so that an object address kept across such a call reads poison; doubles of the classes' start
// functions and constructors that record the registers they were called with. With the heap's
// moving mode on from the start (TAVO_EFFECT_HEAP_MOVING=1) the heap entries forward to the real
// effect heap instead, which then moves and poisons on its own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "effects/behaviours/behaviours_records.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/classes/heap/heap_internal.h"
#include "support/guest_test.h"

namespace tavo::test {

class EffectsBehavioursFactoryFixture : public GuestTest {
 protected:
  static constexpr uint32_t kHeapStart = 0x828A3E18;
  // The double lays its blocks out from one of three bases in turn, so that no two moves in a row
  // (an allocation and a free) bring an object back to where it was.
  static constexpr uint32_t kLayoutStride = 0x50000;
  static constexpr uint32_t kPoison = 0xDEADBEEF;
  static constexpr uint32_t kTable = 0x8288B4D8;
  static constexpr uint32_t kCount = 0x8288D5C0;
  static constexpr uint32_t kLast = 0x8288D5B4;
  static constexpr uint32_t kReuseFlag = 0x8288D5B8;
  static constexpr uint32_t kReuseHandle = 0x8288D5BC;
  static constexpr uint32_t kClock = 0x8288B40C;
  static constexpr uint32_t kPosition = 0x82400000;
  static constexpr uint32_t kSecond = 0x82400010;
  static constexpr uint32_t kFirstFloat = 0x82400020;
  static constexpr uint32_t kMaterial = 0x82500000;

  struct Block {
    uint32_t handle;
    uint32_t size;  // block bytes, header included
    uint32_t data;  // block address + 16
  };

  // One call of a start function, constructor or other double, with its registers.
  struct Call {
    uint32_t address;
    uint32_t handle;  // the heap object r3 lies in, 0 when none
    uint32_t r3, r4, r5, r6;
    float f1, f2;
    uint32_t vtable;  // the word at r3 when it was called
  };

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x8200FD18, 3.5f);
    PlantFloat(kClock, 12.5f);
    PlantFloat(kPosition, 1.0f);
    PlantFloat(kPosition + 4, 2.0f);
    PlantFloat(kPosition + 8, 3.0f);
    PlantFloat(kFirstFloat, 7.25f);
    if (real_heap_) effects::classes::ResetEffectHeap();
    RegisterDouble(effects::classes::kAllocEffectObject,
                   [this](uint32_t size) { return Alloc(size); });
    RegisterDouble(effects::classes::kResolveEffectHandle,
                   [this](uint32_t handle) { return Resolve(handle); });
    RegisterDouble(effects::classes::kFreeEffectObject, [this](uint32_t handle) { Free(handle); });
  }

  void TearDown() override {
    if (real_heap_) { EXPECT_EQ(effects::classes::CheckEffectHeap(), ""); }
    GuestTest::TearDown();
  }

  // ---- The heap double

  uint32_t Alloc(uint32_t size) {
    ++allocations_;
    if (refuse_allocations_) return 0;
    if (real_heap_) {
      const uint32_t handle = effects::classes::AllocEffectObject(size);
      SyncWithRealHeap();
      return handle;
    }
    if (blocks_.size() >= 5000 || size > 0xFFFF0) return 0;
    blocks_.push_back(Block{next_handle_++, (size + 31) & ~15u, 0});
    Place(/*fresh=*/blocks_.back().handle);
    MirrorRegistry();
    return blocks_.back().handle;
  }
  uint32_t Resolve(uint32_t handle) const {
    if (real_heap_) return effects::classes::ResolveEffectHandle(handle);
    for (const Block& b : blocks_) {
      if (b.handle == handle) return b.data;
    }
    return 0;
  }
  void Free(uint32_t handle) {
    ++frees_;
    freed_.push_back(handle);
    if (real_heap_) {
      effects::classes::FreeEffectObject(handle);
      SyncWithRealHeap();
      return;
    }
    const auto it = std::find_if(blocks_.begin(), blocks_.end(),
                                 [&](const Block& b) { return b.handle == handle; });
    if (it == blocks_.end()) return;
    Poison(it->data - 16, it->size);
    blocks_.erase(it);
    Place(0);
    MirrorRegistry();
  }
  // The heap reset of a level change: every object forgotten, handles from 1 again.
  void ResetHeap() {
    if (real_heap_) {
      effects::classes::ResetEffectHeap();
      SyncWithRealHeap();
      return;
    }
    blocks_.clear();
    next_handle_ = 1;
    MirrorRegistry();
  }
  // The double's blocks written into the heap's registry (entries and count), so that what reads
  // the registry (the object's data size) sees them.
  void MirrorRegistry() {
    PlantU32(0x829A3E18, static_cast<uint32_t>(blocks_.size()));
    for (size_t i = 0; i < blocks_.size(); ++i) {
      const uint32_t entry = 0x82890598 + 16 * static_cast<uint32_t>(i);
      PlantU32(entry, blocks_[i].handle);
      PlantU32(entry + 4, blocks_[i].size);
      PlantU32(entry + 8, blocks_[i].data - 16);
    }
  }
  // blocks_ as the real heap's registry holds them (oldest first).
  void SyncWithRealHeap() {
    blocks_.clear();
    const uint32_t count = std::min<uint32_t>(ReadU32(0x829A3E18), 5000);
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t entry = 0x82890598 + 16 * i;
      blocks_.push_back(Block{ReadU32(entry), ReadU32(entry + 4), ReadU32(entry + 8) + 16});
    }
  }
  // Lays every block out again (from the next of three bases when moving), the fresh one
  // zero-filled, and poisons what the old places leave.
  void Place(uint32_t fresh) {
    if (!moving_) {
      Block& b = blocks_.back();
      if (fresh != 0) {
        b.data = bump_ + 16;
        bump_ += b.size;
        PlantBytes(b.data - 16, std::vector<uint8_t>(b.size, 0));
      }
      return;
    }
    std::vector<std::vector<uint8_t>> contents;
    for (const Block& b : blocks_) {
      contents.push_back(b.handle == fresh ? std::vector<uint8_t>(b.size, 0)
                                           : ReadBytes(b.data - 16, b.size));
    }
    for (const Block& b : blocks_) {
      if (b.handle != fresh) Poison(b.data - 16, b.size);
    }
    layout_ = (layout_ + 1) % 3;
    uint32_t cursor = kHeapStart + layout_ * kLayoutStride;
    for (size_t i = 0; i < blocks_.size(); ++i) {
      blocks_[i].data = cursor + 16;
      PlantBytes(cursor, contents[i]);
      cursor += blocks_[i].size;
    }
  }
  void Poison(uint32_t address, uint32_t size) {
    std::vector<uint8_t> bytes(size);
    for (uint32_t i = 0; i < size; ++i)
      bytes[i] = static_cast<uint8_t>(kPoison >> (24 - 8 * (i % 4)));
    PlantBytes(address, bytes);
  }
  // The handle of the heap object that contains address, 0 when none.
  uint32_t HandleAt(uint32_t address) const {
    for (const Block& b : blocks_) {
      if (address >= b.data && address < b.data - 16 + b.size) return b.handle;
    }
    return 0;
  }
  uint32_t DataSize(uint32_t handle) const {
    for (const Block& b : blocks_) {
      if (b.handle == handle) return b.size - 16;
    }
    return 0;
  }

  // ---- Recording doubles

  // A double at address that records its registers; returns r3 (the object) for constructors.
  void Record(uint32_t address, uint32_t store_vtable = 0) {
    RegisterRawDouble(address, [this, address, store_vtable](vdk::PPCContext& c, uint8_t*) {
      calls_.push_back(
          Call{address, HandleAt(c.r3.u32), c.r3.u32, c.r4.u32, c.r5.u32, c.r6.u32,
               static_cast<float>(c.f1.f64), static_cast<float>(c.f2.f64),
               c.r3.u32 >= 0x82000000 && c.r3.u32 < 0x82CE0000 ? ReadU32(c.r3.u32) : 0});
      if (store_vtable != 0) PlantU32(c.r3.u32, store_vtable);
    });
  }
  std::vector<Call> CallsAt(uint32_t address) const {
    std::vector<Call> out;
    for (const Call& call : calls_) {
      if (call.address == address) out.push_back(call);
    }
    return out;
  }

  std::vector<Block> blocks_;
  std::vector<Call> calls_;
  std::vector<uint32_t> freed_;
  uint32_t next_handle_ = 1;
  uint32_t bump_ = kHeapStart;
  bool moving_ = true;  // the double's moving (the real heap follows its own mode)
  const bool real_heap_ = effects::classes::EffectHeapMovingMode();
  uint32_t layout_ = 0;
  bool refuse_allocations_ = false;
  int allocations_ = 0;
  int frees_ = 0;
};

}  // namespace tavo::test
