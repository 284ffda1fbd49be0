// The material state applications on the graphics device: the replayed-item states (every state
// sent again after the full reset), the immediate geometry states (blend states set without
// comparing, the cached texture, addressing and culling), the immediate states of a submitted draw
// with its translucent deferral, and the pass operations without shader, with two samplers and
// with destination-alpha additive blending. A state the caches hold is shown not to reach the
// device by changing the device behind the cache: the value set there survives the application.
#include <cstdint>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "render/geometry/state_cache/state_cache_sets.h"
#include "render_geometry_material_state_fixture.h"

namespace tavo::render::geometry::test {
namespace {

// Plants a material stage, texture records and context words in guest memory, runs one material
// state application, then compares what Draw() reports with expected values. The device and the
// state caches are two separate records of the same states: the g:: setters are called on the
// device, the Plant calls write guest words such as the cache entries, and ForceRenderState is
// given a cache word together with its state. Setting them to agree, or to differ, before the
// application is what tells a state that was sent from one that was skipped. The starting values
// are chosen to differ from the expected ones wherever a write has to be seen.
constexpr uint32_t kAlphaTest = g::rs::kAlphaTestEnable;
constexpr uint32_t kBlend = g::rs::kAlphaBlendEnable;
constexpr uint32_t kSource = g::rs::kSourceBlend;
constexpr uint32_t kDestination = g::rs::kDestinationBlend;
constexpr uint32_t kDepthWrite = g::rs::kDepthWriteEnable;
constexpr uint32_t kCull = g::rs::kCullMode;

// The case tables fill this by position, so the field order matters: {0, 1, 6, 7} means alpha test
// off, blending on, source factor 6, destination factor 7.
struct Expected {
  uint32_t alpha_test, blend, source, destination;
};

// ---- The replayed-item states

TEST_F(MaterialStateTest, ReplayedItemStatesByStageMode) {
  struct Case {
    const char* what;
    uint32_t texture;
    uint8_t loaded;
    uint8_t mode;
    uint8_t param;
    uint32_t mesh_override;  // word 0 of the mesh's pass table (the mesh set when non-zero)
    Expected states;
    uint32_t shader;  // pixel shader slot bound, 0 for none
    bool textured;
  };
  // In this table additive mode 1 alone changes the destination factor, to 1. Blending is off in
  // one row, mode 3 with parameter 1; the same mode and parameter with a non-zero mesh override
  // blends again, so the override wins over the parameter.
  const Case cases[] = {
      {"stage not applied", kTextureRecordA, 1, 255, 0, 0, {0, 1, 6, 7}, 0, false},
      {"no texture", 0, 1, 2, 0, 0, {0, 1, 6, 7}, 41, false},
      {"texture not ready", kTextureRecordA, 0, 2, 0, 0, {0, 1, 6, 7}, 41, false},
      {"additive", kTextureRecordA, 1, 1, 0, 0, {0, 1, 6, 1}, 41, true},
      {"translucent, parameter 1", kTextureRecordA, 1, 3, 1, 0, {0, 0, 6, 7}, 41, true},
      {"translucent, parameter 2", kTextureRecordA, 1, 3, 2, 0, {0, 1, 6, 7}, 41, true},
      {"translucent, the mesh override", kTextureRecordA, 1, 3, 1, 1, {0, 1, 6, 7}, 41, true},
      {"opaque draws translucent", kTextureRecordA, 1, 2, 0, 0, {0, 1, 6, 7}, 41, true},
      {"cut-out draws translucent", kTextureRecordA, 1, 8, 0, 0, {0, 1, 6, 7}, 41, true},
      {"modulate draws translucent", kTextureRecordA, 1, 0, 0, 0, {0, 1, 6, 7}, 41, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantTextureRecord(kTextureRecordA, gpu_a_, c.loaded, 0);
    PlantStage(0, c.texture, c.mode, c.param, 0, 0x1);  // U wraps, V clamps
    // The mesh pointer is null in the rows without an override, so those rows cover a material
    // drawn with no mesh at all, not a mesh whose table word is zero.
    PlantU32(kContext + kCtxMesh, c.mesh_override != 0 ? kMesh : 0);
    PlantU32(kMesh + 8, kPassTable);
    PlantU8(kMesh + 12, 0);
    PlantU32(kPassTable, c.mesh_override);
    // Any non-zero value serves here: the application has to bring it back to 0, which would go
    // unnoticed if it started at 0.
    PlantU32(kContext + kCtxFinalDone, 7);
    // The device and the caches agree on other values than the material's.
    g::SetTexture(device_, 0, gpu_b_, 0x80000000);
    PlantU32(kSamplerCache + 32, gpu_b_);
    const int params_before = draw_params_;

    kApplyMaterialRenderStates();

    EXPECT_EQ(draw_params_, params_before + 1);
    EXPECT_EQ(ReadU32(kContext + kCtxFinalDone), 0u) << "the pass sequence starts";
    EXPECT_EQ(ReadU32(kCurrentStage), kMaterial + 104);
    const g::BoundState& s = Draw();
    EXPECT_EQ(Rs(s, kAlphaTest), c.states.alpha_test);
    EXPECT_EQ(Rs(s, kBlend), c.states.blend);
    EXPECT_EQ(Rs(s, kSource), c.states.source);
    EXPECT_EQ(Rs(s, kDestination), c.states.destination);
    EXPECT_EQ(ReadU32(kCacheBlend), c.states.blend);
    EXPECT_EQ(ReadU32(kCacheSource), c.states.source);
    // Planted shader handles are 0x5F000000 plus the slot number, so slot 41 reads back as
    // 0x5F000029. Slot 0 in the table stands for a null handle, not for 0x5F000000.
    EXPECT_EQ(s.pixel_shader, c.shader == 0 ? 0u : 0x5F000000 + c.shader);
    // Three outcomes for sampler 0: mode 255 leaves the earlier texture in place, a ready texture
    // is bound with its addressing, and a missing or unready one unbinds the sampler. Unbinding
    // must clear the cache word too, or a later comparison would take gpu_b_ as still bound.
    if (c.mode == 255) {
      EXPECT_EQ(s.textures[0], gpu_b_) << "no texture bound";
    } else if (c.textured) {
      EXPECT_EQ(s.textures[0], gpu_a_);
      EXPECT_EQ(Sampler(0, g::ss::kAddressU), 0u);
      EXPECT_EQ(Sampler(0, g::ss::kAddressV), 2u);
    } else {
      EXPECT_EQ(s.textures[0], 0u) << "sampler 0 unbound";
      EXPECT_EQ(ReadU32(kSamplerCache + 32), 0u);
    }
  }
}

// The full reset: every state of the application reaches the device, whatever the caches held.
TEST_F(MaterialStateTest, ReplayedItemStatesAreSentAgainEachTime) {
  // The first application fills the caches with the values of mode 1. The device is then changed
  // directly, so an application that compared with the caches would skip every one of these states
  // and leave 4, 0, gpu_b_ and 2 in place.
  PlantStage(0, kTextureRecordA, 1, 0, 0, 0x3);
  kApplyMaterialRenderStates();
  g::SetRenderState(device_, kSource, 4);
  g::SetRenderState(device_, kBlend, 0);
  g::SetTexture(device_, 0, gpu_b_, 0x80000000);
  g::SetSamplerState(device_, 0, g::ss::kAddressU, 2);
  kApplyMaterialRenderStates();
  const g::BoundState& s = Draw();
  EXPECT_EQ(Rs(s, kSource), 6u);
  EXPECT_EQ(Rs(s, kBlend), 1u);
  EXPECT_EQ(s.textures[0], gpu_a_);
  EXPECT_EQ(Sampler(0, g::ss::kAddressU), 0u);
}

// ---- The immediate geometry states

TEST_F(MaterialStateTest, ImmediateGeometryStatesByStageMode) {
  struct Case {
    uint8_t mode;
    // Written to the byte at 0x82CDF404. The blended modes copy it into depth writing: mode 0
    // gives 0 with the byte at 0 and 1 with it at 1. Cut-out mode 8 writes depth even with the
    // byte at 0.
    uint8_t blend_depth_write;
    Expected states;
    uint32_t depth_write;
    bool shader;  // PS 41 bound
  };
  // Modes 4 and 9 match no blend rule here: their {1, 0, 5, 5} is what LeaveStates put there, and
  // they bind no shader. Mode 255 behaves like opaque mode 2 in this application, unlike in the
  // submitted draw below.
  const Case cases[] = {
      {0, 0, {0, 1, 8, 0}, 0, true},   {0, 1, {0, 1, 8, 0}, 1, true},
      {1, 0, {0, 1, 6, 1}, 0, true},   {11, 1, {0, 1, 6, 1}, 1, true},
      {2, 0, {0, 1, 6, 7}, 0, true},   {3, 1, {0, 1, 6, 7}, 1, true},
      {255, 0, {0, 1, 6, 7}, 0, true}, {8, 0, {1, 0, 1, 0}, 1, true},
      {4, 0, {1, 0, 5, 5}, 1, false},  {9, 1, {1, 0, 5, 5}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    PlantU8(0x82CDF404, c.blend_depth_write);
    // The wrap mask 0x2 is the mirror of the first test's 0x1: V wraps (0) and U clamps (2), so
    // swapped axes would show.
    PlantStage(0, kTextureRecordA, c.mode, 0, 0, 0x2);
    // What the previous draw left: a mode that applies nothing keeps it.
    LeaveStates(1);
    // A handle no case expects from a binding; modes 4 and 9 must still show it after the
    // application.
    g::SetPixelShader(device_, 0x5F0000FF);
    // Device and cache both start at 2, so the expected 0 can come only from a real change of the
    // culling state.
    g::SetRenderState(device_, kCull, 2);
    PlantU32(kCacheCull, 2);

    kApplyImmediateMaterialStates();

    const g::BoundState& s = Draw();
    EXPECT_EQ(Rs(s, kAlphaTest), c.states.alpha_test);
    EXPECT_EQ(Rs(s, kBlend), c.states.blend);
    EXPECT_EQ(Rs(s, kSource), c.states.source);
    EXPECT_EQ(Rs(s, kDestination), c.states.destination);
    EXPECT_EQ(Rs(s, kDepthWrite), c.depth_write);
    EXPECT_EQ(Rs(s, kCull), 0u) << "culling off";
    EXPECT_EQ(s.pixel_shader, c.shader ? 0x5F000029u : 0x5F0000FFu);
    EXPECT_EQ(s.textures[0], gpu_a_);
    EXPECT_EQ(Sampler(0, g::ss::kAddressU), 2u);
    EXPECT_EQ(Sampler(0, g::ss::kAddressV), 0u);
    // The cache words are compared only for the modes that set states. For modes 4 and 9 the
    // caches just hold what was there before.
    if (c.shader) {
      EXPECT_EQ(ReadU32(kCacheSource), c.states.source);
      EXPECT_EQ(ReadU32(kCacheDepthWrite), c.depth_write);
      EXPECT_EQ(ReadU32(kCachePixelShader), 0x5F000029u);
    }
  }
}

TEST_F(MaterialStateTest, ImmediateGeometryWithoutTextureDrawsUntexturedAndRestoresConstants) {
  PlantStage(0, 0, 2);
  g::SetTexture(device_, 0, gpu_b_, 0x80000000);
  // The cache names gpu_b_ as the device does, so the unbinding is a real change and is sent even
  // if the texture is compared with the cache first.
  PlantU32(kSamplerCache + 32, gpu_b_);
  PlantU16(kSceneWords, 1);  // object constants on the device
  kApplyImmediateMaterialStates();
  const g::BoundState& s = Draw();
  EXPECT_EQ(Rs(s, kSource), 6u);
  EXPECT_EQ(Rs(s, kDestination), 7u);
  EXPECT_EQ(Rs(s, kBlend), 1u);
  EXPECT_EQ(Rs(s, kAlphaTest), 0u);
  EXPECT_EQ(Rs(s, kDepthWrite), 1u);
  EXPECT_EQ(s.pixel_shader, 0x5F00002Bu) << "PS 43";
  EXPECT_EQ(s.textures[0], 0u);
  EXPECT_EQ(ReadU16(kSceneWords), 0u) << "the default constants uploaded";
}

// A sequence of immediate applications: a state the caches hold does not reach the device (the
// value set behind the cache survives), the forced ones do, the partial invalidation forces
// neither the blend factors nor the texture, and the full one forces them all.
TEST_F(MaterialStateTest, OnlyChangedStatesReachTheDeviceAndInvalidationsForceTheirOwn) {
  // The steps below depend on each other: every application starts from the device and cache
  // contents that the previous one left, so reordering them changes what each expectation proves.
  PlantU32(kContext + kCtxFlags, 0xFFFFFFFF);  // culling on, the other winding: cull 6
  PlantStage(0, kTextureRecordA, 2, 0, 0, 0x3);
  kApplyMaterialImmediateStates();
  const g::BoundState first = Draw();
  EXPECT_EQ(Rs(first, kSource), 1u);
  EXPECT_EQ(Rs(first, kBlend), 0u);
  EXPECT_EQ(Rs(first, kDepthWrite), 1u);
  EXPECT_EQ(Rs(first, kCull), 6u);
  EXPECT_EQ(first.textures[0], gpu_a_);
  EXPECT_EQ(Sampler(0, g::ss::kAddressU), 0u);

  // Behind the caches.
  g::SetRenderState(device_, kSource, 4);
  // Culling, like the source factor, the texture and the addressing, is now wrong on the device
  // while its cache entry still holds the first application's value.
  g::SetRenderState(device_, kCull, 0);
  g::SetRenderState(device_, kDepthWrite, 0);
  g::SetTexture(device_, 0, gpu_b_, 0x80000000);
  g::SetSamplerState(device_, 0, g::ss::kAddressU, 2);
  // The material is unchanged, so each compared state matches its cache and is skipped. Depth
  // writing is the exception: it returns from 0 to 1 although its wanted value did not change.
  kApplyMaterialImmediateStates();
  const g::BoundState second = Draw();
  EXPECT_EQ(Rs(second, kSource), 4u) << "cached: not sent";
  EXPECT_EQ(Rs(second, kCull), 0u) << "cached: not sent";
  EXPECT_EQ(second.textures[0], gpu_b_) << "cached: not bound";
  EXPECT_EQ(Sampler(0, g::ss::kAddressU), 2u) << "cached: not sent";
  EXPECT_EQ(Rs(second, kDepthWrite), 1u) << "set without comparing";

  // A changed material: only its changed states are sent.
  PlantStage(0, kTextureRecordB, 8, 0, 0, 0x3);
  // Going from mode 2 to mode 8 changes the alpha test from 0 to 1, which is sent. The source
  // factor is 1 for both modes, so the 4 set behind the cache stays on the device.
  kApplyMaterialImmediateStates();
  const g::BoundState third = Draw();
  EXPECT_EQ(Rs(third, kAlphaTest), 1u);
  EXPECT_EQ(Rs(third, kSource), 4u) << "the factor stays ONE in the cache";
  EXPECT_EQ(third.textures[0], gpu_b_);
  // The device already held gpu_b_ from the direct call, so the cache word, which moves from
  // gpu_a_ to gpu_b_, is what shows that the new texture went through the binding.
  EXPECT_EQ(ReadU32(kSamplerCache + 32), gpu_b_);

  // Again puts the device out of step: it has gpu_a_ while the cache says gpu_b_. If the partial
  // invalidation dropped the texture entry, the next application would bind gpu_b_.
  g::SetTexture(device_, 0, gpu_a_, 0x80000000);
  InvalidateStateCache();
  kApplyMaterialImmediateStates();
  const g::BoundState fourth = Draw();
  EXPECT_EQ(Rs(fourth, kSource), 4u) << "the partial reset keeps the factors cached";
  EXPECT_EQ(fourth.textures[0], gpu_a_) << "and the texture";
  EXPECT_EQ(Sampler(0, g::ss::kAddressU), 2u) << "and the addressing";

  // After the full invalidation no cached value can match, so the values set behind the caches are
  // all replaced: source 4 becomes 1, gpu_a_ becomes gpu_b_ and U addressing 2 becomes 0.
  InvalidateRenderStateCache();
  kApplyMaterialImmediateStates();
  const g::BoundState fifth = Draw();
  EXPECT_EQ(Rs(fifth, kSource), 1u);
  EXPECT_EQ(Rs(fifth, kAlphaTest), 1u);
  EXPECT_EQ(Rs(fifth, kCull), 0u) << "the cut-out mode turns culling off";
  EXPECT_EQ(fifth.textures[0], gpu_b_);
  EXPECT_EQ(Sampler(0, g::ss::kAddressU), 0u);
}

// ---- The immediate states of a submitted draw

TEST_F(MaterialStateTest, SubmittedDrawsDeferAsTranslucent) {
  struct Case {
    const char* what;
    uint32_t texture;
    uint8_t loaded;
    uint32_t texture_flags;
    uint8_t mode;
    uint32_t flags;  // effective render flags
    // Compared with kOpaque for a mode that is not translucent by itself. An alpha equal to the
    // threshold still draws at once, and render flag 8 turns this test off, as the row with 0.5
    // shows.
    float alpha;
    bool mesh;          // a mesh whose first pass is forced translucent
    uint8_t mesh_byte;  // its override-disable byte
    bool deferred;
    // Expected 1 when a deferred draw has a ready texture without texture flag 0x8, and 0
    // otherwise. The last row defers on its alpha of 0.5 alone and, having no texture, gives 0.
    uint32_t translucent_texture;
  };
  // Comparisons with NaN are false, so a NaN alpha does not count as below the threshold and the
  // draw is not deferred.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Modes 0, 1, 3 and 5 defer by themselves, but only with a ready texture: modulate with an
  // unready one is drawn at once. Opaque mode 2 defers through its alpha or through the mesh's
  // pass word, and that word is ignored when the mesh byte is 1.
  const Case cases[] = {
      {"modulate", kTextureRecordA, 1, 0, 0, 0, 1.0f, false, 0, true, 1},
      {"additive", kTextureRecordA, 1, 0, 1, 0, 1.0f, false, 0, true, 1},
      {"translucent, opaque texture", kTextureRecordA, 1, 0x8, 3, 0, 1.0f, false, 0, true, 0},
      {"double modulate, whatever flag 8", kTextureRecordA, 1, 0, 5, 0x8, 1.0f, false, 0, true, 1},
      {"opaque", kTextureRecordA, 1, 0, 2, 0, 1.0f, false, 0, false, 0},
      {"alpha at the threshold", kTextureRecordA, 1, 0, 2, 0, kOpaque, false, 0, false, 0},
      {"alpha just below", kTextureRecordA, 1, 0, 2, 0, 0.74999994f, false, 0, true, 1},
      {"alpha below, flag 8", kTextureRecordA, 1, 0, 2, 0x8, 0.5f, false, 0, false, 0},
      {"alpha NaN", kTextureRecordA, 1, 0, 2, 0, nan, false, 0, false, 0},
      {"the mesh's pass", kTextureRecordA, 1, 0, 2, 0, 1.0f, true, 0, true, 1},
      {"the mesh's pass disabled", kTextureRecordA, 1, 0, 2, 0, 1.0f, true, 1, false, 0},
      {"modulate, texture not ready", kTextureRecordA, 0, 0, 0, 0, 1.0f, false, 0, false, 0},
      {"no texture, below the alpha", 0, 1, 0, 0, 0, 0.5f, false, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantTextureRecord(kTextureRecordA, gpu_a_, c.loaded, c.texture_flags);
    PlantStage(0, c.texture, c.mode);
    PlantU32(kContext + kCtxFlags, c.flags);
    PlantFloat(kContext + kCtxAlpha, c.alpha);
    PlantU32(kContext + kCtxMesh, c.mesh ? kMesh : 0);
    PlantU32(kMesh + 8, kPassTable);
    PlantU8(kMesh + 12, c.mesh_byte);
    PlantU32(kPassTable, 1);
    // Bit 0x8000 starts as the opposite of the expected result, so the application has to set it
    // or clear it. Bit 0x1 must survive both ways: 0x1 becomes 0x8001, and 0x8001 becomes 0x1.
    PlantU32(kContext + kCtxDrawFlags, c.deferred ? 0x1 : 0x8001);
    // 5 is neither of the two possible results, so a word left unwritten cannot pass.
    PlantU32(kContext + kCtxTranslucentTexture, 5);
    PlantU32(kContext + kCtxDrawMode, 1);
    PlantU32(kContext + kCtxFinalDone, 9);
    // Every row that is not deferred ends with source factor 1, so finding 4 afterwards means that
    // no blend state was applied.
    ForceRenderState(vdk::guest::At<vdk::be_u32>(kCacheSource), kSource, 4);
    const int params_before = draw_params_;

    kApplyMaterialImmediateStates();

    EXPECT_EQ(ReadU32(kContext + kCtxDrawFlags), c.deferred ? 0x8001u : 0x1u);
    EXPECT_EQ(ReadU32(kContext + kCtxTranslucentTexture), c.translucent_texture);
    EXPECT_EQ(ReadU32(kContext + kCtxDrawMode), 3u);
    EXPECT_EQ(ReadU32(kContext + kCtxFinalDone), 0u);
    EXPECT_EQ(ReadU32(kCurrentStage), kMaterial + 104);
    // The draw parameters are set only for a draw made now; a deferred one leaves the count as it
    // was.
    EXPECT_EQ(draw_params_, params_before + (c.deferred ? 0 : 1));
    EXPECT_EQ(Device(kSource), c.deferred ? 4u : 1u) << "a deferred draw sets no state";
  }
}

TEST_F(MaterialStateTest, SubmittedDrawStatesByStageMode) {
  struct Case {
    uint8_t mode;
    Expected states;  // {1, 0, 5, 5}: as the previous draw left it
    uint32_t depth_write;
    uint32_t cull;
  };
  // Mode 11 blends but is not deferred, unlike mode 1. Modes 9, 255 and 4 keep the blend states of
  // the previous draw, and of these only mode 4 turns depth writing on. Culling is 6 except for
  // cut-out mode 8, which turns it off.
  const Case cases[] = {
      {2, {0, 0, 1, 0}, 1, 6}, {8, {1, 0, 1, 0}, 1, 0},   {11, {0, 1, 6, 1}, 0, 6},
      {9, {1, 0, 5, 5}, 0, 6}, {255, {1, 0, 5, 5}, 0, 6}, {4, {1, 0, 5, 5}, 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    PlantU32(kContext + kCtxFlags, 0xFFFFFFFF);
    PlantStage(0, kTextureRecordA, c.mode, 0, 0, 0x1);
    LeaveStates(0);
    kApplyMaterialImmediateStates();
    // Checked before the states: a deferred draw would leave them all untouched, and the
    // comparisons below would then be about the previous draw.
    EXPECT_EQ(ReadU32(kContext + kCtxDrawFlags) & 0x8000, 0u);
    const g::BoundState& s = Draw();
    EXPECT_EQ(Rs(s, kAlphaTest), c.states.alpha_test);
    EXPECT_EQ(Rs(s, kBlend), c.states.blend);
    EXPECT_EQ(Rs(s, kSource), c.states.source);
    EXPECT_EQ(Rs(s, kDestination), c.states.destination);
    EXPECT_EQ(Rs(s, kDepthWrite), c.depth_write);
    EXPECT_EQ(Rs(s, kCull), c.cull);
    EXPECT_EQ(s.textures[0], gpu_a_);
    EXPECT_EQ(Sampler(0, g::ss::kAddressU), 0u);
    EXPECT_EQ(Sampler(0, g::ss::kAddressV), 2u);
  }
}

// A texture without GPU data counts as none: opaque states, sampler 0 unbound, depth writing
// and addressing untouched.
TEST_F(MaterialStateTest, SubmittedDrawWithTextureNotReadyDrawsOpaqueUnbound) {
  // Mode 3 would defer this draw if the texture were ready. With the loaded byte at 0 the mode is
  // not considered, and the draw goes out at once with opaque states.
  PlantTextureRecord(kTextureRecordA, gpu_a_, 0, 0);
  PlantStage(0, kTextureRecordA, 3);
  g::SetTexture(device_, 0, gpu_b_, 0x80000000);
  PlantU32(kSamplerCache + 32, gpu_b_);
  // Starts at 0 because an opaque draw with a ready texture sets 1; the 0 read at the end shows
  // that this path does not touch depth writing.
  ForceRenderState(vdk::guest::At<vdk::be_u32>(kCacheDepthWrite), kDepthWrite, 0);
  kApplyMaterialImmediateStates();
  const g::BoundState& s = Draw();
  EXPECT_EQ(Rs(s, kBlend), 0u);
  EXPECT_EQ(Rs(s, kAlphaTest), 0u);
  EXPECT_EQ(Rs(s, kSource), 1u);
  EXPECT_EQ(Rs(s, kDestination), 0u);
  EXPECT_EQ(Rs(s, kDepthWrite), 0u);
  EXPECT_EQ(s.textures[0], 0u);
}

// ---- The pass operations

TEST_F(MaterialStateTest, WithoutShaderTheAdditive2DModeSetsNoBlendState) {
  PlantStage(0, kTextureRecordA, 11);
  LeaveStates(1);
  // A non-zero handle on the device, so that the null shader expected below has to be sent.
  g::SetPixelShader(device_, 0x5F0000FF);
  ApplyMaterialStatesWithoutShader();
  const g::BoundState& s = Draw();
  EXPECT_EQ(Rs(s, kAlphaTest), kLeftAlphaTest);
  EXPECT_EQ(Rs(s, kBlend), kLeftBlend);
  EXPECT_EQ(Rs(s, kSource), kLeftFactor);
  EXPECT_EQ(Rs(s, kDestination), kLeftFactor);
  EXPECT_EQ(Rs(s, kDepthWrite), 1u);
  EXPECT_EQ(s.pixel_shader, 0u) << "no pixel shader";
  EXPECT_EQ(ReadU32(kCachePixelShader), 0u);
  EXPECT_EQ(s.textures[0], gpu_a_);

  // The same call with mode 3 does set the blend states, and depth writing goes from 1 to 0. The
  // values kept above therefore belong to mode 11, not to the call as a whole.
  PlantStage(0, kTextureRecordA, 3);
  ApplyMaterialStatesWithoutShader();
  const g::BoundState& t = Draw();
  EXPECT_EQ(Rs(t, kBlend), 1u);
  EXPECT_EQ(Rs(t, kSource), 6u);
  EXPECT_EQ(Rs(t, kDestination), 7u);
  EXPECT_EQ(Rs(t, kDepthWrite), 0u);
}

TEST_F(MaterialStateTest, TwoSamplersOpaqueAndCutOutEndWithBlendingOff) {
  // The second texture is found through two steps: the word at kSource2 points to kTarget, whose
  // first word is the record. Planting the record directly at kSource2 would be one step short.
  constexpr uint32_t kSource2 = 0x82CDF490;
  constexpr uint32_t kTarget = kArea + 0x64000;
  PlantU32(kSource2, kTarget);
  PlantU32(kTarget, kTextureRecordB);
  for (uint8_t mode : {uint8_t{2}, uint8_t{8}}) {
    SCOPED_TRACE(static_cast<int>(mode));
    PlantStage(0, kTextureRecordA, mode);
    // Blending starts on, planted again for each mode, so the final 0 has to be written by the
    // application in both rounds.
    ForceRenderState(vdk::guest::At<vdk::be_u32>(kCacheBlend), kBlend, 1);
    ApplyMaterialStatesTwoSamplers();
    const g::BoundState& s = Draw();
    EXPECT_EQ(Rs(s, kBlend), 0u);
    EXPECT_EQ(ReadU32(kCacheBlend), 0u);
    EXPECT_EQ(Rs(s, kAlphaTest), 1u);
    EXPECT_EQ(Rs(s, kDepthWrite), 1u);
    // Slot 45 (0x2D) for opaque and slot 41 (0x29) for cut-out. The alpha test is on for both,
    // which differs from the opaque draws above.
    EXPECT_EQ(s.pixel_shader, mode == 2 ? 0x5F00002Du : 0x5F000029u);
    EXPECT_EQ(s.textures[0], gpu_a_);
    EXPECT_EQ(s.textures[1], gpu_b_);
    // Sampler 1 clamps on both axes in both rounds.
    EXPECT_EQ(Sampler(1, g::ss::kAddressU), 2u);
    EXPECT_EQ(Sampler(1, g::ss::kAddressV), 2u);
  }
}

TEST_F(MaterialStateTest, DestinationAlphaAdditiveStates) {
  PlantU32(kMaterial, 0x00080400);  // culling on: the rule sets 6, then culling goes off
  // The resulting flags equal the material word ANDed with this mask: 0x00080400 & 0x00080C00 is
  // 0x00080400. Bit 0x800 is allowed by the mask but absent from the material, so it stays clear.
  PlantU32(kContext + kCtxMask, 0x00080C00);
  PlantStage(0, kTextureRecordA, 2, 0, 0, 0x3);
  // Depth writing starts on, so the 0 expected below has to be sent.
  ForceRenderState(vdk::guest::At<vdk::be_u32>(kCacheDepthWrite), kDepthWrite, 1);
  PlantU16(kSceneWords, 1);
  ApplyDestAlphaAdditiveStates();
  EXPECT_EQ(ReadU32(kContext + kCtxFlags), 0x00080400u);
  const g::BoundState& s = Draw();
  EXPECT_EQ(Rs(s, kSource), 10u);
  EXPECT_EQ(Rs(s, kDestination), 1u);
  EXPECT_EQ(Rs(s, kBlend), 1u);
  EXPECT_EQ(Rs(s, kAlphaTest), 0u);
  EXPECT_EQ(Rs(s, kDepthWrite), 0u);
  EXPECT_EQ(Rs(s, kCull), 0u);
  EXPECT_EQ(ReadU32(kCacheCull), 0u);
  EXPECT_EQ(s.textures[0], gpu_a_);
  EXPECT_EQ(ReadU16(kSceneWords), 0u);
}

// A mesh part with its own shader pair: the scene constants refreshed with the enabled block
// (uploaded, so c4.x is 1), then the pair's blend description over the material's stages.
TEST_F(MaterialStateTest, AMeshPartAppliesTheSceneConstantsThenItsBlendDescription) {
  constexpr uint32_t kPair = kArea + 0x68000;
  constexpr uint32_t kBlock = kArea + 0x68100;
  PlantU32(kPair + 8, 0x2);  // alpha test, no blending
  // This word and the next come back as the blend factors, source 1 and destination 0, even though
  // the description leaves blending off.
  PlantU32(kPair + 12, 1);
  PlantU32(kPair + 16, 0);
  PlantU32(kContext + kCtxObjectParams, kBlock);
  PlantU32(kContext + kCtxObjectFlag, 1);
  PlantU16(kSceneWords, 0);
  PlantU32(kMaterial + 100, 1);
  PlantStage(0, kTextureRecordA, 2, 0, 0, 0x3);
  ApplyMaterial(kPair);
  EXPECT_EQ(ReadU16(kSceneWords), 1u);
  EXPECT_EQ(ReadU32(kContext + kCtxLastObjectParams), kBlock);
  // Each vertex constant takes 16 bytes, so c4 starts 64 bytes into the constants and this first
  // float is c4.x.
  EXPECT_EQ(ReadFloat(device_ + graphics_record::kVertexConstants + 16 * 4), 1.0f);
  const g::BoundState& s = Draw();
  EXPECT_EQ(Rs(s, kAlphaTest), 1u);
  EXPECT_EQ(Rs(s, kBlend), 0u);
  EXPECT_EQ(Rs(s, kSource), 1u);
  EXPECT_EQ(Rs(s, kDestination), 0u);
  EXPECT_EQ(s.textures[0], gpu_a_);
}

}  // namespace
}  // namespace tavo::render::geometry::test
