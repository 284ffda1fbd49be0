// The scene frame driver: one view of the world for one frame. The surface seen from the
// viewer's volume node (a mirror drawn into the surface target from the reflected camera, or a
// window drawn from its destination) is rendered first, then drawn itself, and last comes the
// main pass from the viewer's volume node.
#include "effects/behaviours/behaviours_api.h"
#include "engine/game/game_api.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_drawing_api.h"
#include "engine/transform/transform_api.h"
#include "motion/animation/animation_api.h"
#include "render/context/context_api.h"
#include "render/core/cameras/camera_records.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "render/parameters/parameters_api.h"
#include "render/resources/device_objects/surface_target_api.h"
#include "render/scene_driver/scene_frame_internal.h"
#include "render/scene_driver/scene_frame_window.h"
#include "render/spatial/spatial_api.h"

namespace tavo::render::scene_driver {

namespace {

namespace transform = engine::transform;
using transform::Transform;
using transform::Vector3;
using frame::Placement;

// A level transition under way from this value of the transition byte.
constexpr uint8_t kTransitionUnderWay = 2;
// The blend byte a window surface drawn with the override texture takes in stage 0.
constexpr uint8_t kOverrideBlendMode = 2;

bool TransitionUnderWay() { return engine::game::kGetPlayerViewCount() >= kTransitionUnderWay; }

// A volume node without a Volume (level data) has no cull value to give the view.
void UpdateCulling(ViewPtr view, SceneNodePtr volume_node) {
  if (!frame::HoldsVolume(volume_node)) return;
  spatial::kUpdateViewCullingState(view, GetVolumeViewCullValue(volume_node));
}

// The view's pixel rectangle that the surface views change.
struct SavedRect {
  int32_t top, bottom, left, right;
};

// One call's state.
struct Frame {
  Vec3Ptr viewer;
  int16_t group;
  int16_t view_id;
  ViewPtr view;
  SceneNodePtr volume_node;
  uint32_t draw_flags;
  SceneNodePtr slot0;
  vdk::GuestPtr<SurfaceTable> table;
  vdk::GuestPtr<core::RenderViewGroupHeader> group_copy;
  vdk::GuestPtr<core::Camera> working;
  vdk::GuestPtr<core::Camera> backup;
  SavedRect rect{};
  bool skip = false;
  bool camera_saved = false;
  bool window_direct = false;
  uint32_t payload = 0;
};

void EffectsForSurfaceView(ViewPtr view) {
  kSceneFrameWords->effects_pass_active = 1;
  effects::behaviours::kRunEffectsFrame(view.address());
  kSceneFrameWords->effects_pass_active = 0;
}

void PlaceViewer(SceneNodePtr node, const Placement& p) {
  SetNodePosition(node, p.position.x, p.position.y, p.position.z);
  vdk::guest::StackLocal<Vector3> rows[3];
  for (int r = 0; r < 3; ++r) *rows[r] = p.rows[r];
  motion::animation::SetNodeAxes(node.address(), rows[0].address(), rows[1].address(),
                                 rows[2].address());
  motion::animation::kUpdateViewObjects(0);
}

// The mirror's view: the camera reflected in the surface's plane, the scene drawn into the
// surface target unless the surface covers nothing on screen.
void RenderMirrorView(Frame& f, uint32_t i, spatial::MeshPtr mesh, TransformPtr surface_transform,
                      Vec3Ptr normal, Vec3Ptr point, vdk::GuestPtr<vdk::be_ptr<core::Camera>> cam) {
  resources::BeginSurfaceTarget();
  f.camera_saved = true;
  core::kGetRenderViewCamera(f.group, f.view_id, cam);
  if (cam->get().address() == 0) {  // a view without a camera has nothing to reflect
    f.skip = true;
    UpdateCulling(f.view, f.volume_node);
    core::ApplyRenderViewAndCamera(f.view);
    return;
  }
  core::CopyCamera(f.working, cam->get());
  core::CopyCamera(f.backup, cam->get());
  vdk::guest::StackLocal<Transform> view_transform;
  core::kGetCameraTransform(f.working, view_transform.ptr());
  vdk::guest::StackLocal<Vector3> reflected_viewer;
  ReflectViewTransform(view_transform.ptr(), view_transform.ptr(),
                       reflected_viewer.ptr(), normal, point);
  core::kSetCameraTransform(f.working, view_transform.ptr());
  core::kSetRenderViewCamera(f.group, f.view_id, f.working);
  for (int pass = 0; pass < 2; ++pass) {
    if (core::FitNearPlaneToQuad(mesh.address(), surface_transform, view_transform.ptr(),
                                 f.working, f.view, static_cast<int32_t>(f.draw_flags)) == 0)
      f.skip = true;
    core::ComputeViewProjection(f.group_copy, f.view, f.working);
  }
  UpdateCulling(f.view, f.volume_node);
  core::ApplyRenderViewAndCamera(f.view);
  if (f.skip) return;
  const SceneNodePtr found_in(f.table->volume_nodes[i]);
  const bool from_viewer = frame::HoldsVolume(found_in) && kGetVolumeCategory(found_in) != 0;
  const SceneNodePtr start = from_viewer ? f.volume_node : found_in;
  DrawVolumeScene(reflected_viewer.ptr(), f.view, start, f.draw_flags - kMirrorViewFlags);
  context::FinishViewDrawing(f.view);
  context::EndViewDrawing(f.view);
  EffectsForSurfaceView(f.view);
}

// The window's view: the viewer's node moved to the destination, its volume node drawn. Returns
// the viewer's placement from before, to be put back.
std::optional<Placement> RenderWindowView(Frame& f, spatial::MeshPtr mesh, SceneNodePtr dest,
                                          vdk::GuestPtr<vdk::be_ptr<core::Camera>> cam) {
  f.window_direct =
      (engine::objects::kGetNodeBehaviourFlags(dest) & kObjectFlagWindowDirect) != 0;
  core::kGetRenderViewCamera(f.group, f.view_id, cam);
  // Without a viewer's node there is nobody to carry through the window.
  if (f.slot0.address() == 0) return std::nullopt;
  const TransformPtr viewer = f.slot0->global.get();
  const Placement saved = frame::PlacementOf(viewer);
  std::optional<Placement> placed;
  if (!f.window_direct)
    placed = frame::CarryThroughWindow(mesh, viewer, saved.position, dest);
  else
    placed = frame::PlacementOf(dest->global.get());
  if (!placed) return std::nullopt;
  PlaceViewer(f.slot0, *placed);
  core::ApplyRenderViewAndCamera(f.view);
  const SceneNodePtr target(engine::objects::GetHandleSceneNode(dest.address()));
  vdk::guest::StackLocal<Vector3> position;
  *position = placed->position;
  DrawVolumeScene(position.ptr(), f.view, target, f.draw_flags - kWindowViewFlags);
  EffectsForSurfaceView(f.view);
  return saved;
}

void SaveRect(Frame& f) {
  f.rect = {f.view->inner_top, f.view->inner_bottom, f.view->inner_left, f.view->inner_right};
}
void RestoreRect(Frame& f) {
  f.view->inner_left = f.rect.left;
  f.view->inner_right = f.rect.right;
  f.view->inner_top = f.rect.top;
  f.view->inner_bottom = f.rect.bottom;
}

// Surface-view step for entry i; returns false when a level transition ends the loop.
bool RenderSurfaceView(Frame& f, uint32_t i) {
  if (TransitionUnderWay()) return false;
  const SceneNodePtr surface(f.table->nodes[i]);
  const spatial::MeshPtr mesh(f.table->meshes[i]);
  const TransformPtr w = surface->global.get();
  vdk::guest::StackLocal<Vector3> q;
  spatial::kGetMeshVertex(mesh, q.ptr(), 0);
  transform::kTransformPoint(q.ptr(), w, q.ptr());
  vdk::guest::StackLocal<Vector3> n;
  frame::SurfaceNormal(mesh, n.ptr());
  vdk::guest::StackLocal<Transform> unscaled;
  *unscaled = *w;
  transform::StripTransformScale(unscaled.ptr(), unscaled.ptr());
  transform::kTransformDirection(n.ptr(), unscaled.ptr(), n.ptr());
  float s = n->x * (f.viewer->x - q->x);
  s = s + n->y * (f.viewer->y - q->y);
  s = s + n->z * (f.viewer->z - q->z);
  if (s < 0.0f) return true;  // facing away: not rendered, still drawn

  f.payload = surface->owner;
  const uint32_t dest = vdk::guest::At<vdk::be_u32>(f.payload + 12);
  vdk::guest::StackLocal<vdk::be_ptr<core::Camera>> cam;
  std::optional<Placement> saved_viewer;
  if (dest == 0) {
    RenderMirrorView(f, i, mesh, w, n.ptr(), q.ptr(), cam.ptr());
  } else {
    saved_viewer = RenderWindowView(f, mesh, SceneNodePtr(dest), cam.ptr());
    if (!saved_viewer) return true;  // the window could not be carried through
  }
  RestoreRect(f);
  if (!f.skip) {
    context::FinishViewDrawing(f.view);
    context::kFlushDrawLists();
    context::kResetDrawLists();
    context::EndViewDrawing(f.view);
    core::ResetRenderMode();
  }
  if (dest == 0) {
    if (f.camera_saved) {
      resources::ResolveSurfaceTarget();
      if (cam->get().address() != 0) {
        core::CopyCamera(cam->get(), f.backup);
        core::kSetRenderViewCamera(f.group, f.view_id, cam->get());
      }
      UpdateCulling(f.view, f.volume_node);
    }
  } else {
    PlaceViewer(f.slot0, *saved_viewer);
  }
  core::ApplyRenderViewAndCamera(f.view);
  return true;
}

// The surface's subtree drawn with the override texture in its material's stage 0.
void DrawSurfaceWithOverride(Frame& f, SceneNodePtr surface, uint32_t flags) {
  const uint32_t model = vdk::guest::At<vdk::be_u32>(f.payload);
  const uint32_t table = model != 0 ? vdk::guest::At<vdk::be_u32>(model).get() : 0;
  vdk::guest::StackLocal<vdk::be_f32> key;
  vdk::guest::StackLocal<vdk::be_u32> value;
  if (table != 0) context::kGetKeyedTableEntry(table, 0, key.address(), value.address());
  vdk::guest::StackLocal<vdk::be_u32> material_cell;
  if (value->get() != 0)
    spatial::GetMeshPartMaterial(spatial::MeshPtr(value->get()), 0, material_cell.ptr());
  const uint32_t material = material_cell->get();
  if (material == 0) {  // no material to put the texture in: drawn as it is
    engine::scene::kDrawSubtreeLit(f.view.address(), surface, flags);
    context::kFlushDrawLists();
    return;
  }
  const uint32_t kept_texture = geometry::GetMaterialStageTexture(material, 0);
  const uint8_t kept_blend = geometry::GetMaterialStageBlendMode(material, 0);
  geometry::SetMaterialTexture(material, geometry::GetStageOverrideTexture());
  geometry::SetMaterialStageBlendMode(material, 0, kOverrideBlendMode);
  engine::scene::kDrawSubtreeLit(f.view.address(), surface, flags);
  context::kFlushDrawLists();
  geometry::SetMaterialTexture(material, kept_texture);
  geometry::SetMaterialStageBlendMode(material, 0, kept_blend);
}

void DrawSurface(Frame& f, uint32_t i) {
  if (f.camera_saved) resources::PrepareSurfaceTargetDraw();
  if (f.skip) return;
  const SceneNodePtr surface(f.table->nodes[i]);
  const SceneNodePtr found_in(f.table->volume_nodes[i]);
  kSceneFrameWords->surface_draw_active = 1;
  engine::scene::kResetViewTransformStack(f.view.address());
  engine::scene::kPushNodeTransform(surface);
  engine::scene::kPushViewTransform(surface->local.get());
  PushVisibleVolumeLights(f.view, found_in);
  ApplyVolumeShaderParams(f.view, found_in);
  const uint32_t flags = f.draw_flags & ~kDrawFlagSurfaceSubtree;
  if (!f.window_direct)
    engine::scene::kDrawSubtreeLit(f.view.address(), surface, flags);
  else
    DrawSurfaceWithOverride(f, surface, flags);
  context::kFlushDrawLists();
  context::kResetDrawLists();
  context::kClearActiveLights();
  engine::scene::kPopTransformStack();
  engine::scene::kPopViewTransform();
  kSceneFrameWords->surface_draw_active = 0;
}

}  // namespace

void DrawSceneFrame(Vec3Ptr viewer, uint16_t group, uint16_t view_id, ViewPtr view,
                    SceneNodePtr volume_node, uint32_t draw_flags) {
  vdk::guest::Enter(kDrawSceneFrame);
  vdk::guest::StackLocal<SurfaceTable> table;
  vdk::guest::StackLocal<core::RenderViewGroupHeader> group_copy;
  vdk::guest::StackLocal<core::Camera> working;
  vdk::guest::StackLocal<core::Camera> backup;
  Frame f{viewer,       static_cast<int16_t>(group),
          static_cast<int16_t>(view_id), view, volume_node, draw_flags,
          SceneNodePtr(motion::animation::kGetViewSlotObject(0)), table.ptr(),
          group_copy.ptr(), working.ptr(), backup.ptr()};

  UpdateCulling(view, volume_node);
  if (kSceneFrameWords->shader_param_override != 0) {
    const vdk::GuestPtr<GlobalShaderParamBlock> block = kGlobalShaderParamBlock;
    parameters::ApplyGlobalShaderParams(block.Field(&GlobalShaderParamBlock::colour).As<vdk::be_u32>(),
                                        block->a, block->b, block->c, block->d, block->e);
    parameters::kEnableObjectShaderParams();
  }
  table->count = 0;
  if (!TransitionUnderWay()) CollectViewSurfaces(view, volume_node, table.ptr());
  kSceneFrameWords->surface_pass_active = 1;
  const uint32_t count = std::min<uint32_t>(table->count, kSurfaceTableCapacity);
  if (count != 0) {
    SaveRect(f);
    f.skip = false;
    core::kCopyRenderViewGroup(f.group, group_copy.address());
    for (uint32_t i = 0; i < count; ++i)
      if (!RenderSurfaceView(f, i)) break;
    for (uint32_t i = 0; i < count; ++i) DrawSurface(f, i);
  }
  kSceneFrameWords->surface_pass_active = 0;
  if (kSceneFrameWords->main_pass_disabled == 0)
    DrawVolumeScene(viewer, view, volume_node, draw_flags);
}
VDK_GUEST_FUNCTION(kDrawSceneFrame, DrawSceneFrame);

}  // namespace tavo::render::scene_driver
