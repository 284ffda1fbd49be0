// TransformAndProjectMesh over a 5,000-vertex mesh against the same algorithm on native-endian
// host data in the same run (checked to give the same view- and screen-space vertices bit for
// bit before timing): each vertex carried through the object-to-view matrix and projected with a
// perspective camera, one division per vertex.
// Counters: ns per vertex of each side and their ratio (guest / native).
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "guest_pair_bench.h"
#include "render/resources/point_transforms_api.h"

namespace {

namespace rr = tavo::render::resources;
using tavo::bench::Get;
using tavo::bench::GuestBenchEnvironment;
using tavo::bench::Put;
using tavo::bench::PutF;
using tavo::bench::TimePair;
using vdk::ppc::Fmadd;

constexpr int kVertices = 5000;
// The render context's pointer cell, and in the context: +4 the mesh, +0x27138 the view-space
// vertices, +0x3A9B8 the screen-space vertices, +0x5A5F0 the object-to-view transform, +0x5A648
// the camera. The mesh: +0 its positions, +36 its vertex count.
constexpr uint32_t kContextCell = 0x82C42194;
constexpr uint32_t kContext = 0x82400000;
constexpr uint32_t kView = kContext + 0x27138, kScreen = kContext + 0x3A9B8;
constexpr uint32_t kTransform = kContext + 0x5A5F0;
constexpr uint32_t kMesh = 0x82100000, kCamera = 0x82100100, kPositions = 0x82200000;

struct HostCamera {
  float focal = 640.0f, div_x = -1.0f, div_y = -1.125f, mid_x = 640.0f, mid_y = 360.0f;
};

// A rotation about y with a translation: row-major, row 3 the translation.
constexpr float kMatrix[16] = {0.8f, 0, -0.6f, 0, 0,     1,     0,      0,
                               0.6f, 0, 0.8f,  0, 12.5f, -3.0f, 600.0f, 1};

struct Mesh {
  std::vector<float> positions;     // three floats a vertex
  std::vector<float> view, screen;  // four floats a vertex
  explicit Mesh(int n)
      : positions(3 * static_cast<size_t>(n)),
        view(4 * static_cast<size_t>(n)),
        screen(4 * static_cast<size_t>(n)) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
    for (size_t i = 0; i < positions.size(); ++i) {
      positions[i] = coordinate(random);
      PutF(kPositions + 4 * static_cast<uint32_t>(i), positions[i]);
    }
  }
};

void PlantScene(const HostCamera& c, int n) {
  Put(kContextCell, kContext);
  Put(kContext + 4, kMesh);
  Put(kContext + 0x5A648, kCamera);
  Put(kMesh, kPositions);
  vdk::guest::At<vdk::be_u16>(kMesh + 36) = static_cast<uint16_t>(n);
  Put(kTransform, 8);
  for (uint32_t i = 0; i < 16; ++i)
    PutF(kTransform + 4 + 4 * i, kMatrix[i]);
  Put(kCamera, 103);
  PutF(kCamera + 96, rr::kProjectionDepthScale);
  PutF(kCamera + 104, c.focal);
  PutF(kCamera + 108, c.div_x);
  PutF(kCamera + 112, c.div_y);
  PutF(kCamera + 120, c.mid_x);
  PutF(kCamera + 124, c.mid_y);
}

// ---- The same algorithm on host floats --------------------------------------------------------

[[gnu::noinline]] void HostTransformAndProject(const HostCamera& c, const float* m, int n,
                                               const float* in, float* view, float* screen) {
  const float fx = c.div_x * c.focal, fy = c.div_y * c.focal;
  for (int i = 0; i < n; ++i) {
    const float x = in[3 * i], y = in[3 * i + 1], z = in[3 * i + 2];
    const float vx = Fmadd(m[0], x, Fmadd(m[8], z, m[4] * y)) + m[12];
    const float vy = Fmadd(m[5], y, Fmadd(m[9], z, m[1] * x)) + m[13];
    const float vz = Fmadd(m[6], y, Fmadd(m[10], z, m[2] * x)) + m[14];
    float* v = view + 4 * i;
    v[0] = vx;
    v[1] = vy;
    v[2] = vz;
    float* s = screen + 4 * i;
    const float r = rr::kProjectionNumerator / vz;
    s[0] = Fmadd(vx * r, fx, c.mid_x);
    s[1] = Fmadd(vy * r, fy, c.mid_y);
    s[2] = r * rr::kProjectionDepthScale;
  }
}

bool SameOutputs(const Mesh& d, int n) {
  for (int i = 0; i < n; ++i)
    for (uint32_t k = 0; k < 3; ++k) {
      const size_t h = 4 * static_cast<size_t>(i) + k;
      const uint32_t g = 16 * static_cast<uint32_t>(i) + 4 * k;
      if (Get(kView + g) != std::bit_cast<uint32_t>(d.view[h])) return false;
      if (Get(kScreen + g) != std::bit_cast<uint32_t>(d.screen[h])) return false;
    }
  return true;
}

void BM_TransformAndProjectMeshGuestVsNative(benchmark::State& state) {
  GuestBenchEnvironment env;
  const int n = static_cast<int>(state.range(0));
  const HostCamera camera;
  PlantScene(camera, n);
  Mesh d(n);
  TimePair(
      state, n,
      [&] {
        HostTransformAndProject(camera, kMatrix, n, d.positions.data(), d.view.data(),
                                d.screen.data());
        benchmark::ClobberMemory();
      },
      [&] {
        rr::TransformAndProjectMesh();
        benchmark::ClobberMemory();
      },
      "native_ns", "guest_ns");
  if (!SameOutputs(d, n)) state.SkipWithError("the native baseline computed something else");
}
BENCHMARK(BM_TransformAndProjectMeshGuestVsNative)->Arg(kVertices);

}  // namespace
