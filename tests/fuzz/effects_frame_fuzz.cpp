// The per-frame effect pass and the behaviour registry as a game may drive them: any particle
// count and pool contents, clock values (NaN and infinities included), pause and hold answers,
// engine frames, scene driver words, behaviour table handles (live, freed and forged) and
// behaviours that finish, free their sub-objects or spawn in their update, draw and release.
// The effect heap is the real one, in its moving mode for every other input (every allocation
// and free moves every live object and poisons what it left, so a stale object address is
// caught), its invariant checked after every step. The renderer and the
// effects core answer without effect. Nothing may be written around the behaviour table or past
// the particle pool, no method may be called on an object that is not live at that moment, and
// the process heap stays intact.
#include <cstdint>
#include <cstring>
#include <set>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/behaviours_api.h"
#include "effects/behaviours/behaviours_records.h"
#include "effects/classes/classes_api.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/particles/particles_api.h"
#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "render/resources/device_objects_api.h"

namespace {

using tavo::fuzz::Bind;
using tavo::fuzz::FuzzCheck;
namespace bh = tavo::effects::behaviours;
namespace heap = tavo::effects::classes;
namespace fx = tavo::effects::particles;
namespace passes = tavo::render::passes;

constexpr uint32_t kView = 0x82571000;  // outside the effect heap, like every fixed address here
constexpr uint32_t kObjectSize = 0x40;
constexpr uint32_t kGuardPattern = 0x5A5A5A5A;
constexpr uint32_t kTableGuardBelow = bh::kEffectBehaviourTableAddress - 4;
constexpr uint32_t kTableGuardAbove =
    bh::kEffectBehaviourTableAddress + 4 * bh::kEffectBehaviourTableSize;
constexpr uint32_t kPoolGuard = fx::kParticlePoolAddress + fx::kParticleCapacity * 132;
// The test behaviours' method table and its five stand-ins.
constexpr uint32_t kVtable = 0x82572000;
constexpr uint32_t kMethods = 0x82700000;
// Words of a test behaviour the stand-ins read.
constexpr uint32_t kActions = 0x20;  // bit 0: finish in update, 1: in draw, 2: spawn in update
constexpr uint32_t kSubHandle = 0x24;

class EffectsFrameWorld;
EffectsFrameWorld* g_world = nullptr;

vdk::be_u32& Word(uint32_t address) { return vdk::guest::At<vdk::be_u32>(address); }

class EffectsFrameWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  EffectsFrameWorld() {
    g_world = this;
    uint8_t* base = guest_.base();
    Bind<&Paused>(base, tavo::engine::game::kIsGamePaused.kAddress);
    Bind<&Held>(base, tavo::engine::game::kIsEngineHeld.kAddress);
    Bind<&Clock>(base, fx::kComputeEffectTime.kAddress);
    Bind<&Focus>(base, fx::kReadFocusPosition.kAddress);
    Bind<&ViewCall>(base, passes::kSetEffectViewInverse.kAddress);
    Bind<&ViewCall>(base, fx::kDrawFadeEffectList.kAddress);
    Bind<&ViewCall>(base, tavo::effects::classes::kDrawEffectClassInstances.kAddress);
    Bind<&ViewCall>(base, passes::kBeginDebugLinePass.kAddress);
    Bind<&ViewCall>(base, fx::kDrawEffectStrips.kAddress);
    Bind<&ViewCall>(base, fx::kDrawEffectTrails.kAddress);
    Bind<&Nothing>(base, tavo::render::resources::kEmptyEffectDrawHook.kAddress);
    Bind<&Nothing>(base, fx::kUpdateEffectLists.kAddress);
    Bind<&Nothing>(base, tavo::effects::classes::kStepEffectClassInstances.kAddress);
    Bind<&Nothing>(base, passes::kFlushImmediateBatch.kAddress);
    Bind<&Nothing>(base, fx::kCompactParticlePool.kAddress);
    Bind<&GetAlpha>(base, passes::kGetRenderAlpha.kAddress);
    Bind<&SetAlpha>(base, passes::kSetRenderAlpha.kAddress);
    Bind<&Texture>(base, tavo::render::geometry::kUpdateMaterialAndGetTexture.kAddress);
    Bind<&Spawn>(base, fx::kSpawnEffect.kAddress);
    Bind<&DrawRecord>(base, fx::kDrawParticleRecord.kAddress);
    Bind<&MethodDelete>(base, kMethods);
    Bind<&MethodRelease>(base, kMethods + 4);
    Bind<&MethodTrigger>(base, kMethods + 8);
    Bind<&MethodUpdate>(base, kMethods + 12);
    Bind<&MethodDraw>(base, kMethods + 16);
    for (uint32_t slot = 0; slot < 5; ++slot) Word(kVtable + 4 * slot) = kMethods + 4 * slot;
  }

