// The vertices of the render context's current mesh carried into view space and projected to the
// screen on the processor, into the context's two vertex arrays.
#include <atomic>
#include <bit>

#include <vdk/guest/array.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/logging.h>

#include "render/core/core_records.h"
#include "render/geometry/geometry_api.h"
#include "render/resources/points/point_math_internal.h"
#include "render/resources/point_transforms_api.h"

namespace tavo::render::resources {

namespace {

using core::Camera;
using core::RenderContext;
using engine::transform::Vector3;
using point_math::AffineColumns;
using point_math::CarryPoint;
using point_math::LoadColumns;
using point_math::Read;
using point_math::ReadWide;
using point_math::Xyz;
using vdk::ppc::Fmadd;

constexpr uint32_t kSignBit = 0x80000000u;
constexpr int32_t kVertexCapacity = static_cast<int32_t>(core::kViewVertexCapacity);

vdk::LogCategoryId ProjectionLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("render");
  return id;
}

// The mesh's vertex count, sign-extended, limited to the arrays' capacity. Mesh data come from
// level files: a larger count would run past both arrays, so it is cut there and reported once
// per mesh and count in a row.
int32_t VertexCountOf(vdk::GuestPtr<MeshRecord> mesh) {
  const int32_t count = mesh->vertex_count;
  if (count <= kVertexCapacity) return count;
  static std::atomic<uint64_t> reported{0};
  const uint64_t key = uint64_t{mesh.address()} << 32 | static_cast<uint32_t>(count);
  if (reported.exchange(key, std::memory_order_relaxed) != key) {
    VDK_LOG_ERROR(ProjectionLog(), "mesh {:08X} has {} vertices; only the first {} are projected",
                  mesh.address(), count, kVertexCapacity);
  }
  return kVertexCapacity;
}

// The camera's values that each vertex reads (the centres and the near distance, its bits too).
struct CameraTerms {
  float mid_x, mid_y, near;
  int32_t near_bits;
};

CameraTerms TermsOf(vdk::GuestPtr<Camera> camera) {
  return {camera->screen_mid_x, camera->screen_mid_y, camera->near_distance,
          static_cast<int32_t>(uint32_t{*camera.Field(&Camera::near_distance).As<vdk::be_u32>()})};
}

// True when [a, a + a_size) and [b, b + b_size) share a byte (guest addresses, no wrap).
bool Overlaps(uint32_t a, uint64_t a_size, uint32_t b, uint64_t b_size) {
  return a < uint64_t{b} + b_size && b < uint64_t{a} + a_size;
}

enum Step : unsigned {
  kTransform = 1,   // positions into view_vertices
  kJitter = 2,      // AddTableNoiseToVector on each view-space vertex
  kProject = 4,     // view_vertices into screen_vertices
  kClip = 8,        // vertices below the near distance marked instead of projected
  kNearDepth = 16,  // depth value r * the camera's near distance, not r * the depth scale
};

// A clipped vertex: the depth value's sign bit set, screen x and y the marker's magnitude on the
// side opposite to x and y.
void MarkOffScreen(vdk::GuestPtr<PaddedPoint> screen, float x, float y) {
  constexpr uint32_t marker = std::bit_cast<uint32_t>(kOffScreenMarker);
  vdk::be_u32& depth = *screen.Field(&PaddedPoint::z).As<vdk::be_u32>();
  depth = uint32_t{depth} | kSignBit;
  *screen.Field(&PaddedPoint::x).As<vdk::be_u32>() =
      marker | (~std::bit_cast<uint32_t>(x) & kSignBit);
  *screen.Field(&PaddedPoint::y).As<vdk::be_u32>() =
      marker | (~std::bit_cast<uint32_t>(y) & kSignBit);
}

template <unsigned kSteps>
void ProcessMesh() {
  constexpr bool transform = (kSteps & kTransform) != 0;
  constexpr bool jitter = (kSteps & kJitter) != 0;
  constexpr bool project = (kSteps & kProject) != 0;
  constexpr bool clip = (kSteps & kClip) != 0;
  constexpr bool near_depth = (kSteps & kNearDepth) != 0;

  const vdk::GuestPtr<RenderContext> context = *core::kRenderContextPointer;
  const vdk::GuestPtr<MeshRecord> mesh(context->scene);  // the mesh being processed
  const int32_t count = VertexCountOf(mesh);
  if (count <= 0) return;
  const auto n = static_cast<uint32_t>(count);

  const vdk::GuestPtr<PaddedPoint> view_first =
      context.Field(&RenderContext::view_vertices).As<PaddedPoint>();
  const vdk::GuestPtr<PaddedPoint> screen_first =
      context.Field(&RenderContext::screen_vertices).As<PaddedPoint>();
  const vdk::guest::GuestArray<PaddedPoint> view(view_first, n);
  const vdk::guest::GuestArray<PaddedPoint> screen(screen_first, n);
  const vdk::guest::GuestArray<Vector3> positions(mesh->positions.get(), n);
  const bool wide_positions = positions.host() != nullptr;
  const auto matrix = engine::transform::MatrixOf(context.Field(&RenderContext::object_to_view));

  float fx = 0.0f, fy = 0.0f;
  CameraTerms terms{};
  bool reread_camera = jitter;
  if constexpr (project) {
    const vdk::GuestPtr<Camera> camera(context->current_camera);
    fx = camera->screen_div_x * camera->focal_x;
    fy = camera->screen_div_y * camera->focal_x;
    terms = TermsOf(camera);
    // Each vertex reads the camera as it is then: a camera lying in the arrays changes under them.
    const uint64_t bytes = uint64_t{n} * sizeof(PaddedPoint);
    reread_camera = reread_camera ||
                    Overlaps(camera.address(), sizeof(Camera), view_first.address(), bytes) ||
                    Overlaps(camera.address(), sizeof(Camera), screen_first.address(), bytes);
  }
  AffineColumns columns{};
  if constexpr (transform) columns = LoadColumns(*matrix);

  for (uint32_t i = 0; i < n; ++i) {
    PaddedPoint& v = view[static_cast<int32_t>(i)];
    Xyz p{};
    if constexpr (transform) {
      // The noise hook may write anywhere: after it the matrix is read as it is then.
      if constexpr (jitter) columns = LoadColumns(*matrix);
      const Vector3& position = positions[static_cast<int32_t>(i)];
      CarryPoint(v, columns, wide_positions && i + 1 < n ? ReadWide(&position) : Read(position));
    }
    if constexpr (jitter) geometry::kAddTableNoiseToVector(view_first.address() + i * 16u);
    if constexpr (!project) continue;
    p = Read(v);
    if (reread_camera) terms = TermsOf(vdk::GuestPtr<Camera>(context->current_camera));
    if constexpr (clip) {
      if (static_cast<int32_t>(std::bit_cast<uint32_t>(p.z)) < terms.near_bits) {
        MarkOffScreen(screen.ptr(static_cast<int32_t>(i)), p.x, p.y);
        continue;
      }
    }
    PaddedPoint& s = screen[static_cast<int32_t>(i)];
    const float r = kProjectionNumerator / p.z;
    s.x = Fmadd(p.x * r, fx, terms.mid_x);
    s.y = Fmadd(p.y * r, fy, terms.mid_y);
    s.z = r * (near_depth ? terms.near : kProjectionDepthScale);
  }
}

}  // namespace

void TransformMeshToCameraSpace() {
  vdk::guest::Enter<"TransformMeshToCameraSpace">();
  ProcessMesh<kTransform>();
}

void ProjectCameraSpaceVertices() {
  vdk::guest::Enter<"ProjectCameraSpaceVertices">();
  ProcessMesh<kProject>();
}

void TransformAndProjectMesh() {
  vdk::guest::Enter<"TransformAndProjectMesh">();
  ProcessMesh<kTransform | kProject>();
}

void TransformAndProjectMeshJittered() {
  vdk::guest::Enter<"TransformAndProjectMeshJittered">();
  ProcessMesh<kTransform | kJitter | kProject | kNearDepth>();
}

void TransformAndProjectMeshClipped() {
  vdk::guest::Enter<"TransformAndProjectMeshClipped">();
  ProcessMesh<kTransform | kProject | kClip>();
}

void TransformAndProjectMeshClippedJittered() {
  vdk::guest::Enter<"TransformAndProjectMeshClippedJittered">();
  ProcessMesh<kTransform | kJitter | kProject | kClip>();
}

}  // namespace tavo::render::resources
