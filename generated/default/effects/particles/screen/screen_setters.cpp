// The setters and resets of the screen sprites, gauges and surfaces.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/particles/core_internal.h"
#include "effects/particles/screen/screen_api.h"
#include "resource/image/image_api.h"

namespace tavo::effects::particles {
namespace {

using vdk::GuestPtr;
using vdk::be_f32;
using vdk::be_u32;

// The byte a view of the effect forms stores (the script forms' view 0).
constexpr uint8_t kAnyView = 0xFF;

// A script's 1-based view number as the stored byte.
uint8_t ViewByte(int32_t view) { return static_cast<uint8_t>(static_cast<uint32_t>(view) - 1u); }

// A float slot number of the effect forms, truncated as the console does.
uint32_t SlotFromFloat(float slot) {
  // 7.9 gives slot 7, and -0.5 gives slot 0. -1.0 becomes 0xFFFFFFFF once unsigned, so the
  // callers' single upper-bound check also rejects negative slots.
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(slot));
}

// A float the guest only moves, copied as its word.
void CopyWord(be_f32& destination, uint32_t source) {
  // The source is a guest address, not a value. Its bits arrive unchanged, with no float
  // arithmetic in between.
  CopyWords(vdk::guest::AddressOf(&destination), source);
}

// Corners, third value (0.0 given: 1.0) and material: the stores every sprite form shares.
void WriteSpriteFrame(GuestPtr<ScreenSprite> sprite, uint32_t corner0, uint32_t corner1,
                      uint32_t material) {
  // corner0 must point to three readable floats (x, y, third value), corner1 to at least two.
  CopyWord(sprite->x0, corner0);
  CopyWord(sprite->y0, corner0 + 4);
  CopyWord(sprite->x1, corner1);
  CopyWord(sprite->y1, corner1 + 4);
  const GuestPtr<be_f32> third{corner0 + 8};
  // Negative zero compares equal to 0.0 and also becomes 1.0; a NaN does not, and is copied as it
  // is.
  if (*third == 0.0f) {
    sprite->depth = 1.0f;
  } else {
    CopyWord(sprite->depth, corner0 + 8);
  }
  sprite->material = material;
}

// Takes the rectangle corner by corner: u and v of the first corner, then u and v of the second.
void WriteTextureRect(GuestPtr<ScreenSprite> sprite, float tu0, float tv0, float tu1, float tv1) {
  sprite->tu0 = tu0;
  sprite->tv0 = tv0;
  sprite->tu1 = tu1;
  sprite->tv1 = tv1;
}

// PlaceScreenSprite and PlaceScreenSpriteUV: everything but the texture rectangle.
GuestPtr<ScreenSprite> PlaceSprite(uint32_t p, uint32_t q, uint32_t material, float slot) {
  const uint32_t index = SlotFromFloat(slot);
  // The check comes before the record address is formed, so a bad slot writes nothing. The null
  // pointer tells the caller to stop.
  if (index >= kEffectSlotCount) return GuestPtr<ScreenSprite>{0};
  const GuestPtr<ScreenSprite> sprite = kEffectSlotRecords + index;
  WriteSpriteFrame(sprite, p, q, material);
  // The alpha follows the two corner floats in q. Truncation turns 254.9 into 254, and 0.7 into 0,
  // which hides the sprite.
  sprite->alpha = vdk::ppc::ConvertToInt32TowardZero(*GuestPtr<be_f32>(q + 8));
  sprite->view = kAnyView;
  // The record still holds its previous texture rectangle at this point; the caller has to write a
  // new one.
  return sprite;
}

// Hides a placed sprite whose bottom edge lies above the screen (a NaN keeps the alpha).
void HideAboveScreen(GuestPtr<ScreenSprite> sprite) {
  // The test is strict, so a y1 of exactly 0 stays visible. It must follow PlaceSprite, which
  // writes both y1 and the alpha.
  if (sprite->y1 < 0.0f) sprite->alpha = 0;
}

// Reads two floats from each address. In the effect form a third float follows each pair, and
// PlaceScreenGauge fetches those itself.
void WriteGaugeCorners(GuestPtr<ScreenGauge> gauge, uint32_t corner0, uint32_t corner1) {
  CopyWord(gauge->x0, corner0);
  CopyWord(gauge->y0, corner0 + 4);
  CopyWord(gauge->x1, corner1);
  CopyWord(gauge->y1, corner1 + 4);
}

}  // namespace

