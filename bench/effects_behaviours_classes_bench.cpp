// The behaviour classes in one frame, on the guest heap against the same algorithms on
// native-endian host objects, in one run.
// BM_BehaviourClassesFrameGuestVsNative: 200 live behaviours of four classes (50 spark bursts of 8
// sparks each in a block of their own, 50 animated puffs, 50 scaling sprites, 50 fading sprites)
// spawned by the factory into the real effect heap, then one registry update and one draw for a
// view per iteration (kUpdateEffectBehaviours, kDrawEffectBehaviours). The guest side's renderer
// calls go to stand-ins that return at once; the host side walks a table of handles resolved by a
// linear scan of its own registry, calls each object's class methods through a table, does the
// same update and draw math on native fields, and hands the draws to a sink that does nothing.
// Counters: ns per behaviour of each side and their ratio (guest / native).
#include <array>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/classes/heap/heap_api.h"
#include "guest_pair_bench.h"

namespace tavo::bench {
namespace {

namespace fx = effects::behaviours;
namespace heap = effects::classes;

// The counts are tied together: the spawn loop runs kPerClass times and makes one behaviour of
// each of the four classes, and the timing later divides by kBehaviours = 200.
constexpr uint32_t kPerClass = 50;
constexpr uint32_t kBehaviours = 4 * kPerClass;
constexpr uint32_t kSparksEach = 8;
// Each word is a behaviour's handle, and 0 marks a free slot. With 200 live behaviours, a walk of
// the table still passes over 1848 empty slots, a cost the host side copies by keeping a table of
// the same length.
constexpr uint32_t kTable = 0x8288B4D8;  // 2048 handle words
constexpr uint32_t kTableSize = 2048;
constexpr uint32_t kFrameCounter = 0x82C06284;
constexpr uint32_t kEffectClock = 0x8288B40C;
constexpr uint32_t kFrameDelta = 0x8288B414;
// Arguments and the view, outside the effect heap.
constexpr uint32_t kPosition = 0x82571000;
// Three floats at +0, +4 and +8, rewritten between factory calls because their meaning depends on
// the behaviour id being made.
constexpr uint32_t kSecond = 0x82571010;
constexpr uint32_t kView = 0x82571100;

// Image constants the four classes read, and the values planted for them.
struct Constant {
  uint32_t address;
  float value;
};
// These are written into guest memory before the factory runs. Nine of them are read back into
// HostConstants later, so a value changed here reaches both sides.
constexpr Constant kConstants[] = {
    {0x82005388, 1.0f},   {0x8200538C, 2.0f},  {0x82005390, 0.0f},
    {0x8200539C, 1.5f},   {0x820056A0, 0.1f},  {0x820056A8, 0.5f},
    {0x82005D9C, 4.0f},   {0x82005DB8, 255.0f}, {0x82005DCC, 2.0f},
    {0x820091D4, 0.5f},   {0x820092B0, 0.75f}, {0x820092EC, 0.25f},
    {0x82009B40, 16.0f},  {0x82009F18, 1.0f / 32768.0f}, {0x8200F41C, 0.25f},
    {0x8200F424, 9.8f},
};
float ImageFloat(uint32_t address) {
  return GetF(address);
}

// The four classes' method tables as the image holds them.
struct MethodTable {
  uint32_t table;
  std::array<uint32_t, 5> methods;
};
// Five method addresses per class. The third is the same for all four classes, and three classes
// share the first. The table's own address doubles as the class tag when a guest object is copied
// to the host.
constexpr MethodTable kMethodTables[] = {
    {0x8200F9B8, {0x821A2FA8, 0x82197388, 0x82197188, 0x821973C8, 0x821974E0}},  // spark burst
    {0x8200F9E0, {0x821975E0, 0x821975D0, 0x82197188, 0x821978B0, 0x82197A68}},  // animated puff
    {0x8200FAC0, {0x821A2FA8, 0x8219B1A0, 0x82197188, 0x8219B220, 0x8219B2A8}},  // scaling sprite
    {0x8200FC18, {0x821A2FA8, 0x821A10B0, 0x82197188, 0x821A1168, 0x821A11C8}},  // fading sprite
};

// ---- The guest side's renderer and engine stand-ins: they return at once

void ReturnZero(vdk::PPCContext& c, uint8_t*) {
  c.r3.u64 = 0;
  c.f1.f64 = 0.0;
}
// Answers the render alpha query with 1.0, the same value HostSink::GetAlpha gives, so both sides
// work from the same alpha.
void ReturnOne(vdk::PPCContext& c, uint8_t*) {
  c.f1.f64 = 1.0;
}
// The labels name what each address stands for. For the last two, which are yes/no questions, the
// zero result means no.
constexpr uint32_t kSilentRoutines[] = {
    0x821EC988,  // SetRenderAlpha
    0x821E1988,  // FlushImmediateBatch
    0x821EC558,  // DrawTimedMaterialBillboard
    0x821EB488,  // AddRotatedMaterialBillboard
    0x821D38B0,  // UpdateMaterialAndGetTexture
    0x821EB990,  // AddMaterialBeam
    0x82102528,  // IsGamePaused
    0x820FFBE0,  // IsEngineHeld
};
constexpr uint32_t kGetRenderAlpha = 0x821ECA50;

// ---- The host side: the same classes on native fields

struct HostConstants {
  // Filled by position from nine image constants in BM_BehaviourClassesFrameGuestVsNative, so the
  // order of these fields must match the order of that list.
  float one, zero, half, colour_scale, pull, min_size, cell, cells, puff_alpha;
};

// The host's counterpart of the silent renderer routines. The functions are kept out of line so
// their bodies do not merge into the draw methods, and DoNotOptimize makes the compiler treat the
// arguments as used, so the math that produces them stays in the timing.
struct HostSink {
  [[gnu::noinline]] static void SetAlpha(float alpha) { benchmark::DoNotOptimize(alpha); }
  [[gnu::noinline]] static float GetAlpha() { return 1.0f; }
  [[gnu::noinline]] static void Flush() {}
  [[gnu::noinline]] static void TimedBillboard(const float* at, uint32_t material, float w,
                                               float h, uint32_t view, uint32_t timed) {
    benchmark::DoNotOptimize(at);
    benchmark::DoNotOptimize(material + view + timed);
    benchmark::DoNotOptimize(w + h);
  }
  [[gnu::noinline]] static void RotatedBillboard(const float* at, uint32_t material, float w,
                                                 float h, float u0, float v0, float u1, float v1,
                                                 float angle, uint32_t timed) {
    benchmark::DoNotOptimize(at);
    benchmark::DoNotOptimize(material + timed);
    benchmark::DoNotOptimize(w + h + u0 + v0 + u1 + v1 + angle);
  }
  [[gnu::noinline]] static uint32_t MaterialTexture(uint32_t material) { return material; }
  [[gnu::noinline]] static void Beam(const float* from, const float* to, uint32_t material,
                                     float width, float scale, float alpha0, uint32_t flags,
                                     float alpha1) {
    benchmark::DoNotOptimize(from);
    benchmark::DoNotOptimize(to);
    benchmark::DoNotOptimize(material + flags);
    benchmark::DoNotOptimize(width + scale + alpha0 + alpha1);
  }
};

// Eight floats, 32 bytes, in the same field order as a guest spark: position at 0, w at 12,
// velocity at 16, tail at 28.
struct HostSpark {
  float position[3];
  float w;
  float velocity[3];
  float tail;
};

struct HostObject;
// Dispatch goes through these pointers to keep an indirect call per object on the host side too.
// The pointer also serves as the class tag in Same.
struct HostMethods {
  void (*update)(HostObject&);
  void (*draw)(HostObject&, uint32_t view);
};

struct HostWorld;
// The class methods receive only their object, so they reach the constants, the frame delta and
// the registry through this pointer. It must be set before the first host update or draw.
HostWorld* g_host = nullptr;

// One flat struct carries the fields of every class, and the fields of the other classes stay zero
// because the objects vector value-initializes its elements. Names such as alpha, size, duration
// and elapsed are shared between classes.
struct HostObject {
  const HostMethods* methods;
  float start_time;
  float position[3];
  float scale;
  uint32_t material;
  uint8_t finished;
  // The classes' fields (one object holds one class's).
  uint32_t sparks;  // spark burst: its block's handle
  uint32_t count;
  float alpha, size;
  float frame_left, frame_top, duration, spin_rate;                   // animated puff
  float start_size, end_factor, elapsed, factor;                      // scaling sprite
  float hold, fade_time, fade_elapsed, lower_end[3], scale_copy;      // fading sprite
};

// The host registry of objects and blocks: handles resolved by a linear scan, as the heap's.
struct HostEntry {
  uint32_t handle;
  uint32_t size;
  void* block;
};

struct HostWorld {
  HostConstants k{};
  float frame_delta = 0.0f;
  float effect_time = 0.0f;
  uint32_t frame = 0;
  // The frame number of the last update. It starts at 0, so the first update needs a nonzero frame
  // number to do its work.
  uint32_t frame_stamp = 0;
  std::vector<HostEntry> entries;
  std::vector<uint32_t> table = std::vector<uint32_t>(kTableSize);
  // Sized once and not grown afterwards, since the registry entries hold pointers to its elements.
  std::vector<HostObject> objects = std::vector<HostObject>(kBehaviours);
  std::vector<std::vector<HostSpark>> spark_blocks;

