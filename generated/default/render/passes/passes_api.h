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


// ---- Mesh level colours

// Lights a mesh level's vertices into the work buffer (four floats a vertex).
inline constexpr vdk::guest::Entry<0x821ED2C8, void(uint32_t mesh_level, uint32_t buffer,
                                                    uint32_t flag)>
    kComputeMeshLevelLighting;
// Rebuilding the drawing data of a mesh level's vertex colours (kRefreshMeshLevelColours) is the
// ripple surfaces' (ripple/ripple_api.h).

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

// ---- The facing records of facing parts

// Draws one facing record (render/context/draw_list_records.h) of a facing part: the record's
// point carried by the render context's world matrix becomes the first three cells of the facing
// matrix's fourth row; the facing matrix is then the world matrix the record's mesh part is drawn
// with, in the material state already applied. The view and the mesh are not read. Nothing for
// a record whose object has no mesh part.
void DrawFacingRecord(uint32_t view, uint32_t mesh, uint32_t record, uint32_t matrix);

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
// the material differs (or nothing was locked yet), the other buffer from vertex 0 when count + n
// would reach 8000. The caller then writes at the data pointer + 24 x count and adds n to the
// count.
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
void SetFloat4X(uint32_t vector, float value);
void SetFloat4Y(uint32_t vector, float value);
void SetFloat4Z(uint32_t vector, float value);
void SetFloat4W(uint32_t vector, float value);
// The value shifted right arithmetically by 16.
inline constexpr vdk::guest::Entry<0x821E10D0, int32_t(int32_t value)> kHighHalfSigned;
int32_t HighHalfSigned(int32_t value);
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
