// Geometry and material drawing: what other subsystems call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>

#include "render/parameters/object_shader_params_api.h"

namespace tavo::render::passes {
struct ScreenQuadPairs;
}  // namespace tavo::render::passes

namespace tavo::render::geometry {

struct SpriteQuad;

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
// The first, second and third colours (four floats each) into out; the layer records from the first to
// the last following their +8 links, both counted (a chain that never reaches the last ends at
// kMaxMaterialLayers, one that leads out of guest memory at the layer there); the settings word.
inline constexpr uint32_t kMaxMaterialLayers = 4096;
void GetMaterialColor(uint32_t material, uint32_t out);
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


// ---- Render-state caches, stage blend modes and scene shader constants

// The full reset: the blend factors to kBlendFactorUnknown, the words from the alpha-test enable
// to the cull mode to kStateUnknown and every word of the eight sampler blocks to
// kSamplerStateUnknown, so every later cached set reaches the device. Depth write, depth test and
// the shader words keep their values.
void InvalidateRenderStateCache();
// The partial reset before a draw whose states other code may have changed: only the nine further
// words (kStateUnknown) and the six further words of each sampler block (kSamplerStateUnknown).
void InvalidateStateCache();
// Depth test on, depth write on, blending off, culling off, each set without comparing and
// recorded; then the reset marker. Also known as ResetDefaultRenderStates.
void ResetDepthBlendCullStates();
// Depth writing on unless bit 0x08000000 of the render context's render flags is set; set without
// comparing and recorded.
inline constexpr vdk::guest::Entry<0x821CF130, void()> kApplyContextStateFlag;
// Does nothing; nothing calls it. (The renderer start-up's empty hook, also known as
// EmptyRendererInitHook, is render/core's RendererSetupHook.)
void EmptyStateHook();

// The cached and forced sets (SetCachedRenderState, ForceRenderState, SetCachedSourceBlend and
// the other named states, SetCachedAddressModes, BindCachedTexture) and the cull, addressing and
// texture rules (WantedCullMode, ApplyCullRule, ApplyStageAddressing, BindStageTexture):
// state_cache_sets.h.

// The canonical device states of a stage blend mode (kStageBlendModes), through the cache; a mode
// that applies nothing (and 11, 255) changes nothing. Returns the scene-constant variant: 1 for
// the additive mode, else 0.
uint32_t ApplyStageBlendMode(uint32_t mode);
// The draw item's states: the draw material's culling and texture stages, then the description's
// alpha test, blending, depth writing and blend factors.
void ApplyBlendDescStates(uint32_t desc);

// Scene shader constants: vertex constant c4 and pixel constant c10 from the enabled object
// shader-parameter block, or neutral values without one.
void SetSceneShaderConstants();
void UpdateSceneShaderConstants(int32_t force, int32_t variant);
void RefreshObjectShaderParams();
void EnsureObjectShaderConstants();
// The material draw parameters (light and ambient colours, alpha) from the current material and
// draw list 0's current instance light list, and the context's draw and state flags from the
// list. Without a draw material, a draw list 0 or a current light list nothing is written.
inline constexpr vdk::guest::Entry<0x821DC158, void()> kComputeMaterialDrawParams;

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

// ---- Sprite batch, effect quads and effect particle sprites

// The double-buffered sprite batch (sprite_batch_records.h). A quad is appended only while a
// buffer is open for writing and the slot's buffer has room for it (kSpriteBatchCapacity).
// A vertex buffer for vertex_count sprite vertices (memory pool 0), or 0 when it could not be made.
uint32_t CreateSpriteVertexBuffer(uint32_t vertex_count);
// An index buffer of 16-bit indices for 4n quads (b, b+1, b+2, b, b+2, b+3 with b = 4q modulo
// 65536), or 0 when it could not be made or locked.
inline constexpr vdk::guest::Entry<0x821D3668, uint32_t(uint32_t n)> kCreateQuadIndexBuffer;
// Uploads the identity world matrix with the view and projection, makes the slot's buffers when
// the slot is empty and opens its buffer for writing after this frame's vertices. Also known as
// BeginParticleQuads (the name the effect kind table gives it) and BeginEffectQuadBatch.
inline constexpr vdk::guest::Entry<0x821D3758, void()> kOpenSpriteBatch;
inline constexpr auto kBeginParticleQuads = kOpenSpriteBatch;
// Closes the slot's buffer and draws the quads appended since the last draw. Also known as
// EndEffectQuadBatch.
void FlushSpriteBatch();
// The per-view reset: both counts 0, the other slot, and no buffer open for writing. Also known
// as ResetViewRenderState and ResetEffectBuffersForFrame.
inline constexpr vdk::guest::Entry<0x821D3020, void()> kResetSpriteBatch;
// The next quad of the open buffer (counts and write pointer advanced past it), or null when no
// buffer is open or the buffer is full: the caller then writes nothing.
vdk::GuestPtr<SpriteQuad> NextSpriteQuad();
// Forgets both vertex buffers and the quad index buffer (nothing is released) and leaves no
// buffer open for writing, so that the next opener makes new ones.
void ForgetEffectBuffers();

// Opens a batch of camera-facing quads for the view: the current material copied into the batch
// material (its stage-0 offsets zeroed) and made current, the quad shader and declaration, the
// object's world-view-projection, the material's states, the axes from the view's camera scaled
// by the half sizes, and the slot's buffer opened. a, b and c are not read.
void BeginCameraFacingQuadBatch(uint32_t a, uint32_t b, uint32_t c, uint32_t view,
                                float half_width, float half_height);
// The distance from the viewer to the point (three floats in the object transform's space).
float DistanceFromViewer(uint32_t point);

// The view's camera made the sprite camera, the inverse of its transform written to out.
void PrepareSpriteCamera(uint32_t out, uint32_t view);
// Sets the sprite axes from the transform's image of the depth direction and the direction:
// the up axis the unit direction times height, the right axis the unit of (direction x depth)
// times width.
inline constexpr vdk::guest::Entry<0x821D3920, void(uint32_t transform, uint32_t direction,
                                                    float width, float height)>
    kComputeNormalizedAxes;
// Animates a material of two or more frames as the current material and returns its stage-0
// texture (0 for no material).
inline constexpr vdk::guest::Entry<0x821D38B0, uint32_t(uint32_t material)>
    kUpdateMaterialAndGetTexture;
// Does nothing. Also known as EndParticleQuads (the name the effect kind table gives it).
inline constexpr vdk::guest::Entry<0x821D38A0, void()> kEffectNoUpdate;
inline constexpr auto kEndParticleQuads = kEffectNoUpdate;
// Returns 0.
uint32_t EffectNoTexture();

// The effect particle drawers: one white quad per visible particle (alpha from the particle)
// appended to the open batch and drawn. The axial drawer's quads run along the first particle's
// direction, the facing drawer's lie in the camera's plane, the oriented drawer's use each
// particle's own axes (view, width and height unused). Also known as DrawAlignedParticleQuads,
// DrawParticleQuads and DrawFlutterQuads.
using ParticleSpriteDrawer = void(uint32_t view, uint32_t particles, uint32_t count,
                                  uint32_t material, float width, float height);
inline constexpr vdk::guest::Entry<0x821D3A50, ParticleSpriteDrawer> kDrawAxialParticleSprites;
inline constexpr vdk::guest::Entry<0x821D3DB8, ParticleSpriteDrawer> kDrawFacingParticleSprites;
inline constexpr vdk::guest::Entry<0x821D4808, ParticleSpriteDrawer>
    kDrawOrientedParticleSprites;
// A camera-facing sprite per active point with the sprite material, then two flickering fins
// per active point with the fin material (left current). Also known as DrawSwarmElements.
inline constexpr vdk::guest::Entry<0x821D4AA8,
                                   void(uint32_t view, uint32_t records, uint32_t count,
                                        uint32_t fin_material, uint32_t sprite_material,
                                        float size1, float size2)>
    kDrawPointListQuads;
// A flickering beam from start to end (three floats each) with the material: seven camera-facing
// segments of half width half_width whose inner joints move at random in x and y, a random
// branch from each inner joint, a random alpha, one draw. Nothing is written past a full buffer.
// Also known as DrawDirectedEffectGeometry.
inline constexpr vdk::guest::Entry<0x821D4098, void(uint32_t view, uint32_t end, uint32_t start,
                                                    uint32_t material, float half_width)>
    kDrawJaggedBeam;

// ---- The font material and texture names

void InitFontMaterial();
void CollectMaterialTextureNames(uint32_t material);
void CollectModelTextureNames(uint32_t object);
// The material of entry index of the query model when that entry's nearest mesh has exactly one
// part, of the material kind; else 0.
uint32_t GetModelPartMaterial(uint32_t index);
void LoadTextureFileIntoRecord(uint32_t slot, uint32_t name);

// ---- Material state application, the pass sequence and the object fog

// The immediate draw of a submitted material (the draw's material, its effective flags and its
// frame animation already in the render context): decides whether the draw must wait as
// translucent (deferral bit 0x8000 of the context's draw flags, translucent-texture flag) or sets
// culling, depth writing, alpha test, blending, sampler 0 and the fog constants from stage 0.
// Also known as ApplyImmediateMaterialStates by the scene passes.
inline constexpr vdk::guest::Entry<0x821CE690, void()> kApplyMaterialImmediateStates;
void ApplyMaterialImmediateStates();
// The first pass of a material replayed from the draw lists: draw parameters, culling, a full
// cache reset, then the stage-0 blending (translucent unless the mode says otherwise), pixel
// shader, addressing and texture. Starts the pass sequence.
inline constexpr vdk::guest::Entry<0x821D26B0, void()> kApplyMaterialRenderStates;
void ApplyMaterialRenderStates();
// Immediate geometry (sprite and effect batches, screen quads): culling off and the stage-0 blend
// mode's states set without comparing, the mode's pixel shader, addressing and texture, and the
// default scene constants once object values were uploaded. Also known as
// ApplyCurrentMaterialStage.
inline constexpr vdk::guest::Entry<0x821D0BF8, void()> kApplyImmediateMaterialStates;
void ApplyImmediateMaterialStates();
// The texture coordinate of one snapshot texel (one over its 512 texels).
inline constexpr float kQuadTexelScale = 1.0f / 512.0f;
// The snapshot material's quad over a copy of view 0 through the scene passes' screen quad:
// x from c to e, y from d to f, u from 0 (left) to a snapshot texels (right), v from 0 (top) to
// b texels (bottom).
// The first argument is not read.
void DrawViewQuad(uint32_t context, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                  int32_t f);
// A mesh part drawn with its own shader pair: the scene constants, then the pair's (blend
// description's) states for every stage of the current material.
void ApplyMaterial(uint32_t pair);
// The pass operations: no pixel shader bound; the stage texture on sampler 0 and the second
// sampler's source on sampler 1; the destination-alpha additive state of draw list 2's replay.
void ApplyMaterialStatesWithoutShader();
void ApplyMaterialStatesTwoSamplers();
void ApplyDestAlphaAdditiveStates();
// The pass iterator: applies the next stage of the current material's chain (or the final
// second-colour pass) and returns 1, or ends the sequence, restoring the depth compare, and
// returns 0. The walk never leaves the material's four stages.
int32_t ApplyNextMaterialPass(int32_t pass, uint32_t buffers);

// The object fog: the fog values from a parameter block (its colour clamped in place; black for
// additive materials); the context's block applied (again when force is set) with the scene
// constants refreshed; the default scene constants restored once while object values are active.
// SetFogParameters is also known as ProcessObjectShaderParams.
void SetFogParameters(uint32_t block, int32_t no_colour);
void ApplyObjectFog(int32_t force);
void RestoreSceneShaderConstants();

// Clears the render context's object shader-parameter block, its companion word and its flag.
using parameters::kDisableObjectShaderParams;

}  // namespace tavo::render::geometry

