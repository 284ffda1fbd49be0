// The particle pool as any effect data may leave it: any count and capped count (past the pool's
// 800 records included), any kind words and birth times in the records, any running time, stamp
// offset, positions, vectors and parameters, and any sequence of spawns, compactions, overlay
// expiries and reuse searches. No walk may go past the pool, a spawn returns 0 or a record of the
// pool, and the counts stay within their bounds once a compaction ran (fuzz_heap_checks.h).
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>

#include "effects/particles/particles_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace fx = tavo::effects::particles;

constexpr uint32_t kPosition = 0x82950000;
constexpr uint32_t kVector = 0x82950010;
// The words just past the pool, which no walk may touch.
constexpr uint32_t kAfterPool = fx::kParticlePoolAddress + fx::kParticleCapacity * 132;
constexpr uint32_t kGuard = 0xC0FFEE51;

void Put32(uint32_t address, uint32_t value) { vdk::guest::At<vdk::be_u32>(address) = value; }
uint32_t Get32(uint32_t address) { return vdk::guest::At<vdk::be_u32>(address); }

class ParticlePoolWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  void Run(const uint8_t* data, size_t size) {
    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    auto word = [&]() -> uint32_t {
      uint32_t w = 0;
      for (int k = 0; k < 4; ++k) w = (w << 8) | byte();
      return w;
    };
    Put32(0x82009F18, 0x38000000);  // the random scale, 2^-15
    Put32(0x82005388, 0x3F800000);
    Put32(0x82005390, 0);
    Put32(0x82005DA0, word());      // the clock scale
    Put32(0x82C0628C, word());      // the engine's time counter
    Put32(fx::kRunningTime.address(), word());
    Put32(fx::kSpawnStampOffset.address(), word());
    Put32(fx::kParticleAnimSpeed.address(), word());
    Put32(fx::kParticleCount.address(), word());
    Put32(fx::kMarkedParticleCount.address(), word());
    for (uint32_t k = 0; k < 6; ++k) Put32(kPosition + 4 * k, word());
    // The records' kind words and birth times repeat a pattern the input gives.
    const uint32_t pattern = byte() % 16 + 1;
    uint32_t kinds[16];
    uint32_t births[16];
    for (uint32_t k = 0; k < pattern; ++k) {
      kinds[k] = word();
      births[k] = word();
    }
    for (uint32_t i = 0; i < fx::kParticleCapacity; ++i) {
      Put32(fx::ParticleAddress(i), kinds[i % pattern]);
      Put32(fx::ParticleAddress(i) + 8, births[(i / pattern) % pattern]);
    }
    for (uint32_t k = 0; k < 8; ++k) Put32(kAfterPool + 4 * k, kGuard);

    bool compacted = false;
    for (int op = 0; op < 64 && at < size; ++op) {
      switch (byte() % 4) {
        case 0: {
          const uint32_t kind = word();
          const bool with_vector = (byte() & 1) != 0;
          float param;
          const uint32_t bits = word();
          std::memcpy(&param, &bits, 4);
          const uint32_t record = fx::kWriteParticle(kind, kPosition, with_vector ? kVector : 0,
                                                     param, 1.0f, 2.0f, 0x82500000);
          FuzzCheck(record == 0 || (record >= fx::kParticlePoolAddress && record < kAfterPool &&
                                    (record - fx::kParticlePoolAddress) % 132 == 0),
                    "a spawn gives 0 or a record of the pool");
          break;
        }
        case 1:
          fx::kCompactParticlePool();
          compacted = true;
          break;
        case 2:
          fx::kAdvanceEffectsFrame();
          compacted = true;
          break;
        default: {
          const int32_t index = fx::kFindReplaceableParticle();
          FuzzCheck(index >= -1 && index < 800, "the reuse search names a record or none");
          break;
        }
      }
      if (compacted) {
        FuzzCheck(Get32(fx::kParticleCount.address()) <= fx::kParticleCapacity,
                  "the count stays within the pool once compacted");
      }
    }
    for (uint32_t k = 0; k < 8; ++k)
      FuzzCheck(Get32(kAfterPool + 4 * k) == kGuard, "nothing past the pool is written");
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<ParticlePoolWorld>(data, size);
}
