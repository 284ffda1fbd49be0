// Geometry and material drawing: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "render/geometry/sprite_batch_records.h"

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
// BeginParticleQuads and BeginEffectQuadBatch.
inline constexpr vdk::guest::Entry<0x821D3758, void()> kOpenSpriteBatch;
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
// Does nothing. Also known as EndParticleQuads.
inline constexpr vdk::guest::Entry<0x821D38A0, void()> kEffectNoUpdate;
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

// Calls into this subsystem's material state and animation code.
// Applies the current material's blending, alpha test, depth writes, cull mode, pixel shader and
// textures.
inline constexpr vdk::guest::Entry<0x821CE690, void()> kApplyImmediateMaterialStates;
// Advances the frame animation of a material.
inline constexpr vdk::guest::Entry<0x821CBE08, void(uint32_t material)> kAdvanceMaterialAnimation;

}  // namespace tavo::render::geometry
