// The screen layer: the setters of the screen sprites (effect slot records), gauges and surfaces,
// their resets, and the per-view passes that draw them.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "effects/particles/particles_records.h"
#include "placed_globals.h"

namespace tavo::effects::particles {

// ---- Setters. View numbers of the script forms are 1-based (view 0 stores 0xFF); the effect
// forms take the slot as a float, truncated, and store 0xFF. A slot outside its table (a NaN or
// huge float included) is ignored.

// All 200 sprites hidden (alpha 0). Also ClearScreenSprites.
inline constexpr vdk::guest::Entry<0x8218A368, void()> kClearEffectSlotRecords;
inline constexpr auto kClearScreenSprites = kClearEffectSlotRecords;

// The script form of the gauge setter: view, gauge, corners (two floats each), r7 and r8
// unread, background in r9, fill in r10, fraction, alpha. Also SetScreenGauge.
inline constexpr vdk::guest::Entry<0x8218A3F8,
                                   void(int32_t a, int32_t slot, uint32_t v1, uint32_t v2, float f1,
                                        float f2, int32_t c, int32_t d)>
    kSetEffectSlotA;
inline constexpr auto kSetScreenGauge = kSetEffectSlotA;
// The script form of the sprite setter: view, sprite, corner0 (three floats), corner1 (two), r7
// unread, material in r8, alpha. It takes the armed emitter parameter block's texture rectangle
// once. Also SetScreenSprite and WriteOverlayQuad (the screen-quad form: view number, quad slot,
// corner A, corner B, size, sprite).
inline constexpr vdk::guest::Entry<0x8218A520, void(int32_t a, int32_t slot, uint32_t v1,
                                                    uint32_t v2, float f, int32_t b)>
    kSetEffectSlotB;
inline constexpr auto kSetScreenSprite = kSetEffectSlotB;
inline constexpr auto kWriteOverlayQuad = kSetEffectSlotB;

// The effect form of the gauge setter: p = (x0, y0, fraction), q = (x1, y1, alpha), r5 unread,
// background in r6, fill in r7, gauge number. Also PlaceScreenGauge.
inline constexpr vdk::guest::Entry<0x8218A490,
                                   void(uint32_t p, uint32_t q, uint32_t unused,
                                        uint32_t background, uint32_t fill, float slot)>
    kEmitEffect120;
inline constexpr auto kPlaceScreenGauge = kEmitEffect120;
// The effect forms of the sprite setter: p = (x0, y0, third value), q = (x1, y1, alpha), r5
// unread, material in r6, sprite number; the second with the texture rectangle's corners (two
// floats each) in r7 and r8. A sprite whose y1 is below 0 is hidden. Also PlaceScreenSprite and
// PlaceScreenSpriteUV.
inline constexpr vdk::guest::Entry<0x8218A660, void(uint32_t p, uint32_t q, uint32_t unused,
                                                    uint32_t material, float slot)>
    kEmitEffect125;
inline constexpr auto kPlaceScreenSprite = kEmitEffect125;
inline constexpr vdk::guest::Entry<0x8218A740,
                                   void(uint32_t p, uint32_t q, uint32_t unused,
                                        uint32_t material, uint32_t first, uint32_t second,
                                        float slot)>
    kEmitEffect125Override;
inline constexpr auto kPlaceScreenSpriteUV = kEmitEffect125Override;
// The surface setter: view, slot, corners (two floats each), handle, two words passed on. The
// slot's old handle is released first. Also SetScreenSurface.
inline constexpr vdk::guest::Entry<0x8218A838,
                                   void(int32_t view, uint32_t slot, uint32_t corner0,
                                        uint32_t corner1, uint32_t handle, uint32_t word1,
                                        uint32_t word2)>
    kSetEffectImage;
inline constexpr auto kSetScreenSurface = kSetEffectImage;

// All 40 gauges hidden with a fraction of 0.
void ResetScreenGauges();
// Every surface handle released (unless the keep flag is set) and cleared; the flag cleared.
void ReleaseScreenSurfaces();
// Set by the level code to keep the surfaces' handles through the next release.
inline constexpr vdk::GuestPtr<vdk::be_u8> kSurfaceKeepFlag{placed::kScreenSurfaceKeepFlag.first};

// ---- The passes

// The screen layer of one view: sprites and gauges (not while paused and held), the full-screen
// overlay, the overlay slots. Also RunScreenLayerPass.
inline constexpr vdk::guest::Entry<0x8218C0E0, void(uint32_t view)> kRunScreenEffectPassA;
inline constexpr auto kRunScreenLayerPass = kRunScreenEffectPassA;
// The sprites of the current view from 199 down to 0, then the two screen gauges of the renderer
// and the combo display. Also DrawScreenSprites.
inline constexpr vdk::guest::Entry<0x8218A8F8, void(uint32_t view)> kDrawScreenSpriteList;
inline constexpr auto kDrawScreenSprites = kDrawScreenSpriteList;
// The gauges of the current view (step 2 of the layer pass).
void DrawScreenGauges(uint32_t view);
// The surfaces of the current view handed to the image hook (which ignores them). Also
// DrawScreenSurfaces and RunScreenEffectPassB.
inline constexpr vdk::guest::Entry<0x8218AA20, void(uint32_t view)> kDrawScreenRectList;
inline constexpr auto kDrawScreenSurfaces = kDrawScreenRectList;
inline constexpr auto kRunScreenEffectPassB = kDrawScreenRectList;

// Globals of the layer pass that no image address is known for: the sprite around which the
// viewport insert runs (set by a script built-in), the renderer's texture word for the sprite
// being drawn, and the full-screen overlay's inputs kept by other subsystems.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSpriteInsertIndex{placed::kScreenSpriteInsertIndex.first};
inline constexpr vdk::GuestPtr<vdk::be_u32> kCurrentSpriteTexture{placed::kScreenSpriteTextureWord.first};
inline constexpr vdk::GuestPtr<vdk::be_u32> kOverlayMaterial{placed::kScreenOverlayInputs.first};
inline constexpr vdk::GuestPtr<vdk::be_s32> kOverlayGateA{placed::kScreenOverlayInputs.first + 4};
inline constexpr vdk::GuestPtr<vdk::be_s32> kOverlayGateB{placed::kScreenOverlayInputs.first + 8};
inline constexpr vdk::GuestPtr<vdk::be_u32> kOverlaySlotForOverlay{placed::kScreenOverlayInputs.first + 12};
// 1 while an effects or screen pass draws. Also EffectsDrawFlag.
inline constexpr auto kEffectsDrawFlag = kParticlePassActive;

}  // namespace tavo::effects::particles
