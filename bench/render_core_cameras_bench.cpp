// Camera projection and screen points to world points over 10,000 points, against the same
// algorithms on native-endian host data in the same run (each checked to give the same results
// bit for bit before timing).
// - ProjectPoints: ProjectPointArray with a perspective camera over 10,000 padded points.
// - ScreenToWorld: ScreenPointToWorld called once per point (perspective camera, a depth per
//   point, the camera's transform a translation inverted on every call as the guest does; the
//   host inverts and carries the point out of line, as the guest's transform library does).
// Counters: ns per point of each side and their ratio (guest / native).
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "guest_pair_bench.h"
#include "render/core/core_api.h"
#include "render/resources/point_transforms_api.h"

namespace {

namespace core = tavo::render::core;
namespace rr = tavo::render::resources;
using tavo::bench::Get;
using tavo::bench::GuestBenchEnvironment;
using tavo::bench::Put;
using tavo::bench::PutF;
using tavo::bench::TimePair;
using vdk::ppc::Fmadd;

constexpr int kPoints = 10000;
constexpr uint32_t kCamera = 0x82100000, kView = 0x82100200, kCell = 0x82100300;
constexpr uint32_t kIn = 0x82200000, kOut = 0x82300000;  // padded points, 16 bytes apart

// A transform on the host: the kind, the row-major matrix (row 3 the translation) and four
// trailing floats.
struct HostTransform {
  uint32_t kind;
  float m[16];
  float extra[4];
};

// The camera's transform and per-view values, as both sides read them.
struct HostCamera {
  HostTransform transform{
      2, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 12.5f, -3.0f, 40.0f, 1}, {1, 1, 1, 1}};
  float focal = 640.0f, div_x = -1.0f, div_y = -1.125f, mid_x = 640.0f, mid_y = 360.0f;
};

void PlantCamera(const HostCamera& c) {
  Put(kCamera, core::kCameraPerspective);
  Put(kCamera + 4, c.transform.kind);  // a translation
  for (uint32_t i = 0; i < 16; ++i)
    PutF(kCamera + 8 + 4 * i, c.transform.m[i]);
  for (uint32_t k = 0; k < 4; ++k)
    PutF(kCamera + 72 + 4 * k, c.transform.extra[k]);
  PutF(kCamera + 104, c.focal);
  PutF(kCamera + 108, c.div_x);
  PutF(kCamera + 112, c.div_y);
  PutF(kCamera + 120, c.mid_x);
  PutF(kCamera + 124, c.mid_y);
  Put(kView + 8, 720);
  Put(kView + 12, 1280);
  Put(kView + 104, kCell);
  Put(kCell, kCamera);
  PutF(0x82005388, 1.0f);
  PutF(0x82005390, 0.0f);
}

struct Points {
  std::vector<float> in;  // four floats a point
  std::vector<float> host_out;
  explicit Points(int n) : in(4 * static_cast<size_t>(n)), host_out(4 * static_cast<size_t>(n)) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
    std::uniform_real_distribution<float> depth(1.0f, 900.0f);
    for (int i = 0; i < n; ++i) {
      float* p = &in[4 * static_cast<size_t>(i)];
      p[0] = coordinate(random);
      p[1] = coordinate(random);
      p[2] = depth(random);
      p[3] = 0.0f;
      for (uint32_t k = 0; k < 4; ++k)
        PutF(kIn + 16 * static_cast<uint32_t>(i) + 4 * k, p[k]);
    }
  }
};

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

bool SameOutputs(const Points& d, int n) {
  for (int i = 0; i < n; ++i)
    for (uint32_t k = 0; k < 3; ++k)
      if (Get(kOut + 16 * static_cast<uint32_t>(i) + 4 * k) !=
          Bits(d.host_out[4 * static_cast<size_t>(i) + k]))
        return false;
  return true;
}

// ---- The same algorithms on host floats -------------------------------------------------------

