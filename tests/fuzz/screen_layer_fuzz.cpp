// The screen layer and the decals as scripts and effects may drive them: any slot numbers (as
// integers and as floats, NaN and infinities included), views, corners, alphas, fractions, handles
// and decal counts, then the per-view passes. The renderer's routines and the calls into other
// code answer without effect. Nothing may be written outside the four tables and the words the
// code owns (guard words around the tables are checked), and the process heap stays intact.
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/particles/decals/decals_api.h"
#include "effects/particles/emitters/shared/screen_handlers.h"
#include "effects/particles/particles_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "resource/image/image_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace particles = tavo::effects::particles;
namespace passes = tavo::render::passes;

// Four vectors, 64 bytes in all, which fill 0x82950000 to 0x8295003F and so stay clear of the view
// at 0x82951000.
constexpr uint32_t kVectors = 0x82950000;  // the input's vectors, 16 bytes each
constexpr uint32_t kView = 0x82951000;
// Guard words just outside the tables (gauges, decals, sprites and surfaces lie back to back).
constexpr uint32_t kGuardBelow = 0x82C191B0;
// Each guard is four words. The lower one ends at 0x82C191C0, so the tables take the 0x4380 bytes
// from there up to this address; a table that changes size or place needs both addresses moved.
constexpr uint32_t kGuardAbove = 0x82C1D540;
// A stray write shows only if it leaves some other value than this in a guard word.
constexpr uint32_t kGuardPattern = 0x5A5A5A5A;

