// The window surface's placement of the viewer, shared by the frame driver's steps.
#pragma once

#include <optional>

#include "render/scene_driver/scene_frame_api.h"
#include "render/spatial/spatial_records.h"

namespace tavo::render::scene_driver::frame {

// A viewer placement: a world position and the three axis rows of its transform.
struct Placement {
  engine::transform::Vector3 position;
  engine::transform::Vector3 rows[3];
};

// The translation and axis rows of a transform.
Placement PlacementOf(TransformPtr t);
// The surface mesh's stored normal (part 0, triangle 0; zero when part 0 holds no triangles).
void SurfaceNormal(spatial::MeshPtr mesh, Vec3Ptr out);
// The viewer (its global transform and position) carried from the window panel's top edge to
// the destination node; nothing for a panel with fewer than two corners among its first twelve
// vertices.
std::optional<Placement> CarryThroughWindow(spatial::MeshPtr mesh, TransformPtr viewer,
                                            const engine::transform::Vector3& viewer_position,
                                            SceneNodePtr dest);

}  // namespace tavo::render::scene_driver::frame
