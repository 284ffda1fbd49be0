// Scattering points over one triangle on a lattice of its two surface coordinates (u, v): each
// point interpolated over the triangle, displaced by a jitter that depends only on its lattice
// values, with the triangle's unit normal and its two marker bytes.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>
#include <vdkruntime/heap/allocation.h>

#include "resource/level/surface_scatter_api.h"
#include "resource/mesh/small_routines/mesh_small_routines_api.h"

namespace tavo::resource::level {
namespace {

using render::geometry::ScatterPoint;
using render::geometry::ScatterTriangle;
using vdk::ppc::Fmadd;
using vdk::ppc::Fmsub;

// A triangle edge cut at one u level (ScatterEdgePoint in host order, for the walk's two cuts).
struct EdgePoint {
  float position[4];
  float colour[4];
  // The u at which the edge was cut; v below is interpolated along the edge at that cut.
  float level;
  float v;
};

// Usable only once CreateJitterTable has stored a table, which ScatterTrianglePoints makes sure of
// before it blends.
vdk::GuestPtr<vdk::be_f32> JitterTable() {
  return vdk::GuestPtr<vdk::be_f32>(kSurfaceScatter->jitter_table);
}

// Edges 0, 1 and 2 join corners 0-1, 1-2 and 2-0; another number acts as 0. With u of 2 and 6 at
// the ends and a level of 3, t is 0.25, so the cut takes three quarters of a and one quarter of b.
// t isn't clamped: a level beyond the edge extrapolates.
void CutTriangleEdge(const ScatterTriangle& triangle, EdgePoint& out, int32_t edge, float level) {
  uint32_t a = 0;
  uint32_t b = 1;
  if (edge == 1) {
    a = 1;
    b = 2;
  } else if (edge == 2) {
    a = 2;
    b = 0;
  }
  const float ua = triangle.uv[a][0];
  const float ub = triangle.uv[b][0];
  const float t = (level - ua) / (ub - ua);
  const float rest = 1.0f - t;
  for (int i = 0; i < 4; ++i) {
    out.position[i] = Fmadd(triangle.position[a][i], rest, triangle.position[b][i] * t);
    out.colour[i] = Fmadd(triangle.colour[a][i], rest, triangle.colour[b][i] * t);
  }
  out.level = level;
  out.v = Fmadd(triangle.uv[a][1], rest, triangle.uv[b][1] * t);
}

// Sets state, position and colour only; the caller fills the other fields. With low.v 1, high.v 3
// and v 1.5, t is 0.25. When both cuts share one v, t is 1 and the high cut is taken whole.
void BlendScatterPoint(ScatterPoint& out, const EdgePoint& low, const EdgePoint& high, float v) {
  const float d = high.v - low.v;
  const float t = d != 0.0f ? (v - low.v) / d : 1.0f;
  const float rest = 1.0f - t;
  // The index comes from u and v alone, so equal lattice values get the same offset whichever
  // triangle they are reached from.
  const uint32_t index = HashLatticePoint(low.level, v);
  uint8_t edge = 0;
  // rest near 0 means the point sits at the high cut, t near 0 at the low one; either marks it as
  // lying on the triangle's edge.
  if (mesh::AbsoluteValue(rest) < kEdgeProximity) {
    edge = 1;
  } else if (mesh::AbsoluteValue(t) < kEdgeProximity) {
    edge = 1;
  }
  out.state = edge;
  const vdk::GuestPtr<vdk::be_f32> jitter = JitterTable();
  const float amplitude_a = kSurfaceScatter->amplitude_a;
  const float amplitude_b = kSurfaceScatter->amplitude_b;
  const float blend0 = Fmadd(low.position[0], rest, high.position[0] * t);
  out.position[0] = Fmadd(jitter[index], amplitude_a, blend0);
  for (uint32_t i = 1; i < 4; ++i) {
    // Four consecutive entries from index on are used, so the table must run at least three
    // entries past the largest hash. Component 2 takes amplitude_b, the others amplitude_a.
    const float amplitude = i == 2 ? amplitude_b : amplitude_a;
    // The jitter is added between the two blend terms here, but last for component 0. Each fused
    // step rounds once, so reordering them can change the low bits of the result.
    const float e = Fmadd(jitter[index + i], amplitude, low.position[i] * rest);
    out.position[i] = Fmadd(high.position[i], t, e);
  }
  for (int i = 0; i < 4; ++i) out.colour[i] = Fmadd(low.colour[i], rest, high.colour[i] * t);
}

// The lattice values of spacing step that lie in [low, high] (with the end tolerance): the first
// one and the end bound of the run. The run's end is found by stepping, which stops where a step
// no longer moves the value, and after at most max_steps steps (a run walked from its first value
// then ends within max_steps steps).
struct LatticeRun {
  float first;
  float end;
};
// For low 0.3, high 1.1 and step 0.25, k is 1 and 0.25 lies below low, so first is 0.5; stepping
// then reaches 1.0 and stops. first isn't compared with high, so a caller must test for an empty
// run.
LatticeRun RunBetween(float low, float high, float step, float inverse, uint32_t max_steps) {
  const int32_t k = vdk::ppc::ConvertToInt32TowardZero(low * inverse);
  float first = static_cast<float>(k) * step;
  // Truncation goes toward zero, so a positive low can land one step short, while a negative one
  // lands at or above low: -0.3 gives -0.25 and needs no correction.
  if (first < low) first = first + step;
  float last = first;
  for (uint32_t steps = 0; steps < max_steps; ++steps) {
    const float next = last + step;
    if (next > high || !(next > last)) break;
    last = next;
  }
  return {first, Fmadd(step, kLatticeEndFraction, last)};
}

// Reads the big-endian guest record into host floats, the form the blending works on.
EdgePoint LoadEdgePoint(vdk::GuestPtr<ScatterEdgePoint> point) {
  EdgePoint p;
  for (int i = 0; i < 4; ++i) {
    p.position[i] = point->position[i];
    p.colour[i] = point->colour[i];
  }
  p.level = point->level;
  p.v = point->v;
  return p;
}

}  // namespace

// The address is stored even when the allocation fails; a 0 there means no table, and
// ScatterTrianglePoints tries again on its next call.
void CreateJitterTable() {
  vdk::guest::Enter<"CreateJitterTable">();
  const uint32_t table = vdk::crt::Malloc(kJitterTableEntries * 4);
  kSurfaceScatter->jitter_table = table;
  if (table == 0) return;
  const vdk::GuestPtr<vdk::be_f32> entries{table};
  for (uint32_t i = 0; i < kJitterTableEntries; ++i) {
    // One Rand call per entry in ascending order, so the contents follow from the generator's
    // state at this moment.
    const float r = static_cast<float>(vdk::crt::Rand());
    entries[i] = Fmsub(r, kJitterScale, kJitterOffset);
  }
}

void InterpolateTriangleEdge(vdk::GuestPtr<ScatterTriangle> triangle,
                             vdk::GuestPtr<ScatterEdgePoint> out, int32_t edge, float level) {
  vdk::guest::Enter<"InterpolateTriangleEdge">();
  EdgePoint cut;
  CutTriangleEdge(*triangle, cut, edge, level);
  for (int i = 0; i < 4; ++i) {
    out->position[i] = cut.position[i];
    out->colour[i] = cut.colour[i];
  }
  out->level = cut.level;
  out->v = cut.v;
}

// The normal and first_of_triangle of out stay as they were. The table and both amplitudes are
// taken from the shared state, so they must be set beforehand.
void InterpolateScatterPoint(vdk::GuestPtr<ScatterPoint> out, vdk::GuestPtr<ScatterEdgePoint> low,
                             vdk::GuestPtr<ScatterEdgePoint> high, float v) {
  vdk::guest::Enter<"InterpolateScatterPoint">();
  BlendScatterPoint(*out, LoadEdgePoint(low), LoadEdgePoint(high), v);
}

// Reverses the odd slots and leaves the even ones, given an even count: with 8 points, 1 swaps
// with 7 and 3 with 5. With 10, slot 5 is the middle one and stays.
void ReverseOddScatterPoints(uint32_t points, uint32_t count) {
  vdk::guest::Enter<"ReverseOddScatterPoints">();
  const uint32_t half = count / 2;
  // Fewer than four points have no pair to swap, and half - 2 below would wrap for them.
  if (half == 0 || half == 1) return;
  const uint32_t swaps = (half - 2) / 2 + 1;
  const vdk::GuestPtr<ScatterPoint> array{points};
  uint32_t front = 1;
  uint32_t back = count - 1;
  for (uint32_t i = 0; i < swaps; ++i) {
    const ScatterPoint temporary = array[front];
    array[front] = array[back];
    array[back] = temporary;
    front += 2;
    back -= 2;
  }
}

void SetVec4Z(uint32_t record, float value) {
  vdk::guest::Enter<"SetVec4Z">();
  const vdk::GuestPtr<vdk::be_f32> floats{record};
  floats[2] = value;
}

void SetVec4W(uint32_t record, float value) {
  vdk::guest::Enter<"SetVec4W">();
  const vdk::GuestPtr<vdk::be_f32> floats{record};
  floats[3] = value;
}

// The conversion truncates toward zero and the mask then keeps the low bits, so a negative value
// also gives an index in range: with a range of 8, -3 would give 5. The mask acts as a remainder
// only while kJitterHashRange is a power of two.
uint32_t HashLatticePoint(float u, float v) {
  const float s = Fmadd(u, kHashWeightU, v * kHashWeightV);
  const float t = s * kHashScale;
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(t) & (kJitterHashRange - 1));
}

