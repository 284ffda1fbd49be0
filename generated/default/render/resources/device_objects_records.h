// The renderer resources' records that start-up sets up: the render transform stack, the
// index-buffer pools' words, the render-target scratch buffers and the screen filter, with the
// globals that hold them. The render allocation list is allocation_list_records.h.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "placed_globals.h"

namespace tavo::render::resources {

// ---- The shared render-state block --------------------------------------------------------

// The block's address (0 when none) and the cull mode a reset of the block gives the device.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSharedRenderStateBlock{0x82B39314};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSharedBlockCullMode{0x82B39310};
// The block's float that a reset clears.
inline constexpr uint32_t kSharedBlockResetFloat = 1040;

// ---- Words of the device-bound objects, placed by this port (placed_globals.h) --------------

struct RenderObjectWords {
  vdk::be_u32 allocation_fill_index;  // the entry the next append writes
  vdk::Pad<4> unused_4;
  vdk::be_u32 scratch_buffers;        // the ScratchBufferSet, 0 when none
  vdk::Pad<4> unused_12;
  vdk::be_u32 surface_target;         // the SurfaceTarget of the mirror views, 0 until the first
  vdk::be_u32 stage_override_texture; // the texture the window surfaces draw with in stage 0
  vdk::Pad<40> unused_24;
};
VDK_RECORD_SIZE(RenderObjectWords, 64);

// The render target the mirror views draw into (with the frame's depth-stencil surface): its
// colour surface (at +76) of the back buffer's size and format, and the texture the drawing is
// resolved into.
struct SurfaceTarget {
  vdk::Pad<76> unused_0;
  vdk::be_u32 surface;
  vdk::be_u32 texture;
};
VDK_RECORD_OFFSET(SurfaceTarget, surface, 76);
VDK_RECORD_SIZE(SurfaceTarget, 84);
inline constexpr vdk::GuestPtr<RenderObjectWords> kRenderObjectWords{
    placed::kRenderObjectWords.first};
static_assert(sizeof(RenderObjectWords) <= placed::kRenderObjectWords.size);

// ---- The render transform stack --------------------------------------------------------------

inline constexpr uint32_t kRenderTransformCapacity = 100;
struct RenderTransformStack {
  engine::transform::Transform entries[kRenderTransformCapacity];  // entry 0 the bottom
  vdk::be_u32 depth;           // entries in use, 0..100
  vdk::be_u32 ignored_pushes;  // pushes on the full stack not yet matched by a pop
};
VDK_RECORD_SIZE(RenderTransformStack, 100 * 84 + 8);
inline constexpr vdk::GuestPtr<RenderTransformStack> kRenderTransformStack{
    placed::kRenderTransformStack.first};
static_assert(sizeof(RenderTransformStack) <= placed::kRenderTransformStack.size);

// ---- The index-buffer pools ------------------------------------------------------------------

inline constexpr uint32_t kIndexPoolRegions = 4;
inline constexpr uint32_t kIndexHeaderRegionSizes[kIndexPoolRegions] = {0x1000, 0x5000, 0x1800,
                                                                        0x1800};
inline constexpr uint32_t kIndexDataRegionSizes[kIndexPoolRegions] = {0x100000, 0x200000,
                                                                      0x20000, 0x20000};
inline constexpr uint32_t kIndexHeaderPoolBytes = 0x9000;
inline constexpr uint32_t kIndexDataPoolBytes = 0x340000;

struct IndexBufferPoolState {
  vdk::be_u32 header_base;  // 0 until set up
  vdk::be_u32 data_base;    // 0 until set up
  vdk::be_u32 header_cursors[kIndexPoolRegions];
  vdk::be_u32 data_cursors[kIndexPoolRegions];
};
VDK_RECORD_SIZE(IndexBufferPoolState, 40);
inline constexpr vdk::GuestPtr<IndexBufferPoolState> kIndexBufferPoolState{
    placed::kIndexBufferPoolState.first};
static_assert(sizeof(IndexBufferPoolState) <= placed::kIndexBufferPoolState.size);

// ---- The render-target scratch buffers -------------------------------------------------------

// Part A at the back buffer's size (the frame's colour surface), part B at half of it, each lent
// to one user at a time, and a third texture.
struct ScratchBufferSet {
  vdk::be_u32 device;
  vdk::be_u32 texture_a;
  vdk::be_u32 texture_b;
  vdk::be_u32 surface_a;
  vdk::be_u32 surface_b;
  vdk::be_u32 saved_target;
  vdk::be_u32 saved_depth;
  vdk::be_u32 texture_c;
  vdk::be_u8 part_a_in_use;
  vdk::be_u8 part_b_in_use;
  vdk::Pad<2> unused_34;
};
VDK_RECORD_SIZE(ScratchBufferSet, 36);
VDK_RECORD_OFFSET(ScratchBufferSet, texture_c, 28);
VDK_RECORD_OFFSET(ScratchBufferSet, part_a_in_use, 32);

// The size of surface B against the back buffer's.
inline constexpr float kScratchSurfaceBScale = 0.5f;

// ---- The screen filter -----------------------------------------------------------------------

struct ScreenFilterSlot {
  vdk::be_u32 kind;
  vdk::be_u32 enabled;
  vdk::be_u32 values[4];
};
VDK_RECORD_SIZE(ScreenFilterSlot, 24);

// The one full-screen filter object (80 bytes), with its screen quad.
struct ScreenFilter {
  ScreenFilterSlot reserved_slot;
  ScreenFilterSlot constant_slot;
  ScreenFilterSlot amount_slot;
  vdk::be_u32 quad_vertex_buffer;  // owned
  vdk::be_u32 scene_texture;       // texture A of the scratch buffers while filtering
};
VDK_RECORD_SIZE(ScreenFilter, 80);
VDK_RECORD_OFFSET(ScreenFilter, quad_vertex_buffer, 72);

// A vertex of the filter's screen quad: position x, y, z, w and texture coordinate u, v.
struct FilterQuadVertex {
  vdk::be_f32 x, y, z, w, u, v;
};
VDK_RECORD_SIZE(FilterQuadVertex, 24);

// The one ScreenFilter, 0 when none.
inline constexpr vdk::GuestPtr<vdk::be_u32> kScreenFilterInstance{0x82B385DC};

// A settings block's kinds: 1 replaces the constant slot, 2 grows the amount; any other switches
// every slot off.
inline constexpr uint32_t kFilterSettingsConstant = 1;
inline constexpr uint32_t kFilterSettingsGrowAmount = 2;

// The filter's constants: the zero and one of its constants and clears, the quad's low corner,
// the scale and the two tap factors of the filter term. Its growth factor and amount limit are
// the image's (image::kTwo, image::kImageFloat9390).
inline constexpr float kFilterConstantA = 0.0f;
inline constexpr float kFilterConstantB = 1.0f;
inline constexpr float kFilterConstantC = -1.0f;
inline constexpr float kFilterScale = 0.5f;
inline constexpr float kFilterTapFactorA = 1.5f;
inline constexpr float kFilterTapFactorB = -1.5f;

// The filter pass's shaders and vertex declaration, filled by the renderer's shader set-up.
struct ScreenFilterShaders {
  vdk::be_u32 vertex_shader;
  vdk::be_u32 pixel_shader;
  vdk::be_u32 vertex_declaration;
};
VDK_RECORD_SIZE(ScreenFilterShaders, 12);
inline constexpr vdk::GuestPtr<ScreenFilterShaders> kScreenFilterShaders{
    placed::kScreenFilterShaders.first};
static_assert(sizeof(ScreenFilterShaders) <= placed::kScreenFilterShaders.size);

}  // namespace tavo::render::resources

