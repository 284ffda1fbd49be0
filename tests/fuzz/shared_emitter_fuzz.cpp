// The shared effect emitter fed as scripts and effects may call it: any id below 10000 (the
// screen family's ids aside), any position, direction and scale bits, an armed or unarmed spawn
// override with any parameters, any particle count word (far past the pool's 800 records too),
// any view count and clock, and instance starts that succeed or fail. The pool writer, the vector
// routines, the clock and the instance routines are stand-ins that check what they are handed.
// After every call the stack pointer is back, the pool's count never grew past 800, nothing past
// the pool's end changed, and the checking heap found nothing (fuzz_heap_checks.h).
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "effects/particles/emitters/shared/shared_emitters_api.h"
#include "effects/particles/particles_records.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace particles = tavo::effects::particles;

constexpr uint32_t kVectors = 0x82950000;  // the caller's position and direction
constexpr uint32_t kInstance = 0x82950100;  // the instance a successful start returns
constexpr uint32_t kPoolEnd = 0x82C21D80 + 800 * 132;
constexpr uint32_t kSentinel = 0x5EA1ED00;

float g_clock = 0.0f;
uint8_t g_views = 1;
uint32_t g_instance = 0;
uint32_t g_stack_top = 0;

float Get(uint32_t address) { return vdk::guest::At<vdk::be_f32>(address); }
void Set(uint32_t address, float value) { vdk::guest::At<vdk::be_f32>(address) = value; }

// A vector the emitter hands on lies in its frame below the caller's stack pointer, or is one of
// the caller's or the globals'.
void CheckVector(uint32_t address) {
  FuzzCheck(address != 0, "a vector argument is not null");
  const bool in_frame = address < g_stack_top && g_stack_top - address <= 0x1000;
  const bool in_image = address >= 0x82000000 && address < 0x82CE0000;
  FuzzCheck(in_frame || in_image, "a vector argument lies in the frame or the image region");
}

uint32_t WriteParticle(uint32_t kind, uint32_t position, uint32_t velocity, float, float width,
                       float length, uint32_t material) {
  CheckVector(position);
  if (velocity != 0) CheckVector(velocity);
  const uint32_t count = *particles::kParticleCount;
  if (count >= particles::kParticleCapacity) return 0;
  const auto record = particles::kParticlePool + count;
  record->kind = kind;
  std::memcpy(&record->aux, vdk::guest::HostOf(position), 12);
  std::memcpy(&record->position, vdk::guest::HostOf(position), 12);
  if (velocity != 0) std::memcpy(&record->vector, vdk::guest::HostOf(velocity), 12);
  record->width = width;
  record->height = length;
  record->material = material;
  record->spare = 0;
  *particles::kParticleCount = count + 1;
  return particles::ParticleAddress(count);
}
float Clock() { return g_clock; }
void Offset(uint32_t p, uint32_t d) {
  CheckVector(p);
  CheckVector(d);
  Set(p, Get(p) + Get(d));
}
void Perpendicular(uint32_t d, uint32_t u, uint32_t w) {
  CheckVector(d);
  CheckVector(u);
  CheckVector(w);
  FuzzCheck(u != w && u != d && w != d, "three distinct vectors");
  for (uint32_t i = 0; i < 3; ++i) {
    Set(u + 4 * i, i == 1 ? 1.0f : 0.0f);
    Set(w + 4 * i, i == 2 ? 1.0f : 0.0f);
  }
}
int32_t Equal(uint32_t a, uint32_t b) {
  CheckVector(a);
  CheckVector(b);
  for (uint32_t i = 0; i < 3; ++i)
    if (!(Get(a + 4 * i) == Get(b + 4 * i))) return 0;
  return 1;
}
uint8_t Views() { return g_views; }
uint32_t CreateInstance(uint32_t kind, uint32_t a, uint32_t b, uint32_t r6, uint32_t r7,
                        uint32_t r8, uint32_t r9, uint32_t, uint32_t, float, float, float, float,
                        uint32_t, uint32_t) {
  FuzzCheck(kind >= 2 && kind <= 19, "an instance kind of the shared emitter");
  for (uint32_t v : {a, b, r6, r7, r8, r9}) CheckVector(v);
  return g_instance;
}
uint32_t FindInstance(uint32_t) { return g_instance; }
void EndKind(uint32_t) {}
void EndTagged(uint32_t, uint32_t) {}

