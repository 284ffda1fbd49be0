// The renderer core's records and globals that other subsystems read: the render context (the
// renderer's one state block) with its pointer, the renderer's start-up state and settings and
// the three floats the level settings give the renderer. The views are views/view_records.h.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "placed_globals.h"
#include "render/resources/points/point_records.h"

namespace tavo::render::resources {
struct TextureRecord;
}  // namespace tavo::render::resources

namespace tavo::render::core {

// Bits of RenderContext::draw_flags. The word is 0 at the start of every mesh instance.
inline constexpr uint32_t kDrawObjectInverseValid = 0x800;  // object_inverse holds the inverse
inline constexpr uint32_t kDrawDeferred = 0x8000;           // the draw is queued as translucent

// Entries of the view-space vertex array (the renderer transforms at most this many vertices).
inline constexpr uint32_t kViewVertexCapacity = 5000;

// Values of RenderContext::draw_mode (SetContextDrawMode): on for the rest of the frame, or off.
inline constexpr uint32_t kDrawModeOn = 3;
inline constexpr uint32_t kDrawModeOff = 0;

// Entries of the context's per-vertex colour staging array.
inline constexpr uint32_t kContextVertexColours = 10000;

// Draw lists the context holds (each a block of context::kDrawListBytes from the second channel,
// render/context/draw_list_records.h).
inline constexpr uint32_t kContextDrawLists = 3;

// The render context: the renderer's one state block, allocated once at the first renderer
// start-up and never freed. The drawing code of the renderer's other subsystems owns the fields
// left as padding here and names them by splitting it. The block is allocated one word longer
// than the state (kRenderContextBytes): the word after the flag marks is read by the flag-mark
// refresh and stays 0, so that read lies inside the block.
struct RenderContext {
  vdk::be_u32 current_view;   // RenderView of the instance being drawn
  vdk::be_u32 scene;          // the current mesh record (queued or drawn)
  vdk::be_u32 render_mask;    // the instance's draw flags, ANDed with a material's render flags
  vdk::be_u32 render_flags;   // state flags: the draw's material flags AND render_mask
  vdk::be_s32 word_10;        // -1 from allocation
  vdk::be_u32 draw_flags;                      // kDraw... (0 at instance start, after each part)
  engine::transform::Vector3 instance_centre;  // bounding sphere of the object drawn (world)
  vdk::be_f32 instance_radius;                 // 0.0: no sphere tests
  // Per-vertex colour staging, indexed by vertex number, then the instance's ambient sum.
  engine::transform::Vector4 vertex_colours[kContextVertexColours];
  engine::transform::Vector4 ambient_accumulator;
  resources::PaddedPoint view_vertices[kViewVertexCapacity];  // the mesh's vertices, view space
  // The same vertices projected: screen x, screen y and the depth value (the fourth words left).
  resources::PaddedPoint screen_vertices[kViewVertexCapacity];
  vdk::Pad<0x26E0> unused_4E238;
  engine::transform::Vector4 light_colour;  // red, green, blue, alpha of the immediate drawing
  vdk::Pad<0x9C40> unused_50928;
  // The immediate material's colour vectors for the shaders (red, green, blue, alpha).
  engine::transform::Vector4 colour_vector_a;
  engine::transform::Vector4 colour_vector_b;
  // The per-vertex weights of the level's second colour set (0: none); with them a material's
  // passes end with the final pass of extra_texture.
  vdk::be_u32 second_vertex_colours;
  vdk::be_ptr<resources::TextureRecord> extra_texture;  // bound by a material pass when not 0
  // Material of the material state code; to the pass sequence, 1 once the final pass of the
  // current material application was applied (cleared when the application starts).
  vdk::be_u32 recorded_material;
  vdk::be_ptr<engine::transform::Transform> view_transform;    // world to view
  vdk::be_ptr<engine::transform::Transform> object_transform;  // object to world
  engine::transform::Transform object_inverse;  // the inverse of object_transform when flagged
  engine::transform::Transform object_to_view;  // the current mesh's positions into view space
  vdk::be_u32 draw_material;   // Material of the draw in progress
  vdk::be_u32 current_camera;  // the Camera applied last
  vdk::be_u32 timed_draw_word;  // 1 while a timed effect drawer runs
  vdk::Pad<0x10> unused_5A650;
  vdk::be_u32 packed_colour;    // the immediate material's colour word, 0xAARRGGBB
  vdk::be_u32 draw_lists[kContextDrawLists];  // 0 until the device start-up allocates them
  engine::transform::Matrix4 world_matrix;  // world matrix of the facing part being drawn
  vdk::be_u32 object_params;           // the draw's object parameter block (fog parameters)
  vdk::be_u32 last_object_params;      // the parameter block applied last
  vdk::be_u32 object_params_flag;
  vdk::be_u32 translucent_texture_flag;
  vdk::be_u32 draw_mode;               // kDrawMode..., for one frame
  vdk::be_u32 word_5A6C4;              // 0 from allocation
  // For one frame: not 0 overrides the scene noise bias (the wave code's alternative offset).
  vdk::be_u32 noise_override;
  vdk::be_f32 render_alpha;
  vdk::be_u16 counter_word;       // cleared with the view; nothing reads it
  vdk::Pad<2> unused_5A6D2;
  vdk::be_u32 current_mesh_part;  // mesh part being drawn with its own shaders
  vdk::Pad<4> unused_5A6D8;
  // The level's render word, restored by every level load from the level file or the snapshot.
  vdk::be_u32 level_word;
  vdk::be_u32 flag_marks;      // the render flag marks the script queries test
  vdk::be_u32 flag_marks_end;  // past the state: always 0
};
inline constexpr uint32_t kRenderContextStateBytes = 0x5A6E4;
inline constexpr uint32_t kRenderContextBytes = 0x5A6E8;
VDK_RECORD_SIZE(RenderContext, kRenderContextBytes);
VDK_RECORD_OFFSET(RenderContext, current_view, 0);
VDK_RECORD_OFFSET(RenderContext, scene, 4);
VDK_RECORD_OFFSET(RenderContext, render_mask, 8);
VDK_RECORD_OFFSET(RenderContext, render_flags, 12);
VDK_RECORD_OFFSET(RenderContext, word_10, 16);
VDK_RECORD_OFFSET(RenderContext, draw_flags, 0x14);
VDK_RECORD_OFFSET(RenderContext, instance_centre, 0x18);
VDK_RECORD_OFFSET(RenderContext, instance_radius, 0x24);
VDK_RECORD_OFFSET(RenderContext, vertex_colours, 0x28);
VDK_RECORD_OFFSET(RenderContext, ambient_accumulator, 0x27128);
VDK_RECORD_OFFSET(RenderContext, view_vertices, 0x27138);
VDK_RECORD_OFFSET(RenderContext, screen_vertices, 0x3A9B8);
VDK_RECORD_OFFSET(RenderContext, light_colour, 0x50918);
VDK_RECORD_OFFSET(RenderContext, colour_vector_a, 0x5A568);
VDK_RECORD_OFFSET(RenderContext, colour_vector_b, 0x5A578);
VDK_RECORD_OFFSET(RenderContext, second_vertex_colours, 0x5A588);
VDK_RECORD_OFFSET(RenderContext, extra_texture, 0x5A58C);
VDK_RECORD_OFFSET(RenderContext, recorded_material, 0x5A590);
VDK_RECORD_OFFSET(RenderContext, view_transform, 0x5A594);
VDK_RECORD_OFFSET(RenderContext, object_transform, 0x5A598);
VDK_RECORD_OFFSET(RenderContext, object_inverse, 0x5A59C);
VDK_RECORD_OFFSET(RenderContext, object_to_view, 0x5A5F0);
VDK_RECORD_OFFSET(RenderContext, draw_material, 0x5A644);
VDK_RECORD_OFFSET(RenderContext, current_camera, 0x5A648);
VDK_RECORD_OFFSET(RenderContext, timed_draw_word, 0x5A64C);
VDK_RECORD_OFFSET(RenderContext, packed_colour, 0x5A660);
VDK_RECORD_OFFSET(RenderContext, draw_lists, 0x5A664);
VDK_RECORD_OFFSET(RenderContext, world_matrix, 0x5A670);
VDK_RECORD_OFFSET(RenderContext, object_params, 0x5A6B0);
VDK_RECORD_OFFSET(RenderContext, last_object_params, 0x5A6B4);
VDK_RECORD_OFFSET(RenderContext, object_params_flag, 0x5A6B8);
VDK_RECORD_OFFSET(RenderContext, translucent_texture_flag, 0x5A6BC);
VDK_RECORD_OFFSET(RenderContext, draw_mode, 0x5A6C0);
VDK_RECORD_OFFSET(RenderContext, word_5A6C4, 0x5A6C4);
VDK_RECORD_OFFSET(RenderContext, noise_override, 0x5A6C8);
VDK_RECORD_OFFSET(RenderContext, render_alpha, 0x5A6CC);
VDK_RECORD_OFFSET(RenderContext, counter_word, 0x5A6D0);
VDK_RECORD_OFFSET(RenderContext, current_mesh_part, 0x5A6D4);
VDK_RECORD_OFFSET(RenderContext, level_word, 0x5A6DC);
VDK_RECORD_OFFSET(RenderContext, flag_marks, 0x5A6E0);
VDK_RECORD_OFFSET(RenderContext, flag_marks_end, kRenderContextStateBytes);

// The address of the render context: 0 until the first renderer start-up.
inline constexpr vdk::GuestPtr<vdk::be_ptr<RenderContext>> kRenderContextPointer{0x82C42194};

// Four renderer words that only their setters write (SetRendererWordPairA and B).
struct RendererWords {
  vdk::be_u32 word[4];
};
VDK_RECORD_SIZE(RendererWords, 16);
inline constexpr vdk::GuestPtr<RendererWords> kRendererWords{0x82C42180};

// The renderer's state (RendererState): kRendererDown, ...Starting, ...Running, ...Stopping.
inline constexpr uint32_t kRendererDown = 0;
inline constexpr uint32_t kRendererRunning = 1;
inline constexpr uint32_t kRendererStarting = 2;
inline constexpr uint32_t kRendererStopping = 3;

// The renderer's settings record (option flags, texture options, target frame rate, texture
// slots).
struct RendererSettings {
  vdk::Pad<4> unused_0;
  vdk::be_u32 options;          // kRendererOption...
  vdk::be_u32 texture_options;  // bit 0 and bit 3 read by the texture code
  vdk::Pad<44> unused_12;
  vdk::be_f32 frame_rate;       // target frames per second
  vdk::Pad<16> unused_60;
  vdk::be_u32 texture_slots;    // the texture slot array
};
VDK_RECORD_SIZE(RendererSettings, 80);
VDK_RECORD_OFFSET(RendererSettings, options, 4);
VDK_RECORD_OFFSET(RendererSettings, texture_options, 8);
VDK_RECORD_OFFSET(RendererSettings, frame_rate, 56);
VDK_RECORD_OFFSET(RendererSettings, texture_slots, 76);
// Set by the start-up when it had to replace an out-of-range frame rate by the default.
inline constexpr uint32_t kRendererOptionFrameRateReset = 0x40;

// The renderer's start-up globals, placed by this port (placed_globals.h). The image starts the
// "first start" word nonzero; here it is held the other way round, 0 until the first start-up
// ends.
struct RendererStartGlobals {
  vdk::be_u32 state;                // kRenderer...
  vdk::be_u32 first_start_done;     // 0 until the first start-up has ended
  vdk::be_s32 ticks_per_frame;      // performance-counter ticks of one frame period
  vdk::be_u32 default_material;     // the Material made at the first start-up
  vdk::be_u32 saved_extra_texture;  // the extra texture LoadContextExtraTexture loaded
};
VDK_RECORD_SIZE(RendererStartGlobals, 20);
inline constexpr vdk::GuestPtr<RendererStartGlobals> kRendererStart{
    placed::kRendererStartGlobals.first};
static_assert(sizeof(RendererStartGlobals) <= placed::kRendererStartGlobals.size);
inline constexpr vdk::GuestPtr<RendererSettings> kRendererSettings{
    placed::kRendererSettings.first};
static_assert(sizeof(RendererSettings) <= placed::kRendererSettings.size);

// The three floats the level settings file gives the renderer. Not placed by the console image's
// known data: placed by this port (placed_globals.h).
struct LevelSettingsTriple {
  vdk::be_f32 value[3];
};
VDK_RECORD_SIZE(LevelSettingsTriple, 12);
inline constexpr vdk::GuestPtr<LevelSettingsTriple> kLevelSettingsTriple{
    placed::kLevelSettingsTriple.first};
static_assert(sizeof(LevelSettingsTriple) <= placed::kLevelSettingsTriple.size);

}  // namespace tavo::render::core

namespace tavo::render::core {

// The height of the object being drawn above the ground below it, as the ground probe last
// handed it over; the renderer keeps it until it is set again.
inline constexpr vdk::GuestPtr<vdk::be_f32> kHeightAboveGround{placed::kHeightAboveGround.first};
static_assert(sizeof(vdk::be_f32) <= placed::kHeightAboveGround.size);

}  // namespace tavo::render::core
