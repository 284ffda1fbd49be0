// Scatter point generation: a scrolling scatter material over a mesh part of 512 triangles (a
// 16 x 16 grid of squares, two triangles each, texture coordinates the positions) rebuilt into
// the scratch store, against the same rules (corner set-up, the lattice walk, interpolation and
// the table jitter) on native-endian host records in the same run; both checked to give the
// same points bit for bit before timing.
// Counters: ns per triangle of each side and their ratio (guest / native).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "guest_pair_bench.h"
#include "render/geometry/scatter/scatter_internal.h"
#include "render/geometry/scatter/scatter_records.h"
#include "resource/level/surface_scatter_api.h"

namespace {

namespace geometry = tavo::render::geometry;
namespace level = tavo::resource::level;
using tavo::bench::Get;
using tavo::bench::GetF;
using tavo::bench::GuestBenchEnvironment;
using tavo::bench::Put;
using tavo::bench::PutF;
using tavo::bench::TimePair;
using vdk::ppc::Fmadd;
using vdk::ppc::Fmsub;

// Squares per side, so each row has 17 vertices and the mesh 289.
constexpr uint32_t kGrid = 16;
constexpr uint32_t kTriangles = kGrid * kGrid * 2;
constexpr uint32_t kContext = 0x82400000;  // only its current-mesh word is read
constexpr uint32_t kMesh = 0x82480000, kVertices = 0x82481000, kUvs = 0x82490000;
// The 1,536 indices take 0xC00 bytes, so a larger grid has to be checked against the 0x3000 bytes
// between the two index tables.
constexpr uint32_t kPart = 0x824A0000, kTriples = 0x824A1000, kUvTriples = 0x824A4000;
constexpr uint32_t kMaterial = 0x824B0000;
constexpr float kSide = 2.0f, kSpacing = 0.5f, kClock = 0.5f, kSpeed = 0.125f;
constexpr float kJitterA = 0.03125f, kJitterB = 0.015625f;

// ---- The host side

struct HostTriangle {
  float position[3][4];
  float colour[3][4];
  float uv[3][2];
};
struct HostPoint {
  float position[4];
  float colour[4];
  uint8_t state, first;
  float normal[3];
};
// A point where a lattice line meets a triangle edge: level is the line's u and v the coordinate
// reached there, with position and colour interpolated.
struct HostEdge {
  float position[4], colour[4], level, v;
};

struct HostScene {
  std::vector<float> vertices;    // x, y, z per vertex
  std::vector<float> uvs;         // u, v per vertex
  std::vector<uint16_t> triples;  // three per triangle (positions and coordinates alike)
  // Empty until the benchmark copies the guest table into it; HostScatter must not run before
  // that.
  std::vector<float> jitter;
  float spacing_u, spacing_v, offset_u, offset_v, jitter_a, jitter_b;
};

// The mask keeps the result in 0 to 2047, for negative sums too. HostScatter reads up to three
// entries further, so the table needs at least 2,051 values.
uint32_t HostHash(float u, float v) {
  const float t = Fmadd(u, level::kHashWeightU, v * level::kHashWeightV) * level::kHashScale;
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(t) & 0x7FF);
}

// Edge 0 runs from corner 0 to 1, edge 1 from 1 to 2 and edge 2 from 2 to 0. With u of 0 and 2 at
// the ends and a cut at 0.5, t is 0.25. Crosses must have accepted the edge: it refuses edges of
// constant u, for which the division would be by zero.
void HostEdgeCut(const HostTriangle& tri, HostEdge& out, uint32_t edge, float at) {
  const uint32_t a = edge == 1 ? 1 : edge == 2 ? 2 : 0;
  const uint32_t b = edge == 1 ? 2 : edge == 2 ? 0 : 1;
  const float t = (at - tri.uv[a][0]) / (tri.uv[b][0] - tri.uv[a][0]);
  const float rest = 1.0f - t;
  for (int i = 0; i < 4; ++i) {
    // The fused multiply-add rounds once, after the sum. Writing it as two products and a sum, or
    // swapping the terms, can change the last bit and fail the bitwise comparison.
    out.position[i] = Fmadd(tri.position[a][i], rest, tri.position[b][i] * t);
    out.colour[i] = Fmadd(tri.colour[a][i], rest, tri.colour[b][i] * t);
  }
  out.level = at;
  out.v = Fmadd(tri.uv[a][1], rest, tri.uv[b][1] * t);
}

