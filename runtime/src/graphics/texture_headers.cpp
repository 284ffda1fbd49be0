// Headers the game allocates itself, filled and pointed at its data; the texture layout query.
#include <vdk/guest/pointer.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/gpu_address.h>
#include <vdkruntime/graphics/texture_headers.h>
#include <vdkruntime/graphics/textures.h>

#include "device_host.h"
#include "resource_memory.h"

namespace vdk::graphics {
namespace {

using detail::kPageMask;

// Fills resource headers in memory the caller supplies, then points them at their data in a second
// step. The Set functions store offsets, usually relative to a block not yet placed, and the
// Offset functions add the block's address to them. Because they add rather than replace, a second
// Offset call moves the header again. Textures keep page-aligned GPU addresses in fetch words 1
// (base) and 5 (mips), while buffers keep a plain address in their data field. The physical-data
// mark records whether a header points at real data, and GetTextureLayout reports addresses only
// when it is set.
constexpr uint32_t PageRound(uint32_t size) {
  return (size + kPageSize - 1) & kPageMask;
}

// The GPU address of a CPU address that a fetch constant can hold (physical, on a page).
std::optional<uint32_t> PageGpuAddress(uint32_t cpu) {
  // An address off a page boundary is refused rather than rounded, since the fetch word keeps
  // other bits below the page field.
  const std::optional<uint32_t> gpu = CpuToGpu(cpu);
  if (!gpu || (*gpu & ~kPageMask) != 0) return std::nullopt;
  return gpu;
}

// Adds to the page field of a fetch word, keeping its low 12 bits.
void AddToPage(be_u32& word, uint32_t gpu) {
  // Word 0x00105086 plus 0x00200000 gives 0x00305086: the page field moves and the low bits 0x086
  // stay.
  const uint32_t value = word;
  word = (((value & kPageMask) + gpu) & kPageMask) | (value & ~kPageMask);
}

// Logs the refusal itself, so callers simply return. Usage and pool are not checked.
bool BufferHeaderArguments(const char* what, uint32_t length, uint32_t buffer) {
  if (buffer != 0 && length != 0 && length <= kMaxBufferLength) return true;
  VDK_LOG_ERROR(GraphicsLog(), "{} header refused: length {} at {:08X}", what, length, buffer);
  return false;
}

// Shared by both buffer types, whose headers have the fields written here; the pool is left to the
// callers.
template <typename Header>
void FillBufferHeader(uint32_t buffer, ResourceType type, uint32_t length, uint32_t usage,
                      uint32_t base_offset) {
  InitResourceHeader(buffer, type, false, false);
  const GuestPtr<Header> header(buffer);
  header->data = base_offset;
  header->size = length;
  header->usage = usage;
  // base_offset may already be a full address, so the mark depends on whether the range is visible
  // to the GPU now.
  detail::MarkPhysicalData(buffer, GpuVisible(base_offset, length));
}

}  // namespace

// Returns the bytes the texture's data needs, or 0 when refused. Everything is checked before the
// header is touched, so a refusal leaves it as it was.
uint32_t SetTextureHeader(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                          uint32_t format, uint32_t pool, uint32_t base_offset, uint32_t mip_offset,
                          uint32_t pitch, uint32_t texture, uint32_t base_size_out,
                          uint32_t mip_size_out) {
  LayoutError error = LayoutError::kNone;
  const auto layout = ComputeTextureLayout({width, height, levels, format, pitch}, &error);
  const bool offsets_on_pages = (base_offset & ~kPageMask) == 0 &&
                                (mip_offset == kMipsFollowBase || (mip_offset & ~kPageMask) == 0);
  if (!layout || texture == 0 || !offsets_on_pages || usage > 0xFFFF || pool > 0xFFFF) {
    VDK_LOG_ERROR(GraphicsLog(),
                  "SetTextureHeader refused: {}x{}, {} levels, format {:08X}, pitch {}, offsets "
                  "{:08X} {:08X}, header {:08X} (layout error {})",
                  width, height, levels, format, pitch, base_offset, mip_offset, texture,
                  static_cast<int>(error));
    return 0;
  }
  // Mips begin on the next page after the base. With 4 KB pages a base of 0x1800 bytes puts them
  // at 0x2000, and 0x800 bytes of mips make the returned total 0x2800.
  const uint32_t mip_start = PageRound(layout->base_size);
  uint32_t mip_gpu = 0;
  // A one-level texture keeps 0 as its mip address, whatever mip_offset says.
  if (layout->levels > 1)
    mip_gpu = mip_offset == kMipsFollowBase ? base_offset + mip_start : mip_offset;
  InitResourceHeader(texture, ResourceType::kTexture, false, false);
  detail::FillTextureHeader(texture, *layout, usage, pool, base_offset, mip_gpu);
  // A base offset of 0 means the data has no place yet; the Offset functions set the mark later.
  detail::MarkPhysicalData(texture, base_offset != 0);
  if (base_size_out != 0) guest::At<be_u32>(base_size_out) = layout->base_size;
  if (mip_size_out != 0) guest::At<be_u32>(mip_size_out) = layout->mip_size;
  // Without mips the base size is returned as it is, not rounded up to a page.
  return layout->mip_size != 0 ? mip_start + layout->mip_size : layout->base_size;
}

// Moves base and mips by separate addresses. If the header was made with kMipsFollowBase, its mip
// field already includes the distance from the base, so data in one block takes the same address
// for both.
void OffsetBaseTextureAddress(uint32_t texture, uint32_t base, uint32_t mip) {
  const auto layout = LayoutOf(texture);
  const std::optional<uint32_t> base_gpu = PageGpuAddress(base);
  const bool has_mips = layout && layout->levels > 1;
  // For a texture without mips the 0 stands in as a valid address, so mip is ignored and cannot
  // cause a refusal.
  const std::optional<uint32_t> mip_gpu =
      has_mips ? PageGpuAddress(mip) : std::optional<uint32_t>{0};
  // Both addresses are checked before either word changes, so a refusal never leaves a header half
  // moved.
  if (!layout || !base_gpu || !mip_gpu) {
    VDK_LOG_ERROR(GraphicsLog(),
                  "OffsetBaseTextureAddress refused: header {:08X}, base {:08X}, mips {:08X} (a "
                  "texture's data lies in physical memory on 4 KB boundaries)",
                  texture, base, mip);
    return;
  }
  const GuestPtr<TextureHeader> header(texture);
  AddToPage(header->fetch.words[1], *base_gpu);
  if (has_mips) AddToPage(header->fetch.words[5], *mip_gpu);
  detail::MarkPhysicalData(texture, true);
}

void OffsetResourceAddress(uint32_t resource, uint32_t address) {
  switch (TypeOf(resource)) {
    case ResourceType::kTexture: {
      const auto layout = LayoutOf(resource);
      const std::optional<uint32_t> gpu = PageGpuAddress(address);
      // Leaving the switch leads to the shared refusal message at the end.
      if (!layout || !gpu) break;
      const GuestPtr<TextureHeader> header(resource);
      AddToPage(header->fetch.words[1], *gpu);
      // The same address is added to both fields, which keeps their distance: a mip field of
      // 0x2000 moved by 0x00400000 becomes 0x00402000.
      if (layout->levels > 1) AddToPage(header->fetch.words[5], *gpu);
      detail::MarkPhysicalData(resource, true);
      return;
    }
    case ResourceType::kVertexBuffer:
    case ResourceType::kIndexBuffer: {
      // Both buffer headers keep data and size at the same offsets.
      const GuestPtr<VertexBufferHeader> header(resource);
      // Buffers need no page boundary, and the address is added without conversion to a GPU
      // address.
      header->data = header->data + address;
      // Must follow the addition, because visibility is judged at the new address.
      detail::MarkPhysicalData(resource, GpuVisible(header->data, header->size));
      return;
    }
    default:
      break;
  }
  VDK_LOG_ERROR(GraphicsLog(), "OffsetResourceAddress refused: resource {:08X}, address {:08X}",
                resource, address);
}

void SetVertexBufferHeader(uint32_t length, uint32_t usage, uint32_t pool, uint32_t base_offset,
                           uint32_t buffer) {
  if (!BufferHeaderArguments("vertex buffer", length, buffer)) return;
  FillBufferHeader<VertexBufferHeader>(buffer, ResourceType::kVertexBuffer, length, usage,
                                       base_offset);
  GuestPtr<VertexBufferHeader>(buffer)->pool = pool;
}

void SetIndexBufferHeader(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                          uint32_t base_offset, uint32_t buffer) {
  // Checked before anything is written, so a bad format leaves the header untouched.
  if (format != index_format::k16Bit && format != index_format::k32Bit) {
    VDK_LOG_ERROR(GraphicsLog(), "index buffer header refused: index format {}", format);
    return;
  }
  if (!BufferHeaderArguments("index buffer", length, buffer)) return;
  FillBufferHeader<IndexBufferHeader>(buffer, ResourceType::kIndexBuffer, length, usage,
                                      base_offset);
  const GuestPtr<IndexBufferHeader> header(buffer);
  header->format = static_cast<uint16_t>(format);
  // Only the low 16 bits of the pool are kept.
  header->pool = static_cast<uint16_t>(pool);
}

// An output address of 0 means that the caller does not want that value.
uint32_t GetTextureLayout(uint32_t texture, uint32_t base_data_out, uint32_t base_size_out,
                          uint32_t /*base_regions_out*/, uint32_t mip_data_out,
                          uint32_t mip_size_out, uint32_t /*mip_regions_out*/,
                          uint32_t /*alignment*/) {
  const auto layout = LayoutOf(texture);
  if (!layout) {
    VDK_LOG_ERROR(GraphicsLog(), "GetTextureLayout refused: {:08X} is no texture", texture);
    return status::kInvalidCall;
  }
  const bool has_data = detail::HasPhysicalData(texture);
  const GuestPtr<TextureHeader> header(texture);
  // The mask drops the other bits of the fetch word before the conversion. The result is 0 when
  // there is one level or the header has not been pointed at data.
  const uint32_t mip_data =
      has_data && layout->levels > 1 ? GpuToCpu(header->fetch.words[5] & kPageMask) : 0;
  if (base_data_out != 0)
    guest::At<be_u32>(base_data_out) = has_data ? LevelAddress(texture, 0) : 0;
  if (base_size_out != 0) guest::At<be_u32>(base_size_out) = layout->base_size;
  if (mip_data_out != 0) guest::At<be_u32>(mip_data_out) = mip_data;
  if (mip_size_out != 0) guest::At<be_u32>(mip_size_out) = layout->mip_size;
  return status::kOk;
}

}  // namespace vdk::graphics