namespace tavo::render::resources {

// ---- The cascaded shadow map -----------------------------------------------------------------

// An axis-aligned box grown from points; set 0: the next point becomes both corners.
struct PointBounds {
  vdk::be_f32 min[3];
  vdk::be_f32 max[3];
  vdk::be_u8 set;
  vdk::Pad<3> unused_25;
};
VDK_RECORD_SIZE(PointBounds, 28);

// One depth slice of the camera's view volume.
struct ShadowCascade {
  vdk::be_f32 near_distance;
  vdk::be_f32 far_distance;
  vdk::be_f32 corners[8][4];
  vdk::be_f32 light_matrix[16];
  PointBounds slice_bounds;
  PointBounds caster_bounds;
};
VDK_RECORD_SIZE(ShadowCascade, 256);

inline constexpr uint32_t kShadowCascades = 4;
struct CascadedShadowMap {
  ShadowCascade cascades[kShadowCascades];
  vdk::be_u32 requested_width;
  vdk::be_u32 requested_height;
  vdk::be_u32 current_width;  // 0 before the first build
  vdk::be_u32 current_height;
  vdk::be_f32 reserved_value;
  vdk::Pad<12> unused_1044;
  vdk::be_f32 split_world_matrix[16];  // a split pass record's matrix times its split's
  vdk::be_f32 blur_kernel_a[3][4];
  vdk::be_f32 blur_kernel_b[3][4];
  vdk::be_u32 full_color_texture;
  vdk::be_u32 depth_texture;
  vdk::be_u32 depth_surface;
  vdk::be_u32 half_color_texture;
  vdk::be_u32 half_color_surface;
  vdk::be_s32 current_cascade;
};
VDK_RECORD_SIZE(CascadedShadowMap, 1240);
VDK_RECORD_OFFSET(CascadedShadowMap, requested_width, 1024);
VDK_RECORD_OFFSET(CascadedShadowMap, split_world_matrix, 1056);
VDK_RECORD_OFFSET(CascadedShadowMap, blur_kernel_a, 1120);
VDK_RECORD_OFFSET(CascadedShadowMap, full_color_texture, 1236 - 20);

// The image's constants of the shadow map.
inline constexpr float kShadowConstantA = 0.0f;
inline constexpr float kShadowConstantB = 1.0f;
inline constexpr float kBoundsInitMin = 1.0e30f;
inline constexpr float kBoundsInitMax = -1.0e30f;
inline constexpr float kShadowSplitDistances[kShadowCascades] = {10.0f, 30.0f, 80.0f, 200.0f};
// The low x and y of the clip-space cube, also the light direction's third component.
inline constexpr float kShadowConstantC = -1.0f;
// The first three components of the apply pass's shadow tint constant.
inline constexpr float kShadowConstantD = 0.5f;
// One cascade tile spans this fraction of the map's width and height (a 2 x 2 tiling).
inline constexpr float kCascadeTileFraction = 0.5f;
// The tap steps of the two blur kernels: one texel of the half-size target along y, then x.
inline constexpr float kShadowBlurWidthA = 1.0f / 360.0f;
inline constexpr float kShadowBlurWidthB = 1.0f / 640.0f;

// The shadow passes' words: the cull mode saved by the depth pass, the shadow file's texture (0
// until loaded, never released) and the four shaders of the apply and blur passes, which renderer
// start-up creates by name.
struct ShadowPassGlobals {
  vdk::be_u32 saved_cull_mode;
  vdk::be_u32 file_texture;
  vdk::be_u32 apply_vertex_shader;
  vdk::be_u32 apply_pixel_shader;
  vdk::be_u32 blur_pixel_shader;
  vdk::be_u32 composite_pixel_shader;
};
VDK_RECORD_SIZE(ShadowPassGlobals, 24);
inline constexpr vdk::GuestPtr<ShadowPassGlobals> kShadowPassGlobals{
    placed::kShadowPassGlobals.first};
static_assert(sizeof(ShadowPassGlobals) <= placed::kShadowPassGlobals.size);

}  // namespace tavo::render::resources

