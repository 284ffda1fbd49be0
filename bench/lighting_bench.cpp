// The renderer's point routines and the vertex lighting against native baselines in the same run:
// the same algorithms on native-endian host floats with the same rounding (each multiply-add
// fused in double and rounded to single, everything else single precision), checked to give the
// same results bit for bit before timing.
// - PointArray: TransformPointArray over 1,000 to 5,000 points into padded points.
// - DotArray: DotProductArray16 over 1,000 to 5,000 padded points.
// - PointByMatrix: TransformPointByMatrix called once per point.
// - LightMesh: LightMeshVertices over 1,000 to 5,000 vertices with 8 lights (two directional, two
//   point, two spot, a beam and an ambient light; shadows off), the object and view transforms
//   translations, the lights rotated.
// Counters: ns per point (per mesh for LightMesh) of each side and their ratio (guest / native).
#if __has_include("engine/transform/lighting/lighting_api.h")
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/transform/lighting/lighting_api.h"
#include "guest_pair_bench.h"
#include "render/resources/point_transforms_api.h"

namespace {

namespace lt = tavo::engine::transform::lighting;
namespace xf = tavo::engine::transform;
namespace rr = tavo::render::resources;
using tavo::bench::GuestBenchEnvironment;
using tavo::bench::TimePair;

// HostLightMesh sizes its stack scratch array by this, one float per vertex, so a larger benchmark
// argument needs it raised first. The guest regions below set their own limits too.
constexpr int kMaxVertices = 5000;

// Guest layout.
constexpr uint32_t kContext = 0x82100000;
// At 5,000 vertices the padded points take 80,000 bytes and end at context offset 0x3A9B8, short
// of the transform pointers that PlantScene writes at 0x5A594.
constexpr uint32_t kViewVertices = kContext + 0x27138;
constexpr uint32_t kLights = 0x82200000;  // 0x120 apart
constexpr uint32_t kMesh = 0x82210000;
// Positions are 12 bytes a vertex: 5,000 of them fill 60,000 of the 65,536 bytes before kNormals,
// so past 5,461 vertices the two arrays would overlap.
constexpr uint32_t kPositions = 0x82220000;
constexpr uint32_t kNormals = 0x82230000;
constexpr uint32_t kColours = 0x82240000;
constexpr uint32_t kObject = 0x82260000;
constexpr uint32_t kView = 0x82260100;
constexpr uint32_t kLightList = 0x82270000;
constexpr uint32_t kAmbient = 0x82270400;
constexpr uint32_t kRotation = 0x82270800;  // a kind-5 transform for the point routines
constexpr uint32_t kOut = 0x82280000;       // padded points
constexpr uint32_t kDots = 0x822A0000;

// ---- Host arithmetic, as the guest's ---------------------------------------------------------

using vdk::ppc::Fmadd;
using vdk::ppc::Fnmsub;
// The first product is rounded alone and the other two are fused in after it, so swapping the
// argument pairs can change the last bit and fail the comparison with the guest.
float Dot3(float a0, float b0, float a1, float b1, float a2, float b2) {
  return Fmadd(a2, b2, Fmadd(a1, b1, a0 * b0));
}
// Comparing representations tells 0.0 from -0.0 and lets identical NaNs match, neither of which ==
// on floats would do.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// The three floats lie in a row, which HostSpot relies on when it passes &a0.x as a three-float
// vector.
struct V3 {
  float x, y, z;
};

void PutFloat(uint32_t address, float v) {
  vdk::guest::At<vdk::be_f32>(address) = v;
}
float GetFloat(uint32_t address) {
  return vdk::guest::At<vdk::be_f32>(address);
}
void PutWord(uint32_t address, uint32_t v) {
  vdk::guest::At<vdk::be_u32>(address) = v;
}

// ---- Point routines
// ------------------------------------------------------------------------------

struct HostAffine {
  // Row by row, for points as row vectors: m[row * 4 + column], with the translation in m[12] to
  // m[14]. The m10 of the formulas below is m[4].
  float m[16];
};

// The guest's sum order: x' = (m00*x + (m20*z + m10*y)) + m30, and for c = 1, 2:
// (m1c*y + (m2c*z + m0c*x)) + m3c.
[[gnu::always_inline]] inline float HostComponentX(const float* m, float x, float y, float z) {
  // The translation is added last as a separately rounded step. With TestRotation, the point (1,
  // 0, 0) gives 0.8 + 1.5 = 2.3.
  return Fmadd(m[0], x, Fmadd(m[8], z, m[4] * y)) + m[12];
}
[[gnu::always_inline]] inline float HostComponentYZ(const float* m, int c, float x, float y,
                                                    float z) {
  // Here the x product is the one rounded first, where HostComponentX starts from y. Sharing one
  // formula between them would change low bits and break the match with the guest.
  return Fmadd(m[4 + c], y, Fmadd(m[8 + c], z, m[c] * x)) + m[12 + c];
}

// Out of line, so that the per-point benchmark pays for a call per point on the native side. The
// input is read in full before the first write, so out may be the same memory as p.
[[gnu::noinline]] void HostPointByMatrix(float* out, const HostAffine& a, const float* p) {
  const float x = p[0], y = p[1], z = p[2];
  out[0] = HostComponentX(a.m, x, y, z);
  out[1] = HostComponentYZ(a.m, 1, x, y, z);
  out[2] = HostComponentYZ(a.m, 2, x, y, z);
}

void HostPointArray(int n, const float* points, float* out, const HostAffine& a) {
  float m[16];
  // The local copy cannot alias the floats written through out, so the compiler need not reload
  // the matrix after each store.
  std::memcpy(m, a.m, sizeof m);
  for (int i = 0; i < n; ++i) {
    const float x = points[3 * i], y = points[3 * i + 1], z = points[3 * i + 2];
    // The fourth float of a padded point is not written. In PointData it keeps the zero the vector
    // was created with.
    out[4 * i] = HostComponentX(m, x, y, z);
    out[4 * i + 1] = HostComponentYZ(m, 1, x, y, z);
    out[4 * i + 2] = HostComponentYZ(m, 2, x, y, z);
  }
}

// Steps four floats per point and ignores the fourth. HostSpot also uses it, to project the
// view-space vertices on the light's axis.
void HostDotArray(int n, const float* padded, float* out, const float* v) {
  const float vx = v[0], vy = v[1], vz = v[2];
  for (int i = 0; i < n; ++i)
    out[i] = Dot3(padded[4 * i], vx, padded[4 * i + 1], vy, padded[4 * i + 2], vz);
}

// A rotation about a tilted axis with a translation, as the console's data holds one.
HostAffine TestRotation() {
  // 0.8 and 0.6 are a cosine and sine (0.64 + 0.36 = 1), and 0.5 and 0.8660254 are those of a 60
  // degree tilt, so the three rows are unit length up to rounding.
  const float c = 0.8f, s = 0.6f;
  return {{c, s, 0, 0, -s * 0.5f, c * 0.5f, 0.8660254f, 0, s * 0.8660254f, -c * 0.8660254f, 0.5f, 0,
           1.5f, -2.25f, 3.125f, 1}};
}

// Holds the native inputs and outputs, and its constructor plants the same inputs in guest memory.
// A GuestBenchEnvironment must therefore exist before one is made.
struct PointData {
  std::vector<float> points, host_out, dots;
  HostAffine rotation = TestRotation();

