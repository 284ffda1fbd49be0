// The renderer core's records and globals that other subsystems read: the render context (the
// renderer's one state block) and the three floats the level settings give the renderer.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "placed_globals.h"
#include "render/resources/resources_records.h"

namespace tavo::render::core {

// Bits of RenderContext::draw_flags. The word is 0 at the start of every mesh instance.
inline constexpr uint32_t kDrawObjectInverseValid = 0x800;  // object_inverse holds the inverse
inline constexpr uint32_t kDrawDeferred = 0x8000;           // the draw is queued as translucent

// Entries of the view-space vertex array (the renderer transforms at most this many vertices).
inline constexpr uint32_t kViewVertexCapacity = 5000;

// The render context: one block of 0x5A6E4 bytes, allocated at renderer start-up. Only the fields
// that code outside the renderer reads are named here; the view-space vertex array follows the
// per-vertex colour staging array and its ambient sum.
struct RenderContext {
  vdk::Pad<20> unused_0;
  vdk::be_u32 draw_flags;                      // kDraw...
  engine::transform::Vector3 instance_centre;  // bounding sphere of the object drawn (world)
  vdk::be_f32 instance_radius;                 // 0.0: no sphere tests
  vdk::Pad<0x27110> vertex_colours;            // 10000 x 4 floats, then the ambient sum
  resources::PaddedPoint view_vertices[kViewVertexCapacity];  // the mesh's vertices, view space
  vdk::Pad<0x1FBDC> unused_3A9B8;
  vdk::be_ptr<engine::transform::Transform> view_transform;    // world to view
  vdk::be_ptr<engine::transform::Transform> object_transform;  // object to world
  engine::transform::Transform object_inverse;  // the inverse of object_transform when flagged
  vdk::Pad<0xF4> unused_5A5F0;
};
VDK_RECORD_SIZE(RenderContext, 0x5A6E4);
VDK_RECORD_OFFSET(RenderContext, draw_flags, 0x14);
VDK_RECORD_OFFSET(RenderContext, instance_centre, 0x18);
VDK_RECORD_OFFSET(RenderContext, instance_radius, 0x24);
VDK_RECORD_OFFSET(RenderContext, view_vertices, 0x27138);
VDK_RECORD_OFFSET(RenderContext, view_transform, 0x5A594);
VDK_RECORD_OFFSET(RenderContext, object_transform, 0x5A598);
VDK_RECORD_OFFSET(RenderContext, object_inverse, 0x5A59C);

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

// ---- Frame surfaces and the display size ------------------------------------------------------

// The 1280 x 720 texture each captured view's colour is copied into, the back buffer's size as
// the device creation last gave it, the device and the back buffer surface the frame steps keep
// as render target 0. Not placed by the console image's known data: placed by this port
// (placed_globals.h).
struct FrameSurfaceWords {
  vdk::be_u32 screen_copy_source;
  vdk::be_u32 display_width;
  vdk::be_u32 display_height;
  vdk::be_u32 render_device;
  vdk::be_u32 frame_render_target;
};
VDK_RECORD_SIZE(FrameSurfaceWords, 20);
static_assert(sizeof(FrameSurfaceWords) <= placed::kFrameSurfaceWords.size);
inline constexpr vdk::GuestPtr<FrameSurfaceWords> kFrameSurfaceWords{
    placed::kFrameSurfaceWords.first};

}  // namespace tavo::render::core
