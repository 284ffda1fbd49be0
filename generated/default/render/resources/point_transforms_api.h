// The renderer's point routines that other subsystems call directly: points carried through a
// matrix without looking at a transform's kind, and arrays of dot products with one vector. They
// call nothing but each other, keep no state and check nothing; a count of 0 or less does
// nothing. Single precision: each component one product and two fused multiply-adds.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "render/core/cameras/camera_records.h"
#include "render/resources/points/point_records.h"
#include "render/resources/resources_records.h"

namespace tavo::render::resources {

// out = (x, y, z, 1) x matrix: x' from y*m10, then z*m20 and x*m00 fused onto it; y' and z' from
// x*m0c, then z*m2c and y*m1c fused onto it; then the translation m3c added. Column 3 is not read
// and nothing is divided. out may be point (the point is read first); a point partly overlapping
// out is not supported. The device-style client's callback table (its address is not known)
// reaches it too.
void TransformPointByMatrix(vdk::GuestPtr<engine::transform::Vector3> out,
                            vdk::GuestPtr<engine::transform::Matrix4> matrix,
                            vdk::GuestPtr<engine::transform::Vector3> point);
// It has no guest entry of its own: the routine at 0x821E1700 is the scene passes' point by
// matrix (passes::TransformPointByMatrix, render/passes/passes_api.h), which takes (point,
// matrix, out), sums y, z, x and stores each component before the next, so it is not this one.

// TransformPointByMatrix with the transform's matrix, whatever its kind word says.
void TransformPointIgnoringKind(vdk::GuestPtr<engine::transform::Vector3> out,
                                vdk::GuestPtr<engine::transform::Transform> transform,
                                vdk::GuestPtr<engine::transform::Vector3> point);

// out[i] = points[i] (packed) carried by the transform's matrix, for the outputs up to count
// padded points on (the end address wraps at 32 bits and compares unsigned); each output's fourth
// word is left as it was.
void TransformPointArray(int32_t count, vdk::GuestPtr<engine::transform::Vector3> points,
                         vdk::GuestPtr<PaddedPoint> out,
                         vdk::GuestPtr<engine::transform::Transform> transform);

// out[i] = vectors[i] . v (x*vx, then y*vy and z*vz fused on), for vectors packed three floats
// apart (12) or padded four apart (16, the fourth word not read); out is a packed float array.
void DotProductArray12(int32_t count, vdk::GuestPtr<engine::transform::Vector3> vectors,
                       vdk::GuestPtr<vdk::be_f32> out, vdk::GuestPtr<engine::transform::Vector3> v);
void DotProductArray16(int32_t count, vdk::GuestPtr<PaddedPoint> vectors,
                       vdk::GuestPtr<vdk::be_f32> out, vdk::GuestPtr<engine::transform::Vector3> v);

// ---- Projection by camera kind

// The projection's numerator (divided by depth; the depth value of the parallel kinds) and its
// depth scale, which is also a new camera's near distance: the console's data, address not known.
inline constexpr float kProjectionNumerator = 1.0f;
inline constexpr float kProjectionDepthScale = 1.0f;
static_assert(kProjectionDepthScale == core::kDefaultNear,
              "a new camera's near distance is the projection's depth scale");

// out[i] = in[i] projected by the camera's kind: kinds 100 and 101 parallel (screen x = x *
// screen_div_x + screen_mid_x, likewise y; depth value the numerator), 102 and 103 perspective
// (r = numerator / z, k = r * focal_x, screen x = (x * k) * screen_div_x + screen_mid_x, depth
// value r * depth scale), any other kind nothing. The fourth words are neither read nor written;
// in may be out.
void ProjectPointArray(vdk::GuestPtr<core::Camera> camera, int32_t count,
                       vdk::GuestPtr<PaddedPoint> in, vdk::GuestPtr<PaddedPoint> out);
// The perspective mapping without the centres, whatever the camera's kind.
void ProjectPointArrayCentred(vdk::GuestPtr<core::Camera> camera, int32_t count,
                              vdk::GuestPtr<PaddedPoint> in, vdk::GuestPtr<PaddedPoint> out);

// ---- Mesh vertex transform and projection

// The render context's current mesh (its word +4) carried by object_to_view into view_vertices
// and projected with its current camera into screen_vertices, one vertex at a time from the
// first, for the mesh's signed 16-bit vertex count (0 or less: nothing). A count above the arrays'
// kViewVertexCapacity entries is handled up to it, with an error logged. The projection is the
// perspective one whatever the camera's kind: r = numerator / z, screen x = (x * r) * fx +
// screen_mid_x with fx = screen_div_x * focal_x formed at entry (likewise y), depth value r *
// depth scale (r * the camera's near distance in the jittered form). The jittered forms move each
// view-space vertex by AddTableNoiseToVector before it is read; the clipped forms mark a vertex
// whose z lies below the camera's near distance (their bit patterns compared as signed words):
// its depth value's sign bit set, screen x and y kOffScreenMarker with the sign opposite to x's
// and y's. The fourth words of both arrays are neither read nor written.
void TransformMeshToCameraSpace();
void ProjectCameraSpaceVertices();  // reads view_vertices as they are
void TransformAndProjectMesh();
void TransformAndProjectMeshJittered();
void TransformAndProjectMeshClipped();
void TransformAndProjectMeshClippedJittered();

// The magnitude of a clipped vertex's screen coordinates: the console's data, address not known.
inline constexpr float kOffScreenMarker = 100000.0f;

}  // namespace tavo::render::resources