  explicit PointData(int n)
      : points(3 * static_cast<size_t>(n)),
        host_out(4 * static_cast<size_t>(n)),
        dots(static_cast<size_t>(n)) {
    // The fixed seed gives the same points on repeated runs, so figures of different runs are for
    // the same data.
    std::mt19937 random(17);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
    for (float& p : points)
      p = coordinate(random);
    // A transform record starts with its kind word and the matrix follows at offset 4. That is why
    // BM_PointByMatrixGuestVsNative passes kRotation + 4 while the array routine takes kRotation.
    PutWord(kRotation, 5);
    for (uint32_t i = 0; i < 16; ++i)
      PutFloat(kRotation + 4 + 4 * i, rotation.m[i]);
    for (size_t i = 0; i < points.size(); ++i)
      PutFloat(kPositions + 4 * static_cast<uint32_t>(i), points[i]);
  }
};

// Compares x, y and z and leaves out the padding float. For i = 2, c = 1 it reads the guest float
// at kOut + 36 and the host float at index 9.
bool SamePoints(const PointData& d, int n) {
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 3; ++c) {
      if (Bits(GetFloat(kOut + 16 * static_cast<uint32_t>(i) + 4 * c)) !=
          Bits(d.host_out[4 * static_cast<size_t>(i) + static_cast<size_t>(c)]))
        return false;
    }
  }
  return true;
}

