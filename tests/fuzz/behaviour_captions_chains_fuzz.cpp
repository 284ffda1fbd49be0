// The caption (id 34), the focus quad (id 33) and the segment chain (id 999) as requests may make
// them: any position, second vector, float (NaN, infinities, huge values), spawn extras and caption
// text (up to the 7 characters its 8-byte buffer holds before the next globals), then frames of the registry (update, draw, reap), the render passes'
// caption entry, triggers and the destruction of all. The classes, the factory and the registry are
// the real ones on the real effect heap, in its moving mode for half the inputs; the heap's
// invariant is checked after every step and the caption's 12-byte part and its length word after
// every frame. Routines outside the behaviours are stand-ins; the segment quad's start checks that
// it gets a live object, and the lead effect's stand-in allocates to move the heap.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "behaviour_class_fuzz_support.h"
#include "effects/behaviours/behaviours_api.h"
#include "effects/behaviours/caption/caption_api.h"
#include "effects/behaviours/focus_quad/focus_quad_api.h"
#include "effects/behaviours/segment_chain/segment_chain_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"

namespace {

namespace support = tavo::fuzz::behaviour_classes;
using namespace support;

constexpr uint32_t kTable = support::kBehaviourTable;
constexpr uint32_t kTextBuffer = 0x82837ED0;
constexpr uint32_t kFormat = 0x8200FC74;
constexpr uint32_t kExtrasFlag = 0x8288B3E4;
constexpr uint32_t kExtrasWord = 0x8288B3EC;
constexpr uint32_t kExtras = 0x82C1D550;
// Arguments, the view, the camera and the label lie outside the effect heap.
constexpr uint32_t kMaterial = 0x82420030;
constexpr uint32_t kView = 0x82420100;
constexpr uint32_t kCameraSlot = 0x82420200;
constexpr uint32_t kCamera = 0x82420300;
constexpr uint32_t kTarget = 0x82420400;
constexpr uint32_t kLabel = 0x82420500;

std::vector<uint32_t> g_spawned_blocks;
bool g_lead_allocates = false;

void SegmentStartStandIn(vdk::PPCContext& ctx, uint8_t*) {
  FuzzCheck(IsLiveObject(ctx.r3.u32), "a segment's start gets a live object");
}
void LeadEffectStandIn(vdk::PPCContext&, uint8_t*) {
  if (g_lead_allocates && g_spawned_blocks.size() < 8) {
    g_spawned_blocks.push_back(heap::AllocEffectObject(32));
  }
}
void ReturnZero(vdk::PPCContext& ctx, uint8_t*) {
  ctx.r3.u64 = 0;
  ctx.f1.f64 = 0.0;
}
void ReturnLabel(vdk::PPCContext& ctx, uint8_t*) { ctx.r3.u64 = kLabel; }
void MeasureStandIn(vdk::PPCContext& ctx, uint8_t*) {
  PutFloat(ctx.r4.u32, 10.0f);
  PutFloat(ctx.r5.u32, 20.0f);
}

// Routines outside the behaviours that the three classes and the registry call.
constexpr uint32_t kSilent[] = {
    0x821C1720, 0x8221C470, 0x8218A0A8, 0x8221E080, 0x82140468, 0x82140688, 0x821EC988,
    0x821E7808, 0x821E7878, 0x821EA0C8, 0x821EA3F8, 0x821E86A0, 0x821D3920, 0x821E1988,
    0x82225C00, 0x82225ED8, 0x821ECA50, 0x82102528, 0x820FFBE0};

class BehaviourCaptionsChainsWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  BehaviourCaptionsChainsWorld() {
    uint8_t* base = guest_.base();
    for (uint32_t a : kSilent) vdk::runtime::WriteFunctionTable(base, a, &ReturnZero);
    vdk::runtime::WriteFunctionTable(base, 0x8219B678, &SegmentStartStandIn);
    vdk::runtime::WriteFunctionTable(base, 0x821949C0, &LeadEffectStandIn);
    vdk::runtime::WriteFunctionTable(base, 0x82133348, &ReturnLabel);
    vdk::runtime::WriteFunctionTable(base, 0x82226768, &MeasureStandIn);
    // The three classes' method tables as the image holds them.
    support::PlantClassMethodTables({0x8200FC40, 0x8200FC60, 0x8200FC80});
    PutFloat(0x82005388, 1.0f);
    PutFloat(0x82005390, 0.0f);
    PutFloat(0x8200538C, 2.0f);
    PutFloat(0x820056A8, 0.5f);
    PutFloat(0x8200FBD0, 0.25f);
    PutFloat(0x82009F18, 1.0f / 32768.0f);
    PutFloat(0x82005D9C, 0.375f);
    PutFloat(0x82005DBC, -1.0f);
    PutFloat(0x8200FC5C, 0.999f);
    PutFloat(0x8200FC58, -0.999f);
    const char format[] = "Note: %s";
    for (uint32_t i = 0; i < sizeof format; ++i)
      vdk::guest::At<vdk::be_u8>(kFormat + i) = static_cast<uint8_t>(format[i]);
    const char label[] = "Label";
    for (uint32_t i = 0; i < sizeof label; ++i)
      vdk::guest::At<vdk::be_u8>(kLabel + i) = static_cast<uint8_t>(label[i]);
    Put32(kView + 104, kCameraSlot);
    Put32(kCameraSlot, kCamera);
    Put32(kTarget + 12, 480);
  }

