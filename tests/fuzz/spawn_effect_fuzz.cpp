// Effect requests as scripts, event tracks and behaviours may make them: any id, position,
// direction, material and scale, with the spawn parameters armed or not, the game paused or the
// engine held, over a few frames. The effect kinds' start-up and the behaviour factory (another
// part of the game) answer without effect. After each run the pool's count never exceeds its
// 800 records, the capped count its limit, and no guest heap block was damaged
// (fuzz_heap_checks.h).
#include <cstdint>
#include <cstring>
#include <limits>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/random.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "effects/particles/dispatch/dispatch_api.h"
#include "effects/particles/particles_api.h"
#include "effects/particles/step/step_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace fx = tavo::effects::particles;

constexpr uint32_t kPosition = 0x82950000;
constexpr uint32_t kDirection = 0x82950010;
constexpr uint32_t kPauseByte = 0x82C068E8;
constexpr uint32_t kHoldByte = 0x82C07D5A;

constexpr uint32_t kEngineCounter = 0x82C0628C;
constexpr uint32_t kView = 0x82500000;

void StartKinds() {}
void DrawParticle(uint32_t, uint32_t) {}
uint32_t CreateInstance(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                        uint32_t, float, float, float, float, uint32_t, uint32_t) {
  return 0;
}

// Values that break arithmetic: NaN, the infinities, huge and tiny magnitudes, zero.
constexpr float kHostileValues[8] = {std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                3.0e38f,
                                -3.0e38f,
                                4.0e9f,
                                1.0e-40f,
                                0.0f};
void CreateBehaviour(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                     float, float) {}

using tavo::fuzz::Bind;

class SpawnEffectWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  SpawnEffectWorld() {
    uint8_t* base = guest_.base();
    Bind<&StartKinds>(base, 0x821AB668);
    Bind<&CreateBehaviour>(base, 0x821A39A0);
    Bind<&CreateInstance>(base, 0x821A5180);
    Bind<&DrawParticle>(base, 0x8218C338);
    vdk::guest::At<vdk::be_f32>(0x82005388) = 1.0f;
    vdk::guest::At<vdk::be_f32>(0x82009F18) = 1.0f / 32768.0f;
    vdk::guest::At<vdk::be_f32>(0x82005DA0) = 0.5f;
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    auto word = [&]() -> uint32_t {
      uint32_t w = 0;
      for (int i = 0; i < 4; ++i)
        w = (w << 8) | byte();
      return w;
    };
    auto real = [&]() -> float {
      const uint32_t w = word();
      float f;
      std::memcpy(&f, &w, sizeof f);
      return f;
    };
    // Mostly the input's float, sometimes one of the hostile values.
    auto value = [&](bool hostile) -> float {
      const float f = real();
      if (!hostile) return f;
      uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      return kHostileValues[bits & 7];
    };
    *fx::kParticleCount = 0;
    *fx::kMarkedParticleCount = 0;
    vdk::crt::Srand(word());
    for (int frame = 0; frame < 4 && at < size; ++frame) {
      vdk::guest::At<vdk::be_u8>(kPauseByte) = byte() & 1;
      vdk::guest::At<vdk::be_u8>(kHoldByte) = byte() & 1;
      *fx::kSpawnContextWord = byte() & 1;
      for (int request = 0; request < 8 && at < size; ++request) {
        const uint8_t form = byte();
        const uint8_t options = byte();
        // Mostly the table's ids and the shared emitter's, sometimes any 32-bit id; option 2
        // turns a low id into a behaviour's.
        uint32_t id = (form & 0x80) != 0 ? word() : form & 0x7F;
        if ((options & 2) != 0 && id < 10000) id += 10000;
        for (uint32_t a : {kPosition, kDirection}) {
          for (uint32_t c = 0; c < 12; c += 4)
            vdk::guest::At<vdk::be_f32>(a + c) = value((options & 4) != 0);
        }
        // The parameter stash of id 50 from the same vectors, armed for this request.
        if ((options & 8) != 0) {
          fx::kSpawnEffect(50, kPosition, kDirection, static_cast<int32_t>(word()),
                           value((options & 16) != 0));
        }
        if ((options & 1) != 0) {
          for (uint32_t c = 0; c < 32; c += 4) {
            vdk::guest::At<vdk::be_u32>(fx::kSpawnOverrideParamsAddress + c) = word();
          }
          *fx::kSpawnOverrideMaterial = word();
          *fx::kSpawnOverrideFlag = 1;
        }
        *fx::kStreamVariantFlag = byte() & 1;
        fx::kSpawnEffect(static_cast<int32_t>(id), kPosition, kDirection,
                         static_cast<int32_t>(word()), value((options & 16) != 0));
        FuzzCheck(*fx::kParticleCount <= fx::kParticleCapacity, "the pool's count");
        FuzzCheck(*fx::kMarkedParticleCount <= fx::kCappedParticleLimit, "the capped count");
        tavo::fuzz::HeapChecks::AfterStep(heap);
      }
      RunFrame(static_cast<uint32_t>(frame));
      tavo::fuzz::HeapChecks::AfterStep(heap);
    }
    checks_.AfterRun(heap);
  }

 private:
  // The particle half of the effect pass.
  static void RunFrame(uint32_t frame) {
    vdk::guest::At<vdk::be_u32>(kEngineCounter) = 100 + frame;
    *fx::kEffectTime = fx::kComputeEffectTime();
    *fx::kEffectFrameDelta = 1.0f / 30.0f;
    fx::kCompactParticlePool();
    const uint32_t count = fx::BoundedParticleCount();
    FuzzCheck(*fx::kParticleCount <= fx::kParticleCapacity, "the count after compaction");
    uint32_t capped = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t kind = vdk::guest::At<vdk::be_u32>(fx::ParticleAddress(i));
      FuzzCheck((kind & 0x01000000) == 0, "an ended record after compaction");
      if ((kind & 0x80000) != 0) ++capped;
    }
    FuzzCheck(*fx::kMarkedParticleCount == capped, "the capped count after compaction");
    for (uint32_t i = 0; i < count; ++i) fx::kDrawParticleRecord(i, kView);
    if (count != 0) *fx::kSpawnContextWord = 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<SpawnEffectWorld>(data, size);
}
