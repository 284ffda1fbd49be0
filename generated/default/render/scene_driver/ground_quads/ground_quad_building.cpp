// Ground quads: the per-draw hook, the quad built on the walkable surface below an object into
// one of the ten shared meshes, and its draw with the object's quad material and alpha.
#include <cmath>

#include "engine/game/game_api.h"
#include "engine/scene/scene_api.h"
#include "engine/transform/transform_axes_api.h"
#include "motion/camera/camera_api.h"
#include "render/context/context_api.h"
#include "render/geometry/scene_waves/scene_wave_records.h"
#include "render/passes/passes_api.h"
#include "render/scene_driver/ground_quads/ground_probe_internal.h"
#include "render/scene_driver/ground_quads/ground_quads_api.h"
#include "render/spatial/spatial_api.h"

namespace tavo::render::scene_driver {

namespace {

using vdk::guest::StackLocal;

// The scene flag byte's modes that lift the quad's base by the scene vector's y.
constexpr uint8_t kLiftClearSurfaces = 1;
constexpr uint8_t kLiftSetSurfaces = 2;
constexpr uint8_t kLiftAllSurfaces = 3;

// The quad's base height: the hit, or the scene's lifted surface level (not above the object).
float QuadBase(vdk::GuestPtr<ProbeSegment> probe) {
  // Starts from the height of the surface that was hit; a lift moves only this base, and the
  // corners still follow the slope of the hit normal.
  const float hit_z = probe->hit_point.z;
  const uint32_t surface = probe->hit_surface;
  // A probe without a recorded surface counts as having the top bit clear, so mode 1 lifts its
  // quad and mode 2 does not.
  const bool top_bit =
      surface != 0 && (NodePtr(surface)->category_mask & kSurfaceTopBit) != 0;
  const uint8_t mode = *geometry::kSceneFlagB;
  const bool lifted = (mode == kLiftClearSurfaces && !top_bit) ||
                      (mode == kLiftSetSurfaces && top_bit) || mode == kLiftAllSurfaces;
  if (!lifted) return hit_z;
  const float base = hit_z + static_cast<float>(geometry::kWaveAmplitude[1]);
  // The probe starts kGroundProbeLift above the object's origin, so taking the lift off gives the
  // origin's z. With start z 5.25, hit z 4.5 and a wave height of 0.75 the base would be 5.25, and
  // it is held at 5.0. The cap does not apply to a quad that is not lifted.
  const float own_height = static_cast<float>(probe->start.z) - kGroundProbeLift;
  return base > own_height ? own_height : base;
}

// Writes one corner at index with its texture coordinate, and the opposite corner (the point
// reflection through the centre) at index + 2 with the opposite coordinate.
void SetCornerPair(spatial::MeshPtr mesh, vdk::GuestPtr<Vector3> centre,
                   vdk::GuestPtr<Vector3> normal, float inverse_normal_z, float x, float y,
                   int16_t index, float u, float v) {
  StackLocal<Vector3> corner;
  StackLocal<spatial::TexPair> coordinate;
  corner->x = x;
  corner->y = y;
  // Taking z from the surface plane tilts the quad with the slope, so it does not cut into the
  // ground on one side.
  corner->z = PlaneHeightAt(centre, normal, inverse_normal_z, x, y);
  spatial::kSetMeshVertex(mesh, corner.ptr(), index);
  coordinate->u = u;
  coordinate->v = v;
  spatial::kSetMeshTexCoord(mesh, 0, index, coordinate.ptr());
  const Vector3 c = *centre;
  // Reflecting through the centre keeps the point in the same plane, so no second plane height is
  // needed. With centre x 3 and corner x 4 the opposite corner gets x 2.
  corner->x = 2.0f * c.x - corner->x;
  corner->y = 2.0f * c.y - corner->y;
  corner->z = 2.0f * c.z - corner->z;
  spatial::kSetMeshVertex(mesh, corner.ptr(), static_cast<int16_t>(index + 2));
  coordinate->u = 1.0f - u;
  coordinate->v = 1.0f - v;
  spatial::kSetMeshTexCoord(mesh, 0, static_cast<int16_t>(index + 2), coordinate.ptr());
}

// The quad on the probe's surface: corners, coordinates and the two triangles of part 0.
void WriteQuad(spatial::MeshPtr mesh, vdk::GuestPtr<ProbeSegment> probe, NodePtr node,
               float a0, float c0) {
  // Needs a hit normal with a z other than zero; BuildGroundQuad calls this only for a z above
  // kSlopeLimit.
  const float inverse_normal_z = 1.0f / probe->hit_normal.z;
  StackLocal<Vector3> axis_x;
  StackLocal<Vector3> axis_y;
  StackLocal<Vector3> axis_z;
  engine::transform::kGetTransformAxes(node->global.get(), axis_x.ptr(), axis_y.ptr(),
                                       axis_z.ptr());
  float ux = axis_x->x;
  float uy = axis_x->y;
  // An x axis that points almost straight up or down has no usable heading, and normalising it
  // would divide by nearly zero. The fallback (1, 1) becomes about (0.71, 0.71) below.
  if (std::fabs(ux) < kAxisMinComponent && std::fabs(uy) < kAxisMinComponent) {
    ux = kAxisFallbackComponent;
    uy = kAxisFallbackComponent;
  }
  // The height includes the probe's lift and is measured to the hit, not to the lifted base. An
  // object 2 above the ground has height 2.25 and scale 1.5625, so a size of 1 shrinks to 0.64.
  const float height = static_cast<float>(probe->start.z) - probe->hit_point.z;
  const float scale = 1.0f + kGroundProbeLift * height;
  const float length = std::sqrt(ux * ux + uy * uy);
  ux = ux / length;
  uy = uy / length;
  const float a = a0 / scale;
  const float c = c0 / scale;
  // w is u turned a quarter turn counter-clockwise.
  const float wx = -uy;
  const float wy = ux;

  StackLocal<Vector3> centre;
  centre->x = probe->hit_point.x;
  centre->y = probe->hit_point.y;
  centre->z = QuadBase(probe) + kQuadLift;
  const auto normal = probe.Field(&ProbeSegment::hit_normal);
  const float along_x = centre->x + a * ux;
  const float along_y = centre->y + a * uy;
  // The sizes a and c are half extents along u and w. This call writes corner 0 at +a, +c and
  // corner 2 at -a, -c; the next writes corner 1 at +a, -c and corner 3 at -a, +c.
  SetCornerPair(mesh, centre.ptr(), normal, inverse_normal_z, along_x + c * wx, along_y + c * wy,
                0, 0.0f, 0.0f);
  SetCornerPair(mesh, centre.ptr(), normal, inverse_normal_z, along_x - c * wx, along_y - c * wy,
                1, 1.0f, 0.0f);

  // Both triangles share the diagonal from 1 to 3 and run counter-clockwise seen from above;
  // changing the corner order or an index would turn one of them over.
  spatial::kSetMeshTriangle(mesh, 0, 0, 0, 3, 1);
  spatial::SetMeshTexIndices(mesh, 0, 0, 0, 3, 1);
  spatial::kSetMeshTriangle(mesh, 0, 1, 1, 3, 2);
  spatial::SetMeshTexIndices(mesh, 0, 1, 1, 3, 2);
  mesh->vertexCount = 4;
  vdk::GuestPtr<spatial::TriangleListPart>(mesh->parts.get()[0])->triangleCount = 2;
}

// Draws the slot's quad again while the build flag is up.
void RedrawQuad(uint32_t view, uint32_t node, uint32_t volume_node, uint32_t draw_flags,
                int32_t slot) {
  *kGroundQuadBuildFlag = 1;
  // The corners are not written again, so the quad keeps the place found by the first build, while
  // material and alpha are read afresh from the node.
  DrawGroundQuad(view, node, volume_node, draw_flags, kGroundQuadState->quad_meshes[slot]);
  *kGroundQuadBuildFlag = 0;
}

}  // namespace

float PlaneHeightAt(vdk::GuestPtr<Vector3> centre, vdk::GuestPtr<Vector3> normal,
                    float inverse_normal_z, float x, float y) {
  vdk::guest::Enter<"PlaneHeightAt">();
  // Solves the plane equation for z. With normal (0.6, 0, 0.8) the inverse is 1.25, and a step of
  // 1 along x lowers the height by 0.75.
  const float across = (x - centre->x) * normal->x + (y - centre->y) * normal->y;
  return centre->z - across * inverse_normal_z;
}

void ObjectGroundQuadHook(uint32_t view, uint32_t node, uint32_t volume_node, uint32_t draw_flags) {
  vdk::guest::Enter<"ObjectGroundQuadHook">();
  if (PublishHeightAboveGround(node, volume_node) != 0) return;
  if ((ObjectFlagsOf(NodePtr(node)) & kObjectWantsGroundEffect) == 0) return;
  if (engine::game::kIsLoadingScreenActive() != 0) return;
  const auto info = DrawInfoOf(NodePtr(node));
  if (info.address() == 0) return;
  const int16_t mode = static_cast<int16_t>(static_cast<uint16_t>(info->half_ec));
  // The mode is compared as a signed number, so a stored half of 0x8000 or more is negative and
  // passes this test.
  if (*kQuadModeSwitch != 0 && mode > 2) return;
  // BuildGroundQuad refuses mode 3 for a new quad, so the record holds 2 during the call and gets
  // its own mode back afterwards.
  if (mode == kQuadModeBuiltAsTwo) info->half_ec = 2;
  BuildGroundQuad(view, node, volume_node, draw_flags);
  info->half_ec = static_cast<uint16_t>(mode);
}

void BuildGroundQuad(uint32_t view, uint32_t node, uint32_t volume_node, uint32_t draw_flags) {
  vdk::guest::Enter<"BuildGroundQuad">();
  const NodePtr object(node);
  const auto info = DrawInfoOf(object);
  if (info.address() == 0 || info->word_dc == 0) return;
  // Looked up before any probing or mode test: a node already listed costs one redraw and takes no
  // second slot.
  const int32_t listed = ListedQuadSlot(node);
  if (listed >= 0) {
    RedrawQuad(view, node, volume_node, draw_flags, listed);
    return;
  }
  if (IsLeftOutOfProbing(object)) return;
  const int16_t mode = static_cast<int16_t>(static_cast<uint16_t>(info->half_ec));
  if (mode == kQuadModeNone || mode == kQuadModeBuiltAsTwo) return;

  *kGroundQuadBuildFlag = 1;
  const vdk::GuestPtr<GroundQuadState> state = kGroundQuadState;
  const int32_t slot = state->quad_count;
  // A slot without its mesh (no set-up has created them) gets no quad.
  if (slot < kGroundQuadSlots && state->quad_meshes[slot] != 0) {
    const spatial::MeshPtr mesh(state->quad_meshes[slot]);
    // The entry does not count as listed until quad_count rises below. After a failed probe the
    // next object overwrites it, and this node is probed again on its next call.
    state->quad_objects[slot] = node;
    StackLocal<ProbeSegment> probe;
    Vector3 start = NodeTranslation(object);
    // Starting above the origin lets the probe meet a surface level with the origin or slightly
    // above it.
    start.z = start.z + kGroundProbeLift;
    StartProbe(probe.ptr(), start, kQuadProbeDepth);
    *SegmentExclusionMask() = 0;
    // Negative sizes would mirror the quad and could reverse the winding of its triangles, hence
    // the absolute values.
    const float a0 = std::fabs(static_cast<float>(info->float_e4));
    const float c0 = std::fabs(static_cast<float>(info->float_e8));
    if (ProbeSurfacesBelow(probe.ptr(), object, volume_node, true) &&
        probe->hit_normal.z > kSlopeLimit) {
      WriteQuad(mesh, probe.ptr(), object, a0, c0);
      DrawGroundQuad(view, node, volume_node, draw_flags, mesh.address());
      state->quad_count = static_cast<int16_t>(slot + 1);
    }
  }
  *kGroundQuadBuildFlag = 0;
}

void DrawGroundQuad(uint32_t view, uint32_t node, uint32_t, uint32_t draw_flags, uint32_t mesh) {
  vdk::guest::Enter<"DrawGroundQuad">();
  const NodePtr object(node);
  const vdk::GuestPtr<GroundQuadState> state = kGroundQuadState;
  const uint32_t material = DrawInfoOf(object)->word_dc;
  state->current_quad_material = material;
  uint16_t part = 0;
  // Finds the part index stored for this mesh; a mesh that is not in the table uses part 0.
  for (int32_t i = 0; i < kGroundQuadSlots; ++i) {
    if (state->quad_meshes[i] == mesh) {
      part = state->quad_part_index[i];
      break;
    }
  }
  spatial::kSetMeshPartMaterial(spatial::MeshPtr(mesh), static_cast<int16_t>(part), material);
  engine::scene::kPushTransformStack();

  // The render alpha is shared state, so it is put back after the draw to keep the quad's alpha
  // from reaching later draws.
  const float saved = passes::kGetRenderAlpha();
  uint32_t flags = draw_flags & ~kQuadClearedDrawFlags;
  // Fading is tested first and wins over the fixed alpha. A distance value of 0.5 and an opacity
  // of 0.8 give 0.4.
  if ((ObjectFlagsOf(object) & kObjectFades) != 0) {
    passes::kSetRenderAlpha(spatial::kGetDistanceValue() * static_cast<float>(object->opacity));
  } else if ((object->category_mask & kNodeFixedQuadAlpha) == 0) {
    passes::kSetRenderAlpha(static_cast<float>(object->opacity));
  } else {
    passes::kSetRenderAlpha(kFixedQuadAlpha);
    // Starts again from the caller's flags, so the bits cleared above for the other quads are not
    // removed here.
    flags = draw_flags | kFixedAlphaDrawFlags;
  }
  motion::camera::kClearRenderContextWord();
  context::kDrawMeshInstance(view, mesh, flags);
  passes::kSetRenderAlpha(saved);
  engine::scene::kPopTransformStack();
}

}  // namespace tavo::render::scene_driver
