// The directly reached and timed emitters with any request: positions, second vectors, scales and
// the clock as raw float bits (NaN and infinity included), the spawn override armed or not with
// any values, the reset word and the pass parity set or not, the image's constants they read
// given from the input too. The particle writer, the effect clock and the perpendicular basis are
// stand-ins: the writer hands out records of a scratch area, refusing every third, and counts its
// calls. No emitter may write more than a pool's worth of particles in one call, hang, or touch
// the heap (fuzz_heap_checks.h).
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "effects/particles/clock/clock_api.h"
#include "effects/particles/emitters/direct/direct_emitters_api.h"
#include "effects/particles/emitters/timed/timed_emitters_api.h"
#include "effects/particles/pool/pool_api.h"
#include "effects/particles/vectors/vectors_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace particles = tavo::effects::particles;

constexpr uint32_t kP = 0x82950000;
constexpr uint32_t kD = 0x82950010;
constexpr uint32_t kRecords = 0x82950100;  // four records of 132 bytes
constexpr uint32_t kOverride = 0x82C1D550;

// The image constants the emitters read.
constexpr uint32_t kConstants[] = {
    0x82005390, 0x82005388, 0x8200538C, 0x82009F18, 0x82005D9C, 0x820092EC, 0x820093AC,
    0x8200F40C, 0x8200913C, 0x82009388, 0x8200F45C, 0x8200F400, 0x820056A8, 0x8200F460,
    0x820056A0, 0x82005DB8, 0x820093C0, 0x82005DC0, 0x8200F458, 0x8200F454, 0x82009394,
    0x82005DA4, 0x82009390, 0x82005DCC, 0x820056A4, 0x8200F470, 0x8200F464, 0x8200F41C,
    0x820099EC, 0x82009990, 0x82009B40, 0x8200F490, 0x82009BD0};

uint32_t g_writes = 0;
float g_clock = 0.0f;

void Put32(uint32_t address, uint32_t value) {
  vdk::guest::At<vdk::be_u32>(address) = value;
}

uint32_t WriteParticle(uint32_t /*kind*/, uint32_t position, uint32_t /*vector*/, float, float,
                       float, uint32_t /*material*/) {
  FuzzCheck(position != 0, "the spawn gets a position");
  const uint32_t n = g_writes++;
  return n % 3 == 2 ? 0 : kRecords + (n % 4) * 132;
}
float ComputeEffectTime() {
  return g_clock;
}
void PerpendicularVector(uint32_t v, uint32_t a, uint32_t b) {
  for (uint32_t k = 0; k < 12; k += 4) {
    Put32(a + k, vdk::guest::At<vdk::be_u32>(v + k));
    Put32(b + k, vdk::guest::At<vdk::be_u32>(v + (8 - k)));
  }
}

using tavo::fuzz::Bind;

class DirectEmittersWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  DirectEmittersWorld() {
    uint8_t* base = guest_.base();
    Bind<&WriteParticle>(base, particles::kWriteParticle.kAddress);
    Bind<&ComputeEffectTime>(base, particles::kComputeEffectTime.kAddress);
    Bind<&PerpendicularVector>(base, particles::kPerpendicularVector.kAddress);
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    auto word = [&]() -> uint32_t {
      uint32_t w = 0;
      for (int k = 0; k < 4; ++k)
        w = (w << 8) | byte();
      return w;
    };
    for (const uint32_t address : kConstants)
      Put32(address, word());
    for (uint32_t k = 0; k < 32; k += 4)
      Put32(kOverride + k, word());
    for (int step = 0; step < 16 && at < size; ++step) {
      const uint8_t op = byte();
      for (uint32_t k = 0; k < 12; k += 4)
        Put32(kP + k, word());
      for (uint32_t k = 0; k < 12; k += 4)
        Put32(kD + k, word());
      const uint32_t scale_bits = word();
      float scale;
      std::memcpy(&scale, &scale_bits, 4);
      const uint32_t clock_bits = word();
      std::memcpy(&g_clock, &clock_bits, 4);
      const uint8_t flags = byte();
      vdk::guest::At<vdk::be_u8>(0x8288B3E4) = flags & 1;  // the override armed
      Put32(0x82837E4C, (flags >> 1) & 1);                 // the reset word
      Put32(0x8288B3E0, (flags >> 2) & 1);                 // the pass parity
      g_writes = 0;
      switch (op % 11) {
        case 0:
          particles::kEmitConfiguredParticle(kP, kD, 0x82600000, scale);
          break;
        case 1:
          particles::kEmitSidePair(kP, kD, 0x82600000, scale);
          break;
        case 2:
          particles::kEmitDirectionalSpray(kP, kD, 0x82600000, scale);
          break;
        case 3:
          particles::kEmitOverrideBurst(kP, kD, 0x82600000, scale);
          break;
        case 4:
          particles::kEmitJitteredLink(kP, kD, 0x82600000, scale);
          break;
        case 5:
          particles::kEmitRateLimitedPuff(kP, kD, 0x82600000, scale);
          break;
        case 6:
          particles::kEmitAlongSegment(kP, kD, 0x82600000, scale);
          break;
        case 7:
          particles::kEmitRateLimitedPuffAlt(kP, kD, 0x82600000, scale);
          break;
        case 8:
          particles::kEmitSegmentParticle(kP, kD, 0x82600000, scale);
          break;
        case 9:
          particles::kEmitWithDefaultOverrides(kP, 0x82600000);
          break;
        default:
          if (op & 0x80) {
            particles::EmitTimedDirectedParticle(kP, kD, 0x82600000, scale);
          } else {
            particles::kEmitEffect1204(kP, kD, 0x82600000, scale);
          }
          break;
      }
      FuzzCheck(g_writes <= particles::kParticleCapacity, "at most a pool's worth per call");
      tavo::fuzz::HeapChecks::AfterStep(heap);
    }
    checks_.AfterRun(heap);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<DirectEmittersWorld>(data, size);
}