// ---- Texture packs, memory pools and pixels

namespace tavo::render::geometry {

// The channel pool arena (also the system pools that hold pack descriptors: AllocFromSystemPool,
// ResetSystemPool): pool 0..3 of a 512,000-byte block made on first use. A request takes size
// bytes or gives 0 (also for exactly the room left, or another pool); a reset frees the whole
// pool; a start outside the pools is 0.
uint32_t GetChannelPoolStart(uint32_t pool);
uint32_t AllocFromChannelPool(uint32_t size, uint32_t pool);
void ResetChannelPool(uint32_t pool);
// The texture memory pools (the second arena; ResetTexturePool is also ResetChannelPoolB): pool
// 0..3 of a 0x4500000-byte physical block, alike.
uint32_t GetTexturePoolStart(uint32_t pool);
uint32_t AllocFromTexturePool(uint32_t size, uint32_t pool);
void ResetTexturePool(uint32_t pool);

// Stores 0 in the word at p.
void ClearWordAt(uint32_t p);
// Forgets the GPU object of every recorded texture (its texture word and loaded byte 0), of all
// channels or of one (channels 0 and 1 never), and resets the channel pair's pools of both sets.
void DropAllResourceGpuObjects();
void DropChannelResourceGpuObjects(uint32_t channel);
// Takes every texture named in the kept names out of the allocation list (its resource word 0)
// and empties the names.
void DetachKeptTextures();

// Opens a file to read (the writable drive's copy, the path with its first character 'Z', when
// preferred and present), stores the handle (invalid when nothing opened) and the size; 1 when
// the copy was opened, else 0.
uint32_t OpenFileForRead(uint32_t path, uint32_t handle_out, uint32_t size_out,
                         uint32_t prefer_copy);
// Loads the pack (data file path and its descriptor, the data suffix replaced) into pool 0 and
// binds it; a writable-drive copy whose checksum differs from its listed one is deleted and the
// read-only drive's pack loaded instead. An unreadable pack ends in the fatal data-error screen.
void LoadTexturePack(uint32_t data_path, uint32_t prefer_copy);
// The same through C runtime streams into the channel pair's pools, for the textures of that
// channel (of channels 0 and 1 together, once), without the checksum test.
void LoadTexturePackForChannel(uint32_t data_path, uint32_t channel);
// Writes every listed texture to the pack base name + the data and descriptor suffixes on the
// writable drive (a name on drive D goes to the same path on Z). Also LoadExtraRendererData.
inline constexpr vdk::guest::Entry<0x821CCD00, void(uint32_t base_name)> kWriteTexturePack;
void WriteTexturePack(uint32_t base_name);
// The same for the textures of one channel, to name + the channel's number + the suffixes. Also
// LoadRendererDataPath.
inline constexpr vdk::guest::Entry<0x821CD0F0, void(uint32_t name, uint32_t channel)>
    kDumpChannelTextures;
void DumpChannelTextures(uint32_t name, uint32_t channel);
// Returns -1.
int32_t PackQueryStub();

// Bilinear resize of 3-byte RGB pixels to big-endian 5-6-5 pixels (nothing for an empty source or
// destination).
void ResizeRgb24ToRgb565(uint32_t destination, int32_t destination_width,
                         int32_t destination_height, uint32_t source, int32_t source_width,
                         int32_t source_height);
// The 8-bit value of a channel of a 16-bit pixel: its bits (count bits, lowest at shift) moved to
// the top of a byte, the low bits zero (no bit replication).
uint32_t ExpandPixelChannel(uint32_t pixel, uint32_t bits, uint32_t shift);
// 16-bit pixels of the format descriptor to floats 1..3 of 16-byte entries (each channel's byte
// times scale), the last entry repeated after it; nothing for a count below 1.
void UnpackPixels16ToFloat(uint32_t format, uint32_t source, uint32_t destination, int32_t count,
                           float scale);
// Floats 3, 2, 1 of each 16-byte entry to three bytes (the low byte of the float truncated).
void PackFloatPixelsToBgr24(uint32_t source, uint32_t destination, int32_t count);
// height rows of width 16-bit pixels from a contiguous source; the destination's rows are pitch
// pixels apart.
void CopyPixels16(int32_t width, int32_t height, uint32_t destination, int32_t pitch,
                  uint32_t source);
// Nearest-neighbour rescales: 16-bit pixels (pitch in pixels), 3-byte to 4-byte pixels (pitch in
// bytes, byte 3 not written), and 5-6-5 pixels into the rectangle [x0, x1) x [y0, y1) of a 4-byte
// blue, green, red destination (tables kept for the next call of the same sizes). Extents above
// kRescaleTableEntries, and sources without pixels, are refused.
void RescalePixels16(int32_t destination_width, int32_t destination_height, uint32_t destination,
                     int32_t pitch, int32_t source_width, int32_t source_height, uint32_t source);
void RescaleRgb24ToRgbx32(int32_t destination_width, int32_t destination_height,
                          uint32_t destination, int32_t pitch, int32_t source_width,
                          int32_t source_height, uint32_t source);
void RescaleRgb565ToBgrx32(uint32_t source, int32_t source_width, int32_t source_height,
                           uint32_t destination, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                           int32_t pitch);
// ---- Text, the device-style client's entries, the shared texture and small operations

// Draws the text with its first character at pixel (x, y): as quads with the font material when
// the font is available (nothing without the font texture and material), else by copying 8 x 16
// glyphs into the text surface, each glyph that would not lie wholly inside it skipped. Each line
// also goes to the log (category debug_text). The text is read up to kMaxTextLength characters.
inline constexpr size_t kMaxTextLength = 1024;
void DrawText(uint32_t text, int32_t x, int32_t y);
// The text as quads of the font material on view 0 of group 0 (nothing without that view), one
// quad a glyph through the scene passes' screen quad.
void DrawDebugTextQuads(uint32_t text, int32_t x, int32_t y);
inline constexpr auto& DrawGlyphQuads = DrawDebugTextQuads;
// The pairs of those quads on the view, for a text read up to kMaxTextLength characters: the pen
// starts 50 pixels right of x and steps 8 pixels a character, glyph or not; a glyph covers 8 x 16
// pixels of a 640 x 480 layout scaled to the view's width and height, and its 8 x 16 texels from
// pixel column column / 2 and line row of the font texture. None for a view without width or
// height or a font texture without its size; a character without a glyph, or whose texels would
// pass the texture's right or bottom edge, has no quad.
std::vector<passes::ScreenQuadPairs> TextGlyphQuads(uint32_t text, int32_t x, int32_t y,
                                                    uint32_t view);
// The fallback into a locked surface of width x height pixels at bits, pitch bytes per row. A
// glyph entry with a negative row, whose 16 bytes pass the end of a bitmap row, or whose 16 lines
// pass the bitmap's height, is not drawn.
void BlitTextGlyphs(uint32_t text, int32_t x, int32_t y, uint32_t bits, int32_t pitch,
                    int32_t width, int32_t height);
// Copies height rows of (width x 2) & ~3 bytes, as 32-bit words, from src (rows srcPitch & ~3
// apart) to pixel column x & ~1 (x / 2 words), row y of dst (rows dstPitch / 4 words apart):
// pixels move in pairs. Also known as CopyPixelRect.
void BlitPixels16(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t src,
                  int32_t src_pitch, uint32_t dst, int32_t dst_pitch);
// Locks the whole text surface, the frame's render target, read-only (flags 16) and stores its
// bits and pitch (both 0 when the lock is refused); returns 1. The unlock returns 1. Also known as
// LockFrameSurface and UnlockFrameSurface.
uint32_t LockTextSurface(uint32_t bits_out, uint32_t pitch_out);
uint32_t UnlockTextSurface();
uint32_t IsFontAvailable();
// Stores value as the font-available word (also known as SetDebugTextMode).
void SetDebugTextMode(uint32_t value);
// Clears the font texture word and the image's word that follows it; the font material word
// (before them) keeps its value.
void ClearDebugFontWords();
// Loads the font image: a 3-channel image becomes the 16-bit glyph bitmap (5-6-5, the lowest
// green bit 0), any other channel count a zero bitmap of its size; an image that did not load
// leaves everything as it was.
void LoadDebugFontImage();

// The device-style client's entries (a table of the console image whose address is not known
// reaches them): 0 is success. A 2D texture (depth 1) stored at out, or 0 and 0x8007000E; one
// reference released; the surface's description; the function at the word object + offset + 64
// called with (object, argument).
inline constexpr uint32_t kAdapterOutOfMemory = 0x8007000E;
uint32_t AdapterCreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                              uint32_t format, uint32_t pool, uint32_t out);
uint32_t AdapterReleaseResource(uint32_t resource);
uint32_t AdapterGetSurfaceDesc(uint32_t surface, uint32_t desc);
uint32_t AdapterCallObjectSlot(uint32_t object, uint32_t offset, uint32_t argument);
uint32_t AdapterSetVertexShader(uint32_t device, uint32_t shader);
uint32_t AdapterUnlockBuffer(uint32_t buffer);
uint32_t AdapterLockIndexBuffer(uint32_t buffer, uint32_t offset, uint32_t size, uint32_t out,
                                uint32_t flags);
