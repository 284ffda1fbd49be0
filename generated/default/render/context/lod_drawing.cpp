// Level-of-detail drawing: the level of a node's keyed table whose distance band holds the camera
// distance of the node's reference point, the per-object draw-distance limit, the vertex colours
// of the chosen level, and the submission of the level's mesh; the node's colour sets.
#include <cmath>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/helpers/helpers_api.h"
#include "engine/helpers/helpers_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "render/context/context_api.h"
#include "render/context/lod_drawing_records.h"
#include "render/core/cameras/camera_records.h"
#include "render/core/core_records.h"
#include "render/core/views/view_records.h"
#include "render/geometry/material_states/material_state_records.h"

namespace tavo::render::context {

namespace {

namespace transform = engine::transform;

core::RenderContext& Context() { return *core::kRenderContextPointer->get(); }

// The Transform of the view's camera (world to camera), 0 when there is no view or it has none.
transform::TransformPtr ViewCameraTransform(vdk::GuestPtr<RenderView> view) {
  if (view.address() == 0) return transform::TransformPtr();
  const uint32_t cell = view->camera_cell.get().address();
  if (cell == 0) return transform::TransformPtr();
  const uint32_t camera = vdk::guest::At<vdk::be_u32>(cell);
  if (camera == 0) return transform::TransformPtr();
  return core::CameraPtr(camera).Field(&core::Camera::transform);
}

// The length of the vector in single precision: x * x, then each further square fused in.
float Length(const transform::Vector3& v) {
  const float x = v.x, y = v.y, z = v.z;
  const float xx = x * x;
  return std::sqrt(vdk::ppc::MultiplyAddSingle(z, z, vdk::ppc::MultiplyAddSingle(y, y, xx)));
}

// The level a measured distance selects: the last whose band has begun (a NaN selects the last).
int32_t LevelForDistance(const KeyedTable& table, int32_t count, float distance) {
  const vdk::GuestPtr<vdk::be_f32> keys(table.keys);
  int32_t level = 0;
  while (level < count - 1 && !(keys[level + 1] > distance))
    ++level;
  return level;
}

enum class Measure { kCameraSpace, kSceneOnly };

struct LodRules {
  Measure measure;
  bool object_limit;  // the single-level rule and the object draw-distance limit apply
  bool colours;       // the colour set of the level is published
};

// Steps 1 to 6: the chosen level, or -1 when nothing is submitted (also without a table).
int32_t ChooseLevel(vdk::GuestPtr<RenderView> view, vdk::GuestPtr<KeyedTable> table,
                    transform::Vector3Ptr point, uint32_t colour_set, const LodRules& rules) {
  SetCurrentVertexColours(0);
  SetCurrentVertexColours2(0);
  if (table.address() == 0) return -1;
  const int32_t count = static_cast<int16_t>(table->count.get());
  if (count <= 0) return -1;
  core::RenderContext& context = Context();
  const uint32_t params_address = context.object_params;
  const vdk::GuestPtr<geometry::FogParameterBlock> params(params_address);
  const bool limited = rules.object_limit && context.object_params_flag != 0;

  int32_t level = 0;
  const bool single_level_drawn =
      rules.object_limit && count == 1 &&
      (!limited || (params_address != 0 &&
                    static_cast<float>(*kUnlimitedDrawDistance) <= params->draw_distance));
  if (!single_level_drawn) {
    const transform::TransformPtr scene = *engine::scene::kCurrentSceneTransform;
    if (scene.address() == 0) return -1;
    vdk::guest::StackLocal<transform::Vector3> p1;
    transform::kTransformPoint(transform::Vector3Ptr(p1.address()), scene, point);
    float distance = Length(*p1);
    if (rules.measure == Measure::kCameraSpace) {
      const transform::TransformPtr camera = ViewCameraTransform(view);
      if (camera.address() == 0) return -1;
      vdk::guest::StackLocal<transform::Vector3> p2;
      transform::kTransformPoint(transform::Vector3Ptr(p2.address()), camera,
                                 transform::Vector3Ptr(p1.address()));
      distance = Length(*p2);
    }
    if (limited && params_address != 0 && !(params->draw_distance > distance)) return -1;
    level = LevelForDistance(*table, count, distance);
  }

  // The set's level count is unsigned; a set without its levels array publishes nothing.
  if (rules.colours && colour_set != 0) {
    const vdk::GuestPtr<engine::helpers::VertexLightSet> set(colour_set);
    if (level < int32_t{set->level_count.get()} && set->levels != 0) {
      const vdk::GuestPtr<engine::helpers::VertexLightLevel> entries(set->levels);
      SetCurrentVertexColours(entries[level].colours);
      SetCurrentVertexColours2(entries[level].intensities);
    }
  }
  return level;
}

// The mesh of the level the rules choose, 0 when nothing is to be drawn.
uint32_t ChooseLevelMesh(uint32_t view, uint32_t table, uint32_t point, uint32_t colour_set,
                         const LodRules& rules) {
  const vdk::GuestPtr<KeyedTable> levels(table);
  const int32_t level = ChooseLevel(vdk::GuestPtr<RenderView>(view), levels,
                                    transform::Vector3Ptr(point), colour_set, rules);
  if (level < 0) return 0;
  return vdk::GuestPtr<vdk::be_u32>(levels->values)[level];
}

constexpr LodRules kWithColours{Measure::kCameraSpace, true, true};
constexpr LodRules kWithoutColours{Measure::kCameraSpace, true, false};
constexpr LodRules kNoCamera{Measure::kSceneOnly, false, false};

}  // namespace

uint32_t SetCurrentVertexColours(uint32_t colours) {
  vdk::guest::Enter<"SetCurrentVertexColours">();
  *kCurrentVertexColours = colours;
  return colours;
}

void SetCurrentVertexColours2(uint32_t weights) {
  vdk::guest::Enter<"SetCurrentVertexColours2">();
  Context().second_vertex_colours = weights;
}

void DrawLodMeshWithColours(uint32_t view, uint32_t table, uint32_t point, uint32_t draw_flags,
                            uint32_t colour_set) {
  vdk::guest::Enter(kDrawLevelModel);
  const uint32_t mesh = ChooseLevelMesh(view, table, point, colour_set, kWithColours);
  if (mesh != 0) kDrawMeshInstance(view, mesh, draw_flags);
}
VDK_GUEST_FUNCTION(kDrawLevelModel, DrawLodMeshWithColours);

void DrawLodMeshWithColoursAlt(uint32_t view, uint32_t table, uint32_t point, uint32_t draw_flags,
                               uint32_t colour_set, uint32_t node_flags) {
  vdk::guest::Enter(kDrawLevelModelTagged);
  const uint32_t mesh = ChooseLevelMesh(view, table, point, colour_set, kWithColours);
  if (mesh != 0) DrawMeshInstanceWithNodeFlags(view, mesh, draw_flags, node_flags);
}
VDK_GUEST_FUNCTION(kDrawLevelModelTagged, DrawLodMeshWithColoursAlt);

void DrawLodMesh(uint32_t view, uint32_t table, uint32_t point, uint32_t /*unused*/,
                 uint32_t draw_flags, float /*radius*/) {
  vdk::guest::Enter(kDrawLevelModelInRadius);
  const uint32_t mesh = ChooseLevelMesh(view, table, point, 0, kWithoutColours);
  if (mesh != 0) kDrawMeshInstance(view, mesh, draw_flags);
}
VDK_GUEST_FUNCTION(kDrawLevelModelInRadius, DrawLodMesh);

void DrawLodMeshNoCamera(uint32_t view, uint32_t table, uint32_t point, uint32_t draw_flags) {
  vdk::guest::Enter(kDrawLevelModelAtPoint);
  const uint32_t mesh = ChooseLevelMesh(view, table, point, 0, kNoCamera);
  if (mesh != 0) kDrawMeshInstance(view, mesh, draw_flags);
}
VDK_GUEST_FUNCTION(kDrawLevelModelAtPoint, DrawLodMeshNoCamera);

uint32_t GetNodeColourSet(uint32_t table, uint8_t index) {
  vdk::guest::Enter(kGetLevelVariant);
  const vdk::GuestPtr<KeyedTable> levels(table);
  if (table == 0 || index >= levels->variant_count) return 0;
  return vdk::GuestPtr<vdk::be_u32>(levels->variants)[index];
}
VDK_GUEST_FUNCTION(kGetLevelVariant, GetNodeColourSet);

uint32_t BlendNodeColourSets(uint32_t table, uint8_t first, uint8_t second, uint32_t /*zero*/,
                             float weight) {
  vdk::guest::Enter(kBlendLevelVariants);
  const vdk::GuestPtr<KeyedTable> levels(table);
  const uint32_t count = table == 0 ? 0 : uint32_t{levels->variant_count};
  if (first >= count || second >= count) return 0;
  const vdk::GuestPtr<vdk::be_u32> sets(levels->variants);
  return engine::helpers::kBlendVertexLightSets(sets[first], sets[second], 0, weight);
}
VDK_GUEST_FUNCTION(kBlendLevelVariants, BlendNodeColourSets);

}  // namespace tavo::render::context