using tavo::fuzz::Bind;

class SharedEmitterWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  SharedEmitterWorld() {
    uint8_t* base = guest_.base();
    Bind<&WriteParticle>(base, 0x8218BAC8);
    Bind<&Clock>(base, 0x8218A100);
    Bind<&Offset>(base, 0x8218ABD0);
    Bind<&Perpendicular>(base, 0x8218AC50);
    Bind<&Equal>(base, 0x8218AB90);
    Bind<&Views>(base, 0x8210FE98);
    Bind<&CreateInstance>(base, 0x821A5180);
    Bind<&FindInstance>(base, 0x821A56B8);
    Bind<&EndKind>(base, 0x821A5710);
    Bind<&EndTagged>(base, 0x821A5750);
    // Image constants at plain values: a unit, a zero and the random scale among them.
    for (uint32_t a = 0x82005380; a < 0x82010000; a += 4) Set(a, 0.5f);
    Set(0x82005388, 1.0f);
    Set(0x8200538C, 2.0f);
    Set(0x82005390, 0.0f);
    Set(0x82009F18, 1.0f / 32768.0f);
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    auto word = [&]() -> uint32_t {
      uint32_t w = 0;
      for (int i = 0; i < 4; ++i) w = (w << 8) | byte();
      return w;
    };
    auto real = [&]() {
      const uint32_t bits = word();
      float f;
      std::memcpy(&f, &bits, 4);
      return f;
    };
    vdk::guest::At<vdk::be_u32>(kPoolEnd) = kSentinel;
    const uint8_t count_mode = byte();
    *particles::kParticleCount =
        count_mode < 128 ? count_mode * 6u : count_mode < 192 ? 800u : word();
    for (uint32_t i = 0; i < 3; ++i) particles::kSpiralAngles[i] = 0.0f;
    *particles::kNextStreamSpawnTime = 0.0f;
    for (int step = 0; step < 8 && at < size; ++step) {
      uint32_t id = ((uint32_t{byte()} << 8) | byte()) % 10000;
      if (particles::SharedEffectHandlingOf(id) == particles::SharedEffectHandling::kScreen)
        id = 0;
      for (uint32_t i = 0; i < 6; ++i) Set(kVectors + 4 * i + (i >= 3 ? 4 : 0), real());
      const float scale = real();
      const uint8_t flags = byte();
      *particles::kSpawnOverrideFlag = flags & 1;
      *particles::kStreamVariantFlag = (flags >> 1) & 1;
      g_instance = (flags & 4) ? kInstance : 0;
      g_views = (flags >> 3) & 7;
      for (uint32_t i = 0; i < 8; ++i) particles::kEffectParameterBlock[i] = real();
      *particles::kSpawnOverrideMaterial = word();
      g_clock = real();
      *particles::kEffectFrameDelta = real();
      const uint32_t before = *particles::kParticleCount;
      const uint32_t sp = vdk::guest::Ctx().r1.u32;
      g_stack_top = sp;
      particles::kEmitSharedEffect(id, kVectors, kVectors + 16, 0x82950200, scale);
      FuzzCheck(vdk::guest::Ctx().r1.u32 == sp, "the stack pointer is back");
      const uint32_t after = *particles::kParticleCount;
      FuzzCheck(after == before || after <= particles::kParticleCapacity,
                "the pool's count stays within its capacity");
      FuzzCheck(vdk::guest::At<vdk::be_u32>(kPoolEnd) == kSentinel,
                "nothing past the pool's end changed");
      tavo::fuzz::HeapChecks::AfterStep(heap);
    }
    checks_.AfterRun(heap);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<SharedEmitterWorld>(data, size);
}
