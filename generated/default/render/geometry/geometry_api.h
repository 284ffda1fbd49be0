// Geometry and material drawing: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::render::geometry {

// The renderer's image draw hook (surface, width, height, four view words, 0): does nothing.
inline constexpr vdk::guest::Entry<0x821D2110, void(uint32_t surface, uint32_t width,
                                                    uint32_t height, uint32_t a, uint32_t b,
                                                    uint32_t c, uint32_t d, uint32_t zero)>
    kEmptyImageHook;

// Collects the texture names of every material of the object's nearest mesh (also called
// RefreshObjectGeometry).
inline constexpr vdk::guest::Entry<0x821CB978, void(uint32_t record)> kRefreshObjectGeometry;

// Materials: a new 392-byte material with defaults stored into the word at out; the first, second
// and third colours from four floats (each bumps the change counter); an empty setter; the render
// flags word (also called SetMaterialFrameNumber).
inline constexpr vdk::guest::Entry<0x821CBC70, void(uint32_t out)> kCreateMaterial;
using MaterialColourSetter = void(uint32_t material, uint32_t colour);
inline constexpr vdk::guest::Entry<0x821CA428, MaterialColourSetter> kSetMaterialColor;
inline constexpr vdk::guest::Entry<0x821CA518, MaterialColourSetter> kSetMaterialColor2;
inline constexpr vdk::guest::Entry<0x821CA488, MaterialColourSetter> kSetMaterialColor3;
inline constexpr vdk::guest::Entry<0x821CA578,
                                   void(uint32_t material, uint32_t word, uint32_t colour)>
    kEmptyMaterialSetterA;
inline constexpr vdk::guest::Entry<0x821CA598, void(uint32_t material, uint32_t frame)>
    kSetMaterialFrameNumber;

// ---- Entries the script built-ins call

// An empty function.
inline constexpr vdk::guest::Entry<0x821CA580, void(uint32_t material)> kEmptyMaterialSetterB;
inline constexpr vdk::guest::Entry<0x821CA5A0, void(uint32_t material, int32_t n)>
    kSetMaterialFrameBit;
inline constexpr vdk::guest::Entry<0x821CA7D0, void(uint32_t material, uint32_t stage,
                                                    uint32_t kind, float a, float b)>
    kSetMaterialUvScroll;
inline constexpr vdk::guest::Entry<0x821CA840, void(uint32_t material, uint32_t stage,
                                                    uint32_t kind, float a, float b)>
    kSetMaterialUvMotion;
inline constexpr vdk::guest::Entry<0x821CA8B8, void(uint32_t material, uint32_t mode)>
    kRestrictMaterialUvMotion;
inline constexpr vdk::guest::Entry<0x821CABE0, void(uint32_t material)> kSetMaterialFlag1;
inline constexpr vdk::guest::Entry<0x821CABF0, void(uint32_t material)> kClearMaterialFlag1;
inline constexpr vdk::guest::Entry<0x821CAAB8, void(uint32_t material, int32_t frame)>
    kSelectMaterialFrame;
// Collects the names of the material's stage textures (also called RefreshMaterialStages).
inline constexpr vdk::guest::Entry<0x821CB880, void(uint32_t material)> kRefreshMaterialStages;
inline constexpr vdk::guest::Entry<0x821D6848, void(float value)> kRendererFloatSetter;
// Also SceneBlendGroupCopyB.
inline constexpr vdk::guest::Entry<0x821D6858, void()> kSceneBlendGroupCopyA;
inline constexpr vdk::guest::Entry<0x821D69D8, void()> kSceneBlendGroupCopyB;
inline constexpr vdk::guest::Entry<0x821D67F0, void(int32_t a, int32_t b, int32_t c)>
    kSetSceneTripleTarget;
inline constexpr vdk::guest::Entry<0x821D6808, void(int32_t a, int32_t b, int32_t c)>
    kSetSceneTripleStart;
inline constexpr vdk::guest::Entry<0x821D6820, void(uint32_t vector)> kSetSceneVector;
inline constexpr vdk::guest::Entry<0x821D6B58, void(float x, float y, float z)>
    kStoreSceneFloatTriple;
inline constexpr vdk::guest::Entry<0x821D6B78, void(float x, float y, float z)> kEmptySceneHookA;
inline constexpr vdk::guest::Entry<0x821D6B80, void(float x, float y, float z)> kEmptySceneHookB;
inline constexpr vdk::guest::Entry<0x821D67A0, void(uint8_t flags)> kSetSceneFlagB;
inline constexpr vdk::guest::Entry<0x821D67C0, void(uint8_t flags)> kSetSceneFlagA;
inline constexpr vdk::guest::Entry<0x821D67D0, uint8_t()> kGetSceneFlagA;

// The first texture stage's coordinate motion: the motion of u and of v, and a mode from the
// material's flag byte (1 for bit 1 or 2, else 2 for bit 4, else 0); the stage is not read.
inline constexpr vdk::guest::Entry<0x821CA880, void(uint32_t material, uint32_t stage,
                                                    uint32_t mode_out, uint32_t u_out,
                                                    uint32_t v_out)>
    kGetMaterialUvMotion;