// Both sides handle the whole array in one run, and n is passed as the item count to make the
// figures per point. The native callback comes first, in the order of the two counter names.
void BM_PointArrayGuestVsNative(benchmark::State& state) {
  GuestBenchEnvironment env;
  const int n = static_cast<int>(state.range(0));
  PointData d(n);
  TimePair(
      state, n,
      [&] {
        HostPointArray(n, d.points.data(), d.host_out.data(), d.rotation);
        benchmark::ClobberMemory();
      },
      [&] {
        rr::TransformPointArray(n, vdk::GuestPtr<xf::Vector3>(kPositions),
                                vdk::GuestPtr<rr::PaddedPoint>(kOut),
                                vdk::GuestPtr<xf::Transform>(kRotation));
        benchmark::ClobberMemory();
      },
      "native_ns", "guest_ns");
  // Checks what the last run of each side left in its output. Both sides write the same results on
  // repeated runs, so the number of runs does not matter.
  if (!SamePoints(d, n)) state.SkipWithError("the native baseline computed something else");
}
BENCHMARK(BM_PointArrayGuestVsNative)->Arg(1000)->Arg(5000);

void BM_PointByMatrixGuestVsNative(benchmark::State& state) {
  GuestBenchEnvironment env;
  const int n = static_cast<int>(state.range(0));
  PointData d(n);
  TimePair(
      state, n,
      [&] {
        for (int i = 0; i < n; ++i)
          HostPointByMatrix(&d.host_out[4 * static_cast<size_t>(i)], d.rotation,
                            &d.points[3 * static_cast<size_t>(i)]);
        benchmark::ClobberMemory();
      },
      [&] {
        for (int i = 0; i < n; ++i) {
          // Inputs are 12 bytes apart, but outputs are placed 16 apart although the routine takes
          // a plain Vector3, so that SamePoints can check this benchmark as well.
          rr::TransformPointByMatrix(
              vdk::GuestPtr<xf::Vector3>(kOut + 16 * static_cast<uint32_t>(i)),
              vdk::GuestPtr<xf::Matrix4>(kRotation + 4),
              vdk::GuestPtr<xf::Vector3>(kPositions + 12 * static_cast<uint32_t>(i)));
        }
        benchmark::ClobberMemory();
      },
      "native_ns", "guest_ns");
  if (!SamePoints(d, n)) state.SkipWithError("the native baseline computed something else");
}
BENCHMARK(BM_PointByMatrixGuestVsNative)->Arg(1000);

void BM_DotArrayGuestVsNative(benchmark::State& state) {
  GuestBenchEnvironment env;
  const int n = static_cast<int>(state.range(0));
  PointData d(n);
  // This run only prepares data: its rotated points become the input of both dot routines, copied
  // bit for bit to kOut.
  HostPointArray(n, d.points.data(), d.host_out.data(), d.rotation);  // padded inputs
  for (size_t i = 0; i < d.host_out.size(); ++i)
    PutFloat(kOut + 4 * static_cast<uint32_t>(i), d.host_out[i]);
  // A unit vector: 0.1296 + 0.2304 + 0.64 = 1. It is planted over the start of the transform at
  // kRotation, which this benchmark has no further use for; the next PointData writes the
  // transform again.
  const float v[3] = {0.36f, -0.48f, 0.8f};
  for (uint32_t i = 0; i < 3; ++i)
    PutFloat(kRotation + 4 * i, v[i]);
  TimePair(
      state, n,
      [&] {
        HostDotArray(n, d.host_out.data(), d.dots.data(), v);
        benchmark::ClobberMemory();
      },
      [&] {
        rr::DotProductArray16(n, vdk::GuestPtr<rr::PaddedPoint>(kOut),
                              vdk::GuestPtr<vdk::be_f32>(kDots),
                              vdk::GuestPtr<xf::Vector3>(kRotation));
        benchmark::ClobberMemory();
      },
      "native_ns", "guest_ns");
  for (int i = 0; i < n; ++i) {
    if (Bits(GetFloat(kDots + 4 * static_cast<uint32_t>(i))) !=
        Bits(d.dots[static_cast<size_t>(i)])) {
      state.SkipWithError("the native baseline computed something else");
      break;
    }
  }
}
BENCHMARK(BM_DotArrayGuestVsNative)->Arg(1000)->Arg(5000);

// ---- Vertex lighting
// -----------------------------------------------------------------------------

struct HostLight {
  // Selects the routine in HostLightMesh: 1 directional, 2 point, 3 spot, 4 ambient, 7 beam.
  uint16_t kind;
  // The radii are distances that the routines square. The cone limits are compared with a squared
  // tangent as they stand: 0.09 is a tangent of 0.3 and 0.64 one of 0.8.
  float outer, inner, inner_cone, outer_cone;
  float m[16];  // a kind-5 transform's matrix
  float colour[4];
  // Chooses which accumulator channels the light adds to. ChannelsOf gives the mapping, except
  // that HostPoint has its own.
  uint8_t mode;
};

