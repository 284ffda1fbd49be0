// The movie player's per-frame path, ratio in one run: the frame-buffer wait, a decode into the
// registered planes (a kit double copying a 640 x 352 picture, Y, cR and cB, at the planes'
// pitch), the frame draw (quad, textures, shaders, constants, present on a device that records
// nothing) and the planes' flush, against the same steps on native-endian host records: the
// same copy into host planes and the same graphics-layer calls with host values.
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "frontend/movie/movie_api.h"
#include "frontend/movie/movie_records.h"
#include "guest_pair_bench.h"

namespace {

namespace movie = tavo::frontend::movie;
namespace g = vdk::graphics;

constexpr uint32_t kWidth = 640, kHeight = 352;
constexpr uint32_t kScratch = 0x82CC0000;
constexpr uint32_t kHandle = kScratch;
constexpr uint32_t kParams = kScratch + 0x100;
constexpr uint32_t kOut = kScratch + 0x200;
constexpr uint32_t kConstants = kScratch + 0x300;  // the native side's 16 floats
constexpr uint32_t kQuad = kScratch + 0x400;       // the native side's 4 vertices
constexpr uint32_t kDeviceCell = 0x829A45D0;
constexpr uint32_t kOne = 0x82005388, kZero = 0x82005390, kHalf = 0x820056A8;

struct Picture {
  std::vector<uint8_t> planes[3];
  uint32_t width[3], height[3];
};

Picture& Source() {
  static Picture picture;
  return picture;
}

// Copies the source picture into the planes of the description's current set.
void CopyInto(uint32_t buffers) {
  const vdk::movie::MovieFrameBuffers& b = *vdk::GuestPtr<vdk::movie::MovieFrameBuffers>(buffers);
  const uint32_t set = b.current_set;
  const Picture& p = Source();
  for (uint32_t plane = 0; plane < 3; ++plane) {
    const uint32_t base = b.planes[set][plane].buffer;
    const uint32_t pitch = b.planes[set][plane].pitch;
    for (uint32_t row = 0; row < p.height[plane]; ++row)
      std::memcpy(&vdk::guest::At<uint8_t>(base + row * pitch),
                  p.planes[plane].data() + row * p.width[plane], p.width[plane]);
  }
}

movie::MovieKit BenchKit() {
  movie::MovieKit kit;
  kit.get_frame_buffers = [](uint32_t, uint32_t b) {
    tavo::bench::Put(b + 0, 2);
    tavo::bench::Put(b + 4, kWidth);
    tavo::bench::Put(b + 8, kHeight);
    tavo::bench::Put(b + 12, kWidth / 2);
    tavo::bench::Put(b + 16, kHeight / 2);
    tavo::bench::Put(b + 20, 0);
    for (uint32_t s = 0; s < 2; ++s)
      for (uint32_t p = 0; p < 4; ++p)
        tavo::bench::Put(b + 24 + 48 * s + 12 * p, p < 3 ? 1 : 0);
  };
  kit.register_frame_buffers = [](uint32_t, uint32_t) { return 1u; };
  kit.decode = [](uint32_t, uint32_t) {
    CopyInto(movie::kMovieFrameSet.Field(&movie::MovieFrameSet::buffers).address());
    return 1u;
  };
  kit.next_frame = [](uint32_t) {
    const uint32_t at = movie::kMovieFrameSet.Field(&movie::MovieFrameSet::buffers).address() + 20;
    tavo::bench::Put(at, tavo::bench::Get(at) ^ 1);
  };
  kit.frame_not_due = [](uint32_t) { return 0u; };
  return kit;
}

// The native side's records: the frame set as host values and host planes.
struct HostPlane {
  std::vector<uint8_t> bytes;
  uint32_t pitch = 0, texture = 0;
};
struct HostFrameSet {
  HostPlane planes[2][3];
  uint32_t current = 0;
};

void HostFrame(uint32_t device, HostFrameSet& frames, uint32_t shader_vertex,
               uint32_t shader_pixel) {
  // wait: the set is free (nothing to wait for on the host); decode.
  const Picture& p = Source();
  for (uint32_t plane = 0; plane < 3; ++plane) {
    HostPlane& to = frames.planes[frames.current][plane];
    for (uint32_t row = 0; row < p.height[plane]; ++row)
      std::memcpy(to.bytes.data() + row * to.pitch, p.planes[plane].data() + row * p.width[plane],
                  p.width[plane]);
  }
  // draw
  g::Clear(device, 0, 0, 1, 0, 1.0f, 0, 0);
  for (uint32_t plane = 0; plane < 3; ++plane)
    g::SetTexture(device, plane, frames.planes[frames.current][plane].texture, 1u << plane);
  g::SetRenderState(device, g::rs::kDepthEnable, 0);
  g::SetRenderState(device, g::rs::kDepthWriteEnable, 0);
  g::SetRenderState(device, g::rs::kViewportEnable, 0);
  const float scale = 1280.0f / kWidth;
  for (uint32_t i = 0; i < 16; ++i)
    tavo::bench::PutF(kConstants + 4 * i, i == 15 ? 1.0f : scale);
  g::SetVertexShaderConstantF(device, 0, kConstants, 4);
  g::SetVertexShader(device, shader_vertex);
  g::SetPixelShader(device, shader_pixel);
  const float quad[4][5] = {
      {0, 8, 0, 0, 1}, {1280, 8, 0, 1, 1}, {0, 712, 0, 0, 0}, {1280, 712, 0, 1, 0}};
  for (uint32_t v = 0; v < 4; ++v)
    for (uint32_t k = 0; k < 5; ++k)
      tavo::bench::PutF(kQuad + 20 * v + 4 * k, quad[v][k]);
  g::DrawVerticesFromMemory(device, g::primitive::kTriangleStrip, 4, kQuad, 20);
  for (uint32_t plane = 0; plane < 3; ++plane)
    g::SetTexture(device, plane, 0, 1u << plane);
  g::SetRenderState(device, g::rs::kViewportEnable, 1);
  g::Present(device);
  // flush: nothing on the host; next frame.
  frames.current ^= 1;
}

// Gives the device back, so that a later run (a repetition) can make its own.
void ReleaseDevice(uint32_t device) {
  while (g::ReleaseDevice(device) != 0) {
  }
}

void PlayerFrameVsHostRecords(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(16, 16);
  Picture& picture = Source();
  const uint32_t widths[3] = {kWidth, kWidth / 2, kWidth / 2};
  const uint32_t heights[3] = {kHeight, kHeight / 2, kHeight / 2};
  for (uint32_t p = 0; p < 3; ++p) {
    picture.width[p] = widths[p];
    picture.height[p] = heights[p];
    picture.planes[p].assign(widths[p] * heights[p], static_cast<uint8_t>(16 + 40 * p));
  }
  const uint32_t device = tavo::bench::CreateNullDevice(kParams, kOut);
  if (device == 0) return state.SkipWithError("no device");
  tavo::bench::Put(kDeviceCell, device);
  tavo::bench::PutF(kOne, 1.0f);
  tavo::bench::PutF(kZero, 0.0f);
  tavo::bench::PutF(kHalf, 0.5f);
  movie::SetMovieKit(BenchKit());
  tavo::bench::Put(kHandle + 0, kWidth);
  tavo::bench::Put(kHandle + 4, kHeight);
  tavo::bench::Put(kHandle + 8, 1000000);
  movie::kMoviePlayerState->movie = kHandle;
  if (movie::PrepareMovieFrameBuffers() == 0) {
    ReleaseDevice(device);
    return state.SkipWithError("no frame buffers");
  }

  HostFrameSet host;
  for (uint32_t s = 0; s < 2; ++s)
    for (uint32_t p = 0; p < 3; ++p) {
      host.planes[s][p].pitch = (widths[p] + 255) & ~255u;
      host.planes[s][p].bytes.assign(host.planes[s][p].pitch * heights[p], 0);
      host.planes[s][p].texture = movie::kMovieFrameSet->sets[s].plane_texture[p];
    }
  const movie::MovieShaderSet& shaders = *movie::kMovieShaderSet;
  const uint32_t vertex_shader = shaders.vertex_shader;
  const uint32_t pixel_shader = shaders.plain_pixel_shader;
  constexpr uint32_t kFrames = 16;
  tavo::bench::TimePair(
      state, kFrames,
      [&] {
        for (uint32_t f = 0; f < kFrames; ++f)
          HostFrame(device, host, vertex_shader, pixel_shader);
        benchmark::ClobberMemory();
      },
      [&] {
        for (uint32_t f = 0; f < kFrames; ++f) {
          movie::WaitForNextFrameBuffers(movie::kMovieFrameSet);
          movie::KitDecodeFrame(kHandle, movie::kMovieDecodeFlags);
          movie::DrawMovieFrame();
          movie::FlushMovieFramePlanes(movie::kMovieFrameSet);
          movie::KitNextFrame(kHandle);
        }
        benchmark::ClobberMemory();
      },
      "host_ns", "guest_ns");
  movie::ReleaseMovieFrameBuffers();
  movie::kMoviePlayerState->movie = 0;
  movie::SetMovieKit({});
  tavo::bench::Put(kDeviceCell, 0);
  ReleaseDevice(device);
}
BENCHMARK(PlayerFrameVsHostRecords)->Iterations(200);

}  // namespace
