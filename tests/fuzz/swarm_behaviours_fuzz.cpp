// The sprite swarm (id 30) and the sprite stream (id 32) as spawns may drive them: built and
// started by the real factory with any vectors and floats (NaN, infinities, huge values), with and
// without the pending spawn parameters, started again in reuse mode on any live object (of another
// class too), their counts, slots and heads forged, then updated, drawn and reaped for a few
// frames. The effect heap is the real one, in its moving mode for half the inputs; its invariant
// is checked after every step, and every draw's centre must lie inside a live heap object.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/crt/random.h>
#include <vdkruntime/heap/process_heap.h>

#include "behaviour_class_fuzz_support.h"
#include "effects/behaviours/behaviours_api.h"
#include "effects/behaviours/swarms/swarms_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"

namespace {

namespace support = tavo::fuzz::behaviour_classes;
using namespace support;

constexpr uint32_t kOverrideFlag = 0x8288B3E4;
constexpr uint32_t kOverrideWord = 0x8288B3EC;
constexpr uint32_t kOverrideParams = 0x82C1D550;
constexpr uint32_t kReuseFlag = 0x8288D5B8;
constexpr uint32_t kReuseHandle = 0x8288D5BC;

// Whether the 12 bytes at address lie inside one live heap object.
bool InsideLiveObject(uint32_t address) {
  return support::InsideLiveObject(address, 12);
}

uint32_t g_draws = 0;
void BillboardStandIn(vdk::PPCContext& ctx, uint8_t*) {
  FuzzCheck(InsideLiveObject(ctx.r3.u32), "a billboard's centre lies in a live object");
  ++g_draws;
  ctx.r3.u64 = 0;
}
void AxisQuadStandIn(vdk::PPCContext& ctx, uint8_t*) {
  FuzzCheck(InsideLiveObject(ctx.r3.u32), "a quad's centre lies in a live object");
  FuzzCheck(InsideLiveObject(ctx.Gpr(9).u32) && InsideLiveObject(ctx.Gpr(10).u32),
            "a quad's axes lie in a live object");
  ++g_draws;
  ctx.r3.u64 = 0;
}
void ZeroStandIn(vdk::PPCContext& ctx, uint8_t*) {
  ctx.r3.u64 = 0;
  ctx.f1.f64 = 0.0;
}

class SwarmBehavioursWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  SwarmBehavioursWorld() {
    uint8_t* base = guest_.base();
    vdk::runtime::WriteFunctionTable(base, 0x821EB488, &BillboardStandIn);
    vdk::runtime::WriteFunctionTable(base, 0x821E9DE0, &AxisQuadStandIn);
    for (const uint32_t a : {0x821EC988u, 0x821ECA50u, 0x82102528u, 0x820FFBE0u})
      vdk::runtime::WriteFunctionTable(base, a, &ZeroStandIn);
    // The two classes' method tables as the image holds them.
    support::PlantClassMethodTables({fx::kSpriteSwarmVtable, fx::kSpriteStreamVtable});
    // The base class (id 1) as the object of another class that reuse mode may hand over.
    Put32(0x8200F9A4 + 4, 0x82196EF0);
    const std::pair<uint32_t, float> constants[] = {
        {0x82005388, 1.0f},  {0x82005390, 0.0f},  {0x8200538C, 2.0f},  {0x82005D9C, 3.0f},
        {0x8200FBFC, 4.0f},  {0x820056A8, 0.5f},  {0x8200FC0C, 2.0f},  {0x82009F18, 1.0f / 32768},
        {0x8200F4F8, 1.0f},  {0x820093AC, 2.0f},  {0x820056A4, 0.25f}, {0x82009394, 0.5f},
        {0x82005DCC, 4.0f},  {0x820099AC, 1.0f},  {0x8200FC10, 0.25f}, {0x820093B4, 200.0f},
        {0x8200938C, 6.0f},  {0x8200FC14, 0.5f},  {0x82009390, 7.0f},  {0x82005DBC, -1.0f},
        {0x8200FC00, 3.0f},  {0x8200FC08, 0.125f}, {0x8200FC04, 0.0625f}, {0x82009D60, 0.75f},
        {0x820093C4, 0.5f},  {0x82005DB8, 255.0f}, {0x82005DA0, 0.001f}};
    for (const auto& [address, value] : constants) PutFloat(address, value);
  }