// The scene: object and view transforms are translations, the lights rotations with positions.
struct HostScene {
  // One scene feeds both sides: HostLightMesh works on it directly and PlantScene copies it to
  // guest memory. The colours accumulate over repeated runs, while ambient is cleared at the start
  // of each.
  int n = 0;
  V3 object_t{}, view_t{};
  std::vector<HostLight> lights;
  std::vector<float> positions, normals, view;  // view: padded points
  std::vector<float> colours;                   // four per vertex
  float ambient[4] = {};
};

// The parameters take inner before outer, the reverse of the order in HostLight, so the fields are
// set by name.
HostLight MakeLight(uint16_t kind, float yaw, V3 position, float inner, float outer, uint8_t mode,
                    std::array<float, 4> colour) {
  HostLight l{};
  l.kind = kind;
  l.inner = inner;
  l.outer = outer;
  l.inner_cone = 0.09f;
  l.outer_cone = 0.64f;
  l.mode = mode;
  // A yaw of 0 gives identity rows. Directional and beam lights take their direction from the
  // third row (s, 0, c), the spot from the first (c, 0, -s).
  const float c = std::cos(yaw), s = std::sin(yaw);
  // Rows: X = (c, 0, -s) tilted, Y = (0, 1, 0), Z = X x Y.
  const float m[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, position.x, position.y, position.z, 1};
  std::memcpy(l.m, m, sizeof m);
  std::memcpy(l.colour, colour.data(), sizeof l.colour);
  return l;
}

HostScene MakeScene(int n) {
  HostScene s;
  s.n = n;
  s.object_t = {0.5f, -0.25f, 0.125f};
  s.view_t = {-1.0f, 2.0f, -12.0f};
  // The order matters: float sums depend on it, so PlantScene lists the lights for the guest in
  // this same order.
  s.lights = {
      MakeLight(1, 0.3f, {0, 0, 0}, 0, 0, 0, {0.5f, 0.4f, 0.3f, 1}),
      MakeLight(1, 2.1f, {0, 0, 0}, 0, 0, 2, {0.1f, 0.2f, 0.3f, 0.5f}),
      MakeLight(2, 0, {2.5f, 0.5f, 0}, 1.5f, 4.0f, 0, {1, 0.75f, 0.5f, 1}),
      MakeLight(2, 0, {-1.5f, 2.0f, 1.0f}, 0.5f, 3.0f, 3, {0.3f, 0.3f, 0.6f, 1}),
      MakeLight(3, 3.1f, {4.0f, 0, 0.5f}, 2.0f, 6.0f, 0, {0.9f, 0.9f, 0.7f, 1}),
      MakeLight(3, -1.2f, {0, 0.5f, 4.0f}, 1.0f, 5.0f, 1, {0.2f, 0.6f, 0.2f, 1}),
      MakeLight(7, 1.0f, {-2.0f, -1.0f, -1.0f}, 1.0f, 4.5f, 0, {0.7f, 0.2f, 0.1f, 1}),
      MakeLight(4, 0, {0, 0, 0}, 0, 0, 0, {0.05f, 0.05f, 0.1f, 1}),
  };
  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (int i = 0; i < n; ++i) {
    // Braces fix the evaluation order of the three draws from left to right; as function arguments
    // their order could differ between compilers.
    V3 d{unit(random), unit(random), unit(random)};
    // The small addend avoids a division by zero for a null vector. It leaves the normals slightly
    // shorter than 1, which both sides see alike.
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) + 1e-3f;
    d = {d.x / len, d.y / len, d.z / len};
    // Puts the vertices in a shell of radius about 1.5 to 2.5 around the object's origin, with
    // normals pointing outwards.
    const float r = 2.0f + 0.5f * unit(random);
    const V3 p{d.x * r, d.y * r, d.z * r};
    s.positions.insert(s.positions.end(), {p.x, p.y, p.z});
    s.normals.insert(s.normals.end(), {d.x, d.y, d.z});
    // View space: object, then world, then view (both translations, rounded as the guest adds).
    const V3 w{p.x + s.object_t.x, p.y + s.object_t.y, p.z + s.object_t.z};
    s.view.insert(s.view.end(), {w.x + s.view_t.x, w.y + s.view_t.y, w.z + s.view_t.z, 0.0f});
  }
  s.colours.assign(4 * static_cast<size_t>(n), 0.0f);
  return s;
}

