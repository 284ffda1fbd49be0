// Scene render passes: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "render/core/screen_quad_api.h"
#include "render/passes/ripple/ripple_api.h"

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

// The address of the renderer's global text buffer; it holds the directory textures are read
// from.
inline constexpr vdk::guest::Entry<0x821ED4B8, uint32_t()> kGetRenderScratchBuffer;

// An empty routine the node drawing calls first.
inline constexpr vdk::guest::Entry<0x821E1978, void(uint32_t node)> kEmptyNodeDrawHook;

// ---- Mesh level colours

// Lights a mesh level's vertices into the work buffer (four floats a vertex).
inline constexpr vdk::guest::Entry<0x821ED2C8, void(uint32_t mesh_level, uint32_t buffer,
                                                    uint32_t flag)>
    kComputeMeshLevelLighting;
// Rebuilds the drawing data of the vertex colours of the record that draws the mesh level: the
// ripple surface of the mesh built again.
inline constexpr auto kRefreshMeshLevelColours = ripple::kRebuildRippleSurfaceForMesh;

// ---- The material slot tables (200 entries each; the entry number is not range-tested)

// Stores x and y into entry slot of the first and the second float table.
inline constexpr vdk::guest::Entry<0x821E37E8, void(int32_t slot, float x, float y)>
    kSetMaterialSlotBC;
// Stores value into entry slot of the word table.
inline constexpr vdk::guest::Entry<0x821E3808, void(int32_t slot, uint32_t value)>
    kSetMaterialSlotD;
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
// The quad of the pairs on the view: corners top-left, top-right, bottom-right, bottom-left, each
// moved by the view's origin (+88, +92) and multiplied by one over its width and height; every
// vertex of the colour word; the u and v as given. False, nothing written, for a view without
// width or height.
bool BuildScreenQuad(vdk::GuestPtr<core::ScreenQuad> quad, uint32_t view, ScreenQuadPairs pairs,
                     uint32_t colour);
// Makes the material current with its render flags and the render context's draw and state flags
// every flag but 0x400 (no culling), clears the context's record word (+4) until the quad is
// drawn, applies its immediate states and draws the quad in the
// material's first colour, its alpha times the render alpha (each times the 0..255 factor,
// truncated, its low 8 bits). Nothing without a material or for a view without width or height.
void DrawScreenQuad(uint32_t view, ScreenQuadPairs pairs, uint32_t material);

// ---- The effect items

// Draws one sprite item of the effect code with the material as a screen quad on the view: its
// top-left corner at (x, y) in view pixels, its size and texture rectangle the item's. The last
// word is the callers' (1 from the flicker sprites); every value draws alike.
void DrawEffectItem(uint32_t item, uint32_t material, float x, float y, uint32_t view,
                    uint32_t mode);

}  // namespace tavo::render::passes
