// Scene render passes: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "render/core/screen_quad_api.h"

namespace tavo::render::passes {

// ---- Entries the script built-ins call

inline constexpr vdk::guest::Entry<0x821EC950, void(uint32_t vector)> kEmptyPassHookA;
inline constexpr vdk::guest::Entry<0x821EC960, void(int32_t a, int32_t b)> kEmptyPassHookB;
inline constexpr vdk::guest::Entry<0x821EC968, void(uint32_t vector, float f, int32_t n)>
    kEmptyPassHookC;

// The address of the renderer's global text buffer; it holds the directory textures are read
// from.
inline constexpr vdk::guest::Entry<0x821ED4B8, uint32_t()> kGetRenderScratchBuffer;

// ---- Mesh level colours

// Lights a mesh level's vertices into the work buffer (four floats a vertex).
inline constexpr vdk::guest::Entry<0x821ED2C8, void(uint32_t mesh_level, uint32_t buffer,
                                                    uint32_t flag)>
    kComputeMeshLevelLighting;
// Rebuilds the drawing data of the vertex colours of the record that draws the mesh level.
inline constexpr vdk::guest::Entry<0x821EFB50, void(uint32_t mesh_level)>
    kRefreshMeshLevelColours;

// ---- The material slot tables (200 entries each; the entry number is not range-tested)

// Stores x and y into entry slot of the first and the second float table.
inline constexpr vdk::guest::Entry<0x821E37E8, void(int32_t slot, float x, float y)>
    kSetMaterialSlotBC;
// Stores value into entry slot of the word table.
inline constexpr vdk::guest::Entry<0x821E3808, void(int32_t slot, uint32_t value)>
    kSetMaterialSlotD;
inline constexpr int32_t kMaterialSlotCount = 200;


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


// ---- The immediate batch, its single draws and deferred primitives, small routines, the render
// ---- alpha and the immediate material state

// Draws the pending run of the batch (if any) in the batch material with the full flush's
// shaders and constants; afterwards the run is empty. Called before a change of render state.
inline constexpr vdk::guest::Entry<0x821E1988, void()> kFlushImmediateBatch;
// Once a frame after all drawing: draws the pending run with the plain shader, then makes the
// other buffer current, locked whole, from vertex 0.
inline constexpr vdk::guest::Entry<0x821E1B88, void()> kFlushAndSwapImmediateBatch;

// Creates the two batch buffers, the two screen ring buffers, the gauge fan buffer and the quad
// index buffer (the first call) and clears the material slot tables (every call); run at device
// start-up and at every level set-up.
inline constexpr vdk::guest::Entry<0x821E79D8, void()> kCreateImmediateBuffers;
// Room for n vertices in the batch with the render context's current material: a new run when
// the material differs, the other buffer from vertex 0 when count + n would reach 8000. The
// caller then writes at the data pointer + 24 x count and adds n to the count.
inline constexpr vdk::guest::Entry<0x821E78D8, void(uint32_t n)> kReserveImmediateVertices;

// One quad drawn at once with the current material: centre (3 floats), colour word, two axis
// vectors (3 floats each) and the half extents along them. r4 and r5 are not read.
inline constexpr vdk::guest::Entry<0x821E1CE8,
                                   void(uint32_t centre, uint32_t unused_r4, uint32_t unused_r5,
                                        uint32_t colour, uint32_t axis_a, uint32_t axis_b,
                                        float half_a, float half_b)>
    kDrawOrientedQuad;
// Two triangles drawn at once with the material: corners 0..5 (3 floats each) and the texture
// coordinates f1..f8 (u0 v0 u1 v1 for corners 0..2, u2 v2 u3 v3 for 3..5). r3 is not read.
inline constexpr vdk::guest::Entry<
    0x821E21B8, void(uint32_t unused_r3, uint32_t corner0, uint32_t corner1, uint32_t corner2,
                     float u0, float v0, float u1, float v1, uint32_t corner3, uint32_t corner4,
                     uint32_t corner5, float u2, float v2, float u3, float v3, uint32_t material)>
    kDrawMaterialTrianglePair;

// Records a quad of four corners (3 floats each) for the draw list (kind 128): the words stored
// at +4 and +56 are the callers' material and packed colour word.
inline constexpr vdk::guest::Entry<0x821E1798, void(uint32_t p0, uint32_t p1, uint32_t p2,
                                                    uint32_t p3, uint32_t material,
                                                    uint32_t colour)>
    kQueueDeferredQuad;
// Records a billboard (kind 1) or, for kind 2, an oriented quad with its two axis vectors.
inline constexpr vdk::guest::Entry<0x821E1878,
                                   void(uint32_t kind, uint32_t position, uint32_t material,
                                        float half_a, float half_b, uint32_t axis_a,
                                        uint32_t axis_b, uint32_t colour)>
    kQueueDeferredBillboard;
// Empties the deferred primitives (the draw lists' reset ends with it).
inline constexpr vdk::guest::Entry<0x821E1948, void()> kResetDeferredPrimitiveCount;

// out = (point, 1) x matrix (16 floats, row-major), each component y first, then z and x fused
// onto it, then the translation added, and stored before the next is computed: with out = point
// the later components read the new ones. Unlike resources::TransformPointByMatrix (out, matrix,
// point), which reads the whole point first and has no entry of its own.
inline constexpr vdk::guest::Entry<0x821E1700, void(uint32_t point, uint32_t matrix, uint32_t out)>
    kTransformPointByMatrix;
void TransformPointByMatrix(uint32_t point, uint32_t matrix, uint32_t out);
// Store the value, rounded to single, as float 0, 1, 2 or 3 of the vector.
inline constexpr vdk::guest::Entry<0x821E10B0, void(uint32_t vector, float value)> kSetFloat4X;
inline constexpr vdk::guest::Entry<0x821E10B8, void(uint32_t vector, float value)> kSetFloat4Y;
inline constexpr vdk::guest::Entry<0x821E10C0, void(uint32_t vector, float value)> kSetFloat4Z;
inline constexpr vdk::guest::Entry<0x821E10C8, void(uint32_t vector, float value)> kSetFloat4W;
// The value shifted right arithmetically by 16.
inline constexpr vdk::guest::Entry<0x821E10D0, int32_t(int32_t value)> kHighHalfSigned;
// The first three floats of rows 0, 1 and 2 of the transform's matrix into three vectors.
inline constexpr vdk::guest::Entry<0x821E16A8, void(uint32_t transform, uint32_t row0,
                                                    uint32_t row1, uint32_t row2)>
    kCopyTransformAxisRows;
// The word at address + 4.
inline constexpr vdk::guest::Entry<0x821E16F8, uint32_t(uint32_t address)> kGetWordAt4;
// Clears the screen ring's data pointer.
inline constexpr vdk::guest::Entry<0x821E1958, void()> kClearScreenRingData;
// An empty routine the node drawing calls first.
inline constexpr vdk::guest::Entry<0x821E1978, void(uint32_t node)> kEmptyNodeDrawHook;
// An empty routine the engine's scene drawing step calls once a frame.
inline constexpr vdk::guest::Entry<0x821E65E8, void()> kNoOpFrameHook;

// Three-float vectors; out may be an input (each component is read before it is written).
inline constexpr vdk::guest::Entry<0x821E6A88, void(uint32_t out, uint32_t a, uint32_t b)>
    kVec3Subtract;
inline constexpr vdk::guest::Entry<0x821E6AC0, void(uint32_t out, uint32_t a, uint32_t b)>
    kVec3Add;
inline constexpr vdk::guest::Entry<0x821E6AF8, float(uint32_t a, uint32_t b)> kVec3Dot;
// out = v / |v|^2 (v unchanged when |v|^2 is not above 0).
inline constexpr vdk::guest::Entry<0x821E6B20, void(uint32_t out, uint32_t v)>
    kVec3DivideByLengthSquared;
inline constexpr vdk::guest::Entry<0x821E6B88, void(uint32_t out, uint32_t a, uint32_t b)>
    kVec3Cross;
inline constexpr vdk::guest::Entry<0x821E6BC8, void(uint32_t out, uint32_t v, float s)>
    kVec3Scale;

// The render alpha (render context +0x5A6CC). The setter takes the callers' 0..255 scale:
// above 255 stores 1, below 0 stores 0, otherwise the value times 1/255; the getter answers the
// stored value times 255. Save and restore move the stored value (restore clamped to 0..1).
inline constexpr vdk::guest::Entry<0x821EC988, void(double alpha)> kSetRenderAlpha;
inline constexpr vdk::guest::Entry<0x821ECA50, float()> kGetRenderAlpha;
inline constexpr vdk::guest::Entry<0x821ECA78, float()> kSaveRenderAlpha;
inline constexpr vdk::guest::Entry<0x821ECA08, void(double value)> kRestoreRenderAlpha;

// Makes the immediate material current (the context's when the render flags keep it, else the
// default one), merges its render flags, advances its animation, applies its states and writes
// the packed colour word and the two colour vectors.
inline constexpr vdk::guest::Entry<0x821ECCD8, void()> kPrepareImmediateMaterial;
// The first steps of the preparation, then marks the draw translucent (context +0x14 bit 0x8000)
// by the stage-0 texture and blend mode, the render alpha and the context's record.
inline constexpr vdk::guest::Entry<0x821ECBB8, void()> kClassifyImmediateMaterial;
// As kClassifyImmediateMaterial without the record test; may set context +0x5A6BC.
inline constexpr vdk::guest::Entry<0x821ECA90, void()> kClassifyImmediateMaterialStage;
// Stores the material used when none is current (r3 is not read).
inline constexpr vdk::guest::Entry<0x821ED058, void(uint32_t unused_r3, uint32_t material)>
    kSetDefaultImmediateMaterial;
// colour = colour x material colour 2 + colour 1 for each vertex of the mesh's kind-1 parts whose
// material has flag 4, once per vertex (four floats a vertex).
inline constexpr vdk::guest::Entry<0x821ED068, void(uint32_t mesh, uint32_t colours)>
    kApplyMaterialColorsToVertices;

// ---- The effect primitives

// The effect view: the inverse of the view's camera transform (its word +0x68 leads to the
// Camera), its rows 0 and 1 kept as the billboards' right and up axes.
inline constexpr vdk::guest::Entry<0x821E6830, void(uint32_t view)> kSetEffectViewInverse;

// The debug line list (50 segments): one segment from start to end (three floats each), nothing
// when the list is full; a circle of segments from the image's constants.
inline constexpr vdk::guest::Entry<0x821E68C0, void(uint32_t start, uint32_t end)> kAddDebugLine;
inline constexpr vdk::guest::Entry<0x821E6950, void()> kAddDebugCircle;
// Prepares the debug line material for drawing (the caller's view first made the effect view);
// nothing while the line material or the line count is 0.
inline constexpr vdk::guest::Entry<0x821EC468, void(uint32_t view)> kBeginDebugLinePass;

// Drawn at once, the frame animation pinned to time one and played once: a quad in the plane of
// the axes a and b around the centre, turned by the angle; a camera-facing band from point a to
// point b (u at the two long edges, v at the two ends); and four corners that are only prepared
// (recorded as a deferred primitive while translucent effects are not drawn directly).
inline constexpr vdk::guest::Entry<0x821E6D18, void(uint32_t centre, uint32_t material,
                                                    float size_cos, float size_sin, float angle,
                                                    uint32_t a, uint32_t b)>
    kDrawRotatedOrientedQuad;  // also known as EmitPlaneQuad
inline constexpr vdk::guest::Entry<0x821E86A0, void(uint32_t a, uint32_t b, uint32_t material,
                                                    float half_width, uint32_t view,
                                                    float u_first, float v_a, float u_second,
                                                    float v_b)>
    kDrawMaterialBeam;  // also known as DrawBeamQuad and DrawSegmentQuad
inline constexpr vdk::guest::Entry<0x821E85C0, void(uint32_t unused, uint32_t c0, uint32_t c1,
                                                    uint32_t c2, uint32_t c3, uint32_t material)>
    kQueueMaterialQuad;  // also known as DrawEffectQuad (the strip has that name too)

// A point-list item's flat square drawn at once: the item's point (index +0x28 into the list's
// points) moved through the render context's point-list matrix becomes the translation of the
// caller's world matrix. The textured triangle of the scene code is render/core's
// kDrawMaterialTriangle (0x821E81A8), registered here.
inline constexpr vdk::guest::Entry<0x821E7BA0, void(uint32_t unused, uint32_t list, uint32_t item,
                                                    uint32_t world)>
    kDrawPointSprite;

// Quads appended to the immediate batch with the render state as it is: a billboard around the
// centre in white with the render alpha, one in the given colour, and a quad in the world X/Y
// plane (its texture reversed in u and v against the billboards).
inline constexpr vdk::guest::Entry<0x821E8E38, void(uint32_t centre, float half_width,
                                                    float half_height)>
    kAddBillboardQuad;
inline constexpr vdk::guest::Entry<0x821E9240, void(uint32_t centre, float half_width,
                                                    float half_height, uint32_t colour)>
    kAddColoredBillboardQuad;
inline constexpr vdk::guest::Entry<0x821E9A98, void(uint32_t centre, float half_x, float half_y,
                                                    uint32_t colour)>
    kAddAxisAlignedQuad;

// Material sprites appended to the batch: a billboard with a texture rectangle (the answer is
// the animation's finished flag), four corners in white with the render alpha (drawn at once by
// kDrawMaterialQuad), and four corners with an alpha each.
inline constexpr vdk::guest::Entry<0x821E9618, uint32_t(uint32_t centre, uint32_t material,
                                                        float half_width, float half_height,
                                                        float u_a, float v_a, float u_b,
                                                        float v_b, uint32_t unused,
                                                        uint32_t start_time)>
    kAddMaterialBillboard;  // also known as DrawTexRectBillboard and EmitBillboard
inline constexpr vdk::guest::Entry<0x821EA0C8, void(uint32_t unused, uint32_t c0, uint32_t c1,
                                                    uint32_t c2, uint32_t c3, float u_a,
                                                    float v_a, float u_b, float v_b,
                                                    uint32_t material)>
    kAddMaterialQuad;  // also known as DrawCornerQuad and DrawTexturedEffectQuad
inline constexpr vdk::guest::Entry<0x821EA3C8, void(uint32_t unused, uint32_t c0, uint32_t c1,
                                                    uint32_t c2, uint32_t c3, float u_a,
                                                    float v_a, float u_b, float v_b,
                                                    uint32_t material)>
    kDrawMaterialQuad;
inline constexpr vdk::guest::Entry<0x821EA3F8, void(uint32_t unused, uint32_t c0, uint32_t c1,
                                                    uint32_t c2, uint32_t c3, float u_a,
                                                    float v_a, float u_b, float v_b, float alpha0,
                                                    float alpha1, float alpha2, float alpha3,
                                                    uint32_t material)>
    kAddMaterialQuadCornerAlpha;  // also known as DrawCornerQuadEx

// An oriented quad with its frame animation counted from the start time and played once: drawn
// at once, or recorded as a deferred primitive while translucent and effects are not drawn
// directly. The answer is the animation's finished flag. The first takes the material's colour,
// the second the caller's colour word (and the material's render flags).
inline constexpr vdk::guest::Entry<0x821E9DE0, uint32_t(uint32_t centre, uint32_t material,
                                                        float half_a, float half_b,
                                                        uint32_t unused, int64_t start_time,
                                                        uint32_t a, uint32_t b)>
    kDrawMaterialOrientedQuad;  // also known as DrawAxisQuad and EmitAxisQuad
inline constexpr vdk::guest::Entry<0x821E9F68, uint32_t(uint32_t centre, uint32_t material,
                                                        float half_a, float half_b,
                                                        uint32_t unused, int64_t start_time,
                                                        uint32_t a, uint32_t b, uint32_t colour)>
    kDrawColoredMaterialOrientedQuad;  // not kDrawOrientedQuad (0x821E1CE8), whose name it had

// Material billboards appended to the batch: turned in the screen plane by the angle (drawn at
// once by kDrawRotatedMaterialBillboard), and one cell of a sprite sheet four cells wide chosen
// by the time since the start. The answer is the animation's finished flag.
inline constexpr vdk::guest::Entry<0x821EB488, uint32_t(uint32_t centre, uint32_t material,
                                                        float width, float height, float u_a,
                                                        float v_a, float u_b, float v_b,
                                                        float angle, uint32_t time)>
    kAddRotatedMaterialBillboard;  // also known as DrawCameraQuad and DrawEffectBillboard
inline constexpr vdk::guest::Entry<0x821EB958, void(uint32_t centre, uint32_t material,
                                                    float width, float height, float u_a,
                                                    float v_a, float u_b, float v_b, float angle,
                                                    uint32_t time)>
    kDrawRotatedMaterialBillboard;
inline constexpr vdk::guest::Entry<0x821EAF10, uint32_t(uint32_t material, uint32_t centre,
                                                        float width, float height,
                                                        float start_time)>
    kAddSpriteSheetBillboard;

// A camera-facing beam from a to b appended to the batch: one quad whose alpha runs from
// alpha_a to alpha_b (mode 0), or two quads opaque in the middle and clear at both ends.
inline constexpr vdk::guest::Entry<0x821EB990, void(uint32_t a, uint32_t b, uint32_t material,
                                                    float half_width, float start_time,
                                                    float alpha_a, uint32_t mode, float alpha_b)>
    kAddMaterialBeam;  // also known as DrawEffectStreak
// A strip of three quads from the edge p0-p1 to the edge p3-p2 appended to the batch, its end
// bands (fraction t of the length) fading out; the material is the word after the four texture
// floats (the callers' stack word +0x5C), alpha and t the fifth and sixth floats.
inline constexpr vdk::guest::Entry<0x821EA740, void(uint32_t unused, uint32_t p0, uint32_t p1,
                                                    uint32_t p2, uint32_t p3, float u_a,
                                                    float v_a, float u_b, float v_b,
                                                    uint32_t material, float alpha, float t)>
    kAddFadedMaterialStrip;

// Effect sprites with the frame animation evaluated at the caller's time and played once; the
// answer is the animation's finished flag: a billboard in white with the render alpha, one in
// the caller's colour, and a quad in the world X/Y plane (recorded as a deferred primitive while
// translucent and effects are not drawn directly).
inline constexpr vdk::guest::Entry<0x821EC558, uint32_t(uint32_t centre, uint32_t material,
                                                        float half_width, float half_height,
                                                        uint32_t unused, uint32_t time)>
    kDrawTimedMaterialBillboard;
inline constexpr vdk::guest::Entry<0x821EC660, uint32_t(uint32_t centre, uint32_t material,
                                                        float half_width, float half_height,
                                                        uint32_t unused, uint32_t time,
                                                        uint32_t colour)>
    kDrawTimedColoredMaterialBillboard;  // not kDrawPointSprite (0x821E7BA0), whose name it had
inline constexpr vdk::guest::Entry<0x821EC738, uint32_t(uint32_t centre, uint32_t material,
                                                        float half_x, float half_y,
                                                        uint32_t unused, uint32_t time)>
    kDrawTimedMaterialFlatQuad;

// The level entry recording: the scene walks from a node (bits 0x60: the node's entry word and
// byte, or its visibility; a mesh node's parts mark their entries' bytes).
inline constexpr vdk::guest::Entry<0x821ED508, void(uint32_t node)> kRecordSceneNodeEntries;
inline constexpr vdk::guest::Entry<0x821ED840, void(uint32_t node)> kRecordSceneNodeEntriesEntry;
inline constexpr vdk::guest::Entry<0x821ED740, void(uint32_t node)> kRecordSceneNodeVisibility;
// The registered objects: the index of an object (0xFFFF when absent), an append of an absent
// one, the object at an index, and two saved counts.
inline constexpr vdk::guest::Entry<0x821ED848, uint16_t(uint32_t object)> kFindRegisteredObject;
inline constexpr vdk::guest::Entry<0x821ED890, void(uint32_t object)> kRegisterObject;
inline constexpr vdk::guest::Entry<0x821ED8E0, uint32_t(uint32_t index)> kGetRegisteredObject;
inline constexpr vdk::guest::Entry<0x821ED900, void()> kMarkRegisteredObjectCountA;
inline constexpr vdk::guest::Entry<0x821ED918, void()> kMarkRegisteredObjectCountB;

// 1 when the record's word +0x90 has both bits of 0x280, read on the first call with a record
// and kept; the kept value (0 before the first read) otherwise.
inline constexpr vdk::guest::Entry<0x821EC8D8, uint32_t(uint32_t record)> kQueryCachedFlagPair;

}  // namespace tavo::render::passes