  void Run(const uint8_t* data, size_t size) {
    support::Input in{data, size};
    auto byte = [&] { return in.Byte(); };
    auto word = [&] { return in.Word(); };
    auto number = [&]() -> float {
      const uint8_t kind = byte();
      if (kind < 192) return static_cast<float>(static_cast<int8_t>(byte())) / 4.0f;
      const uint32_t bits = word();
      float value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    };
    auto vector = [&](uint32_t address) {
      for (int i = 0; i < 3; ++i) PutFloat(address + 4 * i, number());
    };
    Reset(byte());
    for (int step = 0; step < 48 && in.More(); ++step) {
      const uint8_t op = byte();
      vdk::guest::At<vdk::be_u8>(kExtrasFlag) = (op & 0x80) != 0 ? 1 : 0;
      if ((op & 0x80) != 0) {
        PutFloat(kExtras, number());
        PutFloat(kExtras + 4, number());
        PutFloat(kExtras + 28, number());
        Put32(kExtrasWord, kMaterial);
      }
      switch (op % 8) {
        case 0:
          SetCaption(byte, byte() % 8);  // the buffer holds 8 bytes before other globals
          [[fallthrough]];
        case 1:
          fx::kCreateEffectBehaviour(34, kPosition, kSecond, kMaterial, 0, 0, 0, 0, 0.0f, 0.0f);
          break;
        case 2:
          vector(kPosition);
          vector(kSecond);
          fx::kCreateEffectBehaviour(33, kPosition, kSecond, kMaterial, 0, 0, 0, 0, number(),
                                     0.0f);
          break;
        case 3:
          vector(kPosition);
          if ((byte() & 1) != 0) vector(kSecond);
          fx::kCreateEffectBehaviour(999, kPosition, kSecond, kMaterial, 0, 0, 0, 0, number(),
                                     0.0f);
          break;
        case 4:
          PutFloat(kFrameDelta, number());
          Frame();
          break;
        case 5: {
          const uint32_t h = U32(kTable + 4 * (byte() % 16));
          const uint32_t object = h == 0 ? 0 : heap::ResolveEffectHandle(h);
          // Only the three classes' objects: the segment quads' table is not planted here.
          const uint32_t table = object == 0 ? 0 : U32(object);
          if (table == 0x8200FC40 || table == 0x8200FC60 || table == 0x8200FC80)
            vdk::guest::Method<2, uint32_t(uint32_t)>{}(object);
          break;
        }
        case 6:
          fx::kDrawActiveCaptionText(kTarget);
          break;
        default:
          if ((op & 0x10) != 0) {
            fx::kDestroyAllEffectBehaviours();
          } else {
            Frame();
          }
          break;
      }
      vdk::guest::At<vdk::be_u8>(kExtrasFlag) = 0;
      FuzzCheck(heap::CheckEffectHeap().empty(), "the effect heap's invariant holds");
    }
    fx::kDestroyAllEffectBehaviours();
    for (uint32_t b : g_spawned_blocks) heap::FreeEffectObject(b);
    g_spawned_blocks.clear();
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  template <typename Byte>
  static void SetCaption(Byte& byte, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i) {
      const uint8_t c = byte();
      vdk::guest::At<vdk::be_u8>(kTextBuffer + i) = c == 0 || c == '%' ? 'x' : c;
    }
    vdk::guest::At<vdk::be_u8>(kTextBuffer + length) = 0;
  }

  void Frame() {
    Put32(kFrameCounter, U32(kFrameCounter) + 1);
    fx::kUpdateEffectBehaviours();
    fx::kDrawEffectBehaviours(kView);
    fx::kReapFinishedEffectBehaviours();
    const uint32_t h = U32(0x8288D660);
    const uint32_t caption = h == 0 ? 0 : heap::ResolveEffectHandle(h);
    if (caption != 0) {
      FuzzCheck(U32(caption + 108) <= U32(caption + 104), "revealed within the length");
      bool terminated = false;
      for (uint32_t i = 0; i < 12; ++i) {
        if (vdk::guest::At<vdk::be_u8>(caption + 92 + i) == 0) terminated = true;
      }
      FuzzCheck(terminated, "the caption part ends inside its field");
    }
  }

  void Reset(uint8_t mode) {
    heap::SetEffectHeapMovingMode((mode & 1) != 0);
    g_lead_allocates = (mode & 2) != 0;
    heap::ResetEffectHeap();
    // Slots 64 on hold handles the heap does not know, so a long chain fills the table after a
    // few dozen segments (the heap's moving mode makes every creation move every block).
    for (uint32_t i = 0; i < 2048; ++i) Put32(kTable + 4 * i, i < 64 ? 0 : 0xFFFF0000u + i);
    support::ClearSingletonWords();
    PutFloat(kFrameDelta, 0.5f);
    vdk::guest::At<vdk::be_u8>(kTextBuffer) = 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<BehaviourCaptionsChainsWorld>(data, size);
}