[[gnu::noinline]] void HostProject(const HostCamera& c, int n, const float* in, float* out) {
  for (int i = 0; i < n; ++i) {
    const float* p = in + 4 * i;
    float* o = out + 4 * i;
    const float z = p[2], x = p[0], y = p[1];
    const float r = rr::kProjectionNumerator / z;
    const float k = r * c.focal;
    o[2] = r * rr::kProjectionDepthScale;
    o[0] = Fmadd(x * k, c.div_x, c.mid_x);
    o[1] = Fmadd(y * k, c.div_y, c.mid_y);
  }
}

// The inverse of a translation: the identity with the negated translation.
[[gnu::noinline]] void HostInvertTranslation(HostTransform& out, const HostTransform& in) {
  out = HostTransform{2, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 1, 1, 1}};
  for (int k = 0; k < 3; ++k)
    out.m[12 + k] = -in.m[12 + k];
}

[[gnu::noinline]] void HostTranslatePoint(float* out, const HostTransform& t, const float* p) {
  for (int k = 0; k < 3; ++k)
    out[k] = p[k] + t.m[12 + k];
}

[[gnu::noinline]] void HostScreenToWorld(const HostCamera& c, uint32_t width, float x, float y,
                                         float depth, float* out) {
  const float w = static_cast<float>(width);
  const float sx = x * core::kScreenInputScaleX, sy = y * core::kScreenInputScaleY;
  const float a = core::kScreenWidthFactor;
  const float s = (c.focal * w) * a;
  const float qx = (sx - core::kScreenMidX) / c.div_x;
  const float qy = (sy - core::kScreenMidY) / c.div_y;
  float v[3];
  if (depth == 0.0f) {
    v[0] = qx;
    v[1] = qy;
    v[2] = 0.0f;
  } else {
    const float r = core::kCameraUnit / depth;
    const float aw = a * w;
    v[0] = r * qx;
    v[1] = qy * r;
    v[2] = (((depth + core::kCameraUnit) * r) * s) / (aw * aw);
  }
  HostTransform inverse;
  HostInvertTranslation(inverse, c.transform);
  HostTranslatePoint(out, inverse, v);
}

void BM_ProjectPointsGuestVsNative(benchmark::State& state) {
  GuestBenchEnvironment env;
  const int n = static_cast<int>(state.range(0));
  const HostCamera camera;
  PlantCamera(camera);
  Points d(n);
  TimePair(
      state, n,
      [&] {
        HostProject(camera, n, d.in.data(), d.host_out.data());
        benchmark::ClobberMemory();
      },
      [&] {
        rr::ProjectPointArray(vdk::GuestPtr<core::Camera>(kCamera), n,
                              vdk::GuestPtr<rr::PaddedPoint>(kIn),
                              vdk::GuestPtr<rr::PaddedPoint>(kOut));
        benchmark::ClobberMemory();
      },
      "native_ns", "guest_ns");
  if (!SameOutputs(d, n)) state.SkipWithError("the native baseline computed something else");
}
BENCHMARK(BM_ProjectPointsGuestVsNative)->Arg(kPoints);

void BM_ScreenToWorldGuestVsNative(benchmark::State& state) {
  GuestBenchEnvironment env;
  const int n = static_cast<int>(state.range(0));
  const HostCamera camera;
  PlantCamera(camera);
  Points d(n);  // x, y in screen units from the coordinates, the depth from z / 100
  TimePair(
      state, n,
      [&] {
        for (int i = 0; i < n; ++i) {
          const float* p = &d.in[4 * static_cast<size_t>(i)];
          HostScreenToWorld(camera, 1280, p[0], p[1], p[2] * 0.01f,
                            &d.host_out[4 * static_cast<size_t>(i)]);
        }
        benchmark::ClobberMemory();
      },
      [&] {
        for (int i = 0; i < n; ++i) {
          const float* p = &d.in[4 * static_cast<size_t>(i)];
          core::kScreenPointToWorld(kView, kOut + 16 * static_cast<uint32_t>(i), p[0], p[1],
                                    p[2] * 0.01f);
        }
        benchmark::ClobberMemory();
      },
      "native_ns", "guest_ns");
  if (!SameOutputs(d, n)) state.SkipWithError("the native baseline computed something else");
}
BENCHMARK(BM_ScreenToWorldGuestVsNative)->Arg(kPoints);

}  // namespace