uint32_t ClearHandleWord(uint32_t p);
// 16 for the two 16-bit formats, 32 for 32-bit XRGB and ARGB (tiled), else 0.
uint32_t GetFormatBitsPerPixel(uint32_t format);
// 16.16 fixed point to an integer (arithmetic shift).
int32_t FixedToInt(int32_t value);
// Fills the 64-byte pixel-format descriptor for 32-bit XRGB (0x28280186) or 16-bit 5-6-5
// (0x28280144) from a surface's or a texture's level 0 description; any other format leaves it
// as it was. The format id (+0) and byte +1 are never written.
void DescribeSurfaceFormat(uint32_t surface, uint32_t desc);
void DescribeTexturePixelFormat(uint32_t texture, uint32_t desc);
// Saves level 0 of the material's stage-0 texture to a DDS file, name + ".dds".
void SaveMaterialTextureToFile(uint32_t name, uint32_t material);

// The shared 512 x 512 texture (also known as the snapshot texture): made once with its record
// and material, its GPU texture made again after a release; for a size up to 512 its GPU texture
// at out and its bits per pixel (32, 16 or 0; 0 and out untouched above 512 or before it is made);
// the word beside it; the release of its GPU texture (nothing without one).
void CreateSharedTexture();
uint32_t GetSharedTextureForSize(uint32_t out, uint32_t width, uint32_t height);
uint32_t GetSharedTextureWord();
void ReleaseSharedTexture();

