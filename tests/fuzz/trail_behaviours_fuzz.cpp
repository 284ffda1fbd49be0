// The trail behaviours (ids 12, 14 and 24) through the real factory and registry on the real
// effect heap, in its moving mode for half the inputs: spawns with any position, direction,
// material word and float (NaN, infinities, huge values), any frame delta and frame period,
// foreign values poked into the live trails' counts, indices, lives and in-between counts, and a
// few frames of update, draw and reap. Every drawn centre lies inside a live trail; the heap's
// invariant holds after every step and the checking heap finds no fault.
#include <cstdint>
#include <cstring>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "behaviour_class_fuzz_support.h"
#include "effects/behaviours/behaviours_api.h"
#include "effects/behaviours/trails/trails_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"

namespace {

namespace support = tavo::fuzz::behaviour_classes;
using namespace support;

constexpr uint32_t kTable = support::kBehaviourTable;
constexpr uint32_t kSineTable = 0x82421000;

bool InsideLiveObject(uint32_t address) {
  return support::InsideLiveObject(address, 1);
}

// The drawing routines: each drawn centre must lie in a live object.
void DrawStandIn(vdk::PPCContext& ctx, uint8_t*) {
  FuzzCheck(InsideLiveObject(ctx.r3.u32), "a drawn centre lies in a live trail");
  ctx.r3.u64 = 0;
}
void NoOp(vdk::PPCContext& ctx, uint8_t*) {
  ctx.r3.u64 = 0;
  ctx.f1.f64 = 1.0;
}

void RawBind(uint8_t* base, uint32_t address, vdk::GuestFunction fn) {
  vdk::runtime::WriteFunctionTable(base, address, fn);
}

class TrailBehavioursWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  TrailBehavioursWorld() {
    uint8_t* base = guest_.base();
    for (uint32_t a : {0x821E9F68u, 0x821EC660u, 0x821EC558u}) RawBind(base, a, &DrawStandIn);
    // Render alpha, blend mode, pause and hold queries.
    for (uint32_t a : {0x821EC988u, 0x821ECA50u, 0x821D26A0u, 0x82102528u, 0x820FFBE0u,
                       0x821E1988u})
      RawBind(base, a, &NoOp);
    support::PlantClassMethodTables({0x8200FA30, 0x8200FA54, 0x8200FB4C});
    const std::pair<uint32_t, float> floats[] = {
        {0x82005388, 1.0f},  {0x8200538C, 2.0f},  {0x82005390, 0.0f},  {0x8200539C, 1.0f},
        {0x820056A4, 0.25f}, {0x820056A8, 0.5f},  {0x82005DA8, 64.0f}, {0x82005DB8, 255.0f},
        {0x820091D0, 120.0f}, {0x820091D4, 0.5f}, {0x8200938C, 8.0f},  {0x82009390, 1.0f},
        {0x820099AC, 0.5f},  {0x82009CE4, 160.0f}, {0x82009F18, 1.0f}, {0x8200F40C, 2.0f},
        {0x8200F4A4, 999.0f}, {0x8200F514, 4.0f}, {0x8200FA44, 100.0f}, {0x8200FA48, 150.0f},
        {0x8200FA4C, 50.0f}, {0x8200FA50, 0.25f}, {0x8200FA68, 2.0f}, {0x8200FA6C, 200.0f},
        {0x8200FA70, 0.125f}, {0x8200FA90, 128.0f}, {0x8200FA98, 128.0f},
        {0x8200FAA0, 1.0f / 32768.0f}, {0x8200FB60, 16.0f}};
    for (const auto& [address, value] : floats) PutFloat(address, value);
    for (int j = -18; j <= 50; ++j) Put32(0x8200F560 + 4 * j, static_cast<uint32_t>(100 + j));
    support::PlantSineTable(kSineTable, [](uint32_t k) { return static_cast<float>(k) / 512; });
  }

