// A fixture for the class registry and the data-object classes: the real functions installed, a
// bump allocator standing in for the sound channel (with a switch that makes it refuse), and the
// tree's nil node planted black.
#pragma once

#include <cstdint>
#include <set>

#include <vdkruntime/crt/exit.h>

#include "support/guest_test.h"
#include "sound/framework/classes/class_records_api.h"
#include "sound/framework/classes/class_registry_api.h"
#include "sound/framework/memory/sound_memory_api.h"

namespace tavo::sound::framework::test {

class SoundObjectsTest : public GuestTest {
 protected:
  static constexpr uint32_t kHeap = 0x40000000;
  static constexpr uint32_t kHeapSize = 0x10000;
  static constexpr uint32_t kNil = 0x8283757C;
  static constexpr uint32_t kBlack = 1;

  void SetUp() override {
    GuestTest::SetUp();
    exit_routines_ = vdk::crt::ExitListSize();
    InstallRegisteredFunctions();
    Commit(kHeap, kHeapSize);
    PlantU32(kNil + 12, kBlack);
    RegisterDouble(kSoundAlloc, [this](uint32_t size) -> uint32_t {
      if (refuse_alloc_ || next_ + size > kHeap + kHeapSize) return 0;
      const uint32_t block = next_;
      next_ += (size + 15) & ~15u;
      live_.insert(block);
      return block;
    });
    RegisterDouble(kSoundFree, [this](uint32_t block) {
      if (block == 0) return;
      EXPECT_EQ(live_.erase(block), 1u) << std::hex << block;
    });
  }

  // The registries' exit-time routines this test listed run here, in its own guest memory, so
  // the process-wide list is as the test found it.
  void TearDown() override {
    if (vdk::crt::ExitListSize() > exit_routines_) vdk::crt::RunExitList();
    GuestTest::TearDown();
  }

  uint32_t exit_routines_ = 0;
  bool refuse_alloc_ = false;
  uint32_t next_ = kHeap;
  std::set<uint32_t> live_;
};

}  // namespace tavo::sound::framework::test
