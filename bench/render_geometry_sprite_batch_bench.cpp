// A full sprite batch: 7,500 camera-facing particles (every fourth hidden, so 10,000 records)
// appended by the guest drawer into the slot's buffer and drawn, against the same rules on
// native-endian host records into a host vertex array with a null draw. The guest side draws
// through the graphics device with recording off; the material states and the matrix upload are
// stand-ins on both sides.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/device.h>

#include "guest_pair_bench.h"
#include "render/context/context_api.h"
#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"

namespace {

using namespace tavo::bench;
namespace g = vdk::graphics;
namespace geo = tavo::render::geometry;

// Records with i % 4 == 3 are hidden, which leaves 7,500 quads of four vertices, or 30,000:
// exactly kCapacity. Raising kRecords alone would make the capacity test cut the host run short.
constexpr uint32_t kRecords = 10000;
constexpr uint32_t kCapacity = 30000;

constexpr uint32_t kDeviceCell = tavo::render::core::kRenderDevice.address();
constexpr uint32_t kContextCell = tavo::render::core::kRenderContextPointer.address();
constexpr uint32_t kScratch = 0x38000000;
constexpr uint32_t kParams = kScratch;
constexpr uint32_t kOut = kScratch + 0x200;
constexpr uint32_t kContext = 0x38100000;  // the render context's words up to +0x5A6E8
constexpr uint32_t kView = 0x38200000;
constexpr uint32_t kCameraCell = kView + 0x100;
constexpr uint32_t kCamera = kView + 0x200;
constexpr uint32_t kMaterial = kView + 0x400;
// 10,000 records of 48 bytes take 0x75300 bytes, so they end at 0x38375300, inside the 4 MB
// committed from kScratch.
constexpr uint32_t kParticles = 0x38300000;

uint32_t BenchUpload(uint32_t, uint32_t, uint32_t) {
  return 0;
}
void BenchApplyStates() {}
// The result goes back through the cell whose address is passed in, not as a return value.
void BenchCreateMaterial(uint32_t cell) {
  Put(cell, kMaterial);
}

// The host side: the same records in host order, the same quad rules.
struct HostParticle {
  // Field offsets match the 48-byte guest record: position at 0, alpha at 32, hidden at 36. Both
  // sides therefore step through memory at the same stride.
  float position[3];
  uint32_t unused_12;
  float direction[3];
  uint32_t unused_28;
  float alpha;
  uint32_t hidden;
  uint32_t unused_40[2];
};
struct HostVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};
struct HostBatch {
  std::vector<HostVertex> vertices = std::vector<HostVertex>(kCapacity);
  uint32_t vertex_count = 0;
  uint32_t pending = 0;
  uint32_t drawn = 0;
};

void NullDraw(HostBatch& batch, uint32_t start, uint32_t count) {
  batch.drawn += start + count;
}
// The volatile pointer is reloaded at each call, so the compiler can't inline the null draw and
// drop the work that leads up to it.
void (*volatile g_null_draw)(HostBatch&, uint32_t, uint32_t) = NullDraw;

void HostFacingSprites(HostBatch& batch, const std::vector<HostParticle>& particles,
                       const float (&row0)[3], const float (&row1)[3], float width,
                       float height) {
  float a[3], b[3];
  for (int k = 0; k < 3; ++k) {
    // Width and height act as half extents, because each corner adds or subtracts the whole scaled
    // axis. With 1.5 and 2.5, a is (0, -1.5, 0) and b is (2.5, 0, 0), a quad of 3 by 5 units.
    a[k] = row0[k] * width;
    b[k] = row1[k] * height;
  }
  for (const HostParticle& p : particles) {
    if (p.hidden != 0) continue;
    // The last quad that fits starts at vertex 29,996, so the test must be strictly greater; with
    // >= the 7,500th sprite would be lost.
    if (batch.vertex_count > kCapacity - 4) break;
    HostVertex* q = &batch.vertices[batch.vertex_count];
    batch.vertex_count += 4;
    batch.pending += 4;
    // Alpha is truncated and its low byte kept, so it wraps instead of clamping: 255 gives 0xFF,
    // 256 gives 0 and 299 gives 43 (0x2B). The fill runs alpha up to 299 to cover this.
    const uint32_t colour =
        0x00FFFFFFu |
        static_cast<uint32_t>((static_cast<uint64_t>(vdk::ppc::ConvertToInt64TowardZero(p.alpha)) &
                               0xFF)
                              << 24);
    const float* c = p.position;
    // The corners run round the quad. A particle at the origin gets its first corner at (-2.5,
    // 1.5, 0) with u and v both 1; u is 1 on the -a side and v is 1 on the -b side.
    const float xs[4][3] = {{c[0] - a[0] - b[0], c[1] - a[1] - b[1], c[2] - a[2] - b[2]},
                            {c[0] + a[0] - b[0], c[1] + a[1] - b[1], c[2] + a[2] - b[2]},
                            {c[0] + a[0] + b[0], c[1] + a[1] + b[1], c[2] + a[2] + b[2]},
                            {c[0] - a[0] + b[0], c[1] - a[1] + b[1], c[2] - a[2] + b[2]}};
    const float us[4] = {1, 0, 0, 1}, vs[4] = {1, 1, 0, 0};
    for (int k = 0; k < 4; ++k) q[k] = {xs[k][0], xs[k][1], xs[k][2], colour, us[k], vs[k]};
  }
  if (batch.pending != 0) {
    // Four vertices become six indices: 30,000 pending vertices give 30,000 + 15,000 = 45,000
    // indices. The start is six indices for each quad already drawn, here 0.
    g_null_draw(batch, 6 * ((batch.vertex_count - batch.pending) / 4),
                (batch.pending & ~1u) + batch.pending / 2);
  }
  batch.pending = 0;
}