  void Run(const uint8_t* data, size_t size) {
    data_ = data;
    size_ = size;
    at_ = 0;
    const heap::ScopedEffectHeapMoving moving{(Byte() & 1) != 0};
    Reset();
    Word(kTableGuardBelow) = kGuardPattern;
    Word(kTableGuardAbove) = kGuardPattern;
    Word(kPoolGuard) = kGuardPattern;
    for (int step = 0; step < 32 && at_ < size_; ++step) {
      switch (Byte() % 10) {
        case 0: AddBehaviour(Byte() | (Byte() << 8)); break;
        case 1: bh::kEffectBehaviourTable[(Byte() | (Byte() << 8)) % 2048] = Next(); break;
        case 2: *fx::kParticleCount = Next(); break;
        case 3: {
          const uint32_t record = fx::kParticlePoolAddress + (Next() % 800) * 132;
          for (uint32_t o = 0; o < 132; o += 4) Word(record + o) = Next();
          break;
        }
        case 4: *bh::kEffectReapBlocked = Byte() & 1; break;
        case 5: *tavo::effects::particles::kSceneDriverActive = Byte() & 1; break;
        case 6: *bh::kEngineFrameCounter = Next(); break;
        case 7: *bh::kEffectCountdown = Byte(); *bh::kParticleModeLatch = Next(); break;
        case 8: bh::kDestroyAllEffectBehaviours(); break;
        default: bh::kRunEffectsFrame(kView); break;
      }
      CheckGuards();
    }
    bh::kRunEffectsFrame(kView);
    CheckGuards();
    bh::kDestroyAllEffectBehaviours();
    CheckGuards();
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  static uint32_t Resolve(uint32_t handle) { return heap::kResolveEffectHandle(handle); }
  static uint8_t Paused() { return g_world->Byte() & 1; }
  static uint8_t Held() { return g_world->Byte() & 1; }
  static float Clock() { return g_world->Real(); }
  static void Focus(uint32_t out) {
    for (uint32_t k = 0; k < 3; ++k) Word(out + 4 * k) = g_world->Next();
  }
  static void ViewCall(uint32_t view) { FuzzCheck(view == kView, "the view passed on"); }
  static void Nothing() {}
  static float GetAlpha() { return 0.5f; }
  static void SetAlpha(double) {}
  static uint32_t Texture(uint32_t material) {
    if ((g_world->Byte() & 7) == 0) *tavo::render::geometry::kSequenceEnded = 1;
    return material & 3;
  }
  static void Spawn(int32_t, uint32_t, uint32_t, int32_t, float) {
    *fx::kParticleCount = *fx::kParticleCount + (g_world->Byte() & 3);
  }
  static void DrawRecord(uint32_t index, uint32_t view) {
    FuzzCheck(index < fx::kParticleCapacity, "a record of the pool drawn");
    FuzzCheck(view == kView, "the view passed on");
    if ((g_world->Byte() & 15) == 0) *fx::kParticleCount = g_world->Next();
  }
  static uint32_t MethodDelete(uint32_t object, uint32_t) {
    FuzzCheck(false, "the deleting destructor is never called");
    return object;
  }
  static uint32_t MethodRelease(uint32_t object) {
    g_world->CheckLive(object);
    const uint32_t sub = Word(object + kSubHandle);
    if (sub != 0) heap::kFreeEffectObject(sub);
    return object;
  }
  static uint32_t MethodTrigger(uint32_t object) {
    g_world->CheckLive(object);
    return 0;
  }
  static void MethodUpdate(uint32_t object) {
    g_world->CheckLive(object);
    const uint32_t actions = Word(object + kActions);
    if ((actions & 1) != 0) vdk::guest::At<bh::EffectBehaviour>(object).finished = 1;
    // A spawn in the update: a new object (which may move this one) entered in a free slot.
    if ((actions & 4) != 0) g_world->AddBehaviour(g_world->Byte());
  }
  static void MethodDraw(uint32_t object, uint32_t view) {
    g_world->CheckLive(object);
    FuzzCheck(view == kView, "the view passed on");
    if ((Word(object + kActions) & 2) != 0) {
      vdk::guest::At<bh::EffectBehaviour>(object).finished = 1;
    }
  }

  // The object is the one a handle of this run names now (not an address kept across a move).
  void CheckLive(uint32_t object) {
    bool live = false;
    for (const uint32_t handle : handles_) live = live || Resolve(handle) == object;
    FuzzCheck(live, "a method called on a live object at its current address");
    FuzzCheck(Word(object) == kVtable, "the object's table word intact");
  }

  uint32_t Alloc(uint32_t size) {
    if (handles_.size() >= 256) return 0;
    const uint32_t handle = heap::kAllocEffectObject(size);
    if (handle != 0) handles_.insert(handle);
    return handle;
  }

  // A behaviour with the actions of the next byte, in a free slot (nothing when none is free).
  void AddBehaviour(uint32_t actions) {
    uint32_t slot = 0;
    while (slot < 2048 && bh::kEffectBehaviourTable[slot] != 0) ++slot;
    if (slot == 2048) return;
    const uint32_t handle = Alloc(kObjectSize);
    if (handle == 0) return;
    // The sub-object is a behaviour-sized block with the table word too, so that a forged table
    // entry naming it reaches the stand-ins.
    const uint32_t sub = (actions & 8) != 0 ? Alloc(kObjectSize) : 0;
    if (sub != 0) Word(Resolve(sub)) = kVtable;
    const uint32_t object = Resolve(handle);
    Word(object) = kVtable;
    Word(object + kActions) = actions;
    Word(object + kSubHandle) = sub;
    bh::kEffectBehaviourTable[slot] = handle;
    *bh::kEffectBehaviourCount = *bh::kEffectBehaviourCount + 1;
  }

  void Reset() {
    heap::kResetEffectHeap();
    handles_.clear();
    for (uint32_t slot = 0; slot < 2048; ++slot) bh::kEffectBehaviourTable[slot] = 0;
    *bh::kEffectBehaviourCount = 0;
    *fx::kParticleCount = 0;
  }
  void CheckGuards() {
    FuzzCheck(heap::CheckEffectHeap().empty(), "the effect heap's invariant");
    FuzzCheck(Word(kTableGuardBelow) == kGuardPattern, "nothing written below the table");
    FuzzCheck(Word(kTableGuardAbove) == kGuardPattern, "nothing written above the table");
    FuzzCheck(Word(kPoolGuard) == kGuardPattern, "nothing written past the pool");
  }

  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t Next() {
    uint32_t w = 0;
    for (int k = 0; k < 4; ++k) w = (w << 8) | Byte();
    return w;
  }
  float Real() {
    const uint32_t w = Next();
    float f;
    std::memcpy(&f, &w, 4);
    return f;
  }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t at_ = 0;
  std::set<uint32_t> handles_;  // every handle this run allocated (freed ones resolve to 0)
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<EffectsFrameWorld>(data, size);
}