struct Run {
  float first, end;
};
// Finds the lattice values between low and high. For low 0.3, high 1.2 and step 0.5, truncating
// 0.6 gives 0, which lies below low, so first becomes 0.5 and last 1.0. An empty range is not
// reported; the callers test for it.
Run HostRun(float low, float high, float step, float inverse) {
  float first = static_cast<float>(vdk::ppc::ConvertToInt32TowardZero(low * inverse)) * step;
  if (first < low) first = first + step;
  float last = first;
  for (;;) {
    const float next = last + step;
    // The second test ends the loop when the step is too small to change the float, which would
    // otherwise repeat forever.
    if (next > high || !(next > last)) break;
    last = next;
  }
  // The end is offset from the last value by a fraction of a step, so callers can walk by repeated
  // addition without relying on exact equality.
  return {first, Fmadd(step, level::kLatticeEndFraction, last)};
}

// Both ends count, in either direction, but an edge lying wholly on the line does not. For corner
// u values 0, 2, 0 and a line at 2, the first two edges cross and the third does not, which gives
// the two cuts the caller wants.
bool Crosses(float a, float b, float at) {
  if (a == at && b == at) return false;
  return (a <= at && at <= b) || (b <= at && at <= a);
}

// Writes at most capacity points for one triangle and returns how many. Each u lattice line is cut
// against the edges, and the stretch between the two cuts is then walked in steps of v.
uint32_t HostScatter(HostPoint* out, uint32_t capacity, const HostTriangle& tri,
                     const HostScene& s) {
  const float du = s.spacing_u, dv = s.spacing_v;
  const float iu = 1.0f / du, iv = 1.0f / dv;
  const float* p0 = tri.position[0];
  const float* p1 = tri.position[1];
  const float* p2 = tri.position[2];
  const float a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const float b[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const float n[3] = {Fmsub(a[1], b[2], a[2] * b[1]), Fmsub(a[2], b[0], a[0] * b[2]),
                      Fmsub(a[0], b[1], a[1] * b[0])};
  const float l2 = Fmadd(n[0], n[0], Fmadd(n[2], n[2], n[1] * n[1]));
  // Corners on one line or in one place have no normal; leaving here also avoids dividing by zero
  // below.
  if (l2 == 0.0f) return 0;
  const float sc = 1.0f / std::sqrt(l2);
  const float unit[3] = {n[0] * sc, n[1] * sc, n[2] * sc};
  const float u[3] = {tri.uv[0][0], tri.uv[1][0], tri.uv[2][0]};
  float lo = u[0], hi = u[0];
  for (int c = 1; c < 3; ++c) {
    if (u[c] < lo) lo = u[c];
    if (u[c] > hi) hi = u[c];
  }
  const Run levels = HostRun(lo, hi, du, iu);
  if (levels.first > hi || levels.end < lo || levels.first > levels.end) return 0;
  uint32_t count = 0;
  // Marks the triangle's first point only, and is cleared as soon as that point is written.
  uint8_t first = 1;
  constexpr uint32_t kEnds[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  for (float at = levels.first; !(at > levels.end);) {
    if (count >= capacity) return count;
    uint32_t cut[3], cuts = 0;
    for (uint32_t e = 0; e < 3; ++e) {
      if (Crosses(u[kEnds[e][0]], u[kEnds[e][1]], at)) cut[cuts++] = e;
    }
    // A line through a corner whose u lies strictly between the other two makes three cuts and
    // gives no points. In this mesh two corners of every triangle share their u, so that case does
    // not arise.
    if (cuts == 2) {
      HostEdge e0, e1;
      HostEdgeCut(tri, e0, cut[0], at);
      HostEdgeCut(tri, e1, cut[1], at);
      // Orders the cuts so that the walk goes upwards in v.
      const bool higher = e1.v > e0.v;
      const HostEdge& low = higher ? e0 : e1;
      const HostEdge& high = higher ? e1 : e0;
      const Run run = HostRun(low.v, high.v, dv, iv);
      if (!(high.v < run.first || run.end < low.v || run.end < run.first)) {
        for (float v = run.first; !(v > run.end) && count < capacity; v = v + dv) {
          HostPoint& q = out[count++];
          q.first = first;
          first = 0;
          for (int i = 0; i < 3; ++i) q.normal[i] = unit[i];
          const float d = high.v - low.v;
          // When both cuts meet in a corner the length is zero, and t = 1 takes the values of the
          // high cut.
          const float t = d != 0.0f ? (v - low.v) / d : 1.0f;
          const float rest = 1.0f - t;
          // The index depends only on the lattice position, not on the triangle, so equal
          // coordinates get equal jitter.
          const uint32_t index = HostHash(low.level, v);
          const float r = rest < 0.0f ? -rest : rest;
          const float tm = t < 0.0f ? -t : t;
          q.state = (r < level::kEdgeProximity || tm < level::kEdgeProximity) ? 1 : 0;
          const float e = Fmadd(low.position[0], rest, high.position[0] * t);
          // Component 0 is interpolated first and jittered last, while the others add the jitter
          // to the low share before the high share. The order decides the rounding, so the two
          // forms cannot be merged without losing bitwise equality.
          q.position[0] = Fmadd(s.jitter[index], s.jitter_a, e);
          for (uint32_t i = 1; i < 4; ++i) {
            const float amp = i == 2 ? s.jitter_b : s.jitter_a;
            const float e2 = Fmadd(s.jitter[index + i], amp, low.position[i] * rest);
            q.position[i] = Fmadd(high.position[i], t, e2);
          }
          for (int i = 0; i < 4; ++i) q.colour[i] = Fmadd(low.colour[i], rest, high.colour[i] * t);
        }
      }
    }
    const float next = at + du;
    if (!(next > at)) break;
    at = next;
  }
  return count;
}

// Appends each triangle's points behind the previous ones. Once the build capacity is used up,
// room is 0 and the remaining triangles add nothing. The store must hold at least
// kScatterBuildCapacity points.
uint32_t HostBuild(const HostScene& s, std::vector<HostPoint>& store) {
  HostTriangle tri{};
  uint32_t count = 0;
  for (uint32_t t = 0; t < kTriangles; ++t) {
    for (uint32_t k = 0; k < 3; ++k) {
      const uint32_t vertex = s.triples[3 * t + k];
      // Only x, y and z are copied; the fourth component stays 0 from the initialisation, so in
      // the points it carries jitter alone.
      for (int i = 0; i < 3; ++i) tri.position[k][i] = s.vertices[3 * vertex + i];
      tri.colour[k][0] = tri.colour[k][1] = tri.colour[k][2] = 1.0f;
      tri.colour[k][3] = geometry::kScatterMinSpacing;
      tri.uv[k][0] = s.uvs[2 * vertex] + s.offset_u;
      tri.uv[k][1] = s.uvs[2 * vertex + 1] + s.offset_v;
    }
    const uint32_t room = geometry::kScatterBuildCapacity - count;
    count += HostScatter(store.data() + count, room, tri, s);
  }
  return count;
}

// ---- The guest side's scene, planted from the host scene

HostScene MakeScene() {
  HostScene s;
  for (uint32_t y = 0; y <= kGrid; ++y) {
    for (uint32_t x = 0; x <= kGrid; ++x) {
      const float px = x * kSide, py = y * kSide;
      s.vertices.insert(s.vertices.end(), {px, py, 0.25f * px - 0.125f * py});
      s.uvs.insert(s.uvs.end(), {px, py});
    }
  }
  for (uint32_t y = 0; y < kGrid; ++y) {
    for (uint32_t x = 0; x < kGrid; ++x) {
      const uint16_t v0 = static_cast<uint16_t>(y * (kGrid + 1) + x);
      // For the first square the corners are 0, 1, 17 and 18, giving the triangles 0, 1, 17 and 1,
      // 18, 17, which share the diagonal and wind the same way.
      const uint16_t v1 = v0 + 1, v2 = v0 + (kGrid + 1), v3 = v2 + 1;
      s.triples.insert(s.triples.end(), {v0, v1, v2, v1, v3, v2});
    }
  }
  s.spacing_u = s.spacing_v = kSpacing;
  // Uses the clock and speed that PlantScene stores for the guest; if they differed, the two
  // lattices would be shifted against each other.
  s.offset_u = geometry::kScatterScrollScale * (kClock * kSpeed);
  s.offset_v = 0.0f;
  s.jitter_a = kJitterA;
  s.jitter_b = kJitterB;
  return s;
}

// Writes the scene as big-endian guest records. Positions and texture coordinates get separate
// index tables with the same content, matching the single table of the host side.
void PlantScene(const HostScene& s) {
  PutF(0x82005388, 1.0f);
  PutF(0x82005390, 0.0f);
  Put(0x82C42194, kContext);
  Put(kContext + 4, kMesh);
  Put(kMesh, kVertices);
  Put(kMesh + 8, 0);
  const uint16_t vertex_count = static_cast<uint16_t>(s.vertices.size() / 3);
  vdk::guest::At<vdk::be_u16>(kMesh + 36) = vertex_count;
  for (size_t i = 0; i < s.vertices.size(); ++i) PutF(kVertices + 4 * i, s.vertices[i]);
  for (size_t i = 0; i < s.uvs.size(); ++i) PutF(kUvs + 4 * i, s.uvs[i]);
  for (size_t i = 0; i < s.triples.size(); ++i) {
    vdk::guest::At<vdk::be_u16>(kTriples + 2 * i) = s.triples[i];
    vdk::guest::At<vdk::be_u16>(kUvTriples + 2 * i) = s.triples[i];
  }
  Put(kPart, kMaterial);
  vdk::guest::At<vdk::be_u16>(kPart + 4) = kTriangles;
  vdk::guest::At<vdk::be_u16>(kPart + 6) = vertex_count;
  Put(kPart + 12, kTriples);
  Put(kPart + 16, kUvTriples);
  Put(kPart + 24, kUvs);
  Put(kPart + 44, 0);
  PutF(kMaterial + 4 + 8, kJitterA);
  PutF(kMaterial + 4 + 12, kJitterB);
  PutF(kMaterial + 20, kSpacing);
  PutF(kMaterial + 24, kSpacing);
  vdk::guest::At<vdk::be_u16>(kMaterial + 90) = 0x0006;
  PutF(kMaterial + 124, kSpeed);  // scrolling: rebuilt every draw
  PutF(kMaterial + 128, 0.0f);
  geometry::kScatter->animation_clock = kClock;
  Put(0x82B91FAC, 0);  // no vertex colours
}

// Compares bit patterns, so 0 and -0 count as different and equal NaN patterns as the same. A
// guest point takes 52 bytes: position at 0, colour at 16, the state and first bytes at 32 and 33,
// and the normal at 36.
bool SamePoints(uint32_t guest, const std::vector<HostPoint>& host, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = guest + 52 * i;
    const HostPoint& h = host[i];
    for (int c = 0; c < 4; ++c) {
      if (std::bit_cast<uint32_t>(GetF(at + 4 * c)) != std::bit_cast<uint32_t>(h.position[c]))
        return false;
      if (std::bit_cast<uint32_t>(GetF(at + 16 + 4 * c)) != std::bit_cast<uint32_t>(h.colour[c]))
        return false;
    }
    for (int c = 0; c < 3; ++c) {
      if (std::bit_cast<uint32_t>(GetF(at + 36 + 4 * c)) != std::bit_cast<uint32_t>(h.normal[c]))
        return false;
    }
    if (vdk::guest::At<vdk::be_u8>(at + 32) != h.state) return false;
    if (vdk::guest::At<vdk::be_u8>(at + 33) != h.first) return false;
  }
  return true;
}

void BM_ScatterPointsGuestVsNative(benchmark::State& state) {
  GuestBenchEnvironment env(64);
  HostScene scene = MakeScene();
  PlantScene(scene);
  // The first guest build makes the jitter table; the host side reads the same table.
  const geometry::ScatterPointSet first = geometry::ObtainScatterPoints(kPart, kMaterial);
  const uint32_t table = level::kSurfaceScatter->jitter_table;
  for (uint32_t i = 0; i < level::kJitterTableEntries; ++i) scene.jitter.push_back(GetF(table + 4 * i));
  std::vector<HostPoint> host(geometry::kScatterStorePoints);
  uint32_t host_count = 0;
  geometry::ScatterPointSet guest{};
  TimePair(
      state, kTriangles,
      [&] {
        host_count = HostBuild(scene, host);
        benchmark::DoNotOptimize(host.data());
        benchmark::ClobberMemory();
      },
      [&] {
        guest = geometry::ObtainScatterPoints(kPart, kMaterial);
        benchmark::ClobberMemory();
      },
      "native_ns", "guest_ns");
  state.counters["points"] = host_count;
  // The counts are compared first, because SamePoints reads host_count records on both sides. The
  // points checked are those of the last timed runs, and a mismatch marks the benchmark as failed.
  if (guest.count != host_count || first.count != host_count ||
      !SamePoints(guest.points, host, host_count)) {
    state.SkipWithError("the native baseline computed something else");
  }
}
BENCHMARK(BM_ScatterPointsGuestVsNative);

}  // namespace
