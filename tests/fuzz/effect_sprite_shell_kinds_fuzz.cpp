// The routines of effect kinds 1, 3, 15, 17 and 18 (the sprite family, the single-frame draw, the
// shell's set-up, update and quad draws of kinds 14 and 15, the one-frame set-up, expiry and
// tube, the swirl) on hostile instances: segment counts, quad budgets, radii and rates from any
// float (NaN, infinity, huge, negative), element counts and handles written into the record (0,
// freed, from before a heap reset, never issued), forged quad arrays, wild clocks and time steps,
// sprite record walks with any count, first address and stride, direction addresses that hold
// nothing. The real effect heap holds the arrays, in its moving mode for the inputs whose first
// byte is odd. After every call the heap's invariant holds, nothing outside the instance record,
// its heap object and the sprite records is written, and every corner handed to the renderer lies
// in committed memory (a shell quad's inside the array the heap has now).
#include <cstddef>
#include <cstdint>
#include <limits>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/heap/process_heap.h>

#include "effects/classes/classes_records.h"
#include "effects/classes/classes_api.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/classes/kinds/one_frame/one_frame_api.h"
#include "effects/classes/kinds/shell/shell_api.h"
#include "effects/classes/kinds/single_frame/single_frame_api.h"
#include "effects/classes/kinds/sprite/sprite_api.h"
#include "effects/classes/kinds/swirl/swirl_api.h"
#include "effect_kind_fuzz_support.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"