namespace tavo::render::resources {

// ---- The shadow blur kernel ------------------------------------------------------------------

// One tap of a blur kernel, a four-float shader constant: its texture-coordinate offset and its
// weight; the builder leaves the fourth float as it was.
struct BlurKernelTap {
  vdk::be_f32 offset_x;
  vdk::be_f32 offset_y;
  vdk::be_f32 weight;
  vdk::be_u32 fourth;
};
VDK_RECORD_SIZE(BlurKernelTap, 16);

// A tap's raw weight: exp(-(x*x + y*y) / (kGaussianScale * s*s)) / sqrt(kGaussianNormScale * s*s),
// with s kGaussianScale: the console's data, address not known.
inline constexpr float kGaussianScale = 2.0f;
inline constexpr float kGaussianNormScale = 6.28318548f;  // 2 pi
// ---- The renderer utility routines' words ----------------------------------------------------

struct RendererUtilityWords {
  vdk::be_u32 cached_flag_valid;  // 0 until the cached flag has been read
  vdk::be_u32 cached_flag_value;  // the flag read, 0 or 1
  vdk::be_u32 word_a;             // cleared by ClearUtilityWords, read by nothing here
  vdk::be_u32 word_b;
};
VDK_RECORD_SIZE(RendererUtilityWords, 16);
inline constexpr vdk::GuestPtr<RendererUtilityWords> kRendererUtilityWords{
    placed::kRendererUtilityWords.first};
static_assert(sizeof(RendererUtilityWords) <= placed::kRendererUtilityWords.size);

}  // namespace tavo::render::resources
