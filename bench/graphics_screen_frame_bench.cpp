// The graphics layer's share of one frame of the end-to-end levels: a 1280 x 720 device with its
// depth-stencil surface, the frame's colour and depth clear, the two resolves of the view's
// capture (colour into the screen copy texture, depth into the depth copy texture, both 32-bit
// tiled textures) and the present with a frame sink connected (the window's presenter takes the
// frame). The baseline does what the frame costs at least: the same two textures' bytes stored
// and the same frame copied, with plain stores of the cleared values.
// Both sides' results are compared after timing: the sink's frame and the copy's, and each
// texture's bytes against the baseline's.
// state.range(0): 1 records the frame (the draw log of the end-to-end run), 0 records nothing.
// state.range(1): 0 clears to the same colour every frame (the end-to-end levels' frames), 1
// alternates two colours, so that every resolve and present has new pixels to copy.
// Counters: ns per frame of each side and their ratio (device / copy).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/texture_layout.h>
#include <vdkruntime/graphics/textures.h>

#include "guest_pair_bench.h"

namespace screen_frame_bench {

namespace g = vdk::graphics;
using tavo::bench::GuestBenchEnvironment;

constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 720;
constexpr uint32_t kClearColours[2] = {0xFF3A6EA5, 0xFF204060};
constexpr float kClearDepth = 1.0f;
constexpr uint32_t kClearDepthWord = 0xFFFFFF00;  // depth 1.0 in the top 24 bits, stencil 0

constexpr uint32_t kParams = 0x82C80000;
constexpr uint32_t kOut = 0x82C80100;

// The frame the sink was handed last.
std::vector<uint32_t> g_presented;

void CopyFrame(const g::PresentedFrame& frame, void*) {
  g_presented.assign(frame.pixels, frame.pixels + size_t{frame.width} * frame.height);
}

uint32_t CreateScreenDevice() {
  for (uint32_t offset = 0; offset < 124; offset += 4)
    vdk::guest::At<vdk::be_u32>(kParams + offset) = 0;
  vdk::guest::At<vdk::be_u32>(kParams + 0) = kWidth;
  vdk::guest::At<vdk::be_u32>(kParams + 4) = kHeight;
  vdk::guest::At<vdk::be_u32>(kParams + 8) = g::kFormatArgb8;
  vdk::guest::At<vdk::be_u32>(kParams + 12) = 1;
  vdk::guest::At<vdk::be_u32>(kParams + 24) = 2;
  vdk::guest::At<vdk::be_u32>(kParams + 36) = 1;  // an automatic depth-stencil surface
  vdk::guest::At<vdk::be_u32>(kParams + 40) = g::kFormatDepth24Stencil8;
  vdk::guest::At<vdk::be_u32>(kParams + 52) = 1;
  if (g::CreateDevice(0, 1, 0, 1, kParams, kOut) != 0) return 0;
  return vdk::guest::At<vdk::be_u32>(kOut);
}

// The baseline: the textures' bytes (each word big-endian) and the frame, stored plainly.
struct CopySide {
  std::vector<uint8_t> colour = std::vector<uint8_t>(size_t{kWidth} * kHeight * 4);
  std::vector<uint8_t> depth = std::vector<uint8_t>(size_t{kWidth} * kHeight * 4);
  std::vector<uint32_t> frame = std::vector<uint32_t>(size_t{kWidth} * kHeight);
  std::vector<uint32_t> presented;
};

[[gnu::noinline]] void StoreWords(uint8_t* out, uint32_t value, size_t count) {
  const uint32_t swapped = __builtin_bswap32(value);
  for (size_t i = 0; i < count; ++i)
    std::memcpy(out + 4 * i, &swapped, 4);
  benchmark::DoNotOptimize(out);
}

void CopyFrameBaseline(CopySide& side, uint32_t colour) {
  StoreWords(side.colour.data(), colour, side.colour.size() / 4);
  StoreWords(side.depth.data(), kClearDepthWord, side.depth.size() / 4);
  std::fill(side.frame.begin(), side.frame.end(), colour);
  side.presented.assign(side.frame.begin(), side.frame.end());
  benchmark::ClobberMemory();
}

// The level's bytes of a texture, in memory order.
bool SameBytes(uint32_t texture, const std::vector<uint8_t>& expected) {
  const std::optional<g::TextureLayout> layout = g::LayoutOf(texture);
  const uint32_t base = g::LevelAddress(texture, 0);
  if (!layout || base == 0) return false;
  // The level's padding (none at 1280 x 720) is outside the picture: compare the blocks.
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      const uint32_t offset = g::BlockOffset(*layout, 0, x, y);
      if (std::memcmp(vdk::guest::HostOf(base + offset), expected.data() + 4 * (y * kWidth + x),
                      4) != 0)
        return false;
    }
  }
  return true;
}

void BM_GraphicsScreenFrame(benchmark::State& state) {
  GuestBenchEnvironment env(64, 32);
  const uint32_t device = CreateScreenDevice();
  const uint32_t colour_copy =
      g::CreateTexture(kWidth, kHeight, 1, 1, 0, g::kFormatArgb8, 0, g::create_type::kTexture);
  const uint32_t depth_copy =
      g::CreateTexture(kWidth, kHeight, 1, 1, 0, g::kFormatArgb8, 0, g::create_type::kTexture);
  if (device == 0 || colour_copy == 0 || depth_copy == 0) {
    state.SkipWithError("no device or copy textures");
    return;
  }
  g::SetRecording(device, state.range(0) != 0);
  g::FrameLog& log = *g::DeviceLog(device);
  g::SetFrameSink(&CopyFrame, nullptr);
  CopySide copy;
  const uint32_t alternate = state.range(1) != 0 ? 1 : 0;
  uint32_t copy_frames = 0, device_frames = 0;
  const auto frame = [&] {
    const uint32_t colour = kClearColours[device_frames++ & alternate];
    g::Clear(device, 0, 0, 1 | g::clear::kDepth | g::clear::kStencil, colour, kClearDepth, 0, 0);
    g::Resolve(device, 0, 0, colour_copy, 0, 0, 0, 0, kClearDepth, 0, 0);
    g::Resolve(device, g::resolve::kDepthStencil, 0, depth_copy, 0, 0, 0, 0, 0.0f, 0, 0);
    g::Present(device);
    log.Clear();
  };
  tavo::bench::TimeComparedPair(
      state, 1.0, [&] { CopyFrameBaseline(copy, kClearColours[copy_frames++ & alternate]); }, frame,
      [&] {
        return g_presented == copy.presented && SameBytes(colour_copy, copy.colour) &&
               SameBytes(depth_copy, copy.depth);
      },
      "copy_ns", "device_ns");
  g::SetFrameSink(nullptr, nullptr);
  while (g::ReleaseDevice(device) != 0) {
  }
}
BENCHMARK(BM_GraphicsScreenFrame)
    ->ArgNames({"recording", "changing"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace screen_frame_bench
