// Binding: textures, shaders, declarations, streams, indices, render targets, the viewport and
// shader constants. Bindings do not change reference counts (the game keeps its resources alive
// while they are bound); the getters of bound surfaces raise the count, as the game releases
// what they return.
#include <cstring>

#include <vdk/guest/pointer.h>
#include <vdk/guest/thread.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>

#include "device_host.h"

namespace vdk::graphics {

namespace {

HostDevice* Bindable(uint32_t device, const char* what) {
  HostDevice* host = FindDevice(device);
  if (host == nullptr) VDK_LOG_WARN(GraphicsLog(), "{} on {:08X}, no live device", what, device);
  return host;
}

// The texture's part of a fetch constant; the sampler's addressing, filters and walk flags stay.
constexpr uint32_t kSamplerWord0Bits =
    fetch::kAddressU.kMask | fetch::kAddressV.kMask | fetch::kAddressW.kMask;
void CopyTextureFetch(FetchConstant& slot, uint32_t texture) {
  std::array<uint32_t, 6> source{};
  const ResourceType type = TypeOf(texture);
  if (type != ResourceType::kNone && type <= ResourceType::kCubeTexture) {
    const GuestPtr<TextureHeader> header(texture);
    for (size_t i = 0; i < 6; ++i)
      source[i] = header->fetch.words[i];
  } else {
    source[0] = fetch::kKind.With(0, fetch::kKindTexture);
  }
  const uint32_t word0 = slot.words[0];
  slot.words[0] = (source[0] & ~kSamplerWord0Bits) | (word0 & kSamplerWord0Bits);
  slot.words[1] = source[1];
  slot.words[2] = source[2];
  const uint32_t filters =
      fetch::kMagFilter.kMask | fetch::kMinFilter.kMask | fetch::kMipFilter.kMask;
  slot.words[3] = (source[3] & ~filters) | (slot.words[3] & filters);
  const uint32_t walks = fetch::kWalkFlagA.kMask | fetch::kWalkFlagB.kMask;
  slot.words[4] = (source[4] & ~walks) | (slot.words[4] & walks);
  slot.words[5] = source[5];
}

// Kept out of line: the setters' common path carries no logging frame.
[[gnu::cold, gnu::noinline]] void RefuseConstants(uint32_t device, uint32_t start, uint32_t count) {
  VDK_LOG_WARN(GraphicsLog(), "Shader constants refused: device {:08X}, start {}, count {}", device,
               start, count);
}

// The pending bits of the groups of registers [start, start + count): bit 63 - first group down
// to bit 63 - last group.
inline uint64_t ConstantBits(uint32_t start, uint32_t count) {
  const uint32_t first = ConstantGroupOf(start);
  const uint32_t last = ConstantGroupOf(start + count - 1);
  return (~uint64_t{0} >> first) & (~uint64_t{0} << (63 - last));
}
inline void MarkConstants(be_u64& pending, uint32_t start, uint32_t count) {
  pending = pending | ConstantBits(start, count);
}

// The checked path: refusals (logged), and sources or records that are not simply at guest base +
// address (the physical view, or a range crossing an edge of guest memory).
[[gnu::noinline]] void SetConstantsChecked(uint32_t device, uint32_t start, uint32_t data,
                                           uint32_t count, ShaderBank bank) {
  HostDevice* host = FindDevice(device);
  if (host == nullptr || data == 0 || start >= kShaderConstantRegisters ||
      count > kShaderConstantRegisters - start) {
    RefuseConstants(device, start, count);
    return;
  }
  DeviceRecord& record = *RecordOf(*host);
  ShaderConstant* target =
      (bank == ShaderBank::kVertex ? record.vertex_constants : record.pixel_constants) + start;
  CopyFromGuest(reinterpret_cast<uint8_t*>(target), data, count * 16);
  MarkConstants(
      bank == ShaderBank::kVertex ? record.vertex_constant_pending : record.pixel_constant_pending,
      start, count);
}

// The common path makes no call and saves no registers: a live device whose record lies below
// the physical view, registers within the bank, and a source that lies below the physical view
// too (both then simply at guest base + address).
[[gnu::always_inline]] inline void SetConstants(uint32_t device, uint32_t start, uint32_t data,
                                                uint32_t count, ShaderBank bank) {
  if (count == 0) return;
  const HostDevice* host = FindDevice(device);
  if (host == nullptr || data == 0 || uint64_t{start} + count > kShaderConstantRegisters ||
      uint64_t{data} + 16 * uint64_t{count} > mem::kPhysicalViewStart ||
      device > mem::kPhysicalViewStart - sizeof(DeviceRecord)) [[unlikely]] {
    SetConstantsChecked(device, start, data, count, bank);
    return;
  }
  uint8_t* base = guest::Base();
  auto& record = *reinterpret_cast<DeviceRecord*>(base + device);
  ShaderConstant* target =
      (bank == ShaderBank::kVertex ? record.vertex_constants : record.pixel_constants) + start;
  // Both sides are guest byte order: the registers are copied as they are.
  // (Register by register: a fixed 16-byte copy beats a block copy for the usual few registers.)
  // The usual single register takes one 16-byte move and one bit.
  const uint8_t* source = base + data;
  uint64_t bits;
  if (count == 1) {
    std::memcpy(target, source, 16);
    bits = uint64_t{1} << (63 - ConstantGroupOf(start));
  } else {
    for (uint32_t r = 0; r < count; ++r)
      std::memcpy(target + r, source + 16 * r, 16);
    bits = ConstantBits(start, count);
  }
  be_u64& pending =
      bank == ShaderBank::kVertex ? record.vertex_constant_pending : record.pixel_constant_pending;
  pending = pending | bits;
}

uint32_t WriteBoundSurface(uint32_t surface, uint32_t out) {
  if (out == 0) return status::kInvalidCall;
  AddRef(surface);
  guest::At<be_u32>(out) = surface;
  return surface != 0 ? status::kOk : status::kNotAvailable;
}

}  // namespace

void SetTexture(uint32_t device, uint32_t sampler, uint32_t texture, uint32_t /*mask*/) {
  HostDevice* host = Bindable(device, "SetTexture");
  if (host == nullptr) return;
  if (sampler >= kSamplerCount) {
    VDK_LOG_WARN(GraphicsLog(), "SetTexture refused: sampler {}", sampler);
    return;
  }
  DeviceRecord& record = *RecordOf(*host);
  CopyTextureFetch(record.fetch[sampler], texture);
  MarkFetch(record, sampler);
  host->bound.textures[sampler] = texture;
  MarkBound(*host, host->bound.textures[sampler]);
}

uint32_t GetTexture(uint32_t device, uint32_t sampler) {
  HostDevice* host = FindDevice(device);
  return host != nullptr && sampler < kSamplerCount ? host->bound.textures[sampler] : 0;
}

void SetVertexShader(uint32_t device, uint32_t shader) {
  if (HostDevice* host = Bindable(device, "SetVertexShader")) {
    host->bound.vertex_shader = shader;
    MarkBound(*host, host->bound.vertex_shader);
  }
}

void SetPixelShader(uint32_t device, uint32_t shader) {
  if (HostDevice* host = Bindable(device, "SetPixelShader")) {
    host->bound.pixel_shader = shader;
    MarkBound(*host, host->bound.pixel_shader);
  }
}

void SetVertexDeclaration(uint32_t device, uint32_t declaration) {
  if (HostDevice* host = Bindable(device, "SetVertexDeclaration")) {
    host->bound.declaration = declaration;
    host->bound.vertex_format = 0;
    MarkBound(*host, host->bound.declaration);
    MarkBound(*host, host->bound.vertex_format);
  }
}

void SetVertexFormat(uint32_t device, uint32_t format) {
  if (HostDevice* host = Bindable(device, "SetVertexFormat")) {
    host->bound.vertex_format = format;
    host->bound.declaration = 0;
    MarkBound(*host, host->bound.declaration);
    MarkBound(*host, host->bound.vertex_format);
  }
}

void SetStreamSource(uint32_t device, uint32_t stream, uint32_t buffer, uint32_t offset,
                     uint32_t stride, uint32_t /*mask*/) {
  HostDevice* host = Bindable(device, "SetStreamSource");
  if (host == nullptr) return;
  if (stream >= kStreamCount) {
    VDK_LOG_WARN(GraphicsLog(), "SetStreamSource refused: stream {}", stream);
    return;
  }
  host->bound.streams[stream] = {buffer, offset, stride};
  const uint32_t bit = uint32_t{1} << stream;
  host->used_streams =
      buffer != 0 && stride != 0 ? host->used_streams | bit : host->used_streams & ~bit;
  MarkBound(*host, host->bound.streams[stream]);
}

void SetIndices(uint32_t device, uint32_t buffer) {
  if (HostDevice* host = Bindable(device, "SetIndices")) {
    host->bound.indices = buffer;
    MarkBound(*host, host->bound.indices);
  }
}

void SetRenderTarget(uint32_t device, uint32_t index, uint32_t surface) {
  HostDevice* host = Bindable(device, "SetRenderTarget");
  if (host == nullptr) return;
  if (index >= kRenderTargetCount || (surface != 0 && TypeOf(surface) != ResourceType::kSurface)) {
    VDK_LOG_WARN(GraphicsLog(), "SetRenderTarget refused: target {}, surface {:08X}", index,
                 surface);
    return;
  }
  host->bound.render_targets[index] = surface;
  MarkBound(*host, host->bound.render_targets[index]);
}

void SetDepthStencilSurface(uint32_t device, uint32_t surface) {
  HostDevice* host = Bindable(device, "SetDepthStencilSurface");
  if (host == nullptr) return;
  if (surface != 0 && TypeOf(surface) != ResourceType::kSurface) {
    VDK_LOG_WARN(GraphicsLog(), "SetDepthStencilSurface refused: surface {:08X}", surface);
    return;
  }
  host->bound.depth_stencil = surface;
  MarkBound(*host, host->bound.depth_stencil);
}

uint32_t GetRenderTarget(uint32_t device, uint32_t index, uint32_t out) {
  HostDevice* host = FindDevice(device);
  if (host == nullptr || index >= kRenderTargetCount) return status::kInvalidCall;
  return WriteBoundSurface(host->bound.render_targets[index], out);
}

uint32_t GetDepthStencilSurface(uint32_t device, uint32_t out) {
  HostDevice* host = FindDevice(device);
  if (host == nullptr) return status::kInvalidCall;
  return WriteBoundSurface(host->bound.depth_stencil, out);
}

void SetViewport(uint32_t device, uint32_t viewport) {
  HostDevice* host = Bindable(device, "SetViewport");
  if (host == nullptr || viewport == 0) return;
  const ViewportRecord& given = *GuestPtr<ViewportRecord>(viewport);
  DeviceRecord& record = *RecordOf(*host);
  record.viewport = given;
  host->bound.viewport = {given.x, given.y, given.width, given.height, given.min_z, given.max_z};
  MarkBound(*host, host->bound.viewport);
}

void GetViewport(uint32_t device, uint32_t viewport_out) {
  HostDevice* host = FindDevice(device);
  if (host == nullptr || viewport_out == 0) return;
  *GuestPtr<ViewportRecord>(viewport_out) = RecordOf(*host)->viewport;
}

void SetVertexShaderConstantF(uint32_t device, uint32_t start, uint32_t data, uint32_t count) {
  SetConstants(device, start, data, count, ShaderBank::kVertex);
}

void SetPixelShaderConstantF(uint32_t device, uint32_t start, uint32_t data, uint32_t count) {
  SetConstants(device, start, data, count, ShaderBank::kPixel);
}

}  // namespace vdk::graphics
