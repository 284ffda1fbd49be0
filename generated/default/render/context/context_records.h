// The renderer's light record and the active-light stack with its reach mask, as code outside
// the renderer reads them.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "placed_globals.h"
#include "render/core/cameras/view_matrices_records.h"
#include "render/context/draw_list_records.h"

namespace tavo::render::core {
struct Camera;
struct RenderView;
}  // namespace tavo::render::core

namespace tavo::render::context {

// Light kinds.
enum LightKind : uint16_t {
  kLightDirectional = 1,  // parallel light along the transform's Z axis
  kLightPoint = 2,
  kLightSpot = 3,  // shines along the negative X axis of its transform
  kLightAmbient = 4,
  kLightBox = 5,  // a volume light shaped by boxes in its own space
  kLightObjectParameters = 6,
  kLightBeam = 7,  // parallel light inside a sphere around its position
  kLightShortLived = 8,
};

// One scene light (272 bytes). Only the fields read outside the renderer are named; the names
// say what the processor-side vertex lighting makes of them.
struct Light {
  vdk::be_u8 enabled;    // 0: ignored
  vdk::be_u8 user_flag;  // kept for the light's owner
  vdk::Pad<6> unused_2;
  vdk::be_u16 kind;  // LightKind
  vdk::Pad<2> unused_10;
  vdk::be_f32 outer_range;  // reach of the light
  vdk::be_f32 inner_range;  // full weight within it
  vdk::be_f32 angle_a;  // the cone angles (spot lights: inner, then outer)
  vdk::be_f32 angle_b;
  // tan(angle * 0.5) of angle_a and angle_b, kept by SetLightAngles; the spot weights of the
  // vertex lighting compare them with the squared tangent of a vertex's angle off the axis.
  vdk::be_f32 inner_cone_limit;
  vdk::be_f32 outer_cone_limit;
  vdk::be_f32 attenuation[3];
  engine::transform::Transform transform;  // world placement; row 3 is the position
  vdk::Pad<20> unused_132;
  vdk::be_u32 extra_word_a;  // 0 after creation; the built-in lights set it
  vdk::be_f32 colour[4];     // r, g, b and a fourth component
  vdk::be_f32 secondary_value;
  vdk::be_u8 subtree_mark;    // 0: the light does not apply to the object being drawn
  vdk::be_u8 list_flags;      // bit 0: pushed by a node's own light set; bit 1: by the light lists
  // Kept for the light's owner (0 after creation); non-zero: spot and box weights do not depend
  // on the normal.
  vdk::be_u8 ignore_normals;
  vdk::be_u8 channel_mode;    // which components the light feeds (ambient mode of kind 4)
  // Box lights, in the light's own space: the inner box (full strength) and the outer box (the
  // reach), with the outer box's centre and the radius around it that bounds the light. The
  // centre and the radius follow the outer corners (kind 5 only); the inner corners (the volume
  // vectors) are stored and read back.
  engine::transform::Vector3 box_inner_min;
  engine::transform::Vector3 box_outer_min;
  engine::transform::Vector3 box_inner_max;
  engine::transform::Vector3 box_outer_max;
  engine::transform::Vector3 box_centre;
  vdk::be_f32 box_range;  // the reach of a kind-5 light for the scene walk
  // The box light's level at the rim of its reach and inside the inner box; the object
  // parameters of a kind-6 light.
  vdk::be_f32 box_edge_level;
  vdk::be_f32 box_full_level;
  vdk::be_f32 second_colour[4];
  vdk::be_u32 casts_shadows;  // 0: casts no shadows (0 after creation)
};
VDK_RECORD_SIZE(Light, 272);
VDK_RECORD_OFFSET(Light, user_flag, 1);
VDK_RECORD_OFFSET(Light, kind, 8);
VDK_RECORD_OFFSET(Light, angle_a, 20);
VDK_RECORD_OFFSET(Light, attenuation, 36);
VDK_RECORD_OFFSET(Light, secondary_value, 172);
VDK_RECORD_OFFSET(Light, outer_range, 12);
VDK_RECORD_OFFSET(Light, inner_range, 16);
VDK_RECORD_OFFSET(Light, inner_cone_limit, 28);
VDK_RECORD_OFFSET(Light, outer_cone_limit, 32);
VDK_RECORD_OFFSET(Light, transform, 48);
VDK_RECORD_OFFSET(Light, extra_word_a, 152);
VDK_RECORD_OFFSET(Light, colour, 156);
VDK_RECORD_OFFSET(Light, subtree_mark, 176);
VDK_RECORD_OFFSET(Light, list_flags, 177);
VDK_RECORD_OFFSET(Light, ignore_normals, 178);
VDK_RECORD_OFFSET(Light, channel_mode, 179);
VDK_RECORD_OFFSET(Light, box_inner_min, 180);
VDK_RECORD_OFFSET(Light, box_outer_min, 192);
VDK_RECORD_OFFSET(Light, box_inner_max, 204);
VDK_RECORD_OFFSET(Light, box_outer_max, 216);
VDK_RECORD_OFFSET(Light, box_centre, 228);
VDK_RECORD_OFFSET(Light, box_range, 240);
VDK_RECORD_OFFSET(Light, box_edge_level, 244);
VDK_RECORD_OFFSET(Light, box_full_level, 248);
VDK_RECORD_OFFSET(Light, second_colour, 252);
VDK_RECORD_OFFSET(Light, casts_shadows, 268);

// Values of a new light and of the attenuation terms of kind 2 (SetLightRange), chosen here: the
// image's copies have no known address.
inline constexpr float kDefaultLightColourValue = 1.0f;
inline constexpr float kQuadraticAttenuationNumerator = 1.0f;
inline constexpr float kFallbackQuadraticAttenuation = 1.0f;

// The active-light stack: slots 0 to depth - 1 in use; a push at depth 50 is dropped.
inline constexpr uint32_t kActiveLightSlots = 50;
inline constexpr vdk::GuestPtr<vdk::be_ptr<Light>> kActiveLightStack{0x82C3BE20};
inline constexpr vdk::GuestPtr<vdk::be_s32> kActiveLightDepth{0x82C3C010};
// One byte per stack slot (or per position of a light list): 0 when the light at that position
// cannot reach the object being drawn.
inline constexpr vdk::GuestPtr<vdk::be_u8> kLightReachMask{0x82B27F94};
// The class of the object being drawn, set by SetDrawOwnerClass (0 none, 1 ordinary, 2 persistent
// object).
inline constexpr vdk::GuestPtr<vdk::be_u8> kDrawOwnerClass{0x82B27EB3};

// The camera record is the renderer core's.
using Camera = core::Camera;

// The render view (render/core/views/view_records.h): its camera cell, +104, holds the address of the
// word that holds the view's camera.
using core::RenderView;

// The two words the renderer copies into every draw item it queues (draw_list_records.h names
// them by what the scene walk keeps there).
inline constexpr vdk::GuestPtr<vdk::be_u32> kDrawItemTagA{kSceneNodeMaterialFrame.address()};
inline constexpr vdk::GuestPtr<vdk::be_u32> kDrawItemTagB{kSceneNodeMaterial.address()};

// A keyed table (24 bytes): entries of an f32 key and a word value, the levels of a model by view
// distance (the level meshes as values), with the model's variant list beside them. With the
// indirect flag set each value is the address of the word that holds it.
struct KeyedTable {
  vdk::be_u32 word_00;  // copied from a base table into a working model's table
  vdk::be_u16 count;
  vdk::be_u16 indirect;  // non-zero: each value is the address of the word it stands for
  vdk::be_u32 keys;      // count f32 keys
  vdk::be_u32 values;    // count words (level meshes)
  vdk::be_u32 variants;  // variant_count words
  vdk::be_u32 variant_count;
};
VDK_RECORD_SIZE(KeyedTable, 24);
VDK_RECORD_OFFSET(KeyedTable, count, 4);
VDK_RECORD_OFFSET(KeyedTable, indirect, 6);
VDK_RECORD_OFFSET(KeyedTable, keys, 8);
VDK_RECORD_OFFSET(KeyedTable, values, 12);
VDK_RECORD_OFFSET(KeyedTable, variant_count, 20);

// The level being drawn: its per-vertex colours (0 when it has none), set by the level-of-detail
// drawing before each submission; and the switch that gives every instance the full ambient
// colour.
inline constexpr vdk::GuestPtr<vdk::be_u32> kCurrentVertexColours{0x82C3EBD4};
inline constexpr vdk::GuestPtr<vdk::be_u8> kAmbientOverrideFlag{placed::kAmbientOverrideFlag.first};
static_assert(sizeof(vdk::be_u8) <= placed::kAmbientOverrideFlag.size);

// The word the drawers of dynamic meshes hand to kDrawDynamicMesh.
inline constexpr vdk::GuestPtr<vdk::be_u32> kDynamicMeshDrawWord{0x82C05F50};

// ---- The view being drawn ---------------------------------------------------------------------

// The renderer's zero and one: the viewport's depth range, the view matrix's fourth column.
inline constexpr float kZeroFloat = 0.0f;
inline constexpr float kUnitFloat = 1.0f;
// The renderer's half and two (the full-screen effect's constants use them).
inline constexpr float kHalfFloat = 0.5f;
inline constexpr float kTwoFloat = 2.0f;

// The camera applied last: its view matrix (world to camera, row-major, the first column negated
// unless the camera is mirrored) and the projection built from it. They are the renderer core's
// two globals (kViewMatrix, the projection directly after it), which every shader constant upload
// multiplies.
struct ViewCameraGlobals {
  engine::transform::Matrix4 view_matrix;
  engine::transform::Matrix4 projection_matrix;
};
VDK_RECORD_SIZE(ViewCameraGlobals, 128);
inline constexpr vdk::GuestPtr<ViewCameraGlobals> kViewCameraGlobals{core::kViewMatrix.address()};
static_assert(core::kProjectionMatrix.address() ==
              core::kViewMatrix.address() + offsetof(ViewCameraGlobals, projection_matrix));
// The inverse of the camera's transform.
inline constexpr vdk::GuestPtr<engine::transform::Transform> kCurrentViewInverse{
    placed::kCurrentViewInverse.first};
static_assert(sizeof(engine::transform::Transform) <= placed::kCurrentViewInverse.size);

}  // namespace tavo::render::context
