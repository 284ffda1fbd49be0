// A frame of 8,000 camera-facing billboards of one material appended to the immediate batch (the
// buffers switch as they fill, each switch drawing the run) and the frame's closing flush and
// swap, against the same rules on native-endian host data into a null draw. The guest side draws
// through the graphics device with recording off; the material code the flushes call is a
// stand-in on the guest side and absent on the host side.
#include <array>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/device.h>

#include "guest_pair_bench.h"
#include "render/context/context_api.h"
#include "render/core/core_api.h"
#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "resource/mesh/vertex_constants/vertex_constants_api.h"

namespace {

using namespace tavo::bench;
namespace g = vdk::graphics;
namespace passes = tavo::render::passes;

constexpr uint32_t kBillboards = 8000;
constexpr uint32_t kBufferVertices = 8000;

constexpr uint32_t kDeviceCell = tavo::render::core::kRenderDevice.address();
constexpr uint32_t kContextCell = tavo::render::core::kRenderContextPointer.address();
constexpr uint32_t kEffectView = 0x82B27DF0;
constexpr uint32_t kCount = 0x82B38308;
constexpr uint32_t kBuffers = 0x82B3831C, kQuadIndexBuffer = 0x82B13DC0;
constexpr uint32_t kScratch = 0x38000000;
constexpr uint32_t kParams = kScratch;
constexpr uint32_t kOut = kScratch + 0x200;
constexpr uint32_t kMaterial = kScratch + 0x400;
constexpr uint32_t kContext = 0x38100000;  // the render context's words up to +0x5A6E8
constexpr uint32_t kCentres = 0x38200000;

void BenchNothing() {}
void BenchMaterialNothing(uint32_t) {}

template <auto Fn>
void Stub(TableOverrides& overrides, uint32_t address) {
  overrides.Install(address, vdk::guest::HostFunction<Fn>(), vdk::guest::TypedHostFunction<Fn>());
}

// The host side: the same batch rules on host records.
struct HostVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};
struct HostBatch {
  std::vector<HostVertex> buffers[2] = {std::vector<HostVertex>(kBufferVertices),
                                        std::vector<HostVertex>(kBufferVertices)};
  uint32_t count = 0, start = 0, index = 0, material = 0;
  uint64_t drawn = 0;
};

void NullDraw(HostBatch& batch, uint32_t base, uint32_t indices) {
  batch.drawn += base + indices;
}
void (*volatile g_null_draw)(HostBatch&, uint32_t, uint32_t) = NullDraw;

void HostFlush(HostBatch& b) {
  if (b.count != b.start) g_null_draw(b, b.start, 3 * ((b.count - b.start) >> 1));
  b.start = b.count;
}
void HostReserve(HostBatch& b, uint32_t n, uint32_t material) {
  if (b.count + n < kBufferVertices) {
    if (b.material == material) return;
    HostFlush(b);
    b.material = material;
    return;
  }
  HostFlush(b);
  b.index ^= 1;
  b.count = 0;
  b.start = 0;
  b.material = material;
}
// The state the rules read, as the guest reads its globals: the render alpha and the current
// material (the render context's), the colour scale (the image's) and the view axes.
struct HostState {
  float render_alpha;
  uint32_t material;
  float colour_scale;
  float right[3], up[3];
};

__attribute__((noinline)) void HostAddBillboard(HostBatch& b, const HostState& state,
                                                const float (&p)[3], float w, float h) {
  const float r[3] = {w * state.right[0], w * state.right[1], w * state.right[2]};
  const float u[3] = {h * state.up[0], h * state.up[1], h * state.up[2]};
  const auto t = static_cast<uint64_t>(
      vdk::ppc::ConvertToInt64TowardZero(state.render_alpha * state.colour_scale));
  const uint32_t colour = static_cast<uint32_t>((t & 0xFF) << 24) | 0x00FFFFFFu;
  HostReserve(b, 4, state.material);
  HostVertex* q = &b.buffers[b.index][b.count];
  const float xs[4][3] = {{(p[0] - r[0]) + u[0], (p[1] - r[1]) + u[1], (p[2] - r[2]) + u[2]},
                          {(p[0] + r[0]) + u[0], (p[1] + r[1]) + u[1], (p[2] + r[2]) + u[2]},
                          {(p[0] + r[0]) - u[0], (p[1] + r[1]) - u[1], (p[2] + r[2]) - u[2]},
                          {(p[0] - r[0]) - u[0], (p[1] - r[1]) - u[1], (p[2] - r[2]) - u[2]}};
  const float us[4] = {0, 1, 1, 0}, vs[4] = {1, 1, 0, 0};
  for (int k = 0; k < 4; ++k)
    q[k] = {xs[k][0], xs[k][1], xs[k][2], colour, us[k], vs[k]};
  b.count += 4;
}