// The guest records of the scene (the literal layouts of the lighting tests).
void PlantScene(const HostScene& s) {
  // Writes kind 2, the matrix from offset 4, and four floats of 1.0 at offset 68, straight after
  // the matrix's 64 bytes.
  const auto put_translation = [](uint32_t t, V3 v) {
    PutWord(t, 2);
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, v.x, v.y, v.z, 1};
    for (uint32_t i = 0; i < 16; ++i)
      PutFloat(t + 4 + 4 * i, m[i]);
    for (uint32_t i = 0; i < 4; ++i)
      PutFloat(t + 68 + 4 * i, 1.0f);
  };
  put_translation(kObject, s.object_t);
  put_translation(kView, s.view_t);
  PutWord(kContext + 0x14, 0);
  PutFloat(kContext + 0x24, 0.0f);
  PutWord(kContext + 0x5A594, kView);
  PutWord(kContext + 0x5A598, kObject);
  // The guest gets its view-space vertices ready made, from the floats HostSpot reads, so both
  // sides start from identical bits.
  for (size_t i = 0; i < s.view.size(); ++i)
    PutFloat(kViewVertices + 4 * static_cast<uint32_t>(i), s.view[i]);
  PutWord(kMesh, kPositions);
  PutWord(kMesh + 4, kNormals);
  // The count is a signed 16-bit field, so a mesh can hold at most 32,767 vertices here.
  vdk::guest::At<vdk::be_s16>(kMesh + 36) = static_cast<int16_t>(s.n);
  PutWord(kMesh + 44, 0);
  for (size_t i = 0; i < s.positions.size(); ++i) {
    PutFloat(kPositions + 4 * static_cast<uint32_t>(i), s.positions[i]);
    PutFloat(kNormals + 4 * static_cast<uint32_t>(i), s.normals[i]);
  }
  for (uint32_t i = 0; i < 50; ++i)
    vdk::guest::At<vdk::be_u8>(0x82B27F94 + i) = 1;
  for (size_t k = 0; k < s.lights.size(); ++k) {
    const HostLight& l = s.lights[k];
    // The list holds guest addresses, not the records themselves: entry 2 holds 0x82200240, the
    // start of the third light.
    const uint32_t a = kLights + 0x120 * static_cast<uint32_t>(k);
    PutWord(kLightList + 4 * static_cast<uint32_t>(k), a);
    vdk::guest::At<vdk::be_u8>(a) = 1;
    vdk::guest::At<vdk::be_u16>(a + 8) = l.kind;
    PutFloat(a + 12, l.outer);
    PutFloat(a + 16, l.inner);
    PutFloat(a + 28, l.inner_cone);
    PutFloat(a + 32, l.outer_cone);
    // The light's transform is embedded at offset 48 with the layout put_translation writes: kind,
    // matrix at 52, four floats of 1.0 at 116.
    PutWord(a + 48, 5);
    for (uint32_t i = 0; i < 16; ++i)
      PutFloat(a + 52 + 4 * i, l.m[i]);
    for (uint32_t i = 0; i < 4; ++i) {
      PutFloat(a + 116 + 4 * i, 1.0f);
      PutFloat(a + 156 + 4 * i, l.colour[i]);
    }
    vdk::guest::At<vdk::be_u8>(a + 176) = 1;
    vdk::guest::At<vdk::be_u8>(a + 178) = 0;
    vdk::guest::At<vdk::be_u8>(a + 179) = l.mode;
    PutWord(a + 268, 0);
  }
  // The guest accumulators must start from the same zeros as the scene's colours, since the lights
  // add to what is there.
  for (size_t i = 0; i < s.colours.size(); ++i)
    PutFloat(kColours + 4 * static_cast<uint32_t>(i), 0.0f);
}

// The same algorithms on the host records.
struct Channels {
  bool colour, alpha;
};
// Mode 0 adds to colour and alpha, 1 to alpha alone, and the others to colour alone.
Channels ChannelsOf(uint8_t mode) {
  if (mode == 0) return {true, true};
  if (mode == 1) return {false, true};
  return {true, false};
}
// Accumulates with one fused step per channel; a separate multiply and add would round twice and
// could differ from the guest.
void AddWeighted(float* acc, const float* c, float w, Channels use) {
  if (use.colour) {
    acc[0] = Fmadd(c[0], w, acc[0]);
    acc[1] = Fmadd(c[1], w, acc[1]);
    acc[2] = Fmadd(c[2], w, acc[2]);
  }
  if (use.alpha) acc[3] = Fmadd(c[3], w, acc[3]);
}

