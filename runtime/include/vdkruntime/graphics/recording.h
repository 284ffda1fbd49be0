// The log of GPU work the device records instead of performing it: draws with the state the
// draw-time flush settled, clears, resolves and presents, in issue order, in a form a host
// renderer can replay (log_replay.h walks it). The bound state is kept as the state of the
// log's first draw and, for each later draw, the words of the state that changed since the draw
// before; shader constants as the constants before the log's first upload and then the register
// runs whose values a flush found changed, so replaying both in order rebuilds the state and the
// constants of every draw. A draw keeps a hash of the vertex and index bytes it reads, since the
// game rewrites buffers in place.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vdkruntime/graphics/device_record.h"

namespace vdk::graphics {

inline constexpr uint32_t kStreamCount = 16;
inline constexpr uint32_t kRenderTargetCount = 4;

namespace primitive {
inline constexpr uint32_t kPointList = 1;
inline constexpr uint32_t kLineList = 2;
inline constexpr uint32_t kLineStrip = 3;
inline constexpr uint32_t kTriangleList = 4;
inline constexpr uint32_t kTriangleFan = 5;
inline constexpr uint32_t kTriangleStrip = 6;
}  // namespace primitive

struct StreamBinding {
  uint32_t buffer = 0;
  uint32_t offset = 0;
  uint32_t stride = 0;
  bool operator==(const StreamBinding&) const = default;
};

struct Viewport {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  float min_z = 0.0f;
  float max_z = 1.0f;
  bool operator==(const Viewport&) const = default;
};

// Everything a draw depends on besides the constants and the buffers' bytes (host byte order).
struct BoundState {
  uint32_t vertex_shader = 0;
  uint32_t pixel_shader = 0;
  uint32_t declaration = 0;
  uint32_t vertex_format = 0;  // the vertex format code of SetFVF, 0 when a declaration is used
  uint32_t indices = 0;
  std::array<StreamBinding, kStreamCount> streams{};
  std::array<uint32_t, kSamplerCount> textures{};
  std::array<uint32_t, kRenderTargetCount> render_targets{};
  uint32_t depth_stencil = 0;
  Viewport viewport;
  std::array<uint32_t, kRenderStateCount> render_states{};
  std::array<std::array<uint32_t, 6>, kFetchConstantCount> fetch{};
  std::array<std::array<uint32_t, kSamplerStateCount>, kSamplerCount> sampler_states{};
  bool operator==(const BoundState&) const = default;
};

// The bound state seen as its 32-bit words in member order (every member is 32-bit words).
inline constexpr uint32_t kBoundStateWords =
    5 + 3 * kStreamCount + kSamplerCount + kRenderTargetCount + 1 + 6 + kRenderStateCount +
    6 * kFetchConstantCount + kSamplerStateCount * kSamplerCount;
static_assert(sizeof(BoundState) == 4 * kBoundStateWords, "the bound state has no padding");

// A word of the bound state that a draw changed.
struct StateChange {
  uint32_t word = 0;  // index of the word, below kBoundStateWords
  uint32_t value = 0;
  bool operator==(const StateChange&) const = default;
};

enum class ShaderBank : uint8_t { kVertex = 0, kPixel = 1 };

// The constant registers of one bank, four words (floats as their bits) a register.
using ConstantBits = std::array<std::array<uint32_t, 4>, kShaderConstantRegisters>;

// A run of registers of one bank whose values a flush found changed.
struct ConstantUpload {
  ShaderBank bank = ShaderBank::kVertex;
  uint16_t first = 0;  // first register
  uint16_t count = 0;  // registers
  uint32_t bits = 0;   // FrameLog::constant_bits [bits, bits + 4 * count) hold their words
  bool operator==(const ConstantUpload&) const = default;
};

enum class DrawKind : uint8_t {
  kVertices = 0,         // from the bound streams
  kIndexedVertices = 1,  // from the bound streams and indices
  kVerticesFromMemory = 2,
  kIndexedFromMemory = 3,
};

struct RecordedDraw {
  DrawKind kind = DrawKind::kVertices;
  uint32_t primitive = 0;
  int32_t base_vertex = 0;    // indexed draws: added to each index
  uint32_t start = 0;         // first vertex, or first index
  uint32_t count = 0;         // vertices, or indices
  uint32_t state_end = 0;     // FrameLog::state_changes [previous draw's end, state_end) apply
  uint32_t uploads_end = 0;   // FrameLog::uploads [previous draw's end, uploads_end) came before
  uint32_t vertex_bytes = 0;  // bytes of vertex data read (from the first read vertex)
  uint32_t index_bytes = 0;
  uint64_t vertex_hash = 0;  // of the vertex bytes read; 0 for no bytes
  uint64_t index_hash = 0;
  bool operator==(const RecordedDraw&) const = default;
};

struct ClearRect {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool operator==(const ClearRect&) const = default;
};

namespace clear {
inline constexpr uint32_t kTargets = 0x0F;  // colour of render targets 0..3
inline constexpr uint32_t kDepth = 0x10;
inline constexpr uint32_t kStencil = 0x20;
inline constexpr uint32_t kAll = 0x3F;
}  // namespace clear

struct RecordedClear {
  std::vector<ClearRect> rects;  // empty: the whole viewport
  uint32_t flags = 0;
  uint32_t color = 0;
  float depth = 0.0f;
  uint32_t stencil = 0;
  std::array<uint32_t, kRenderTargetCount> render_targets{};
  uint32_t depth_stencil = 0;
  bool operator==(const RecordedClear&) const = default;
};

namespace resolve {
// The source: 0..3 a colour target, 4 the depth-stencil surface.
inline constexpr uint32_t kSourceMask = 0x7;
inline constexpr uint32_t kDepthStencil = 4;
// Clear the source's tiles after the copy: colour with the clear colour, depth and stencil with
// the depth and stencil arguments.
inline constexpr uint32_t kClearColor = 0x100;
inline constexpr uint32_t kClearDepthStencil = 0x200;
}  // namespace resolve

struct RecordedResolve {
  uint32_t flags = 0;
  uint32_t source = 0;       // the surface read
  uint32_t destination = 0;  // the texture written (0: none)
  ClearRect rect;            // source rectangle
  uint32_t dest_x = 0, dest_y = 0;
  uint32_t level = 0;
  uint32_t slice = 0;
  uint64_t pixels_hash = 0;  // of the rows written into the destination
  bool operator==(const RecordedResolve&) const = default;
};

struct RecordedPresent {
  uint32_t frame = 0;        // the device's frame counter after the present
  uint64_t pixels_hash = 0;  // of the frame handed to the frame sink (0 when none is set)
  bool operator==(const RecordedPresent&) const = default;
};

enum class CommandKind : uint8_t { kDraw, kClear, kResolve, kPresent };

struct Command {
  CommandKind kind;
  uint32_t index;  // into the vector of that kind
  bool operator==(const Command&) const = default;
};

struct FrameLog {
  BoundState base_state;                         // the state of the first draw
  std::array<ConstantBits, 2> base_constants{};  // by bank, before the first upload
  std::vector<StateChange> state_changes;
  std::vector<ConstantUpload> uploads;
  std::vector<uint32_t> constant_bits;
  std::vector<RecordedDraw> draws;
  std::vector<RecordedClear> clears;
  std::vector<RecordedResolve> resolves;
  std::vector<RecordedPresent> presents;
  std::vector<Command> order;

  void Clear() {
    state_changes.clear();
    uploads.clear();
    constant_bits.clear();
    draws.clear();
    clears.clear();
    resolves.clear();
    presents.clear();
    order.clear();
  }
};

// The frame a present hands to the display: the resolved colour buffer, 32-bit ARGB pixels
// (0xAARRGGBB) row after row.
struct PresentedFrame {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t frame = 0;
  const uint32_t* pixels = nullptr;
};
using FrameSink = void (*)(const PresentedFrame& frame, void* user);

}  // namespace vdk::graphics