void ClearEffectSlotRecords() {
  vdk::guest::Enter(kClearEffectSlotRecords);
  // Clearing the alpha is enough, since the draw pass skips sprites whose alpha is not above 0.
  // Corners, materials and views stay behind until a setter overwrites them.
  for (uint32_t i = 0; i < kEffectSlotCount; ++i) kEffectSlotRecords[i].alpha = 0;
}
VDK_GUEST_FUNCTION(kClearEffectSlotRecords, ClearEffectSlotRecords);

void SetScreenGauge(int32_t view, int32_t slot, uint32_t corner0, uint32_t corner1,
                    float fraction, float alpha, int32_t background, int32_t fill) {
  vdk::guest::Enter(kSetEffectSlotA);
  // The unsigned cast turns -1 into 4294967295, so one comparison rejects negative slots as well
  // as those past the end.
  if (static_cast<uint32_t>(slot) >= kScreenGaugeCount) return;
  const GuestPtr<ScreenGauge> gauge = kScreenGaugeTable + static_cast<uint32_t>(slot);
  WriteGaugeCorners(gauge, corner0, corner1);
  gauge->background_material = static_cast<uint32_t>(background);
  gauge->fill_material = static_cast<uint32_t>(fill);
  // The fraction is stored without clamping; the draw pass derives the split point from it.
  gauge->fill = fraction;
  gauge->alpha = vdk::ppc::ConvertToInt32TowardZero(alpha);
  // View 1 is stored as 0, view 2 as 1, and view 0 wraps to 0xFF.
  gauge->view = ViewByte(view);
}
VDK_GUEST_FUNCTION(kSetEffectSlotA, SetScreenGauge);

void PlaceScreenGauge(uint32_t p, uint32_t q, uint32_t /*unused*/, uint32_t background,
                      uint32_t fill, float slot) {
  vdk::guest::Enter(kEmitEffect120);
  const uint32_t index = SlotFromFloat(slot);
  if (index >= kScreenGaugeCount) return;
  const GuestPtr<ScreenGauge> gauge = kScreenGaugeTable + index;
  WriteGaugeCorners(gauge, p, q);
  // The third float of p is the fraction and the third of q the alpha. The fraction is copied as a
  // word, while the alpha is truncated to an integer.
  CopyWord(gauge->fill, p + 8);
  gauge->alpha = vdk::ppc::ConvertToInt32TowardZero(*GuestPtr<be_f32>(q + 8));
  gauge->view = kAnyView;
  gauge->background_material = background;
  gauge->fill_material = fill;
}
VDK_GUEST_FUNCTION(kEmitEffect120, PlaceScreenGauge);

void SetScreenSprite(int32_t view, int32_t slot, uint32_t corner0, uint32_t corner1, float alpha,
                     int32_t material) {
  vdk::guest::Enter(kSetEffectSlotB);
  // A rejected slot returns before the parameter block is looked at, so an armed block stays armed
  // for the next accepted call.
  if (static_cast<uint32_t>(slot) >= kEffectSlotCount) return;
  const GuestPtr<ScreenSprite> sprite = kEffectSlotRecords + static_cast<uint32_t>(slot);
  WriteSpriteFrame(sprite, corner0, corner1, static_cast<uint32_t>(material));
  sprite->alpha = vdk::ppc::ConvertToInt32TowardZero(alpha);
  sprite->view = ViewByte(view);
  // Arming lasts for one sprite: the flag is cleared once the rectangle is taken, and later
  // sprites get the whole texture until it is set again.
  if (*kEmitterParamsSet != 0) {
    // The armed parameter block gives this one sprite its texture rectangle.
    const GuestPtr<SpawnOverrideParams> params = kEmitterParams;
    sprite->tu0 = params->a.x;
    sprite->tv0 = params->a.y;
    sprite->tu1 = params->b.x;
    sprite->tv1 = params->b.y;
    *kEmitterParamsSet = 0;
  } else {
    // Written on each unarmed call, so a rectangle left by an earlier use of the slot cannot carry
    // over.
    WriteTextureRect(sprite, 0.0f, 0.0f, 1.0f, 1.0f);
  }
}
VDK_GUEST_FUNCTION(kSetEffectSlotB, SetScreenSprite);