// The light's Z (X) axis carried by the translation object transform: the row itself.
V3 NormalisedAxisZ(const HostLight& l) {
  const V3 d{l.m[8], l.m[9], l.m[10]};
  // Multiplies by the rounded reciprocal instead of dividing, which can give other low bits. The
  // axis must not be zero; the rows from MakeLight have unit length.
  const float k = 1.0f / std::sqrt(Dot3(d.x, d.x, d.y, d.y, d.z, d.z));
  return {d.x * k, d.y * k, d.z * k};
}
// The light's position in object space: plus the negated object translation.
V3 LocalPosition(const HostScene& s, const HostLight& l) {
  // The first point light, at x = 2.5 with an object translation of 0.5, lies at x = 2.0 in object
  // space, where positions and normals are given.
  return {l.m[12] + -s.object_t.x, l.m[13] + -s.object_t.y, l.m[14] + -s.object_t.z};
}

// Works in two passes: the dots of the whole mesh go to scratch, then the vertices facing the
// light are accumulated. scratch needs room for s.n floats.
void HostDirectional(HostScene& s, const HostLight& l, float* scratch) {
  const V3 dir = NormalisedAxisZ(l);
  for (int i = 0; i < s.n; ++i) {
    const float* n = &s.normals[3 * static_cast<size_t>(i)];
    scratch[i] = Dot3(n[0], dir.x, n[1], dir.y, n[2], dir.z);
  }
  const Channels use = ChannelsOf(l.mode);
  for (int i = 0; i < s.n; ++i) {
    const float si = scratch[i];
    // The direction is the way the light travels, so a negative dot means the vertex faces it.
    // Testing the sign bit also lets -0.0 through, unlike a test for less than zero.
    if (!std::signbit(si)) continue;
    float* acc = &s.colours[4 * static_cast<size_t>(i)];
    if (use.colour) {
      // Fnmsub(a, b, c) is c - a * b, so the negative dot adds light: colour 0.5 with a dot of
      // -0.5 adds 0.25.
      acc[0] = Fnmsub(l.colour[0], si, acc[0]);
      acc[1] = Fnmsub(l.colour[1], si, acc[1]);
      acc[2] = Fnmsub(l.colour[2], si, acc[2]);
    }
    if (use.alpha) acc[3] = Fnmsub(l.colour[3], si, acc[3]);
  }
}

void HostBeam(HostScene& s, const HostLight& l, float* scratch) {
  const float inner2 = l.inner * l.inner, outer2 = l.outer * l.outer;
  // Equal radii leave no falloff band, and the scale of 1 avoids dividing by zero.
  const float scale = inner2 == outer2 ? 1.0f : 1.0f / (outer2 - inner2);
  const V3 dir = NormalisedAxisZ(l);
  const V3 lp = LocalPosition(s, l);
  for (int i = 0; i < s.n; ++i) {
    const float* n = &s.normals[3 * static_cast<size_t>(i)];
    const float* p = &s.positions[3 * static_cast<size_t>(i)];
    const float si = Dot3(n[0], dir.x, n[1], dir.y, n[2], dir.z);
    const V3 d{p[0] - lp.x, p[1] - lp.y, p[2] - lp.z};
    float f = 0.0f;
    // The squared distance is built up one axis at a time, and since the partial sums do not
    // shrink, a vertex already outside the outer radius is dropped early.
    const float dx2 = d.x * d.x;
    if (dx2 < outer2) {
      const float q = Fmadd(d.y, d.y, dx2);
      if (q < outer2) {
        const float d2 = Fmadd(d.z, d.z, q);
        if (d2 < inner2) {
          f = 1.0f;
        } else if (d2 < outer2) {
          // Falls off linearly in the squared distance. With radii 1 and 4.5 the band runs from 1
          // to 20.25, so a squared distance of 10.625 gives 9.625 / 19.25 = 0.5.
          f = (outer2 - d2) * scale;
        }
      }
    }
    // The sign is turned so that vertices facing the beam get a positive weight; the second pass
    // skips zero and negative ones.
    scratch[i] = -(si * f);
  }
  const Channels use = ChannelsOf(l.mode);
  for (int i = 0; i < s.n; ++i) {
    if (scratch[i] > 0.0f)
      AddWeighted(&s.colours[4 * static_cast<size_t>(i)], l.colour, scratch[i], use);
  }
}

