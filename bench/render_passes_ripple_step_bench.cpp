// One simulated step of a ripple surface of 64 x 64 cells (65 x 65 points) with random drops:
// the guest step (two calls, the half rate) on the surface's big-endian height buffers and its
// locked vertex buffer, against the same algorithm on native-endian host arrays with a null lock.
#include <cmath>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>
#include <vdkruntime/graphics/device.h>

#include "engine/memory/memory_api.h"
#include "guest_pair_bench.h"
#include "render/passes/ripple/ripple_api.h"

namespace {

using namespace tavo::bench;
namespace g = vdk::graphics;
namespace ripple = tavo::render::passes::ripple;

constexpr uint32_t kDeviceCell = 0x829A45D0;
constexpr uint32_t kScratch = 0x38000000;
constexpr uint32_t kParams = kScratch, kOut = kScratch + 0x200, kMatrix = kScratch + 0x400;
constexpr uint32_t kMesh = kScratch + 0x1000, kPart = kScratch + 0x1100,
                   kPositions = kScratch + 0x1200;
constexpr int kCells = 64;

uint32_t BenchAlloc(uint32_t size, uint32_t) {
  return vdk::heap::ProcessHeap()->Allocate(size);
}
// Takes the address of the cell that holds the block, not the block itself, and clears the cell
// after freeing.
void BenchFree(vdk::GuestPtr<vdk::be_u32> cell, uint32_t) {
  vdk::heap::ProcessHeap()->Free(*cell);
  *cell = 0;
}

// One set of weights feeds both sides: HostStep reads it directly and the benchmark writes the
// same values to the guest's constant addresses. Change a weight here, not in that table, or the
// final comparison fails.
struct Weights {
  float edge = 0.5f, diagonal = 0.25f, centre = 2.0f, velocity = 0.5f, step = 0.5f,
        damping = 0.98f, band_low = -1e-4f, band_high = 1e-4f, max = 4.0f, min = -4.0f,
        slope = 0.5f, to_z = 0.25f, drops_per_column = 0.25f, random_scale = 1.0f / 32768.0f;
};

struct HostVertex {
  float x, y, z;
  uint32_t colour;
  float slope_x, slope_y;
};

// The host side: the same step on native arrays.
struct HostSurface {
  int rows = kCells + 1, cols = kCells + 1;
  std::vector<float> h[2];
  std::vector<HostVertex> vertices;
  int current = 0;
  float amplitude = 0.5f;
  uint32_t seed = 1;
  Weights k;

