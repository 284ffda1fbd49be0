// The fixture of the id, id registry and id reference tests: fresh guest memory with the checking
// heap, the sound allocator on it (with a switch that refuses a chosen allocation), the invalid id
// and the shared null record planted, and the global registry torn down after each test with
// every block given back. The tree lock every erase takes is a lock of one thread here.
#pragma once

#include <cstdint>
#include <set>

#include <gtest/gtest.h>

#include <vdkruntime/heap/allocation.h>

#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/memory/sound_locks_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "support/guest_test.h"

namespace tavo::sound::framework::test {

// Guest addresses of the image the tests read and plant.
inline constexpr uint32_t kInvalidIdAddress = 0x828879A0;
inline constexpr uint32_t kNullRecordAddress = 0x8288AE68;
inline constexpr uint32_t kTreeNil = 0x8283757C;
inline constexpr uint32_t kRegistryGuard = 0x82B5F000;
inline constexpr uint32_t kRegistryAddress = 0x82B5F004;
// Within the registry: the pool set's count, the id map's count, the enabled byte.
inline constexpr uint32_t kPoolCountAddress = kRegistryAddress + 8;
inline constexpr uint32_t kRefCountAddress = kRegistryAddress + 16 + 8;
inline constexpr uint32_t kEnabledAddress = kRegistryAddress + 32;
// The invalid id the tests plant (the image's value has a zero word).
inline constexpr uint64_t kInvalidId = 0x00000000FFFFFFFFull;
// The lock the tree lock's creation is given.
inline constexpr uint32_t kLock = 0x82C00010;
// Scratch memory of the tests.
inline constexpr uint32_t kScratch = 0x82600000;

class SoundIdsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(16);
    InstallRegisteredFunctions();
    PlantU64(kInvalidIdAddress, kInvalidId);
    PlantU32(kTreeNil + 12, 1);  // the trees' shared nil node is black in the image
    // The null record as the start-up initialiser leaves it.
    PlantU32(kNullRecordAddress, 0);
    PlantU64(kNullRecordAddress + 4, kInvalidId);
    PlantU32(kNullRecordAddress + 12, 0);
    RegisterDouble(kSoundAlloc, [this](uint32_t size) -> uint32_t {
      ++allocations_;
      if (allocations_ == refuse_allocation_) return 0;
      const uint32_t block = vdk::crt::Malloc(size);
      if (block != 0) live_.insert(block);
      return block;
    });
    RegisterDouble(kSoundFree, [this](uint32_t block) {
      if (block == 0) return;
      EXPECT_EQ(live_.erase(block), 1u) << "freed a block the allocator did not give";
      vdk::crt::Free(block);
    });
    RegisterDouble(kCreateSoundLock, []() -> uint32_t { return kLock; });
    RegisterDouble(kSoundLockEnter, [](uint32_t) {});
    RegisterDouble(kSoundLockLeave, [](uint32_t) {});
  }

  void TearDown() override {
    if ((ReadU32(kRegistryGuard) & 1u) != 0) SoundIdRegistryDestruct(Registry());
    EXPECT_TRUE(live_.empty()) << live_.size() << " sound blocks left";
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  static vdk::GuestPtr<SoundIdRegistry> Registry() { return kGetSoundIdRegistry(); }

  // An id at a scratch address (one slot per index), planted.
  vdk::GuestPtr<SoundId> Id(uint64_t value, uint32_t slot = 0) {
    const uint32_t address = kScratch + slot * 8;
    PlantU64(address, value);
    return vdk::GuestPtr<SoundId>(address);
  }

  // A registered object: a method table word and its id after it (16 bytes per index).
  uint32_t Object(uint32_t index, uint64_t id) {
    const uint32_t address = kScratch + 0x10000 + index * 16;
    PlantU32(address, 0x8200C0FC);
    PlantU64(address + 4, id);
    return address;
  }

  vdk::GuestPtr<SoundRef> AddRef(uint64_t id) { return kSoundRefAddRef(Registry(), Id(id, 511)); }
  int32_t CountOf(uint64_t id) { return SoundIdRegistryGetRefCount(Registry(), Id(id, 510)); }
  uint32_t ObjectOf(uint64_t id) { return SoundIdRegistryLookupObject(Registry(), Id(id, 510)); }
  uint32_t RecordsInUse() const { return ReadU32(kRefCountAddress); }
  uint32_t Pools() const { return ReadU32(kPoolCountAddress); }
  size_t LiveBlocks() const { return live_.size(); }

  // The n-th allocation from now (1 = the next) is refused; 0 refuses none.
  void RefuseAllocation(uint32_t n) { refuse_allocation_ = n == 0 ? 0 : allocations_ + n; }

 private:
  uint32_t allocations_ = 0;
  uint32_t refuse_allocation_ = 0;
  std::set<uint32_t> live_;
};

}  // namespace tavo::sound::framework::test