void BM_FullSpriteBatch(benchmark::State& state) {
  // The batch's index buffer (1.44 MB) comes from the physical heap.
  GuestBenchEnvironment env(64, 4);
  auto& memory = *vdk::memory::GuestMemory::Active();
  memory.Commit(kScratch, 0x400000);
  TableOverrides overrides;
  overrides.Install(tavo::render::context::kUploadMatrixTimesView.kAddress,
                    vdk::guest::HostFunction<&BenchUpload>(),
                    vdk::guest::TypedHostFunction<&BenchUpload>());
  overrides.Install(geo::kApplyImmediateMaterialStates.kAddress,
                    vdk::guest::HostFunction<&BenchApplyStates>(),
                    vdk::guest::TypedHostFunction<&BenchApplyStates>());
  overrides.Install(geo::kCreateMaterial.kAddress, vdk::guest::HostFunction<&BenchCreateMaterial>(),
                    vdk::guest::TypedHostFunction<&BenchCreateMaterial>());

  const uint32_t device = CreateNullDevice(kParams, kOut);
  if (device == 0) {
    state.SkipWithError("no device");
    return;
  }
  Put(kDeviceCell, device);
  Put(kContextCell, kContext);
  PutF(0x82005388, 1.0f);
  PutF(0x82005390, 0.0f);
  // The view's camera: a turned camera with a translation.
  Put(kView + 104, kCameraCell);
  // The camera is reached through two pointers: the view's word at +104 holds the cell's address,
  // and the cell holds the camera's. The matrix starts 8 bytes into the camera.
  Put(kCameraCell, kCamera);
  Put(kCamera + 4, 5);
  const float camera[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
  for (uint32_t i = 0; i < 16; ++i) PutF(kCamera + 8 + 4 * i, camera[i]);

  std::vector<HostParticle> host(kRecords);
  for (uint32_t i = 0; i < kRecords; ++i) {
    const uint32_t at = kParticles + 48 * i;
    const float x = 0.5f * static_cast<float>(i % 97), y = 0.25f * static_cast<float>(i % 31);
    const float z = static_cast<float>(i % 13), alpha = static_cast<float>(i % 300);
    const uint32_t hidden = i % 4 == 3 ? 1 : 0;
    PutF(at, x);
    PutF(at + 4, y);
    PutF(at + 8, z);
    PutF(at + 32, alpha);
    Put(at + 36, hidden);
    host[i] = {{x, y, z}, 0, {0, 0, 0}, 0, alpha, hidden, {0, 0}};
  }
  // The inverse of the turned camera, as the guest computes it: rows (0, -1, 0) and (1, 0, 0).
  const float row0[3] = {0, -1, 0}, row1[3] = {1, 0, 0};
  HostBatch batch;

  TimePair(
      state, 1.0,
      [&] {
        // Without this reset a second run would find 30,000 vertices, stop at the first visible
        // particle and time an empty loop.
        batch.vertex_count = 0;
        batch.pending = 0;
        HostFacingSprites(batch, host, row0, row1, 1.5f, 2.5f);
        benchmark::DoNotOptimize(batch.vertices.data());
      },
      [&] {
        geo::kResetSpriteBatch();
        geo::kResetSpriteBatch();
        geo::kOpenSpriteBatch();
        geo::kDrawFacingParticleSprites(kView, kParticles, kRecords, kMaterial, 1.5f, 2.5f);
      },
      "host_ns", "guest_ns");
  // The guest's vertex count must equal the host's, 30,000 after a full batch, which shows that
  // both sides skipped the same hidden records.
  if (Get(0x82CDF800) != batch.vertex_count) state.SkipWithError("the two sides disagree");
  // The cell is cleared first so that it doesn't keep the address of a released device; the loop
  // then drops references until none is left.
  Put(kDeviceCell, 0);
  while (g::ReleaseDevice(device) != 0) {
  }
}
BENCHMARK(BM_FullSpriteBatch)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