  // The cost depends on where the entry lies: up to 250 comparisons here, for 200 objects and 50
  // spark blocks. Handle 0 is rejected before the scan, and an unknown handle gives nullptr after
  // a full one.
  [[gnu::noinline]] void* Resolve(uint32_t handle) const {
    if (handle == 0) return nullptr;
    const HostEntry* e = entries.data();
    const size_t n = entries.size();
    for (size_t i = 0; i < n; ++i) {
      if (e[i].handle == handle) return e[i].block;
    }
    return nullptr;
  }
  // The number of whole elements in a block: 256 bytes of 32-byte sparks give 8. An unknown handle
  // gives 0, so the spark loops run zero times in the same case where Resolve returns nullptr and
  // never touch the pointer.
  uint32_t Capacity(uint32_t handle, uint32_t element) const {
    for (const HostEntry& e : entries) {
      if (e.handle == handle) return e.size / element;
    }
    return 0;
  }

  // Runs at most once per frame number: a second call with the same frame returns at once, so the
  // caller must advance frame before each update or the timed work disappears.
  void Update() {
    if (frame == frame_stamp) return;
    frame_stamp = frame;
    for (uint32_t slot = 0; slot < kTableSize; ++slot) {
      const uint32_t handle = table[slot];
      if (handle == 0) continue;
      auto* object = static_cast<HostObject*>(Resolve(handle));
      if (object != nullptr) object->methods->update(*object);
    }
  }
  void Draw(uint32_t view) {
    // Read once before the loop and put back after each drawn object, because the draw methods set
    // an alpha of their own that would otherwise carry over to the next object.
    const float alpha = HostSink::GetAlpha();
    for (uint32_t slot = 0; slot < kTableSize; ++slot) {
      const uint32_t handle = table[slot];
      if (handle == 0) continue;
      auto* object = static_cast<HostObject*>(Resolve(handle));
      if (object == nullptr) continue;
      object->methods->draw(*object, view);
      HostSink::SetAlpha(alpha);
    }
    HostSink::Flush();
  }
};

// Spark burst.
void UpdateSparks(HostObject& o) {
  HostWorld& w = *g_host;
  if (o.sparks == 0) return;
  auto* spark = static_cast<HostSpark*>(w.Resolve(o.sparks));
  const float dt = w.frame_delta;
  const float pull = w.k.pull;
  const uint32_t capacity = w.Capacity(o.sparks, sizeof(HostSpark));
  // The smaller of the stored count and the block's capacity bounds the walk, so a count larger
  // than the block cannot run past its end.
  for (uint32_t i = 0; i < (o.count < capacity ? o.count : capacity); ++i) {
    const float vx = spark[i].velocity[0];
    const float vy = spark[i].velocity[1];
    const float vz = spark[i].velocity[2];
    // The position advances by the velocity from before this frame's pull, and only then does the
    // z velocity drop. With a delta of 1/30 and a pull of 9.8, z velocity falls by about 0.327 a
    // frame. Swapping the two steps would change the results and fail the exact comparison in
    // Same.
    spark[i].position[0] = spark[i].position[0] + vx * dt;
    spark[i].position[1] = spark[i].position[1] + vy * dt;
    spark[i].position[2] = spark[i].position[2] + vz * dt;
    spark[i].velocity[2] = vz - dt * pull;
  }
  // At 255 per second, a delta of 1/30 takes 8.5 off the alpha each frame, so a burst starting at
  // 255 would last 30 updates.
  const float alpha = o.alpha - dt * w.k.colour_scale;
  // Written as a negated test so that a NaN alpha also ends the burst.
  if (!(alpha > w.k.zero)) {
    o.alpha = w.k.zero;
    o.finished = 1;
  } else {
    o.alpha = alpha;
  }
  const float size = o.size - dt * w.k.half;
  // The size loses half a unit per second and stops at min_size, 0.25 with the planted constants.
  o.size = size > w.k.min_size ? size : w.k.min_size;
}
void DrawSparks(HostObject& o, uint32_t view) {
  HostWorld& w = *g_host;
  if (o.sparks == 0) return;
  auto* spark = static_cast<HostSpark*>(w.Resolve(o.sparks));
  HostSink::SetAlpha(o.alpha);
  const uint32_t capacity = w.Capacity(o.sparks, sizeof(HostSpark));
  const uint32_t count = o.count < capacity ? o.count : capacity;
  for (uint32_t i = 0; i < count; ++i)
    HostSink::TimedBillboard(spark[i].position, o.material, o.size, o.size, view, 1);
}
// Animated puff.
void UpdatePuff(HostObject& o) {
  HostWorld& w = *g_host;
  const float age = w.effect_time - o.start_time;
  // Returning here also protects the division below: for an age of zero or more, getting past this
  // test means the duration is positive.
  if (!(age < o.duration)) {
    o.finished = 1;
    return;
  }
  const float per_age = w.k.cells / o.duration;
  const int32_t frame = vdk::ppc::ConvertToInt32TowardZero(static_cast<float>(per_age * age));
  // Computes one - row * cell, so rows count downwards from the top edge at 1. The helper works as
  // a single fused step, as the guest's instruction does, to keep the rounding equal on both
  // sides.
  o.frame_top = static_cast<float>(vdk::ppc::NegativeMultiplySubtractSingle(
      static_cast<double>(frame >> 2), w.k.cell, w.k.one));
  o.frame_left = static_cast<float>(static_cast<double>(frame & 3) * w.k.cell);
}
void DrawPuff(HostObject& o, uint32_t) {
  HostWorld& w = *g_host;
  HostSink::SetAlpha(w.k.puff_alpha);
  const float cell = w.k.cell;
  // The cell's second corner lies one cell to the right and one cell lower in v: frame 6 covers
  // (0.5, 0.75) to (0.75, 0.5). The angle comes from the global effect time, not from the puff's
  // age.
  HostSink::RotatedBillboard(o.position, o.material, o.size, o.size, o.frame_left, o.frame_top,
                             o.frame_left + cell, o.frame_top - cell, w.effect_time * o.spin_rate,
                             1);
}
// Scaling sprite.
void UpdateScaling(HostObject& o) {
  HostWorld& w = *g_host;
  float elapsed = o.elapsed;
  // While elapsed is still zero the size is left as it was, so scaling starts on the second update
  // of a sprite that begins at zero.
  if (elapsed != w.k.zero) {
    const float t = elapsed / o.duration;
    // Goes in a straight line from 1 to end_factor: with an end factor of 2, a quarter of the
    // duration gives 1.25. The factor is computed before elapsed is clamped, so the last step can
    // go slightly past end_factor.
    const float factor = w.k.one + t * (o.end_factor - w.k.one);
    o.factor = factor;
    o.size = o.start_size * factor;
    if (elapsed > o.duration) {
      elapsed = o.duration;
      o.finished = 1;
    }
  }
  // Added after the clamp, so a finished sprite that is updated again holds duration + delta and
  // takes the finishing branch once more.
  o.elapsed = elapsed + w.frame_delta;
}
void DrawScaling(HostObject& o, uint32_t view) {
  HostSink::SetAlpha(g_host->k.colour_scale);
  HostSink::TimedBillboard(o.position, o.material, o.size, o.size, view, 1);
}
// Fading sprite.
void UpdateFading(HostObject& o) {
  HostWorld& w = *g_host;
  const float dt = w.frame_delta;
  const float elapsed = o.elapsed;
  // Compares the time from before this frame's delta and is strict, so with a hold of 0 and
  // elapsed starting at 0 the fade begins on the second update.
  if (elapsed > o.hold) {
    const float faded = o.fade_elapsed + dt;
    o.fade_elapsed = faded;
    // The alpha falls in a straight line with the fade time: 0.5 seconds into a 2 second fade
    // gives 255 * 0.75 = 191.25. It can pass below zero here, because the update has no clamp.
    o.alpha = w.k.colour_scale * ((o.fade_time - faded) / o.fade_time);
  }
  o.elapsed = elapsed + dt;
}
void DrawFading(HostObject& o, uint32_t) {
  // This class is marked finished by its draw and not by its update, so a sprite that has faded
  // out ends only once it is drawn. Nothing is sent to the sink on that frame.
  if (!(o.alpha > g_host->k.zero)) {
    o.finished = 1;
    return;
  }
  HostSink::MaterialTexture(o.material);
  HostSink::Beam(o.lower_end, o.position, o.material, o.size, g_host->k.one, o.alpha, 0, o.alpha);
}

constexpr HostMethods kHostSparks{&UpdateSparks, &DrawSparks};
constexpr HostMethods kHostPuff{&UpdatePuff, &DrawPuff};
constexpr HostMethods kHostScaling{&UpdateScaling, &DrawScaling};
constexpr HostMethods kHostFading{&UpdateFading, &DrawFading};

// Copies one guest behaviour's state into a host object of its class (the same starting values
// on both sides, rand() draws included).
void CopyToHost(HostWorld& w, uint32_t slot, uint32_t object, HostObject& o) {
  const uint32_t table = Get(object);
  o.start_time = GetF(object + 4);
  for (int i = 0; i < 3; ++i) o.position[i] = GetF(object + 8 + 4 * i);
  o.scale = GetF(object + 0x14);
  o.material = Get(object + 0x18);
  o.finished = vdk::guest::At<vdk::be_u8>(object + 0x1C);
  if (table == 0x8200F9B8) {
    o.methods = &kHostSparks;
    o.alpha = GetF(object + 36);
    o.count = Get(object + 40);
    o.size = GetF(object + 44);
    const uint32_t block = heap::kResolveEffectHandle(Get(object + 32));
    // The registry keeps sparks.data(), so the inner vector must not be resized after this point.
    std::vector<HostSpark>& sparks = w.spark_blocks.emplace_back(o.count);
    for (uint32_t i = 0; i < o.count; ++i) {
      const uint32_t s = block + 32 * i;
      for (int c = 0; c < 3; ++c) {
        sparks[i].position[c] = GetF(s + 4 * c);
        sparks[i].velocity[c] = GetF(s + 16 + 4 * c);
      }
      sparks[i].w = GetF(s + 12);
      sparks[i].tail = GetF(s + 28);
    }
    // Block handles start at 0x10000 and object handles at 0x1000 plus a slot below 2048, so the
    // two ranges cannot overlap and neither yields 0.
    o.sparks = 0x10000 + slot;
    w.entries.push_back({o.sparks, o.count * uint32_t{sizeof(HostSpark)}, sparks.data()});
  } else if (table == 0x8200F9E0) {
    o.methods = &kHostPuff;
    o.size = GetF(object + 32);
    o.frame_left = GetF(object + 36);
    o.frame_top = GetF(object + 40);
    o.duration = GetF(object + 44);
    o.spin_rate = GetF(object + 48);
  } else if (table == 0x8200FAC0) {
    o.methods = &kHostScaling;
    o.start_size = GetF(object + 32);
    o.duration = GetF(object + 36);
    o.end_factor = GetF(object + 40);
    o.elapsed = GetF(object + 44);
    o.factor = GetF(object + 48);
    o.size = GetF(object + 52);
  } else {
    o.methods = &kHostFading;
    o.size = GetF(object + 32);
    o.hold = GetF(object + 36);
    o.fade_time = GetF(object + 40);
    o.elapsed = GetF(object + 44);
    o.alpha = GetF(object + 48);
    o.fade_elapsed = GetF(object + 52);
    for (int i = 0; i < 3; ++i) o.lower_end[i] = GetF(object + 56 + 4 * i);
    o.scale_copy = GetF(object + 68);
  }
}

// Both sides hold the same values (a few fields of every class checked).
bool Same(const HostWorld& w) {
  for (uint32_t slot = 0; slot < kTableSize; ++slot) {
    const uint32_t handle = Get(kTable + 4 * slot);
    if ((handle == 0) != (w.table[slot] == 0)) return false;
    if (handle == 0) continue;
    const uint32_t object = heap::kResolveEffectHandle(handle);
    const auto* o = static_cast<const HostObject*>(w.Resolve(w.table[slot]));
    if (object == 0 || o == nullptr) return false;
    if (vdk::guest::At<vdk::be_u8>(object + 0x1C) != o->finished) return false;
    if (o->methods == &kHostSparks) {
      if (GetF(object + 36) != o->alpha || GetF(object + 44) != o->size) return false;
      const uint32_t block = heap::kResolveEffectHandle(Get(object + 32));
      const auto* sparks = static_cast<const HostSpark*>(w.Resolve(o->sparks));
      for (uint32_t i = 0; i < o->count; ++i) {
        // Only the z components are compared: z velocity is the one the pull changes, and its
        // effect builds up in the z position.
        if (GetF(block + 32 * i + 8) != sparks[i].position[2]) return false;
        if (GetF(block + 32 * i + 24) != sparks[i].velocity[2]) return false;
      }
    } else if (o->methods == &kHostPuff) {
      if (GetF(object + 36) != o->frame_left || GetF(object + 40) != o->frame_top) return false;
    } else if (o->methods == &kHostScaling) {
      if (GetF(object + 52) != o->size || GetF(object + 44) != o->elapsed) return false;
    } else {
      if (GetF(object + 48) != o->alpha || GetF(object + 52) != o->fade_elapsed) return false;
    }
  }
  return true;
}

void BM_BehaviourClassesFrameGuestVsNative(benchmark::State& state) {
  GuestBenchEnvironment env;
  heap::ScopedEffectHeapMoving still{false};
  TableOverrides overrides;
  for (const uint32_t a : kSilentRoutines) overrides.Install(a, &ReturnZero, {});
  overrides.Install(kGetRenderAlpha, &ReturnOne, {});
  for (const Constant& c : kConstants) PutF(c.address, c.value);
  for (const MethodTable& t : kMethodTables) {
    for (uint32_t s = 0; s < 5; ++s) Put(t.table + 4 * s, t.methods[s]);
  }
  // The heap is reset before the table is cleared and refilled, so no handle from before the reset
  // stays in a slot.
  heap::kResetEffectHeap();
  for (uint32_t i = 0; i < kTableSize; ++i) Put(kTable + 4 * i, 0);
  for (uint32_t w = 0x8288D5B4; w <= 0x8288D664; w += 4) Put(w, 0);
  // A fixed seed gives the same random draws on every run. The host side draws nothing itself and
  // copies the values the factory stored.
  vdk::crt::Srand(1);
  PutF(kEffectClock, 10.0f);
  PutF(kFrameDelta, 1.0f / 30.0f);
  Put(kFrameCounter, 1);

  // The behaviours, classes interleaved: ids 2 (8 sparks), 4, 18 (size 2 to 4 over a long time),
  // 31 (no hold, a long fade).
  for (uint32_t n = 0; n < kPerClass; ++n) {
    PutF(kPosition, static_cast<float>(n));
    PutF(kPosition + 4, 1.0f);
    PutF(kPosition + 8, 2.0f);
    const uint32_t material = n % 7;
    fx::kCreateEffectBehaviour(2, kPosition, kSecond, material, 0, 0, 0, 0,
                               static_cast<float>(kSparksEach), 0.0f);
    fx::kCreateEffectBehaviour(4, kPosition, kSecond, material, 0, 0, 0, 0, 0.0f, 0.0f);
    PutF(kSecond, 2.0f);
    PutF(kSecond + 4, 1.0e9f);
    PutF(kSecond + 8, 2.0f);
    fx::kCreateEffectBehaviour(18, kPosition, kSecond, material, 0, 0, 0, 0, 0.0f, 0.0f);
    PutF(kSecond, 1.5f);
    PutF(kSecond + 4, 0.0f);
    PutF(kSecond + 8, 1.0e9f);
    fx::kCreateEffectBehaviour(31, kPosition, kSecond, material, 0, 0, 0, 0, 3.0f, 0.0f);
  }
  // Nothing finishes while timed: the sparks' alpha and the puffs' lifetimes set very large.
  HostWorld host;
  g_host = &host;
  // Room for 200 objects and 50 spark blocks.
  host.entries.reserve(kBehaviours + kPerClass);
  host.spark_blocks.reserve(kPerClass);
  uint32_t live = 0;
  for (uint32_t slot = 0; slot < kTableSize; ++slot) {
    const uint32_t handle = Get(kTable + 4 * slot);
    if (handle == 0) continue;
    const uint32_t object = heap::kResolveEffectHandle(handle);
    const uint32_t table = Get(object);
    // These edits are made in guest memory before CopyToHost, so both sides start from the same
    // large values. At 1.0e30 a float cannot register the loss of 8.5 per frame, so the alpha
    // stays constant.
    if (table == 0x8200F9B8) PutF(object + 36, 1.0e30f);
    if (table == 0x8200F9E0) PutF(object + 44, 1.0e9f);
    // Keeps the copy within host.objects while live still counts every slot in use, so the check
    // after the loop notices too many behaviours as well as too few.
    if (live < kBehaviours) {
      HostObject& o = host.objects[live];
      CopyToHost(host, slot, object, o);
      host.table[slot] = 0x1000 + slot;
      host.entries.push_back({host.table[slot], uint32_t{sizeof(HostObject)}, &o});
    }
    ++live;
  }
  if (live != kBehaviours) {
    state.SkipWithError("the factory did not make 200 behaviours");
    return;
  }
  // In field order: one, zero, half, colour_scale, pull, min_size, cell, cells, puff_alpha.
  // Reading them from guest memory keeps the planted list the only source of these values.
  host.k = {ImageFloat(0x82005388), ImageFloat(0x82005390), ImageFloat(0x820056A8),
            ImageFloat(0x82005DB8), ImageFloat(0x8200F424), ImageFloat(0x820092EC),
            ImageFloat(0x8200F41C), ImageFloat(0x82009B40), ImageFloat(0x820092B0)};
  host.frame_delta = GetF(kFrameDelta);
  // Copied once, and neither lambda advances the clock, so a puff's age and its cell stay the same
  // from frame to frame.
  host.effect_time = GetF(kEffectClock);
  host.frame = 1;

  uint32_t frame = 1;
  auto native = [&] {
    // Both lambdas raise their frame counter from 1 before updating, so the first round is frame 2
    // on each side.
    ++host.frame;
    host.Update();
    host.Draw(1);
  };
  auto guest = [&] {
    Put(kFrameCounter, ++frame);
    fx::kUpdateEffectBehaviours();
    fx::kDrawEffectBehaviours(kView);
  };
  // Three untimed rounds bring sprites that start at zero elapsed past their first update, which
  // skips the scaling or the fade, and show any difference before time is spent on measuring.
  for (int k = 0; k < 3; ++k) {
    native();
    guest();
  }
  if (!Same(host)) {
    state.SkipWithError("the two sides differ");
    return;
  }
  TimePair(state, kBehaviours, native, guest, "native_ns", "guest_ns");
  // Checked again because small differences could build up over the many timed frames and would
  // make the figures meaningless.
  if (!Same(host)) state.SkipWithError("the two sides differ after timing");
  fx::kDestroyAllEffectBehaviours();
  g_host = nullptr;
}
BENCHMARK(BM_BehaviourClassesFrameGuestVsNative)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavo::bench