// Stage 0's blend mode of the material := 11 (additive in the immediate states). Also known as
// SetStage0BlendMode11.
inline constexpr vdk::guest::Entry<0x821D26A0, void(uint32_t material)> kSetMaterialBlendMode11;
// D3DX's surface load with the default filter and opaque black as colour key; its result.
uint32_t CopySurfaceRegion(uint32_t dest, uint32_t dest_rect, uint32_t source,
                           uint32_t source_rect);
// The texture's level-0 surface locked whole (flags 0): its pitch at pitch_out, its bits returned
// (0 when refused). The unlock of a surface clears the word at bits_out.
uint32_t LockTextureLevel0(uint32_t texture, uint32_t pitch_out);
void UnlockSurfaceAndClear(uint32_t surface, uint32_t bits_out);
// Answers 1; empty hooks of the scene drawing driver, the start-up and the image's tables.
uint32_t AlwaysSucceed();
// The known-state reset (ResetDepthBlendCullStates), then 1.
uint32_t ResetRenderStatesAndSucceed();
void EmptyFrameHookA();
void EmptyFrameHookB();
void EmptyStartupHook();
void EmptyTableHook();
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

// ---- The draw-state set-ups of submitted mesh parts

// The render context's draw material for a plain part or a facing record: its effective flags
// (its render flags under the context's mask), its animation advanced, then
// ApplyMaterialImmediateStates, which sets the states or only the deferral bit. Nothing without a
// draw material.
void SetUpPartDrawState();
// The same for a scatter-material part and for a part with its own shaders, which set their
// device states when drawn: the deferral bit when stage 0 holds a ready texture whose blend mode
// always blends, or the render alpha is below opaque without the opaque flag; else the material
// draw parameters.
void SetUpScatterDrawState();
void SetUpShadedDrawState();

// ---- The stage-override texture

// The texture word of the renderer global that the window surfaces draw with in their stage 0
// (0 while none is set).
uint32_t GetStageOverrideTexture();

}  // namespace tavo::render::geometry