namespace {

using tavo::fuzz::Bind;
using tavo::fuzz::FuzzCheck;
using namespace tavo::fuzz::effect_kinds;
namespace fx = tavo::effects::classes;
namespace passes = tavo::render::passes;

constexpr uint32_t kRecordSize = 208;
constexpr uint32_t kTable = 0x82C08FC0;
constexpr uint32_t kInstance = kTable + kRecordSize;  // record 1: records 0 and 2 are guards
constexpr uint32_t kClock = 0x8288B40C;
constexpr uint32_t kStep = 0x8288B414;
constexpr uint32_t kView = 0x82C08FA0;
constexpr uint32_t kVectors = 0x82C60000;   // the creator's position and direction
constexpr uint32_t kRecords = 0x82C61000;   // sprite records, 0x1000 bytes
constexpr uint32_t kRecordsEnd = kRecords + 0x1000;
// Words just outside the heap's areas, the instance record and the sprite records.
constexpr uint32_t kGuards[] = {fx::kEffectFreeRangesAddress - 4, fx::kEffectHeapEnd + 4,
                                fx::kEffectHeapEnd + 8,           kInstance - 4,
                                kInstance + kRecordSize,          kRecords - 4,
                                kRecordsEnd};

Input input;

// A float: mostly one of a few ordinary and extreme values, else any bit pattern.
float PickFloat() {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const float picks[] = {0.0f, 1.0f, -1.0f, 0.5f, 3.0f, 8.0f, 64.0f, 255.0f, 1e30f, -1e30f,
                         kInf, -kInf, std::numeric_limits<float>::quiet_NaN(), 1e-30f,
                         2147483648.0f};
  const uint8_t b = input.Byte();
  if (b < 15 * 16) return picks[b % 15];
  return input.Real();
}

// The heap object the instance names now, as the renderer's stand-ins see it.
bool InCurrentArray(uint32_t address, uint32_t bytes) {
  const uint32_t handle = Get32(kInstance + 0x70);
  const uint32_t data = fx::kResolveEffectHandle(handle);
  const uint32_t size = fx::EffectObjectDataSize(handle);
  return data != 0 && address >= data && uint64_t{address} + bytes <= uint64_t{data} + size;
}

bool shell_draw = false;  // the running draw hands corners of the instance's array

void SetAlpha(double) {}
void Quad(uint32_t, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, float, float, float,
          float, uint32_t) {
  for (const uint32_t c : {c0, c1, c2, c3}) {
    FuzzCheck(vdk::guest::HoldsBytes(c, 12), "a quad corner in committed memory");
    if (shell_draw) FuzzCheck(InCurrentArray(c, 12), "a shell corner inside the array as it is");
  }
}
void TrianglePair(uint32_t, uint32_t c0, uint32_t c1, uint32_t c2, float, float, float, float,
                  uint32_t c3, uint32_t c4, uint32_t c5, float, float, float, float, uint32_t) {
  for (const uint32_t c : {c0, c1, c2, c3, c4, c5})
    FuzzCheck(vdk::guest::HoldsBytes(c, 12), "a triangle corner in committed memory");
}
uint32_t Sprite(uint32_t centre, uint32_t, float, float, uint32_t, uint32_t) {
  FuzzCheck(vdk::guest::HoldsBytes(centre, 12), "a sprite centre in committed memory");
  return input.Byte() & 1;
}
void Beam(uint32_t, uint32_t end, uint32_t start, uint32_t, float) {
  FuzzCheck(vdk::guest::HoldsBytes(end, 12) && vdk::guest::HoldsBytes(start, 12),
            "the beam's points in committed memory");
}

// The image's constants the routines read, at values of their kind.
void PlantImageConstants() {
  const struct {
    uint32_t address;
    float value;
  } constants[] = {
      {0x82005388, 1.0f},    {0x8200538C, 2.0f},    {0x82005390, 0.0f},   {0x820056A4, 0.1f},
      {0x820056A8, 0.5f},    {0x82005DB8, 255.0f},  {0x82005DC0, 1.0f},   {0x8200F424, 9.8f},
      {0x8200F464, 4.0f},    {0x820091D0, 6.0f},    {0x820099AC, 0.5f},   {0x8200938C, 6.2831855f},
      {0x8200FED4, -1.0f},   {0x82009388, 1.0f},    {0x82009C2C, 1.0f / 32768.0f},
      {0x82009F18, 2.0f},    {0x8200940C, 1.0f},    {0x8200FEF4, 0.5f},   {0x820093C0, 6.2831855f},
      {0x8200FB88, 0.3f},    {0x8200F40C, 0.7f},    {0x8200FB7C, 0.11f},  {0x8200FB78, 0.13f},
      {0x8200FA90, 81.48733f}, {0x8200FA98, 81.48733f}, {0x8200FB84, 6.2831855f},
      {0x8200F4E4, 0.25f},   {0x820091D4, 1.5f},    {0x8200FEF8, 0.2f},   {0x820093B4, 255.0f},
      {0x8200FE84, 0.012271847f}};
  for (const auto& c : constants) PutFloat(c.address, c.value);
  vdk::guest::At<vdk::be_f64>(0x820091B8) = 0.0;
}

class EffectSpriteShellKindsWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  EffectSpriteShellKindsWorld() {
    uint8_t* base = guest_.base();
    Bind<&SetAlpha>(base, passes::kSetRenderAlpha.kAddress);
    Bind<&Quad>(base, passes::kAddMaterialQuad.kAddress);
    Bind<&TrianglePair>(base, passes::kDrawMaterialTrianglePair.kAddress);
    Bind<&Sprite>(base, passes::kDrawTimedMaterialBillboard.kAddress);
    Bind<&Beam>(base, tavo::render::geometry::kDrawJaggedBeam.kAddress);
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    input = Input(data, size);
    fx::ScopedEffectHeapMoving moving{(input.Byte() & 1) != 0};
    PlantImageConstants();
    fx::kInitEffectSystem();
    std::memset(vdk::guest::HostOf(kInstance), 0, kRecordSize);
    std::memset(vdk::guest::HostOf(kRecords), 0, kRecordsEnd - kRecords);
    std::memset(vdk::guest::HostOf(kVectors), 0, 32);
    for (const uint32_t guard : kGuards) Put32(guard, kGuard);
    Put32(kView, 0x82D00000);
    uint32_t others[8] = {};  // further objects, to make the heap move and reuse handles
    uint32_t freed = 0;       // a handle freed or from before a reset
    for (int op = 0; op < 200 && input.More(); ++op) {
      switch (input.Byte() % 16) {
        case 0: ShellSetup(); break;
        case 1: fx::kUpdateShellEffect(kInstance); break;
        case 2:
        case 3: {
          shell_draw = true;
          (input.Byte() & 1) ? fx::kDrawShellEffect(kInstance) : fx::kDrawShellBurst(kInstance);
          shell_draw = false;
          break;
        }
        case 4: {
          const uint32_t now = Get32(kInstance + 0x70);
          const uint32_t handles[] = {0, now, freed, now + 1, others[0], input.Word()};
          Put32(kInstance + 0x70, handles[input.Byte() % 6]);
          break;
        }
        case 5: {
          const uint32_t counts[] = {0, 1, 2, 300, 9039, 9040, 0x7FFFFFFF, 0xFFFFFFFF};
          const uint8_t b = input.Byte();
          Put32(kInstance + 0x74, b < 8 ? counts[b] : input.Word());
          break;
        }
        case 6: {
          uint32_t& slot = others[input.Byte() % 8];
          if (slot != 0) {
            fx::kFreeEffectObject(slot);
            freed = slot;
            slot = 0;
          } else {
            const uint32_t sizes[] = {0, 16, 116, 1000, 0x8000, 0xFFFF0, 0xFFFF1, 0xFFFFFFF0};
            slot = fx::kAllocEffectObject(sizes[input.Byte() % 8]);
          }
          break;
        }
        case 7: {
          freed = Get32(kInstance + 0x70);
          fx::kFreeEffectObject(freed);
          break;
        }
        case 8: {
          // Handles restart at 1: an old handle in the record names a new object.
          freed = Get32(kInstance + 0x70);
          fx::kResetEffectHeap();
          for (uint32_t& slot : others) slot = 0;
          break;
        }
        case 9: ForgeArray(); break;
        case 10: Tube(); break;
        case 11: Swirl(); break;
        case 12: SpriteSteps(); break;
        case 13: SpriteRecords(); break;
        case 14: {
          PutFloat(kInstance + 0x60, PickFloat());
          fx::kSetupSingleFrameEffect(3, kInstance, kVectors, kVectors + 16, 0, 0, 0, 0,
                                      0x82D40000, 0, 0, 0, 0, 0, 0, 0);
          fx::kDrawSingleFrameEffect(kInstance);
          fx::kNoEffectUpdate(kInstance);
          break;
        }
        default: {
          PutFloat(kClock, PickFloat());
          PutFloat(kStep, PickFloat());
          break;
        }
      }
      const std::string fault = fx::CheckEffectHeap();
      FuzzCheck(fault.empty(), "the effect heap's invariant");
      for (const uint32_t guard : kGuards)
        FuzzCheck(Get32(guard) == kGuard, "nothing written outside the record and the heap");
      tavo::fuzz::HeapChecks::AfterStep(heap);
    }
    checks_.AfterRun(heap);
  }

 private:
  void ShellSetup() {
    std::memset(vdk::guest::HostOf(kInstance), 0, kRecordSize);
    PutFloat(kInstance + 0x38, PickFloat());
    PutFloat(kInstance + 0x3C, PickFloat());
    const float segments = PickFloat();
    PutFloat(kVectors + 16 + 8, segments);
    PutFloat(kInstance + 0x50, segments);
    const uint32_t directions[] = {kVectors + 16, 0, 0x10000000, 0xFFFFFFF8};
    const uint32_t direction = directions[input.Byte() % 4];
    const uint32_t budgets[] = {0, 1, 7, 64, 300, 9039, 9040, 0x10000, 0x2345678, 0xFFFFFFFF};
    const uint8_t b = input.Byte();
    const uint32_t budget = b < 10 ? budgets[b] : input.Word();
    const float radius = PickFloat(), alpha = PickFloat(), fade = PickFloat(),
                turn = PickFloat();
    const uint32_t kept = fx::kSetupShellEffect(15, kInstance, kVectors, direction, 0, 0, 0, 0,
                                                0x82D40000, 0, radius, alpha, fade, turn, 0,
                                                budget);
    if ((kept & 0xFF) != 0) {
      const uint32_t handle = Get32(kInstance + 0x70);
      FuzzCheck(uint64_t{Get32(kInstance + 0x74)} * 116 <= fx::EffectObjectDataSize(handle),
                "the quads built fit the array");
    } else {
      FuzzCheck(Get32(kInstance + 0x74) == 0 ||
                    fx::kResolveEffectHandle(Get32(kInstance + 0x70)) == 0,
                "a refused shell keeps no count");
    }
  }