void PlaceScreenSprite(uint32_t p, uint32_t q, uint32_t /*unused*/, uint32_t material,
                       float slot) {
  vdk::guest::Enter(kEmitEffect125);
  const GuestPtr<ScreenSprite> sprite = PlaceSprite(p, q, material, slot);
  // A null address means the slot was out of range and nothing was written.
  if (sprite.address() == 0) return;
  WriteTextureRect(sprite, 0.0f, 0.0f, 1.0f, 1.0f);
  HideAboveScreen(sprite);
}
VDK_GUEST_FUNCTION(kEmitEffect125, PlaceScreenSprite);

void PlaceScreenSpriteUV(uint32_t p, uint32_t q, uint32_t /*unused*/, uint32_t material,
                         uint32_t first, uint32_t second, float slot) {
  vdk::guest::Enter(kEmitEffect125Override);
  const GuestPtr<ScreenSprite> sprite = PlaceSprite(p, q, material, slot);
  if (sprite.address() == 0) return;
  // first and second are guest addresses of (u, v) pairs. The rectangle comes from the arguments
  // alone; the armed parameter block is neither read nor disarmed here.
  CopyWord(sprite->tu0, first);
  CopyWord(sprite->tv0, first + 4);
  CopyWord(sprite->tu1, second);
  CopyWord(sprite->tv1, second + 4);
  HideAboveScreen(sprite);
}
VDK_GUEST_FUNCTION(kEmitEffect125Override, PlaceScreenSpriteUV);

void SetScreenSurface(int32_t view, uint32_t slot, uint32_t corner0, uint32_t corner1,
                      uint32_t handle, uint32_t word1, uint32_t word2) {
  vdk::guest::Enter(kSetEffectImage);
  if (slot >= kScreenRectCount) return;
  const GuestPtr<ScreenRectEntry> surface = kScreenRectEntries + slot;
  // The old handle has to be released before the new one is stored, because the slot's reference
  // to it is overwritten below. An empty slot has nothing to release.
  if (surface->handle != 0u) {
    // The call receives the address of the handle field, not the handle, so the new handle is
    // stored only afterwards.
    resource::image::kClearSurfaceHandle(surface.Field(&ScreenRectEntry::handle));
  }
  CopyWord(surface->x0, corner0);
  CopyWord(surface->y0, corner0 + 4);
  CopyWord(surface->x1, corner1);
  CopyWord(surface->y1, corner1 + 4);
  surface->word_a = word1;
  surface->word_b = word2;
  surface->handle = handle;
  surface->view = ViewByte(view);
}
VDK_GUEST_FUNCTION(kSetEffectImage, SetScreenSurface);

void ResetScreenGauges() {
  vdk::guest::Enter<"ResetScreenGauges">();
  for (uint32_t i = 0; i < kScreenGaugeCount; ++i) {
    // The alpha of 0 hides the gauge, and the fraction is emptied with it. Corners, materials and
    // view keep their old values.
    kScreenGaugeTable[i].alpha = 0;
    kScreenGaugeTable[i].fill = 0.0f;
  }
}

void ReleaseScreenSurfaces() {
  vdk::guest::Enter<"ReleaseScreenSurfaces">();
  for (uint32_t i = 0; i < kScreenRectCount; ++i) {
    const GuestPtr<ScreenRectEntry> surface = kScreenRectEntries + i;
    // With the keep flag set, the slots forget their handles without releasing them, so whoever
    // set the flag must still hold them elsewhere. The flag is cleared only after the loop, so it
    // covers every slot of this one call.
    if (*kSurfaceKeepFlag == 0 && surface->handle != 0u) {
      resource::image::kClearSurfaceHandle(surface.Field(&ScreenRectEntry::handle));
    }
    // Zeroing marks the slot empty: the surface pass skips it, and the next SetScreenSurface on it
    // finds no old handle to release.
    surface->handle = 0;
  }
  *kSurfaceKeepFlag = 0;
}

}  // namespace tavo::effects::particles