void GetMaterialUvMotion(uint32_t material, uint32_t stage, uint32_t mode_out, uint32_t u_out,
                         uint32_t v_out);
// The per-stage query: reports success and writes nothing.
uint32_t GetMaterialStageUvMotion(uint32_t material, uint32_t stage, uint32_t u_out,
                                  uint32_t v_out);

// The material's render flags word into the word at out (also called GetMaterialFrameNumber); the
// first colour (four floats) into out; a new material copied from source, stored into the word at
// out (also called CopyMaterial).
inline constexpr vdk::guest::Entry<0x821CA588, void(uint32_t material, uint32_t out)>
    kGetMaterialFrameNumber;
inline constexpr vdk::guest::Entry<0x821CA460, void(uint32_t material, uint32_t out)>
    kGetMaterialColor;
inline constexpr vdk::guest::Entry<0x821CBD60, void(uint32_t out, uint32_t source)> kCopyMaterial;

// Scene flag byte B, and bit 0 of scene flag byte A.
inline constexpr vdk::guest::Entry<0x821D67B0, uint8_t()> kGetSceneFlagB;
inline constexpr vdk::guest::Entry<0x821D67E0, uint8_t()> kGetSceneFlagABit;

// Adds table noise to the three floats at the address, in place (a running table index, scales
// chosen by a render context flag).
inline constexpr vdk::guest::Entry<0x821D6CA8, void(uint32_t vector)> kAddTableNoiseToVector;
// The second and third colours (four floats each) into out; the layer records from the first to
// the last following their +8 links, both counted (a chain that never reaches the last ends at
// kMaxMaterialLayers, one that leads out of guest memory at the layer there); the settings word.
inline constexpr uint32_t kMaxMaterialLayers = 4096;
void GetMaterialSecondColor(uint32_t material, uint32_t out);
void GetMaterialThirdColor(uint32_t material, uint32_t out);
uint32_t CountMaterialLayers(uint32_t material);
uint32_t GetMaterialSettingsWord(uint32_t material);

// Fills the scene blend tables (renderer start-up).
inline constexpr vdk::guest::Entry<0x821D7250, void()> kInitSceneBlendTables;

// ---- Material stages

// Stores the blend mode byte of texture stage 0..3 of the material and returns 1; any other
// stage returns 0 and changes nothing.
uint32_t SetMaterialStageBlendMode(uint32_t material, int32_t stage, uint8_t mode);

// ---- The material record

// Resets the four texture stages: zero, then blend mode kStageNotApplied and the unit rotation and
// scales.
inline constexpr vdk::guest::Entry<0x821CAC80, void(uint32_t material)> kResetMaterialStages;
// 1 when the material exists and is a scatter-sprite material (option flag 4), else 0.
inline constexpr vdk::guest::Entry<0x821CB110, uint32_t(uint32_t material)> kIsMaterialFlag4Set;
// Creates the font texture and the font material once (also called CreateLoadingScreenMaterial).
inline constexpr vdk::guest::Entry<0x821CD708, void()> kInitFontMaterial;

// ---- Scatter sprites and point accumulation

// Adds source_count weighted points (weight, x, y, z floats) at source, times weight, into the
// destination_count points at destination, resampled along the index when the counts differ
// (destination weights then sum the shares received); with equal counts every source weight
// becomes weight. Differing counts with either one 0 do nothing.
void AccumulateResampledPoints(uint32_t source, uint32_t destination, uint32_t source_count,
                               uint32_t destination_count, float weight);

// Draws the mesh part of the render context's current mesh as scattered sprites, with the
// context's current material (option flag 0x4). ForItem draws the part of a queued draw item,
// moved by the 16 floats its matrix word designates.
void DrawScatterSprites(uint32_t part);
void DrawScatterSpritesForItem(uint32_t part, uint32_t item);
// 1 when the material exists and its option flags hold 0x4 and 0x8 (sheet), or 0x4 and 0x10
// (surface-aligned).
uint32_t IsScatterSheetMaterial(uint32_t material);
uint32_t IsScatterAlignedMaterial(uint32_t material);
// The four variants: each draws, as one sprite batch for the scatter sprite view, the points at
// 0, n, 2n, ... below count (n the pass count): camera-facing billboards with a near fade; sheet
// billboards whose texture cell advances per written point (from the clock's frame); sprites
// standing on their triangle's normal; both. The last three skip points of state 2.
void DrawScatterBillboards(uint32_t material, uint32_t points, uint32_t count);
void DrawScatterSheetBillboards(uint32_t material, uint32_t points, uint32_t count);
void DrawScatterAlignedSprites(uint32_t material, uint32_t points, uint32_t count);
void DrawScatterAlignedSheetSprites(uint32_t material, uint32_t points, uint32_t count);
// Appends one camera-facing quad at the position (three floats) with the colour (four floats),
// its alpha faded near the camera; nothing when no buffer is open or it is full.
void EmitBillboardQuad(uint32_t position, uint32_t colour);
// The sprite axes of a scatter point: up its normal times height, right the unit of (normal x
// the camera's viewing direction) times width (kept when that is zero).
void ComputeSurfaceSpriteAxes(uint32_t inverse_camera, uint32_t point, float width,
                              float height);

}  // namespace tavo::render::geometry
