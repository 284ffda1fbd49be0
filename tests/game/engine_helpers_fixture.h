// The fixture of the engine helper tests that allocate: the engine allocator and free as doubles
// over a zero-filled arena (blocks handed out in order with a gap between them), recording the
// sizes asked for and the cells freed, and the image's constants of the vertex colour routines.
#pragma once

#include <cstdint>
#include <vector>

#include "support/guest_test.h"

class HelpersAllocTest : public GuestTest {
 protected:
  static constexpr uint32_t kArena = 0x38000000;  // below the process heap
  static constexpr uint32_t kArenaSize = 0x00800000;
  static constexpr uint32_t kGap = 16;

  struct Freed {
    uint32_t cell;
    uint32_t block;
  };

  void SetUp() override {
    GuestTest::SetUp();
    Commit(kArena, kArenaSize);
    InstallRegisteredFunctions();
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82189610, [this](uint32_t size, uint32_t) {
      alloc_sizes_.push_back(size);
      if (fail_allocations_ || size > kArenaSize - (next_ - kArena)) return 0u;
      const uint32_t block = next_;
      next_ += (size + kGap + 15) & ~15u;
      return block;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x82189958, [this](uint32_t cell, uint32_t) {
      freed_.push_back({cell, ReadU32(cell)});
      PlantU32(cell, 0);
    });
    // The image's constants as the tests choose them.
    PlantFloat(0x82005388, 1.0f);         // 1.0
    PlantFloat(0x82005390, 0.0f);         // tone floor
    PlantFloat(0x820056A8, 0.5f);         // default intensity, tone factor
    PlantFloat(0x820104D4, 1.0f / 256);   // colour unpack scale
    PlantFloat(0x820260D0, 256.0f);       // colour pack scale
  }

  std::vector<uint32_t> alloc_sizes_;
  std::vector<Freed> freed_;
  bool fail_allocations_ = false;
  uint32_t next_ = kArena;
};