void HostPoint(HostScene& s, const HostLight& l) {
  const float i2 = l.inner * l.inner, o2 = l.outer * l.outer;
  const float w = o2 == i2 ? 1.0f : 1.0f / (o2 - i2);
  const V3 lp = LocalPosition(s, l);
  // Differs from ChannelsOf for mode 3, which here adds to both colour and alpha. The scene's
  // second point light exercises this case.
  const Channels use = l.mode == 1   ? Channels{false, true}
                       : l.mode == 2 ? Channels{true, false}
                                     : Channels{true, true};
  for (int i = 0; i < s.n; ++i) {
    const float* p = &s.positions[3 * static_cast<size_t>(i)];
    const float* nv = &s.normals[3 * static_cast<size_t>(i)];
    const V3 e{p[0] - lp.x, p[1] - lp.y, p[2] - lp.z};
    const float dx2 = e.x * e.x;
    if (dx2 >= o2) continue;
    const float q = Fmadd(e.y, e.y, dx2);
    if (q >= o2) continue;
    const float dist2 = Fmadd(e.z, e.z, q);
    if (dist2 >= i2 && dist2 >= o2) continue;
    const float n = Dot3(nv[0], e.x, nv[1], e.y, nv[2], e.z);
    // e runs from the light to the vertex, so a negative dot means the normal faces the light. A
    // vertex exactly at the light gives 0 and leaves here, before the reciprocal root would divide
    // by zero.
    if (n >= 0.0f) continue;
    const float r = 1.0f / std::sqrt(dist2);
    // Beyond the inner radius both dist2 - o2 and n are negative, so the factor is positive. With
    // squared radii 2.25 and 16, dist2 = 9 and n = -3, it is 7 / 13.75, about 0.51. The bracketing
    // fixes the rounding order.
    const float factor = dist2 < i2 ? -(n * r) : (((dist2 - o2) * r) * n) * w;
    AddWeighted(&s.colours[4 * static_cast<size_t>(i)], l.colour, factor, use);
  }
}

void HostSpot(HostScene& s, const HostLight& l, float* scratch) {
  const float inner2 = l.inner * l.inner, outer2 = l.outer * l.outer;
  const float distance_scale = l.outer - l.inner == 0.0f ? 1.0f : 1.0f / (outer2 - inner2);
  const float cone_scale =
      l.outer_cone - l.inner_cone == 0.0f ? 1.0f : 1.0f / (l.outer_cone - l.inner_cone);
  const V3 axis{l.m[0], l.m[1], l.m[2]};  // carried by the object's inverse: a translation
  const V3 a0{l.m[0], l.m[1], l.m[2]}, a1{l.m[4], l.m[5], l.m[6]}, a2{l.m[8], l.m[9], l.m[10]};
  // The light's position is in world space, so only the view translation is added; the vertices in
  // s.view already include the object's translation too.
  const V3 t{l.m[12] + s.view_t.x, l.m[13] + s.view_t.y, l.m[14] + s.view_t.z};
  HostDotArray(s.n, s.view.data(), scratch, &a0.x);
  const float k0 = Dot3(a0.x, t.x, a0.y, t.y, a0.z, t.z);
  const float k1 = Dot3(a1.x, t.x, a1.y, t.y, a1.z, t.z);
  const float k2 = Dot3(a2.x, t.x, a2.y, t.y, a2.z, t.z);
  const Channels use = ChannelsOf(l.mode);
  for (int i = 0; i < s.n; ++i) {
    // The distance along the light's first axis, measured from vertex to light. Vertices at zero,
    // behind, or at the outer radius and beyond are dropped before the other two dots are
    // computed.
    const float x = k0 - scratch[i];
    if (l.outer <= x || x <= 0.0f) continue;
    const float* p = &s.view[4 * static_cast<size_t>(i)];
    const float y = k1 - Dot3(a1.x, p[0], a1.y, p[1], a1.z, p[2]);
    if (l.outer <= y || y <= -l.outer) continue;
    const float z = k2 - Dot3(a2.x, p[0], a2.y, p[1], a2.z, p[2]);
    if (l.outer <= z || z <= -l.outer) continue;
    const float x2 = x * x, y2 = y * y, z2 = z * z;
    // x is positive here, but the square of a very small one can underflow to zero, and the next
    // step divides by it.
    if (x2 == 0.0f) continue;
    const float off = z2 + y2;
    // The squared tangent of the angle off the axis, which needs no root or trigonometry: x = 2, y
    // = 1, z = 0 gives 0.25, between the cone limits 0.09 and 0.64.
    const float tan2 = (1.0f / x2) * off;
    if (l.outer_cone <= tan2) continue;
    const float d2 = x2 + off;
    if (d2 > outer2) continue;
    float fd = d2 < inner2 ? 1.0f : -((d2 - outer2) * distance_scale);
    // Between the cones the distance factor is scaled down linearly in the squared tangent: 0.25
    // keeps (0.64 - 0.25) / 0.55, about 0.71 of it.
    if (tan2 > l.inner_cone) fd = -(((tan2 - l.outer_cone) * fd) * cone_scale);
    const float* n = &s.normals[3 * static_cast<size_t>(i)];
    // Maps the cosine from -1..1 to 0..1, so a normal at right angles to the axis still gets half
    // the light.
    const float g =
        d2 == 0.0f ? 1.0f : (Dot3(n[0], axis.x, n[1], axis.y, n[2], axis.z) + 1.0f) * 0.5f;
    if (d2 != 0.0f && g <= 0.0f) continue;
    AddWeighted(&s.colours[4 * static_cast<size_t>(i)], l.colour, fd * g, use);
  }
}

