// Scene render passes: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>


namespace tavo::render::passes {

// ---- Entries the script built-ins call

inline constexpr vdk::guest::Entry<0x821EC950, void(uint32_t vector)> kEmptyPassHookA;
inline constexpr vdk::guest::Entry<0x821EC960, void(int32_t a, int32_t b)> kEmptyPassHookB;
inline constexpr vdk::guest::Entry<0x821EC968, void(uint32_t vector, float f, int32_t n)>
    kEmptyPassHookC;

// ---- The render alpha

inline constexpr vdk::guest::Entry<0x821ECA50, float()> kGetRenderAlpha;
// Clamped and scaled by the render context's convention; kGetRenderAlpha answers the value set.
inline constexpr vdk::guest::Entry<0x821EC988, void(float alpha)> kSetRenderAlpha;


// An empty routine the node drawing calls first.
inline constexpr vdk::guest::Entry<0x821E1978, void(uint32_t node)> kEmptyNodeDrawHook;

// ---- Mesh level colours

// Lights a mesh level's vertices into the work buffer (four floats a vertex).
inline constexpr vdk::guest::Entry<0x821ED2C8, void(uint32_t mesh_level, uint32_t buffer,
                                                    uint32_t flag)>
    kComputeMeshLevelLighting;
// Rebuilds the drawing data of the vertex colours of the record that draws the mesh level.
inline constexpr vdk::guest::Entry<0x821EFB50, void(uint32_t mesh_level)>
    kRefreshMeshLevelColours;

// ---- The material slot tables (200 entries each)

// Every slot of the four tables set to 0 (the first step of every kCreateImmediateBuffers).
inline constexpr vdk::guest::Entry<0x821E3760, void()> kClearMaterialSlotTables;
// The setters take the slot with its top two bits dropped; a slot of 200 and above raises the
// debug break and stores nothing.
inline constexpr vdk::guest::Entry<0x821E37D0, void(int32_t slot, float value)> kSetMaterialSlotA;
// Stores x and y into entry slot of the first and the second float table.
inline constexpr vdk::guest::Entry<0x821E37E8, void(int32_t slot, float x, float y)>
    kSetMaterialSlotBC;
// Stores value into entry slot of the word table.
inline constexpr vdk::guest::Entry<0x821E3808, void(int32_t slot, uint32_t value)>
    kSetMaterialSlotD;
// The slot's entries into stage 0 of the render context's current material (+12 word, the two
// scales) and vertex constants c10..c13 (the stage's offsets, zero, the scales or 1.0 when both
// are 0.0); nothing without a current material.
inline constexpr vdk::guest::Entry<0x821E35E0, void(int32_t slot)> kApplyMaterialSlot;
inline constexpr int32_t kMaterialSlotCount = 200;

// 1 when the device's word +144 has both bits of 0x280, read on the first call with a device
// and kept; the kept value (0 before the first read) otherwise.
uint32_t GetCachedRenderFlagB(uint32_t device);

// ---- The immediate buffers

// Creates the scene passes' shared vertex and index buffers (the first call) and clears the
// material slot tables (every call); run at device start-up and at every level set-up.
inline constexpr vdk::guest::Entry<0x821E79D8, void()> kCreateImmediateBuffers;
// Draws the immediate geometry queued so far, so that what follows may change the view.
inline constexpr vdk::guest::Entry<0x821E1988, void()> kFlushImmediateBatch;

// ---- The material screen quad

// A screen quad's eight floats in pairs: the left and the right x, the top and the bottom y (pixels
// of the view), the right and the left u, and the bottom and the top v (callers pass one minus
// the texel row's v).
struct ScreenQuadPairs {
  float first[2];
  float second[2];
  float third[2];
  float fourth[2];
};
// kDrawScreenRectQuad with the pairs: the view's pixel rectangle mapped to 0..1 by its origin
// (+88, +92) and size, corners top-left, top-right, bottom-right, bottom-left, drawn from the
// screen vertex ring in the material's first colour, its alpha times the render alpha (each times
// the 0..255 factor, truncated, its low 8 bits) with the material's stage 0 and culling off; the
// context's record word (+4) is 0 while the quad is drawn. Nothing without a material or for a
// view without width or height.
void DrawScreenQuad(uint32_t view, ScreenQuadPairs pairs, uint32_t material);

// ---- The effect items

// Draws one sprite item of the effect code with the material as a screen quad on the view: its
// top-left corner at (x, y) in view pixels, its size and texture rectangle the item's. The last
// word is the callers' (1 from the flicker sprites); every value draws alike.
void DrawEffectItem(uint32_t item, uint32_t material, float x, float y, uint32_t view,
                    uint32_t mode);

// ---- Screen drawers: the screen vertex ring's quads, sprites, rectangles, gauges, overlays,
// the fade and the letterbox bars. A null material or metrics without width or height draws
// nothing and changes no state.

// A pixel rectangle of the target (width +0xC, height +8, origin +0x58, +0x5C) mapped to 0..1,
// drawn with the material's stage 0 and its colour, the alpha times the render alpha.
inline constexpr vdk::guest::Entry<0x821E2BC8,
                                   void(uint32_t target, float left, float right, float top,
                                        float bottom, float u_right, float u_left,
                                        float v_bottom, float v_top, uint32_t material)>
    kDrawScreenRectQuad;
// Corners given in the screen shader's space, the whole texture, the material's colour opaque.
// The material travels in r8 (the fifth slot is not read).
inline constexpr vdk::guest::Entry<0x821E2768, void(float left, float right, float top,
                                                    float bottom, uint32_t unused,
                                                    uint32_t material)>
    kDrawScreenMaterialQuad;
// A rectangle in layout units through the metrics, in the colour the material preparation
// leaves; v is flipped (1 - v).
inline constexpr vdk::guest::Entry<0x821E30E0,
                                   void(uint32_t metrics, float left, float top, float right,
                                        float bottom, float u_left, float u_right, float v_top,
                                        float v_bottom, uint32_t material)>
    kDrawScreenSprite;
// Maps the four floats at left, top, right and bottom in place into pixels, makes the material
// current, binds the screen shaders and locks four ring vertices with their colour written; the
// caller writes the rest, unlocks and draws.
inline constexpr vdk::guest::Entry<0x821E3820, void(uint32_t metrics, uint32_t left, uint32_t top,
                                                    uint32_t right, uint32_t bottom,
                                                    uint32_t material)>
    kBeginScreenQuad;
// The rectangle with the whole texture, without the depth test, which it turns on again after.
inline constexpr vdk::guest::Entry<0x821E3C70, void(uint32_t metrics, float left, float top,
                                                    float right, float bottom, uint32_t material)>
    kDrawScreenRect;
// The rectangle rotated by angle (radians) about its centre, with a texture rectangle.
inline constexpr vdk::guest::Entry<0x821E3F70,
                                   void(uint32_t metrics, float left, float top, float right,
                                        float bottom, float u0, float u1, float v0, float v1,
                                        float angle, uint32_t material)>
    kDrawRotatedScreenRect;
// A pixel rectangle in one colour word, textured with the material when there is one, drawn with
// depth compare "always" (less-or-equal again afterwards).
inline constexpr vdk::guest::Entry<0x821E43E8, void(uint32_t metrics, float left, float right,
                                                    float top, float bottom, uint32_t material,
                                                    uint32_t colour)>
    kDrawScreenColorRect;
// Four corner points (16 bytes apart) and four (u, v) pairs (8 bytes apart) with the state bound.
inline constexpr vdk::guest::Entry<0x821E4958, void(uint32_t points, uint32_t pairs)>
    kDrawScreenQuadUV;

// The two screen gauges' values, alpha and material; hiding one clears its alpha word.
inline constexpr vdk::guest::Entry<0x821E4E58, void(float right, float bottom, float sector,
                                                    float value, float maximum, float icon,
                                                    uint32_t material, float alpha)>
    kSetGaugeA;
inline constexpr vdk::guest::Entry<0x821E4EB8, void(float right, float bottom, float value,
                                                    float maximum, float icon,
                                                    uint32_t material, float alpha)>
    kSetGaugeB;
inline constexpr vdk::guest::Entry<0x821E4EA8, void()> kHideGaugeA;
inline constexpr vdk::guest::Entry<0x821E4F00, void()> kHideGaugeB;
// Other names of the gauge setters.
inline constexpr auto kSetRenderEffectParamsA = kSetGaugeA;
inline constexpr auto kSetRenderEffectParamsB = kSetGaugeB;
inline constexpr vdk::guest::Entry<0x821E4F10, void()> kDrawScreenGaugeA;
inline constexpr vdk::guest::Entry<0x821E5C20, void()> kDrawScreenGaugeB;

// The rectangle from point a (left, top) to point b (right, bottom) in the default material at
// the opacity; the stored render alpha is put back after. The third word is not read.
inline constexpr vdk::guest::Entry<0x821E67A8, void(uint32_t a, uint32_t b, uint32_t unused,
                                                    uint32_t metrics, float opacity)>
    kDrawScreenOverlay;
// The object's material over the pixel rectangle with its texture shifted by the direction's
// heading; 0 when the object has no material.
inline constexpr vdk::guest::Entry<0x821E65F0, uint32_t(uint32_t object, uint32_t direction,
                                                        uint32_t rectangle)>
    kDrawScrolledTextureRect;

// Starts a fade in (direction non-zero) or out towards the colour (three floats) over duration.
inline constexpr vdk::guest::Entry<0x821E72E0, void(uint32_t direction, uint32_t colour,
                                                    float duration)>
    kStartScreenFade;
// Advances the fade and draws it over the view, then the view's screen text effect.
inline constexpr vdk::guest::Entry<0x821E73B8, void(uint32_t metrics)> kDrawScreenFade;
// Two black bars: above top_percent of the metrics' word +0 and below the visible band.
inline constexpr vdk::guest::Entry<0x821E6BF8, void(uint32_t metrics, int32_t top_percent,
                                                    int32_t visible_percent)>
    kDrawLetterboxBars;

// ---- Depth test suspension: the batch drawn, the device's depth test remembered and turned off;
// the remembered value put back.

inline constexpr vdk::guest::Entry<0x821E7808, void()> kSuspendDepthTest;
inline constexpr vdk::guest::Entry<0x821E7878, void()> kRestoreDepthTest;

// ---- The texture directory

// The texture directory (once): the data path, unless the name holds it, then the name without
// one trailing separator.
inline constexpr vdk::guest::Entry<0x821ED3B8, void(uint32_t name)> kInitTextureDirectory;
// The auxiliary directory (once): the data path always prefixed.
inline constexpr vdk::guest::Entry<0x821ED2E8, void(uint32_t name)> kInitAuxiliaryDirectory;
// The address of the texture directory text.
inline constexpr vdk::guest::Entry<0x821ED4B8, uint32_t()> kGetRenderScratchBuffer;
// The directory and the name formatted into out; 1.
inline constexpr vdk::guest::Entry<0x821ED4C8, uint32_t(uint32_t name, uint32_t out)>
    kBuildTextureFilePath;

}  // namespace tavo::render::passes