void SetAlpha(double) {}
// Echoes the material number, so the texture a caller gets varies with the input and is 0 for
// material 0.
uint32_t Texture(uint32_t m) { return m; }
void Sprite(uint32_t, float, float, float, float, float, float, float, float, uint32_t) {}
void Rect(uint32_t, float, float, float, float, uint32_t) {}
void Nothing() {}
void Word(uint32_t) {}
// Leaves the handle word as it was, so a caller that reads it again finds the old value.
void Cell(vdk::GuestPtr<vdk::be_u32>) {}
void ImageHook(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
uint32_t Quad(uint32_t, uint32_t, float, float, uint32_t, int64_t, uint32_t, uint32_t) {
  return 0;
}
void Cross(uint32_t out, uint32_t a, uint32_t b) {
  const auto f = [](uint32_t address) -> float { return vdk::guest::At<vdk::be_f32>(address); };
  const float ax = f(a), ay = f(a + 4), az = f(a + 8), bx = f(b), by = f(b + 4), bz = f(b + 8);
  vdk::guest::At<vdk::be_f32>(out) = ay * bz - az * by;
  vdk::guest::At<vdk::be_f32>(out + 4) = az * bx - ax * bz;
  vdk::guest::At<vdk::be_f32>(out + 8) = ax * by - ay * bx;
}

using tavo::fuzz::Bind;

class ScreenLayerWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  ScreenLayerWorld() {
    uint8_t* base = guest_.base();
    Bind<&SetAlpha>(base, passes::kSetRenderAlpha.kAddress);
    Bind<&Texture>(base, tavo::render::geometry::kUpdateMaterialAndGetTexture.kAddress);
    Bind<&Sprite>(base, passes::kDrawScreenSprite.kAddress);
    Bind<&Rect>(base, passes::kDrawScreenRect.kAddress);
    Bind<&Nothing>(base, passes::kDrawScreenGaugeA.kAddress);
    Bind<&Nothing>(base, passes::kDrawScreenGaugeB.kAddress);
    Bind<&Word>(base, tavo::effects::behaviours::kDrawComboOverlay.kAddress);
    Bind<&Cell>(base, tavo::resource::image::kClearSurfaceHandle.kAddress);
    Bind<&ImageHook>(base, tavo::render::geometry::kEmptyImageHook.kAddress);
    Bind<&Quad>(base, passes::kDrawMaterialOrientedQuad.kAddress);
    Bind<&Cross>(base, particles::kEffectCrossProduct.kAddress);
  }

  void Run(const uint8_t* data, size_t size) {
    size_t at = 0;
    // Past the end of the input this gives 0, so a step that starts on the last byte still gets
    // all its arguments.
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    // The first byte becomes the highest: 01 02 03 04 gives 0x01020304.
    auto word = [&]() -> uint32_t {
      uint32_t w = 0;
      for (int k = 0; k < 4; ++k) w = (w << 8) | byte();
      return w;
    };
    // Copies the bits and converts nothing, so every float pattern can occur: 7F C0 00 00 is a
    // NaN, FF 80 00 00 is minus infinity.
    auto real = [&]() -> float {
      const uint32_t w = word();
      float f;
      std::memcpy(&f, &w, 4);
      return f;
    };
    for (uint32_t k = 0; k < 4; ++k) {
      vdk::guest::At<vdk::be_u32>(kGuardBelow + 4 * k) = kGuardPattern;
      vdk::guest::At<vdk::be_u32>(kGuardAbove + 4 * k) = kGuardPattern;
    }
    *particles::kSpriteInsertIndex = 0xFFFFFFFF;  // the viewport insert is another subsystem's
    // Uses up the first 64 bytes of the input. An input no longer than that runs no step at all.
    for (uint32_t v = 0; v < 4 * 16; v += 4) vdk::guest::At<vdk::be_f32>(kVectors + v) = real();
    const uint32_t a = kVectors, b = kVectors + 16, c = kVectors + 32, d = kVectors + 48;
    for (int step = 0; step < 24 && at < size; ++step) {
      // The remainder maps every byte to a case, so 29 picks case 1. A new case needs the divisor
      // raised with it.
      switch (byte() % 14) {
        // The casts make slot numbers signed, so 0xFFFFFFFF arrives as -1.
        case 0: particles::kSetEffectSlotB(static_cast<int32_t>(word()), static_cast<int32_t>(word()), a, b, real(), static_cast<int32_t>(word())); break;
        case 1: particles::kEmitEffect125(a, b, 0, word(), real()); break;
        case 2: particles::kEmitEffect125Override(a, b, 0, word(), c, d, real()); break;
        case 3: particles::kSetEffectSlotA(static_cast<int32_t>(word()), static_cast<int32_t>(word()), a, b, real(), real(), static_cast<int32_t>(word()), static_cast<int32_t>(word())); break;
        case 4: particles::kEmitEffect120(a, b, 0, word(), word(), real()); break;
        case 5: particles::kSetEffectImage(static_cast<int32_t>(word()), word(), a, b, word(), word(), word()); break;
        case 6: particles::kClearEffectSlotRecords(); break;
        case 7: particles::ResetScreenGauges(); particles::ReleaseScreenSurfaces(); break;
        // The view number can be 0 to 255 and is set before both draws, so they start from the
        // same one.
        case 8:
          *particles::kCurrentViewNumber = byte();
          particles::kDrawScreenSpriteList(kView);
          particles::DrawScreenGauges(kView);
          break;
        case 9: particles::kDrawScreenRectList(kView); break;
        // The fourth argument carries its word in the upper half, with the lower 32 bits zero.
        case 10: {
          const uint64_t xy = (uint64_t{word()} << 32) | word();
          particles::kEmitEffect4608(a, b, xy, uint64_t{word()} << 32, word());
          break;
        }
        // The count is not limited here, and it stays set for the steps that follow.
        case 11: *particles::kFadeEffectCount = word(); break;
        case 12: *particles::kEffectFrameDelta = real(); particles::kUpdateEffectLists(); break;
        case 13: particles::kDrawFadeEffectList(kView); break;
      }
    }
    // Checked once after all steps, so a failure does not tell which step wrote there.
    for (uint32_t k = 0; k < 4; ++k) {
      FuzzCheck(vdk::guest::At<vdk::be_u32>(kGuardBelow + 4 * k) == kGuardPattern,
                "nothing written below the gauges");
      FuzzCheck(vdk::guest::At<vdk::be_u32>(kGuardAbove + 4 * k) == kGuardPattern,
                "nothing written above the surfaces");
    }
    checks_.AfterRun(*vdk::heap::ProcessHeap());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<ScreenLayerWorld>(data, size);
}
