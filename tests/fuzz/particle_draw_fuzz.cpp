// The pool as any data may leave it: any count word (past 800 included), kind words, fields,
// draw keys and drawn marks, materials, clock, frame step, drawing switches, the image constants
// the drawing reads and the renderer's stop answers. The other views' effects pass draws the pool
// twice, and single records are drawn by index, in and past the pool. Nothing past the pool may be
// written, every pass must end, and the heap stays whole (fuzz_heap_checks.h).
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "effects/particles/draw/draw_api.h"
#include "effects/particles/views/views_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace fx = tavo::effects::particles;

constexpr uint32_t kPool = 0x82C21D80;
constexpr uint32_t kPoolBytes = 800 * 132;
constexpr uint32_t kCount = 0x8288B3DC;
constexpr uint32_t kEffectTime = 0x8288B40C;
constexpr uint32_t kFrameDelta = 0x8288B414;
constexpr uint32_t kDrawWords = 0x82B88C00;
constexpr uint32_t kView = 0x82950000;
constexpr uint32_t kGuard = 64;  // bytes after the pool that must keep their contents

uint32_t g_stop = 0;   // the renderer's stop answer
uint64_t g_calls = 0;  // renderer calls of one run

void Put32(uint32_t address, uint32_t value) {
  vdk::guest::At<vdk::be_u32>(address) = value;
}
void PutVector(uint32_t address, float x, float y, float z) {
  vdk::guest::At<vdk::be_f32>(address) = x;
  vdk::guest::At<vdk::be_f32>(address + 4) = y;
  vdk::guest::At<vdk::be_f32>(address + 8) = z;
}

void ViewCall(uint32_t) {
  ++g_calls;
}
void NoArguments() {
  ++g_calls;
}
uint8_t NotHeld() {
  return 0;
}
float Alpha() {
  return 1.0f;
}
void SetAlpha(double) {
  ++g_calls;
}
void Overlay(uint32_t, uint32_t, uint32_t, uint32_t, float) {
  ++g_calls;
}
uint32_t AxisQuad(uint32_t, uint32_t, float, float, uint32_t, int64_t, uint32_t, uint32_t) {
  ++g_calls;
  return g_stop & 1;
}
void Beam(uint32_t, uint32_t, uint32_t, float, float, float, uint32_t, float) {
  ++g_calls;
}
uint32_t Sheet(uint32_t, uint32_t, float, float, float) {
  ++g_calls;
  return (g_stop >> 1) & 1;
}
uint32_t Sprite(uint32_t, uint32_t, float, float, uint32_t, uint32_t) {
  ++g_calls;
  return (g_stop >> 2) & 1;
}
void Corners(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
  ++g_calls;
}
// The axes across a direction and the cross product: fixed unit vectors.
void Across(uint32_t, uint32_t a, uint32_t b) {
  PutVector(a, 0.0f, 0.0f, 1.0f);
  PutVector(b, 0.0f, 1.0f, 0.0f);
}
void Cross(uint32_t out, uint32_t, uint32_t) {
  PutVector(out, 1.0f, 0.0f, 0.0f);
  vdk::guest::At<vdk::be_f32>(out + 12) = 1.0f;
}

using tavo::fuzz::Bind;

class ParticleDrawWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  ParticleDrawWorld() {
    uint8_t* base = guest_.base();
    for (uint32_t a : {0x821E6830u, 0x8218B938u, 0x821A54C8u, 0x82196FC0u, 0x821EC468u, 0x8218B450u,
                       0x8218AF48u}) {
      vdk::runtime::WriteFunctionTable(base, a, vdk::guest::HostFunction<&ViewCall>());
    }
    Bind<&NoArguments>(base, 0x821F1E48);
    Bind<&NoArguments>(base, 0x821E1988);
    Bind<&NotHeld>(base, 0x82102528);
    Bind<&NotHeld>(base, 0x820FFBE0);
    Bind<&Alpha>(base, 0x821ECA50);
    Bind<&SetAlpha>(base, 0x821EC988);
    Bind<&Overlay>(base, 0x821E67A8);
    Bind<&AxisQuad>(base, 0x821E9DE0);
    Bind<&Beam>(base, 0x821EB990);
    Bind<&Sheet>(base, 0x821EAF10);
    Bind<&Sprite>(base, 0x821EC558);
    Bind<&Sprite>(base, 0x821EC738);
    Bind<&Corners>(base, 0x821E85C0);
    Bind<&Across>(base, 0x8218AC50);
    Bind<&Cross>(base, 0x82189FC0);
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    size_t at = 0;
    auto word = [&]() -> uint32_t {
      uint32_t w = 0;
      for (int k = 0; k < 4; ++k)
        w = (w << 8) | (at < size ? data[at++] : 0);
      return w;
    };
    auto real = [&]() -> float {
      const uint32_t w = word();
      float f;
      std::memcpy(&f, &w, 4);
      return f;
    };
    Put32(kCount, word());
    vdk::guest::At<vdk::be_f32>(kEffectTime) = real();
    vdk::guest::At<vdk::be_f32>(kFrameDelta) = real();
    for (uint32_t a : {0x82009F18u, 0x820056A4u, 0x82005D9Cu, 0x82009990u}) {
      vdk::guest::At<vdk::be_f32>(a) = real();
    }
    for (uint32_t k = 0; k < 9; ++k)
      Put32(kDrawWords + 4 * k, word());
    g_stop = word();
    const uint32_t index = word();
    // The rest fills the pool from its start, repeated.
    uint8_t* pool = vdk::guest::HostOf(kPool);
    const size_t rest = size - at;
    for (uint32_t k = 0; k < kPoolBytes; ++k)
      pool[k] = rest == 0 ? 0 : data[at + k % rest];
    uint8_t* guard = vdk::guest::HostOf(kPool + kPoolBytes);
    std::memset(guard, 0xA5, kGuard);

    g_calls = 0;
    fx::kDrawEffectsPass(kView);
    fx::kDrawEffectsPass(kView);
    fx::kDrawParticleRecordInView(index % 800, kView);
    fx::kDrawParticleRecordInView(index, kView);
    fx::kDrawParticleRecordInView(800, kView);
    // Two passes of at most 800 records (a whirl: 512 rings, each an alpha and a quad; one flush
    // per group) and three single draws.
    FuzzCheck(g_calls <= 2 * (800 * 1100 + 2000) + 3 * 1100, "the passes are bounded");
    for (uint32_t k = 0; k < kGuard; ++k)
      FuzzCheck(guard[k] == 0xA5, "nothing past the pool");
    checks_.AfterRun(heap);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<ParticleDrawWorld>(data, size);
}
