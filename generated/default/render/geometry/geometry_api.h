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

// The bodies of the entries above and the record's islands. A stage number outside 0..3 changes
// nothing and reads 0; a frame index at or past the frame count reads an empty frame.
void CreateMaterial(uint32_t out);
void ResetMaterialStages(uint32_t material);
// The copy shares the source's frames; its change counter ends two above the source's.
void CloneMaterial(uint32_t out, uint32_t source);
void SetMaterialColor(uint32_t material, uint32_t vector);
void SetMaterialColor2(uint32_t material, uint32_t vector);
void SetMaterialColor3(uint32_t material, uint32_t vector);
void GetMaterialRenderFlags(uint32_t material, uint32_t out);
void SetMaterialRenderFlags(uint32_t material, uint32_t flags);
uint32_t IsMaterialRenderBit22Clear(uint32_t material);
uint32_t IsMaterialRenderBit10Clear(uint32_t material);
// 1 unless the render alpha is ignored; then 1 only when stage 0's texture carries alpha.
uint32_t CheckMaterialTextureFlag3(uint32_t material);
void SetMaterialFlag2(uint32_t material, uint32_t on);
uint16_t GetMaterialOptionFlags(uint32_t material);
uint32_t IsMaterialFlag2Set(uint32_t material);
void SetMaterialFlagWord(uint32_t material, uint32_t value);
uint32_t IsMaterialFlag4Set(uint32_t material);
uint32_t AlwaysTrueMaterialQuery();

// Stage 0's texture, its blend parameter 2 and option 0, and the blend mode the texture chooses:
// 2 for none, else 8 or 1 from the stage's flags, else 3 for a texture with alpha, else 2.
void SetMaterialTexture(uint32_t material, uint32_t texture);
void GetMaterialTexture(uint32_t material, uint32_t out);
uint32_t GetMaterialStageTexture(uint32_t material, int32_t stage);
uint32_t GetMaterialStageTextureChecked(uint32_t material, int32_t stage);
void SetMaterialStageTextureChecked(uint32_t material, int32_t stage, uint32_t texture);
// Keeps the stage count and the stage chain; 0 for a stage outside 0..3, else 1.
uint32_t SetMaterialStageTexture(uint32_t material, int32_t stage, uint32_t texture);
// The stages in the chain from stage 0, 1..4.
uint32_t GetMaterialStageCount(uint32_t material);
void CopyTextureFlagsToStage(uint32_t material, uint32_t texture, int32_t stage);
void SetMaterialStageWord(uint32_t material, uint32_t value, int32_t stage);
uint32_t GetMaterialStageWord(uint32_t material, int32_t stage);
uint8_t GetMaterialStageBlendMode(uint32_t material, int32_t stage);
void SetMaterialStageBlendParam(uint32_t material, int32_t stage, uint8_t value);
uint8_t GetMaterialStageByte6(uint32_t material, int32_t stage);
// The base-2 logarithm of a power of two from 4 to 1024, else 1.
int32_t TextureSizeExponent(uint32_t size);

void SetMaterialUvScroll(uint32_t material, uint32_t stage, uint32_t kind, float u, float v);
void SetMaterialUvMotion(uint32_t material, uint32_t stage, uint32_t apply, float u, float v);

uint32_t GetMaterialFrameCount(uint32_t material);
void GetMaterialFrame(uint32_t material, uint32_t index, uint32_t texture_out,
                      uint32_t duration_out);
void InsertMaterialFrame(uint32_t material, uint32_t position, uint32_t texture, float duration);
void RemoveMaterialFrame(uint32_t material, uint32_t index);

// ---- The font material and texture names

void InitFontMaterial();
void CollectMaterialTextureNames(uint32_t material);
void CollectModelTextureNames(uint32_t object);
// The material of entry index of the query model when that entry's nearest mesh has exactly one
// part, of the material kind; else 0.
uint32_t GetModelPartMaterial(uint32_t index);
void LoadTextureFileIntoRecord(uint32_t slot, uint32_t name);

// ---- Material animation and scene waves

// Advances the material clock by a frame's step (also ReportFrameTime): its time by the step, its
// tick count by one, and keeps the step.
inline constexpr vdk::guest::Entry<0x821CAC50, void(float step)> kAdvanceMaterialClock;
// Advances a material's texture-coordinate motion and its frame animation once per clock tick
// (also AdvanceMaterialAnimation); nothing while the game is paused or held.
inline constexpr vdk::guest::Entry<0x821CBE08, void(uint32_t material)> kUpdateMaterialAnimation;
// Advances both wave phases by a frame's integer step (also AdvanceRenderAnimation and
// BlendScenePhase).
inline constexpr vdk::guest::Entry<0x821D6B88, void(int32_t step)> kAdvanceWavePhases;

// The material clock back at zero time and no ticks; also the frame time of every material of the
// animated-material list.
void ResetMaterialClock();
void ResetAnimatedMaterialClocks();
// One stage's scroll and rotation advanced by the clock's last step; the stages of a material's
// chain from stage 0 (also AnimateMaterialStagesAlt).
void AnimateStageTexCoords(uint32_t stage);
void AnimateMaterialStages(uint32_t material);
// A stage's motion from designer values (speeds and angles per designer time unit, angles in
// degrees): 0 for a stage outside 0..3, else 1; the inverse into ten output words (a stage
// outside 0..3 writes nothing); the designer values level loading left in the stage fields,
// converted in place along the stage chain.
uint32_t SetMaterialStageMotionSettings(uint32_t material, int32_t stage, uint8_t option,
                                        float u_scale, float v_scale, float angle, float u,
                                        float v, int32_t u_animated, int32_t v_animated,
                                        int32_t rotation_animated);
void GetMaterialStageMotionSettings(uint32_t material, int32_t stage, uint32_t u_scale_out,
                                    uint32_t v_scale_out, uint32_t rotation_animated_out,
                                    uint32_t angle_out, uint32_t u_animated_out,
                                    uint32_t v_animated_out, uint32_t u_out, uint32_t v_out);
void ConvertLoadedMaterialMotion(uint32_t material);
// A new frame (no texture, no duration, no successor) stored into the word at cell and returned
// (also AllocMaterialFrameEntry); the texture and time of the frame at a 0-based position (none
// past the end); the 1-based position of the current frame (the list length + 1 when it is 0).
uint32_t CreateMaterialFrame(uint32_t cell);
void SetMaterialFrameEntry(uint32_t material, uint32_t index, uint32_t texture, float time);
uint32_t GetMaterialFrameIndex(uint32_t material);

// The scene wave evaluations of the mesh processing, each on guest addresses of three floats: the
// point displaced by the wave (out may be the point); the wave normal at a point (the second
// argument is not read); the wave colours of the render context's vertex colour entries first ..
// end - 1, from the current mesh's vertices 0, 1, ...
void DisplaceWavePoint(uint32_t out, uint32_t point);
void ComputeWaveNormal(uint32_t point, uint32_t unused, uint32_t normal);
void ComputeWaveVertexColours(uint32_t first, uint32_t end);
// The scene noise displacements beside AddTableNoiseToVector: out = the displaced point and out2
// the negated x and y entries and the z entry; out = the point displaced by the entries times
// weight.
void DisplaceByNoiseTable(uint32_t out, uint32_t in, uint32_t out2);
void DisplaceByNoiseTableWeighted(uint32_t out, uint32_t in, float weight);

}  // namespace tavo::render::geometry