  // This is the C runtime's generator, kept in step with the guest's. It returns bits 16 to 30, so
  // 0 to 32767; seed 7 gives 61 first.
  int Rnd() {
    seed = seed * 214013u + 2531011u;
    return static_cast<int>((seed >> 16) & 0x7FFF);
  }
  // The upper bound isn't reached, as the largest draw is 32767/32768 of the range. For -0.5 to
  // 0.5, a draw of 61 gives about -0.4981.
  float Between(float lo, float hi) {
    return vdk::ppc::Fmadd(static_cast<float>(Rnd()) * (hi - lo), k.random_scale, lo);
  }
};

HostVertex* NullLock(HostSurface& s) {
  return s.vertices.data();
}
HostVertex* (*volatile g_lock)(HostSurface&) = NullLock;

// Two buffers alternate. After the flip, src holds the last step's heights and t those of the step
// before, which are read for the velocity just before being overwritten.
void HostStep(HostSurface& s) {
  s.current ^= 1;
  std::vector<float>& t = s.h[s.current];
  const std::vector<float>& src = s.h[s.current ^ 1];
  const int rows = s.rows, cols = s.cols;
  HostVertex* v = g_lock(s);
  const Weights& k = s.k;
  // 65 columns x 0.25 is 16.25, truncated to 16 drops. Each takes five random numbers: column,
  // row, then one per raised cell. That order must stay, or the two sides' sequences part.
  const int count = static_cast<int>(static_cast<float>(cols) * k.drops_per_column);
  for (int n = 0; n < count; ++n) {
    // The column falls in 1 to 63 and the row in 1 to 62, so the neighbours at c + 1 and r + 1
    // stay inside the 65 x 65 grid.
    const int c = static_cast<int>(vdk::ppc::Fmadd(
        static_cast<float>(s.Rnd()) * static_cast<float>(cols - 2), k.random_scale, 1.0f));
    const int r = static_cast<int>(vdk::ppc::Fmadd(
        static_cast<float>(rows - 3) * static_cast<float>(s.Rnd()), k.random_scale, 1.0f));
    // Drops go into buffer 0 whichever buffer is current. When it is the source they count as the
    // latest heights; when it is the target they act only through the velocity term.
    for (int cell : {r * cols + c, r * cols + c + 1, (r + 1) * cols + c})
      s.h[0][cell] = s.h[0][cell] + s.Between(-s.amplitude, s.amplitude);
  }
  for (int r = 1; r < rows - 1; ++r) {
    for (int i = r * cols + 1, end = r * cols + cols - 1; i < end; ++i) {
      // The grouping of these sums is part of the result: float addition rounds at each step, and
      // the final check compares heights exactly.
      const float e = (src[i - cols] + (src[i + cols] + src[i - 1])) + src[i + 1];
      const float d =
          (src[i + cols + 1] + (src[i - cols - 1] + src[i + cols - 1])) + src[i - cols + 1];
      float n = vdk::ppc::Fmadd(d, k.diagonal, e * k.edge);
      // Fnmsub gives n - src[i] * centre with one rounding. If the point, its neighbours and its
      // older height are all 1, n is 2 + 1 - 2 = 1, the velocity is 0 and x becomes (0.5 + 1) *
      // 0.98 = 1.47.
      n = vdk::ppc::Fnmsub(src[i], k.centre, n);
      const float vel = (src[i] - t[i]) * k.velocity;
      float x = vdk::ppc::Fmadd(vel + n, k.step, src[i]) * k.damping;
      // Heights strictly inside the band snap to zero, so small ripples end instead of shrinking
      // on and on.
      if (k.band_low < x && x < k.band_high) x = 0.0f;
      if (std::fabs(x) > k.max) {
        if (x > k.max) x = k.max;
        if (x < k.min) x = k.min;
      }
      t[i] = x;
    }
  }
  // Starting at row 1 keeps t[i - cols] inside the array. Columns 0 and 64 are included, so this
  // range is wider than the interior loop's.
  for (int i = cols; i < (rows - 1) * cols; ++i) {
    v[i].slope_x = (t[i] + t[i - 1]) * k.slope;
    v[i].slope_y = (t[i] + t[i - cols]) * k.slope;
    v[i].z = t[i] * k.to_z;
  }
  // A drop at column 63 also raises column 64, which the interior loop never writes, so the side
  // columns are cleared here. Rows 0 and 64 need no clearing: nothing writes them after they are
  // zeroed at setup.
  for (int r = 0; r < rows; ++r) t[r * cols] = t[r * cols + cols - 1] = 0.0f;
}

void BM_RippleStep64(benchmark::State& state) {
  GuestBenchEnvironment env(64);
  auto& memory = *vdk::memory::GuestMemory::Active();
  memory.Commit(kScratch, 0x100000);
  TableOverrides overrides;
  overrides.Install(tavo::engine::memory::kEngineAlloc.kAddress,
                    vdk::guest::HostFunction<&BenchAlloc>(),
                    vdk::guest::TypedHostFunction<&BenchAlloc>());
  overrides.Install(tavo::engine::memory::kEngineFree.kAddress,
                    vdk::guest::HostFunction<&BenchFree>(),
                    vdk::guest::TypedHostFunction<&BenchFree>());
  const uint32_t device = CreateNullDevice(kParams, kOut);
  if (device == 0) {
    state.SkipWithError("no device");
    return;
  }
  Put(kDeviceCell, device);
  const Weights w;
  const struct {
    uint32_t address;
    float value;
  } constants[] = {{0x82005388, 1.0f},  {0x82005390, 0.0f},    {0x82005DB8, 255.0f},
                   {0x820056A8, 0.5f},  {0x820091D4, 0.5f},    {0x82009450, 1e-3f},
                   {0x82010B48, 1.0f},  {0x8200FFA0, 1e-4f},   {0x8200FBD0, 0.3333f},
                   {0x820099EC, 0.75f}, {0x82005D9C, w.drops_per_column},
                   {0x82009F18, w.random_scale}, {0x82009398, w.edge},
                   {0x8200F4B4, w.diagonal},     {0x82010B50, w.centre},
                   {0x820092B0, w.velocity},     {0x820099AC, w.step},
                   {0x8200FC14, w.damping},      {0x8200FFC0, w.band_low},
                   {0x820092EC, w.band_high},    {0x82010B54, w.max},
                   {0x82010B58, w.min},          {0x82010B4C, w.slope},
                   {0x82838CF8, w.to_z}};
  for (const auto& c : constants) PutF(c.address, c.value);
  // This constant is a double, so it can't go through the float table above.
  vdk::guest::At<vdk::be_f64>(0x82010B60) = 100.0;
  for (uint32_t k = 0; k < 16; ++k) PutF(kMatrix + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
  // A 64 x 64 square of two triangles; the tracked point far away.
  const float corners[4][3] = {{0, 0, 0}, {kCells, 0, 0}, {kCells, kCells, 0}, {0, kCells, 0}};
  for (uint32_t i = 0; i < 4; ++i)
    for (uint32_t k = 0; k < 3; ++k) PutF(kPositions + 12 * i + 4 * k, corners[i][k]);
  Put(kMesh, kPositions);
  // Four points at +36 of the mesh; the part has its two triangles counted at +4 and the address
  // of their six 16-bit indices at +12.
  vdk::guest::At<vdk::be_u16>(kMesh + 36) = 4;
  vdk::guest::At<vdk::be_u16>(kPart + 4) = 2;
  Put(kPart + 12, kPart + 0x40);
  const uint16_t tris[6] = {0, 1, 2, 0, 2, 3};
  for (uint32_t i = 0; i < 6; ++i) vdk::guest::At<vdk::be_u16>(kPart + 0x40 + 2 * i) = tris[i];
  PutF(0x82C21D70, -1000.0f);
  ripple::kCreateRippleSurface(kMesh, kPart, 0);
  const ripple::SurfacePtr surface{
      ripple::kFindRippleSurfaceByPart(ripple::kRippleSurfaces.address(), kPart)};
  // The host arrays are sized for 65 x 65, so any other guest grid would make both the timing and
  // the comparison meaningless.
  if (!surface || surface->columns != kCells + 1 || surface->rows != kCells + 1) {
    state.SkipWithError("no 65 x 65 surface");
    return;
  }
  ripple::kStepRippleSurface(surface, kMatrix);
  ripple::kStepRippleSurface(surface, kMatrix);  // activated, every height still zero
  // Drops are turned on only after the warm-up calls, so the guest starts from the same zero
  // heights as the host arrays.
  surface->drop_word = 1;
  surface->drop_amplitude = 0.5f;

  HostSurface host;
  for (auto& h : host.h) h.assign(static_cast<size_t>(host.rows * host.cols), 0.0f);
  host.vertices.resize(static_cast<size_t>(host.rows * host.cols));
  vdk::crt::Srand(7);
  host.seed = 7;
  // Both sides must flip from the same buffer, since the drops go to buffer 0 and a mismatch would
  // feed them in on opposite steps.
  host.current = surface->current_buffer;

  TimePair(
      state, 1.0,
      [&] {
        HostStep(host);
        benchmark::DoNotOptimize(host.vertices.data());
      },
      [&] {
        // The guest simulates on every second call, so two calls match one HostStep.
        ripple::kStepRippleSurface(surface, kMatrix);
        ripple::kStepRippleSurface(surface, kMatrix);
      },
      "host_ns", "guest_ns");
  // Both sides ran the same steps from the same seed: their heights agree.
  const uint32_t data = surface->heights[surface->current_buffer].data;
  const std::vector<float>& mine = host.h[host.current];
  // Checks 44 of the 4,225 points. A stride of 97 isn't a multiple of the 65 columns, so the
  // samples move across the grid. The negated equality also counts a NaN as a difference.
  for (size_t i = 0; i < mine.size(); i += 97) {
    if (host.current != surface->current_buffer ||
        !(GetF(data + 4 * static_cast<uint32_t>(i)) == mine[i])) {
      state.SkipWithError("the two sides disagree");
      break;
    }
  }
  // The surfaces go first, while the device their vertex buffers were made on still exists.
  ripple::kDestroyAllRippleSurfaces();
  Put(kDeviceCell, 0);
  while (g::ReleaseDevice(device) != 0) {
  }
}
BENCHMARK(BM_RippleStep64)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