void BM_BillboardFrame(benchmark::State& state) {
  GuestBenchEnvironment env(64);
  auto& memory = *vdk::memory::GuestMemory::Active();
  memory.Commit(kScratch, 0x400000);
  TableOverrides overrides;
  Stub<&BenchMaterialNothing>(overrides, tavo::render::geometry::kUpdateMaterialAnimation.kAddress);
  Stub<&BenchNothing>(overrides, tavo::render::context::kOpenInstanceLightList.kAddress);
  Stub<&BenchNothing>(overrides, 0x821DC158);  // the material draw parameters
  Stub<&BenchNothing>(overrides, tavo::render::geometry::kApplyImmediateMaterialStates.kAddress);
  Stub<&BenchNothing>(overrides, tavo::resource::mesh::kUploadViewProjection.kAddress);

  const uint32_t device = CreateNullDevice(kParams, kOut);
  if (device == 0) {
    state.SkipWithError("no device");
    return;
  }
  Put(kDeviceCell, device);
  Put(kContextCell, kContext);
  PutF(0x82005388, 1.0f);
  PutF(0x82005390, 0.0f);
  PutF(0x82005DB8, 255.0f);
  // The batch's two buffers and the shared quad index buffer, as the start-up makes them.
  for (uint32_t slot : {kBuffers, kBuffers + 4}) {
    if (tavo::render::core::kCreateVertexBuffer(device, 0x2EE00, slot, 0) != 0) {
      state.SkipWithError("no vertex buffer");
      return;
    }
  }
  Put(kQuadIndexBuffer, tavo::render::geometry::kCreateQuadIndexBuffer(10000));
  passes::kFlushAndSwapImmediateBatch();
  Put(kContext + 0x5A644, kMaterial);
  PutF(kContext + 0x5A6CC, 0.75f);
  // The effect view: a turned camera's right and up axes.
  const float right[3] = {0, -1, 0}, up[3] = {1, 0, 0};
  for (uint32_t i = 0; i < 3; ++i) {
    PutF(kEffectView + 4 + 4 * i, right[i]);
    PutF(kEffectView + 0x14 + 4 * i, up[i]);
  }
  std::vector<std::array<float, 3>> host(kBillboards);
  for (uint32_t i = 0; i < kBillboards; ++i) {
    const float x = 0.5f * static_cast<float>(i % 97), y = 0.25f * static_cast<float>(i % 31),
                z = static_cast<float>(i % 13);
    PutF(kCentres + 12 * i, x);
    PutF(kCentres + 12 * i + 4, y);
    PutF(kCentres + 12 * i + 8, z);
    host[i] = {x, y, z};
  }
  HostBatch batch;
  HostState state_record{
      0.75f, kMaterial, 255.0f, {right[0], right[1], right[2]}, {up[0], up[1], up[2]}};
  HostState* volatile host_state_cell = &state_record;
  const HostState* host_state = host_state_cell;
  uint32_t guest_last = 0;

  TimePair(
      state, kBillboards,
      [&] {
        for (uint32_t i = 0; i < kBillboards; ++i) {
          const float(&p)[3] = *reinterpret_cast<const float(*)[3]>(host[i].data());
          HostAddBillboard(batch, *host_state, p, 1.5f, 2.5f);
        }
        HostFlush(batch);
        batch.index ^= 1;
        batch.count = 0;
        batch.start = 0;
        benchmark::DoNotOptimize(batch.buffers[0].data());
      },
      [&] {
        for (uint32_t i = 0; i < kBillboards; ++i) {
          passes::kAddBillboardQuad(kCentres + 12 * i, 1.5f, 2.5f);
        }
        guest_last = Get(kCount);
        passes::kFlushAndSwapImmediateBatch();
      },
      "host_ns", "guest_ns");
  // 1,999 quads a buffer: the frame ends with 8000 - 4 x 1999 quads in the fifth.
  if (guest_last != 4 * (kBillboards - 4 * 1999) || batch.drawn == 0)
    state.SkipWithError("the two sides disagree");
  Put(kDeviceCell, 0);
  while (g::ReleaseDevice(device) != 0) {
  }
}
BENCHMARK(BM_BillboardFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