[[gnu::noinline]] void HostLightMesh(HostScene& s) {
  // Left uninitialised: the directional, beam and spot routines each fill the first s.n entries
  // before reading them.
  float scratch[kMaxVertices];
  for (float& a : s.ambient)
    a = 0.0f;
  for (const HostLight& l : s.lights) {
    switch (l.kind) {
      case 1:
        HostDirectional(s, l, scratch);
        break;
      case 2:
        HostPoint(s, l);
        break;
      case 3:
        HostSpot(s, l, scratch);
        break;
      case 4:
        // The same channel choice as ChannelsOf, written as two tests. Ambient light has no
        // weight, so these are plain additions, and they go to the scene's ambient sum instead of
        // the vertices.
        if (l.mode != 1) {
          for (int c = 0; c < 3; ++c)
            s.ambient[c] = s.ambient[c] + l.colour[c];
        }
        if (l.mode <= 1) s.ambient[3] = s.ambient[3] + l.colour[3];
        break;
      case 7:
        HostBeam(s, l, scratch);
        break;
      default:
        break;
    }
  }
}

// count is the number of lights in the list; the number of vertices is in the mesh record.
void GuestLightMesh(int32_t count) {
  lt::LightMeshVertices(vdk::GuestPtr<vdk::be_ptr<lt::Light>>(kLightList), lt::MeshPtr(kMesh),
                        lt::ColoursPtr(kColours), 0, lt::ColoursPtr(kAmbient), count,
                        lt::ContextPtr(kContext), 0);
}

bool SameColours(const HostScene& s) {
  for (size_t i = 0; i < s.colours.size(); ++i) {
    if (Bits(GetFloat(kColours + 4 * static_cast<uint32_t>(i))) != Bits(s.colours[i])) return false;
  }
  for (uint32_t c = 0; c < 4; ++c) {
    if (Bits(GetFloat(kAmbient + 4 * c)) != Bits(s.ambient[c])) return false;
  }
  return true;
}

void BM_LightMeshGuestVsNative(benchmark::State& state) {
  GuestBenchEnvironment env;
  // The image's 1.0, 2.0, 0.0 and the transform tolerance, which the transform library reads.
  PutFloat(0x82005388, 1.0f);
  PutFloat(0x8200538C, 2.0f);
  PutFloat(0x82005390, 0.0f);
  PutFloat(0x82009450, 1.0e-4f);
  // The environment has to exist before PlantScene writes guest memory, and the scene must be
  // planted before the first guest run.
  HostScene scene = MakeScene(static_cast<int>(state.range(0)));
  PlantScene(scene);
  const auto count = static_cast<int32_t>(scene.lights.size());
  // One run of each from cleared accumulators must agree bit for bit.
  HostLightMesh(scene);
  GuestLightMesh(count);
  // Checked before timing because the colours keep accumulating: they can be compared only after
  // the same number of runs on both sides.
  if (!SameColours(scene)) {
    state.SkipWithError("the native baseline computed something else");
    return;
  }
  TimePair(
      state, 1,
      [&] {
        // The accumulators are not cleared between timed runs. The native routines do not branch
        // on their values, so the same vertices are lit in each run.
        HostLightMesh(scene);
        benchmark::ClobberMemory();
      },
      [&] {
        GuestLightMesh(count);
        benchmark::ClobberMemory();
      },
      "native_ns", "guest_ns");
  // The item count above is 1, so the times are for a whole mesh; divide by this counter for a
  // figure per vertex.
  state.counters["vertices"] = static_cast<double>(scene.n);
}
// The largest argument must not exceed kMaxVertices.
BENCHMARK(BM_LightMeshGuestVsNative)->Arg(1000)->Arg(2000)->Arg(5000);

}  // namespace

#endif
