// One synthetic frame through the graphics device against the same calls into a null device in
// the same run: a clear, 2,000 indexed draws of a 24-vertex box, 10,000 state sets (five a draw:
// three render states, a sampler state and a texture binding) and 50,000 constant registers
// (25 one-register writes a draw), then a present. The null device keeps what it is given in
// host arrays and draws nothing; the device stores into its guest record, flushes the pending
// state at each draw and records the draw, its state and constant uploads and the hashes of the
// bytes it reads. The log is emptied after each frame, as its consumer would take it. A second
// run turns recording off: the draws only flush.
// Counters: ns per frame of each side and their ratio (device / null). The frames and draws
// each side took are compared after timing.
#include <array>
#include <cstdint>
#include <cstring>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>

#include "guest_pair_bench.h"

namespace {

namespace g = vdk::graphics;
using tavo::bench::GuestBenchEnvironment;

constexpr uint32_t kDraws = 2000;
constexpr uint32_t kConstantsPerDraw = 25;

// Guest layout in the image region.
constexpr uint32_t kParams = 0x82C80000;
constexpr uint32_t kOut = 0x82C80100;
constexpr uint32_t kConstants = 0x82C81000;   // 25 registers
constexpr uint32_t kVertexData = 0x82C82000;  // 24 vertices of 32 bytes
constexpr uint32_t kIndexData = 0x82C83000;   // 36 16-bit indices
constexpr uint32_t kVertexBuffer = 0x82C84000;
constexpr uint32_t kIndexBuffer = 0x82C84100;
constexpr uint32_t kTextures = 0x82C84200;  // two 52-byte headers

// The null side's functions and the frame both sides run start on a 64-byte boundary and are not
// inlined, so the baseline's code sits the same way in every build (its time otherwise moves by
// several per cent with what the linker puts before it).
#define TAVO_BENCH_FIXED_PLACE [[gnu::aligned(64), gnu::noinline]]

// The null device: the same entry points, keeping their arguments.
struct NullDevice {
  std::array<uint32_t, 101> render_states{};
  std::array<std::array<uint32_t, 20>, 16> sampler_states{};
  std::array<uint32_t, 16> textures{};
  std::array<std::array<uint32_t, 4>, 256> constants{};
  uint32_t stream = 0, indices = 0, draws = 0, frames = 0;
};
NullDevice g_null;

TAVO_BENCH_FIXED_PLACE void NullSetRenderState(uint32_t, uint32_t code, uint32_t value) {
  g_null.render_states[(code / 4) % 101] = value;
}
TAVO_BENCH_FIXED_PLACE void NullSetSamplerState(uint32_t, uint32_t sampler, uint32_t code,
                                                uint32_t value) {
  g_null.sampler_states[sampler % 16][(code / 4) % 20] = value;
}
TAVO_BENCH_FIXED_PLACE void NullSetTexture(uint32_t, uint32_t sampler, uint32_t texture, uint32_t) {
  g_null.textures[sampler % 16] = texture;
}
TAVO_BENCH_FIXED_PLACE void NullSetConstants(uint32_t, uint32_t start, uint32_t data,
                                             uint32_t count) {
  std::memcpy(&g_null.constants[start % 256], vdk::mem::Host(vdk::guest::Base(), data),
              16 * size_t{count});
}
TAVO_BENCH_FIXED_PLACE void NullSetStreamSource(uint32_t, uint32_t, uint32_t buffer, uint32_t,
                                                uint32_t, uint32_t) {
  g_null.stream = buffer;
}
TAVO_BENCH_FIXED_PLACE void NullSetIndices(uint32_t, uint32_t buffer) {
  g_null.indices = buffer;
}
TAVO_BENCH_FIXED_PLACE void NullDraw(uint32_t, uint32_t, int32_t, uint32_t, uint32_t) {
  ++g_null.draws;
}
TAVO_BENCH_FIXED_PLACE uint32_t NullClear(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float,
                                          uint32_t, uint32_t) {
  return 0;
}
TAVO_BENCH_FIXED_PLACE uint32_t NullPresent(uint32_t) {
  ++g_null.frames;
  return 0;
}

struct Calls {
  void (*set_render_state)(uint32_t, uint32_t, uint32_t);
  void (*set_sampler_state)(uint32_t, uint32_t, uint32_t, uint32_t);
  void (*set_texture)(uint32_t, uint32_t, uint32_t, uint32_t);
  void (*set_constants)(uint32_t, uint32_t, uint32_t, uint32_t);
  void (*set_stream)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
  void (*set_indices)(uint32_t, uint32_t);
  void (*draw)(uint32_t, uint32_t, int32_t, uint32_t, uint32_t);
  uint32_t (*clear)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t, uint32_t);
  uint32_t (*present)(uint32_t);
};

constexpr Calls kNullCalls{NullSetRenderState, NullSetSamplerState, NullSetTexture,
                           NullSetConstants,   NullSetStreamSource, NullSetIndices,
                           NullDraw,           NullClear,           NullPresent};