  void Run(const uint8_t* data, size_t size) {
    support::Input in{data, size};
    auto byte = [&] { return in.Byte(); };
    auto word = [&] { return in.Word(); };
    auto real = [&]() -> float {
      const uint32_t bits = word();
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return f;
    };
    Reset(byte());
    for (int step = 0; step < 48 && in.More(); ++step) {
      const uint8_t op = byte();
      switch (op % 6) {
        case 0:
        case 1: {  // a spawn of id 30, 32 or 1, maybe in reuse mode
          for (uint32_t i = 0; i < 3; ++i) {
            PutFloat(kPosition + 4 * i, static_cast<float>(static_cast<int8_t>(byte())));
            PutFloat(kSecond + 4 * i, (op & 0x40) != 0 ? real()
                                                       : static_cast<float>(static_cast<int8_t>(byte())));
          }
          vdk::guest::At<vdk::be_u8>(kOverrideFlag) = (op & 0x10) != 0 ? 1 : 0;
          if ((op & 0x10) != 0) {
            Put32(kOverrideWord, byte());
            for (uint32_t i = 0; i < 8; ++i) PutFloat(kOverrideParams + 4 * i, real());
          }
          const std::vector<uint32_t> live = LiveHandles();
          const bool reuse = (op & 0x20) != 0 && !live.empty();
          if (reuse) {
            Put32(kReuseFlag, 1);
            Put32(kReuseHandle, live[byte() % live.size()]);
          }
          const uint8_t which = byte() % 3;
          const uint32_t id = which == 0 ? 30 : which == 1 ? 32 : 1;
          const float value = (op & 0x80) != 0 ? real() : static_cast<float>(byte() % 8) * 0.5f;
          fx::kCreateEffectBehaviour(id, kPosition, kSecond, 0x1234, 0, 0, 0, 0, 1.0f, value);
          Put32(kReuseFlag, 0);
          vdk::guest::At<vdk::be_u8>(kOverrideFlag) = 0;
          break;
        }
        case 2: {  // a forged word in a live object
          const std::vector<uint32_t> live = LiveHandles();
          if (live.empty()) break;
          const uint32_t handle = live[byte() % live.size()];
          const uint32_t object = heap::kResolveEffectHandle(handle);
          const uint32_t held = heap::EffectObjectDataSize(handle);
          static constexpr uint32_t kOffsets[] = {72, 2388, 2392, 2396, 2404, 1840, 1884,
                                                  1896, 1908, 1916, 1924, 44};
          const uint32_t offset = kOffsets[byte() % std::size(kOffsets)];
          if (object != 0 && offset + 4 <= held) Put32(object + offset, word());
          break;
        }
        case 3:
          PutFloat(kFrameDelta, static_cast<float>(byte()) / 64.0f);
          [[fallthrough]];
        default: {  // one frame: update, draw, reap
          Put32(kFrameCounter, U32(kFrameCounter) + 1);
          fx::kUpdateEffectBehaviours();
          fx::kDrawEffectBehaviours(0);
          fx::kReapFinishedEffectBehaviours();
          break;
        }
      }
      FuzzCheck(heap::CheckEffectHeap().empty(), "the effect heap's invariant holds");
    }
    fx::kDestroyAllEffectBehaviours();
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  static void Reset(uint8_t mode) {
    heap::SetEffectHeapMovingMode((mode & 1) != 0);
    heap::ResetEffectHeap();
    support::ClearBehaviourTable();
    support::ClearSingletonWords();
    PutFloat(kFrameDelta, 1.0f / 30.0f);
    vdk::crt::Srand(mode);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<SwarmBehavioursWorld>(data, size);
}