  void Run(const uint8_t* data, size_t size) {
    support::Input in{data, size};
    auto byte = [&] { return in.Byte(); };
    auto word = [&] { return in.Word(); };
    auto real = [&]() {
      const uint32_t bits = word();
      float value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    };
    Reset(byte());
    static constexpr uint32_t kIds[] = {12, 14, 24};
    static constexpr uint32_t kWords[] = {0x8288D5D0u, 0x8288D5D4u, 0x8288D5E8u};
    bool forged[3] = {false, false, false};
    for (int step = 0; step < 48 && in.More(); ++step) {
      const uint8_t op = byte();
      if ((op & 0xE0) == 0xE0) {
        // A singleton word, or the factory's reuse handle, naming another object: a small block
        // of its own or any live behaviour (the starts must stay inside it).
        const uint8_t pick = byte();
        const uint32_t handle = (pick & 1) != 0 ? heap::kAllocEffectObject(16u + byte())
                                                : U32(kTable + 4 * (byte() % 8));
        const uint32_t k = (pick >> 1) % 3;
        forged[k] = true;
        if ((pick & 8) != 0) {
          Put32(0x8288D5B8, 1);
          Put32(0x8288D5BC, handle);
          Put32(kWords[k], 0);
        } else {
          Put32(kWords[k], handle);
        }
        PutFloat(kPosition, real());
        fx::kCreateEffectBehaviour(kIds[k], kPosition, kSecond, word(), 0, 0, 0, 0, real(), 0.0f);
        Put32(0x8288D5B8, 0);
        FuzzCheck(heap::CheckEffectHeap().empty(), "the effect heap's invariant holds");
        continue;
      }
      switch (op % 5) {
        case 0:
        case 1: {
          for (uint32_t i = 0; i < 3; ++i) PutFloat(kPosition + 4 * i, real());
          for (uint32_t i = 0; i < 3; ++i) PutFloat(kSecond + 4 * i, real());
          vdk::guest::At<vdk::be_u8>(0x8288B3E4) = byte() & 1;
          PutFloat(0x82C1D56C, static_cast<float>(static_cast<int8_t>(byte())));
          fx::kCreateEffectBehaviour(kIds[byte() % 3], kPosition, kSecond, word(), 0, 0, 0, 0,
                                     real(), 0.0f);
          break;
        }
        case 2: {  // foreign values in a live trail's words
          const uint32_t handle = U32(kTable + 4 * (byte() % 8));
          const uint32_t object = heap::kResolveEffectHandle(handle);
          if (object == 0) break;
          // Past the base record: the class's own words (a foreign table would keep its Release
          // from running).
          const uint32_t size_now = heap::EffectObjectDataSize(handle);
          if (size_now <= 0x24) break;
          const uint32_t offset = 0x20 + ((byte() * 4u + word()) % (size_now - 0x20) & ~3u);
          Put32(object + offset, word());
          break;
        }
        case 3:
          PutFloat(0x8288B414, (op & 0x20) != 0 ? real() : static_cast<float>(byte()) / 64.0f);
          PutFloat(0x82C062DC, (op & 0x40) != 0 ? real() : 1.0f / 32.0f);
          break;
        default: {
          const int frames = 1 + byte() % 4;
          for (int f = 0; f < frames; ++f) {
            Put32(kFrameCounter, U32(kFrameCounter) + 1);
            fx::kUpdateEffectBehaviours();
            fx::kDrawEffectBehaviours(0);
            fx::kReapFinishedEffectBehaviours();
          }
          break;
        }
      }
      FuzzCheck(heap::CheckEffectHeap().empty(), "the effect heap's invariant holds");
    }
    fx::kDestroyAllEffectBehaviours();
    for (uint32_t k = 0; k < 3; ++k) {
      if (!forged[k]) FuzzCheck(U32(kWords[k]) == 0, "the trails' words are cleared with their objects");
    }
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  static void Reset(uint8_t mode) {
    heap::SetEffectHeapMovingMode((mode & 1) != 0);
    heap::ResetEffectHeap();
    support::ClearBehaviourTable();
    support::ClearSingletonWords();
    PutFloat(0x8288B414, 1.0f / 16.0f);
    PutFloat(0x82C062DC, 1.0f / 32.0f);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<TrailBehavioursWorld>(data, size);
}