  // Any words in the array the record names, inside the object the heap has.
  void ForgeArray() {
    const uint32_t handle = Get32(kInstance + 0x70);
    const uint32_t data = fx::kResolveEffectHandle(handle);
    const uint32_t room = fx::EffectObjectDataSize(handle);
    if (data == 0 || room < 4) return;
    for (int k = input.Byte() % 8; k >= 0; --k) {
      const uint32_t at = (input.Word() % room) & ~3u;
      if ((input.Byte() & 1) != 0) {
        PutFloat(data + at, PickFloat());
      } else {
        Put32(data + at, input.Word());
      }
    }
  }

  void Tube() {
    for (const uint32_t o : {0x38u, 0x3Cu, 0x40u, 0x48u, 0x4Cu, 0x50u})
      PutFloat(kInstance + o, (input.Byte() & 3) == 0 ? 0.0f : PickFloat());
    fx::kSetupOneFrameEffect(17, kInstance, kVectors, kVectors + 16, 0, 0, 0, 0, 0x82D40000, 0,
                             PickFloat(), PickFloat(), 0, 0, 0, 0);
    fx::kDrawTubeEffect(kInstance);
    fx::kExpireOneFrameEffect(kInstance);
  }

  void Swirl() {
    PutFloat(kClock, PickFloat());
    for (const uint32_t o : {0x38u, 0x3Cu, 0x40u}) PutFloat(kInstance + o, PickFloat());
    fx::kSetupOneFrameEffect(18, kInstance, kVectors, kVectors + 16, 0, 0, 0, 0, 0x82D40000, 0,
                             PickFloat(), PickFloat(), 0, 0, 0, 0);
    fx::kDrawSwirlEffect(kInstance);
  }

  void SpriteSteps() {
    for (const uint32_t o : {0x48u, 0x4Cu, 0x50u, 0x58u, 0x5Cu, 0x60u, 0x64u, 0x68u, 0x94u, 0x98u})
      if ((input.Byte() & 1) != 0) PutFloat(kInstance + o, PickFloat());
    const uint32_t states[] = {0, 1, 2, 3, 0xFFFFFFFF};
    Put32(kInstance + 0x90, states[input.Byte() % 5]);
    fx::kAcceptSpriteSetup(1, kInstance, kVectors, kVectors + 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                           0, 0);
    fx::kMoveSpriteEffect(kInstance);
    fx::kFadeSpriteEffect(kInstance);
    fx::kShrinkSpriteEffect(kInstance);
    fx::kFadeInHoldOutSprite(kInstance);
    fx::kDrawSpriteEffect(kInstance);
    fx::kNoOpEffectStepA();
    fx::kNoOpEffectStepB();
  }

  // Walks of any first address, stride and count: a walk ends where its records (or as many laid
  // end to end) leave committed memory.
  void SpriteRecords() {
    const uint32_t firsts[] = {kRecords,   0, 0x10000000, 0xFFFFFFF0,
                               0x82CDFFF0, kRecordsEnd - 0x24};
    const uint32_t strides[] = {0x24, 0x40, 0, 0x100000, 0x7E000000, 0xFFFFFFDC};
    const uint32_t first = firsts[input.Byte() % 6];
    const uint32_t stride = strides[input.Byte() % 6];
    const uint8_t b = input.Byte();
    const uint32_t count = (b & 7) == 1 ? 0xFFFFFFFF : b % 40;
    fx::kDrawSpriteRecords(count, first, stride, 0x82D40000);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<EffectSpriteShellKindsWorld>(data, size);
}
