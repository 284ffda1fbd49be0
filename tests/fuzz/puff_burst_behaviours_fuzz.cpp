// The puff cluster pool (id 15), the puff trail (id 16) and the sprite burst (id 26) as spawns,
// frames and forged object data may drive them: spawns with any vectors and floats (NaN,
// infinities, huge values), registry updates, draws and reaps, any frame step and frame period,
// and any word written anywhere inside a live object of these classes (counts, cursors, tails,
// extra-group counts, frame and variant words). The classes are the real ones, on the real effect
// heap (in its moving mode for half the inputs), its invariant checked after every step; the
// renderer's routines are stand-ins, the guest heaps are in their checking mode.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "behaviour_class_fuzz_support.h"
#include "effects/behaviours/behaviours_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"

namespace {

namespace support = tavo::fuzz::behaviour_classes;
using namespace support;

constexpr uint32_t kTable = support::kBehaviourTable;
constexpr uint32_t kFramePeriod = 0x82C062DC;
// Arguments and the sine table outside the effect heap.
constexpr uint32_t kSineTable = 0x82420400;

struct ClassTable {
  uint32_t id, vtable, size;
};
constexpr ClassTable kClasses[] = {
    {15, 0x8200FD1C, 0xDFB0},
    {16, 0x8200FDA0, 0xC840},
    {26, 0x8200FB8C, 0x510},
};

void NoOp(vdk::PPCContext& ctx, uint8_t*) { ctx.r3.u64 = 0; }
void RenderAlpha(vdk::PPCContext& ctx, uint8_t*) { ctx.f1.f64 = 1.0; }

// The image's constants the classes read, planted with ordinary values (the sine table is real).
constexpr std::pair<uint32_t, float> kConstants[] = {
    {0x82005390, 0.0f},   {0x82005388, 1.0f},   {0x8200538C, 2.0f},   {0x820056A8, 0.5f},
    {0x8200FD18, 0.25f},  {0x8200F4A4, 3.0f},   {0x82005DB8, 1.0f},   {0x82009F18, 1 / 32768.0f},
    {0x820099AC, 0.5f},   {0x8200F510, 2.0f},   {0x820092EC, 0.25f},  {0x8200FAA0, 1.0f},
    {0x820056A4, 0.125f}, {0x8200940C, 2.0f},   {0x8200FAA4, 4.0f},   {0x8200F400, 0.5f},
    {0x8200F4A8, 1.0f},   {0x82009198, 0.25f},  {0x82005DA8, 0.75f},  {0x8200FAA8, 1.0f},
    {0x8200FA98, 128.0f}, {0x8200F478, 2.0f},   {0x8200F414, 0.75f},  {0x8200F41C, 0.25f},
    {0x8200FB7C, 0.5f},   {0x8200FB78, 0.25f},  {0x8200938C, 1.0f},   {0x8200FA90, 512.0f},
    {0x8200FBA4, 0.3f},   {0x8200FBA0, 0.5f},   {0x820091D4, 9.0f},   {0x82009D88, 9.0f},
    {0x82005DD0, 1.0f},   {0x8200FBB4, 0.5f},   {0x8200FBB0, 2.0f},   {0x8200FBB8, 1.0f},
    {0x82005D9C, 2.0f},   {0x82005DBC, -1.0f},  {0x8200F470, 0.25f},  {0x8200FBAC, 0.5f},
    {0x8200FBA8, 2.0f},   {0x8200F464, 1.0f},   {0x8200F4F8, 0.5f},   {0x82009A80, 12.0f},
};

class PuffBurstWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  PuffBurstWorld() {
    uint8_t* base = guest_.base();
    for (const uint32_t a : {0x821EC988u, 0x821E9618u, 0x821EB488u, 0x821E1988u, 0x82102528u,
                             0x820FFBE0u}) {
      vdk::runtime::WriteFunctionTable(base, a, &NoOp);
    }
    vdk::runtime::WriteFunctionTable(base, 0x821ECA50, &RenderAlpha);
    for (const ClassTable& c : kClasses) support::PlantClassMethodTables({c.vtable});
    for (const auto& [address, value] : kConstants) PutFloat(address, value);
    support::PlantSineTable(kSineTable,
                            [](uint32_t i) { return std::sin(6.283185307179586 * i / 512.0); });
  }

  void Run(const uint8_t* data, size_t size) {
    support::Input in{data, size};
    auto byte = [&] { return in.Byte(); };
    auto word = [&] { return in.Word(); };
    auto real = [&] { return in.Real(); };
    Reset(byte());
    for (int step = 0; step < 96 && in.More(); ++step) {
      const uint8_t op = byte();
      switch (op % 7) {
        case 0:
        case 1: {
          const uint32_t id = kClasses[byte() % 3].id;
          for (uint32_t i = 0; i < 3; ++i) PutFloat(kPosition + 4 * i, real());
          for (uint32_t i = 0; i < 3; ++i) PutFloat(kSecond + 4 * i, real());
          fx::kCreateEffectBehaviour(id, kPosition, kSecond, word(), 0, 0, 0, 0, real(), 0.0f);
          break;
        }
        case 2:
          Put32(kFrameCounter, U32(kFrameCounter) + 1);
          fx::kUpdateEffectBehaviours();
          break;
        case 3:
          fx::kDrawEffectBehaviours(word());
          break;
        case 4:
          fx::kReapFinishedEffectBehaviours();
          break;
        case 5: {  // any word anywhere inside a live object of these classes
          const uint32_t object = LiveObject(byte());
          if (object == 0) break;
          const uint32_t size_of = SizeOf(object);
          const uint32_t offset = (word() % (size_of / 4)) * 4;
          if (offset >= 4) Put32(object + offset, word());
          break;
        }
        default:
          PutFloat((op & 0x10) != 0 ? kFrameDelta : kFramePeriod, real());
          break;
      }
      FuzzCheck(heap::CheckEffectHeap().empty(), "the effect heap's invariant holds");
    }
    fx::kDestroyAllEffectBehaviours();
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  static uint32_t SizeOf(uint32_t object) {
    for (const ClassTable& c : kClasses) {
      if (U32(object) == c.vtable) return c.size;
    }
    return 4;
  }
  // The object of a table slot whose class is one of these (0 when none).
  static uint32_t LiveObject(uint8_t pick) {
    std::vector<uint32_t> objects;
    for (uint32_t i = 0; i < 64; ++i) {
      const uint32_t h = U32(kTable + 4 * i);
      const uint32_t object = h == 0 ? 0 : heap::ResolveEffectHandle(h);
      if (object != 0 && SizeOf(object) > 4) objects.push_back(object);
    }
    return objects.empty() ? 0 : objects[pick % objects.size()];
  }
  static void Reset(uint8_t mode) {
    heap::SetEffectHeapMovingMode((mode & 1) != 0);
    heap::ResetEffectHeap();
    support::ClearBehaviourTable();
    for (uint32_t w = 0x8288D5B4; w <= 0x8288D664; w += 4) Put32(w, 0);
    vdk::guest::At<vdk::be_u8>(0x8288B3E4) = (mode & 2) != 0 ? 1 : 0;
    PutFloat(kFrameDelta, 1 / 30.0f);
    PutFloat(kFramePeriod, 1 / 60.0f);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<PuffBurstWorld>(data, size);
}
