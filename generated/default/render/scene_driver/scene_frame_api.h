// The scene frame driver and what it draws through: the view surfaces, the volume lights and
// shader parameters, the volume contents and the volume scene, and the surface geometry routines.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"
#include "render/core/views/view_records.h"
#include "render/scene_driver/scene_driver_records.h"
#include "render/scene_driver/scene_frame_records.h"

namespace tavo::render::scene_driver {

using SceneNodePtr = vdk::GuestPtr<engine::scene::SceneNode>;
using ViewPtr = vdk::GuestPtr<core::RenderView>;
using Vec3Ptr = vdk::GuestPtr<engine::transform::Vector3>;
using TransformPtr = vdk::GuestPtr<engine::transform::Transform>;

// ---- The scene frame driver ----------------------------------------------------------------

// One view of the world for one frame: the mirror or window surface seen from the viewer's
// volume node (at most one), the surface itself, then the main pass from volumeNode.
inline constexpr vdk::guest::Entry<0x82286AD0, void(Vec3Ptr viewer, uint16_t group,
                                                    uint16_t view_id, ViewPtr view,
                                                    SceneNodePtr volume_node, uint32_t draw_flags)>
    kDrawSceneFrame;
void DrawSceneFrame(Vec3Ptr viewer, uint16_t group, uint16_t view_id, ViewPtr view,
                    SceneNodePtr volume_node, uint32_t draw_flags);

// ---- View surfaces -------------------------------------------------------------------------

// The first surface met from the volume node and then its seam-linked volume nodes (none while
// the loading screen runs).
void CollectViewSurfaces(ViewPtr view, SceneNodePtr volume_node, vdk::GuestPtr<SurfaceTable> table);
// Level load: clears the no-surface draw flag of the root's children that hold a surface and
// prepares their window surfaces' destination geometry. Also ResetSceneDriverForRoot.
inline constexpr vdk::guest::Entry<0x822879B8, void(SceneNodePtr root)> kPrepareViewSurfaces;
void PrepareViewSurfaces(SceneNodePtr root);
void PrepareWindowSurfacesInSubtree(SceneNodePtr node);
void PrepareWindowSurface(SceneNodePtr node);

// ---- Volume lights and shader parameters -----------------------------------------------------

// The override block, else the volume's first parameter light, else the defaults.
void ApplyVolumeShaderParams(ViewPtr view, SceneNodePtr volume_node);
// The flagged lights of the volume's secondary list onto the active lights.
void PushVolumeLightList(ViewPtr view, vdk::GuestPtr<Volume> volume);
// The flagged lights of the volume's own list; returns how many were pushed.
uint16_t PushVolumeOwnLights(ViewPtr view, SceneNodePtr volume_node);
// The volume's list, then (unless the loading screen runs) its seam-linked volumes' lists and
// the global lights.
void PushVisibleVolumeLights(ViewPtr view, SceneNodePtr volume_node);

// ---- Volume contents and the volume scene ----------------------------------------------------

// Lights and parameters of the volume made current, its view-test outcome (0: unseen), and its
// subtree handed to the display walk when seen or forced.
uint32_t DrawVolumeContents(Vec3Ptr viewer, ViewPtr view, SceneNodePtr volume_node,
                            uint32_t draw_flags);
// The start volume and its seam-linked volumes, then their objects.
void DrawVolumeScene(Vec3Ptr viewer, ViewPtr view, SceneNodePtr start_node, uint32_t draw_flags);
void DrawVolumeObjects(Vec3Ptr viewer, ViewPtr view, SceneNodePtr volume_node, uint32_t draw_flags,
                       uint32_t outcome);

// ---- Surface geometry ------------------------------------------------------------------------

// result = the view transform reflected in the plane (unit normal, point); the reflected
// camera position into reflected_position. source and result may be the same record.
void ReflectViewTransform(TransformPtr source, TransformPtr result, Vec3Ptr reflected_position,
                          Vec3Ptr normal, Vec3Ptr point);
// Hangs the node under the global root and places it at the world position.
void SetNodePosition(SceneNodePtr node, float x, float y, float z);
// Quicksort comparator over 3-float points: highest z first (differences below 1.0 are ties).
int32_t CompareVertexHeight(Vec3Ptr a, Vec3Ptr b);

}  // namespace tavo::render::scene_driver
