// Particle records, trail triangles and strip points as any data may leave them: every field of
// the records the input reaches (kinds, programs, rates, floors, NaNs), the pool's, the trail
// list's and the strip list's counts, the frame step and clock, and record indices past the pool.
// Each record named is stepped a few frames, the trail and strip lists are drawn, added to and
// searched. Nothing may write past the fixed tables, every walk ends, and the list counts stay
// within their tables after a pass.
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "effects/particles/particles_records.h"
#include "effects/particles/step/step_api.h"
#include "effects/particles/trails/trails_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"

namespace {

namespace particles = tavo::effects::particles;
using tavo::fuzz::FuzzCheck;

constexpr uint32_t kPosition = 0x82950000;
constexpr uint32_t kCorners = 0x82950100;
// The words just past the strip points (which follow the trail list) and the pool, which
// nothing here may write.
constexpr uint32_t kAfterStrips = 0x82C21400 + 150 * 16;
constexpr uint32_t kAfterPool = 0x82C21D80 + 800 * 132;
constexpr uint32_t kGuard = 0xA5A5A5A5;

// The renderer and the rest of the effects core, answered without effect.
void Draw(uint32_t, uint32_t) {}
void Alpha(double) {}
void Triangle(uint32_t, uint32_t, uint32_t, uint32_t) {}
void Flush() {}
uint32_t Billboard(uint32_t, uint32_t, float, float, uint32_t, uint32_t) { return 0; }
void Perpendicular(uint32_t, uint32_t a, uint32_t b) {
  for (uint32_t k = 0; k < 3; ++k) {
    vdk::guest::At<vdk::be_f32>(a + 4 * k) = k == 0 ? 1.0f : 0.0f;
    vdk::guest::At<vdk::be_f32>(b + 4 * k) = k == 1 ? 1.0f : 0.0f;
  }
}

using tavo::fuzz::Bind;

class ParticleStepWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  ParticleStepWorld() {
    uint8_t* base = guest_.base();
    Bind<&Draw>(base, 0x8218C338);
    Bind<&Perpendicular>(base, 0x8218AC50);
    Bind<&Alpha>(base, 0x821EC988);
    Bind<&Triangle>(base, 0x821C4BF0);
    Bind<&Flush>(base, 0x821E1988);
    Bind<&Billboard>(base, 0x821EC558);
    vdk::guest::At<vdk::be_f32>(0x82009F18) = 1.0f / 32768.0f;
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    auto word = [&]() -> uint32_t {
      uint32_t w = 0;
      for (int k = 0; k < 4; ++k) w = (w << 8) | byte();
      return w;
    };
    vdk::guest::At<vdk::be_u32>(kAfterStrips) = kGuard;
    vdk::guest::At<vdk::be_u32>(kAfterPool) = kGuard;
    vdk::guest::At<vdk::be_u32>(0x8288B414) = word();  // the frame step (any bits)
    vdk::guest::At<vdk::be_u32>(0x8288B40C) = word();  // the clock
    vdk::guest::At<vdk::be_u32>(0x82C191A8) = word();
    vdk::guest::At<vdk::be_u32>(particles::kSplashMaterial.address()) = word();
    *particles::kEffectTrailCount = word();
    *particles::kTrailFrameCounter = word();
    *particles::kEffectStripPointCount = word();
    *particles::kEffectStripActiveCount = word();
    const uint32_t indices[4] = {byte() * 4u, word(), byte(), 799};
    // The position and the corners: the planted ones, or any address the input names (0 and
    // addresses of no memory included).
    const uint32_t pick = byte();
    const uint32_t named = word();
    const uint32_t position = (pick & 1) != 0 ? named : kPosition;
    const uint32_t corners = (pick & 2) != 0 ? named : kCorners;
    // The rest of the input fills the first records, then the trail list.
    const size_t rest = size - at;
    const size_t into_pool = rest < 8 * 132 ? rest : 8 * 132;
    // An empty input may come as a null pointer: copy only what there is.
    const auto copy = [&](uint32_t address, size_t offset, size_t count) {
      if (count != 0) std::memcpy(vdk::guest::HostOf(address), data + offset, count);
    };
    copy(particles::kParticlePoolAddress, at, into_pool);
    at += into_pool;
    const size_t into_trails = size - at < 200 * 80 ? size - at : 200 * 80;
    copy(particles::kEffectTrailList, at, into_trails);
    copy(kPosition, 0, size < 12 ? size : 12);
    copy(kCorners, 0, size < 48 ? size : 48);

    for (int frame = 0; frame < 4; ++frame) {
      for (uint32_t index : indices) particles::kDrawParticleRecord(index, 0);
      particles::kDrawEffectTrails(0);
      FuzzCheck(*particles::kEffectTrailCount <= 200, "the trail count fits its list");
      particles::kAddEffectTrailTriangle(corners, corners + 16, corners + 32, 1, 0, 0, 1, 0, 1, 1,
                                         static_cast<float>(frame), frame & 2);
      particles::kAddEffectStripPoint(position, 2, static_cast<float>(frame));
      particles::kTakeNearestEffectStripPoint(position);
      particles::kDrawEffectStrips(0);
    }
    FuzzCheck(vdk::guest::At<vdk::be_u32>(kAfterStrips) == kGuard, "nothing past the strips");
    FuzzCheck(vdk::guest::At<vdk::be_u32>(kAfterPool) == kGuard, "nothing past the pool");
    checks_.AfterRun(heap);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<ParticleStepWorld>(data, size);
}