constexpr Calls kDeviceCalls{g::SetRenderState,           g::SetSamplerState, g::SetTexture,
                             g::SetVertexShaderConstantF, g::SetStreamSource, g::SetIndices,
                             g::DrawIndexedVertices,      g::Clear,           g::Present};

// The same frame on either device (the calls are through pointers on both sides).
TAVO_BENCH_FIXED_PLACE void Frame(const Calls& calls, uint32_t device) {
  calls.clear(device, 0, 0, 0x3F, 0xFF000000, 1.0f, 0, 0);
  calls.set_stream(device, 0, kVertexBuffer, 0, 32, 1);
  calls.set_indices(device, kIndexBuffer);
  for (uint32_t i = 0; i < kDraws; ++i) {
    calls.set_render_state(device, 56, i & 1);        // alpha blending
    calls.set_render_state(device, 4, (i >> 1) & 1);  // depth writes
    calls.set_render_state(device, 72, i % 3);        // cull mode
    calls.set_sampler_state(device, 0, 0, i & 3);     // address U
    calls.set_texture(device, 0, kTextures + 52 * (i & 1), 0x80000000);
    for (uint32_t k = 0; k < kConstantsPerDraw; ++k)
      calls.set_constants(device, 4 + k, kConstants + 16 * k, 1);
    calls.draw(device, 4, 0, 0, 36);
  }
  calls.present(device);
}

void PlantScene() {
  for (uint32_t i = 0; i < 4 * kConstantsPerDraw; ++i)
    vdk::guest::At<vdk::be_f32>(kConstants + 4 * i) = 0.25f * static_cast<float>(i);
  for (uint32_t i = 0; i < 24 * 8; ++i)
    vdk::guest::At<vdk::be_f32>(kVertexData + 4 * i) = static_cast<float>(i);
  for (uint32_t i = 0; i < 36; ++i)
    vdk::guest::At<vdk::be_u16>(kIndexData + 2 * i) = static_cast<uint16_t>((i * 7) % 24);
  g::InitResourceHeader(kVertexBuffer, g::ResourceType::kVertexBuffer, false, false);
  vdk::guest::At<vdk::be_u32>(kVertexBuffer + 16) = kVertexData;
  vdk::guest::At<vdk::be_u32>(kVertexBuffer + 20) = 24 * 32;
  g::InitResourceHeader(kIndexBuffer, g::ResourceType::kIndexBuffer, false, false);
  vdk::guest::At<vdk::be_u32>(kIndexBuffer + 16) = kIndexData;
  vdk::guest::At<vdk::be_u32>(kIndexBuffer + 20) = 36 * 2;
  vdk::guest::At<vdk::be_u16>(kIndexBuffer + 28) = 1;
  for (uint32_t t = 0; t < 2; ++t) {
    const uint32_t texture = kTextures + 52 * t;
    g::InitResourceHeader(texture, g::ResourceType::kTexture, false, false);
    vdk::guest::At<vdk::be_u32>(texture + 16) = 2;
    vdk::guest::At<vdk::be_u32>(texture + 20) = 0x1000 * (t + 1) | 6;
    vdk::guest::At<vdk::be_u32>(texture + 24) = 255 | (255u << 13);
  }
}

// state.range(0): 1 records the frame, 0 only flushes (the device with no consumer of its log).
void BM_GraphicsFrame(benchmark::State& state) {
  GuestBenchEnvironment env(64);
  PlantScene();
  for (uint32_t offset = 0; offset < 124; offset += 4)
    vdk::guest::At<vdk::be_u32>(kParams + offset) = 0;
  vdk::guest::At<vdk::be_u32>(kParams + 36) = 1;  // an automatic depth-stencil surface
  vdk::guest::At<vdk::be_u32>(kParams + 40) = 0x2D200196;
  if (g::CreateDevice(0, 1, 0, 1, kParams, kOut) != 0) {
    state.SkipWithError("no device");
    return;
  }
  const uint32_t device = vdk::guest::At<vdk::be_u32>(kOut);
  g::SetRecording(device, state.range(0) != 0);
  g::FrameLog& log = *g::DeviceLog(device);
  g_null = NullDevice{};
  const bool recording = state.range(0) != 0;
  size_t logged_draws = 0;  // draws the device's last frame recorded
  // Both sides ran as many frames of as many draws; the recording device logged each draw.
  tavo::bench::TimeComparedPair(
      state, 1.0, [] { Frame(kNullCalls, 0); },
      [&] {
        Frame(kDeviceCalls, device);
        logged_draws = log.draws.size();
        log.Clear();
      },
      [&] {
        const uint32_t device_frames = vdk::guest::At<vdk::be_u32>(device + 11832);
        return g_null.frames != 0 && device_frames == g_null.frames &&
               g_null.draws == kDraws * g_null.frames &&
               logged_draws == (recording ? kDraws : 0);
      },
      "null_ns", "device_ns");
  while (g::ReleaseDevice(device) != 0) {
  }
}
BENCHMARK(BM_GraphicsFrame)
    ->ArgName("recording")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace
