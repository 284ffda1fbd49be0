// Shadow silhouettes of a mesh's edge topology: faces marked lit against a light direction, the
// edges between lit and unlit faces counted, and one triangle to an apex vertex per such edge.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "render/spatial/spatial_api.h"
#include "resource/mesh/topology/topology_api.h"

namespace tavo::resource::mesh {

using vdk::GuestPtr;

namespace {

// The face's corner that starts the given edge in the face's winding.
uint16_t Corner(uint32_t edge, bool reversed) {
  const GuestPtr<TopologyEdge> e(edge);
  return reversed ? e->b : e->a;
}

}  // namespace

void TriangleNormal(uint32_t out, uint32_t p0, uint32_t p1, uint32_t p2) {
  vdk::guest::Enter<"TriangleNormal">();
  using render::spatial::Vec3Ptr;
  const Vec3Ptr a(p0), b(p1), c(p2), n(out);
  // The edge from corner 0 to 1 and the edge from corner 1 to 2, each product rounded on its own.
  const float ax = b->x - a->x, ay = b->y - a->y, az = b->z - a->z;
  const float bx = c->x - b->x, by = c->y - b->y, bz = c->z - b->z;
  const float x = ay * bz - az * by;
  const float y = az * bx - ax * bz;
  const float z = ax * by - ay * bx;
  n->x = x;
  n->y = y;
  n->z = z;
}

void MarkLitFaces(uint32_t topology, uint32_t stride, uint32_t positions, uint32_t light) {
  vdk::guest::Enter<"MarkLitFaces">();
  const GuestPtr<MeshTopology> t(topology);
  const GuestPtr<TopologyEdge> edges(t->edges);
  const uint32_t edge_count = t->edge_count;
  for (uint32_t e = 0; e < edge_count; ++e) edges[e].counter = 0;
  const GuestPtr<TopologyFace> faces(t->faces);
  const uint32_t face_count = t->face_count;
  for (uint32_t f = 0; f < face_count; ++f) ClearFaceLitMark(faces + static_cast<int32_t>(f));
  const float lx = vdk::guest::At<vdk::be_f32>(light);
  const float ly = vdk::guest::At<vdk::be_f32>(light + 4);
  const float lz = vdk::guest::At<vdk::be_f32>(light + 8);
  const float threshold = *tavo::image::kZero;
  vdk::guest::StackLocal<engine::transform::Vector3> normal;
  for (uint32_t f = 0; f < face_count; ++f) {
    const GuestPtr<TopologyFace> face = faces + static_cast<int32_t>(f);
    const uint8_t flags = face->flags;
    const bool reversed[3] = {kFaceReversedA.Get(flags), kFaceReversedB.Get(flags),
                              kFaceReversedC.Get(flags)};
    const uint32_t edge[3] = {face->edge_a, face->edge_b, face->edge_c};
    uint32_t corner[3];
    for (int k = 0; k < 3; ++k) corner[k] = positions + Corner(edge[k], reversed[k]) * stride;
    TriangleNormal(normal.address(), corner[0], corner[1], corner[2]);
    const float d = normal->x * lx + normal->y * ly + normal->z * lz;
    if (!(d >= threshold)) continue;  // a NaN is not lit
    face->flags = kFaceLit.With(face->flags.get(), true);
    for (int k = 0; k < 3; ++k) {
      const GuestPtr<TopologyEdge> e(edge[k]);
      e->counter = e->counter + (reversed[k] ? -1 : 1);
    }
  }
}

void EmitSilhouetteTriangles(uint32_t topology, uint32_t out, GuestPtr<vdk::be_u32> count,
                             uint16_t apex) {
  vdk::guest::Enter<"EmitSilhouetteTriangles">();
  const GuestPtr<MeshTopology> t(topology);
  const GuestPtr<TopologyEdge> edges(t->edges);
  const uint32_t edge_count = t->edge_count;
  GuestPtr<vdk::be_u16> write(out);
  uint32_t n = 0;
  for (uint32_t e = 0; e < edge_count; ++e) {
    const GuestPtr<TopologyEdge> edge = edges + static_cast<int32_t>(e);
    const int32_t c = edge->counter;
    if (c != 1 && c != -1) continue;
    write[0] = c == 1 ? edge->a : edge->b;
    write[1] = c == 1 ? edge->b : edge->a;
    write[2] = apex;
    write = write + 3;
    ++n;
  }
  *count = n;
}

}  // namespace tavo::resource::mesh