// Walks the u levels across the triangle, cuts two edges at each, and emits points along v between
// the cuts. Returns how many were written from out on, at most capacity; 0 also covers a missing
// table, a triangle without area and one that no level meets.
uint32_t ScatterTrianglePoints(uint32_t out, uint32_t capacity, uint32_t triangle_address,
                               float du, float dv, float amplitude_a, float amplitude_b) {
  vdk::guest::Enter<"ScatterTrianglePoints">();
  uint32_t n = 0;
  uint8_t first = 1;
  const float inverse_u = 1.0f / du;
  const float inverse_v = 1.0f / dv;
  if (kSurfaceScatter->jitter_table == 0) CreateJitterTable();
  if (kSurfaceScatter->jitter_table == 0) return 0;

  const ScatterTriangle& triangle = *vdk::GuestPtr<ScatterTriangle>(triangle_address);
  float p[3][3];
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 3; ++i) p[c][i] = triangle.position[c][i];
  }
  const float a[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
  const float b[3] = {p[2][0] - p[1][0], p[2][1] - p[1][1], p[2][2] - p[1][2]};
  // Cross product of edges 0-1 and 1-2, so the corner order decides its side: (0,0,0), (1,0,0),
  // (0,1,0) gives +z, and swapping two corners gives -z.
  const float normal[3] = {Fmsub(a[1], b[2], a[2] * b[1]), Fmsub(a[2], b[0], a[0] * b[2]),
                           Fmsub(a[0], b[1], a[1] * b[0])};
  const float length2 =
      Fmadd(normal[0], normal[0], Fmadd(normal[2], normal[2], normal[1] * normal[1]));
  // A triangle without area has no normal; leaving here also avoids dividing by zero below.
  if (length2 == 0.0f) return 0;
  const float scale = 1.0f / std::sqrt(length2);
  const float unit[3] = {normal[0] * scale, normal[1] * scale, normal[2] * scale};

  // BlendScatterPoint reads these from the shared state, so they must be stored before the walk.
  // They stay set after the return.
  kSurfaceScatter->amplitude_a = amplitude_a;
  kSurfaceScatter->amplitude_b = amplitude_b;

  const float u[3] = {triangle.uv[0][0], triangle.uv[1][0], triangle.uv[2][0]};
  // ValueWithinInterval takes the guest addresses of its two bounds, hence addresses beside the
  // host copies in u.
  const uint32_t u_address[3] = {vdk::guest::AddressOf(&triangle.uv[0][0]),
                                 vdk::guest::AddressOf(&triangle.uv[1][0]),
                                 vdk::guest::AddressOf(&triangle.uv[2][0])};
  float u_min = u[0];
  float u_max = u[0];
  for (int c = 1; c < 3; ++c) {
    if (u[c] < u_min) u_min = u[c];
    if (u[c] > u_max) u_max = u[c];
  }
  const LatticeRun levels = RunBetween(u_min, u_max, du, inverse_u, kMaxScatterLevelSteps);
  // A narrow triangle can fall between two levels: RunBetween then returns a first value above
  // u_max, and nothing is emitted.
  if (levels.first > u_max || levels.end < u_min || levels.first > levels.end) return 0;

  const vdk::GuestPtr<ScatterPoint> points{out};
  float level = levels.first;
  while (!(level > levels.end)) {
    if (n >= capacity) return n;
    int32_t crossing[3];
    uint32_t crossings = 0;
    constexpr uint32_t kEdgeEnds[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    for (int32_t edge = 0; edge < 3; ++edge) {
      if (mesh::ValueWithinInterval(level, u_address[kEdgeEnds[edge][0]],
                                    u_address[kEdgeEnds[edge][1]])) {
        crossing[crossings++] = edge;
      }
    }
    // A level that meets any other number of edges emits nothing, and the walk goes on to the next
    // level.
    if (crossings == 2) {
      EdgePoint first_cut;
      EdgePoint second_cut;
      CutTriangleEdge(triangle, first_cut, crossing[0], level);
      CutTriangleEdge(triangle, second_cut, crossing[1], level);
      // The cuts come in edge order, so they are sorted by v here; the run below is only walked
      // upward.
      const bool second_higher = second_cut.v > first_cut.v;
      const EdgePoint& low = second_higher ? first_cut : second_cut;
      const EdgePoint& high = second_higher ? second_cut : first_cut;
      // No more than the room left is emitted from the run's first value: its end is looked for
      // no further.
      const LatticeRun run = RunBetween(low.v, high.v, dv, inverse_v, capacity - n);
      // Empty when no lattice value lies between the cuts: from 0.3 to 0.4 with a step of 0.25,
      // the first value is 0.5.
      if (!(high.v < run.first || run.end < low.v || run.end < run.first)) {
        for (float v = run.first; !(v > run.end) && n < capacity; v = v + dv) {
          ScatterPoint& slot = points[n];
          // Only the first point emitted for this triangle carries 1, whichever level it falls on,
          // so a reader of the array can tell where a triangle starts.
          slot.first_of_triangle = first;
          first = 0;
          for (int i = 0; i < 3; ++i) slot.normal[i] = unit[i];
          BlendScatterPoint(slot, low, high, v);
          ++n;
        }
      }
    }
    const float next = level + du;
    if (!(next > level)) break;  // a step too small to move the level ends the walk
    level = next;
  }
  return n;
}

}  // namespace tavo::resource::level
