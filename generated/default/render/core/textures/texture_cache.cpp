// Texture records and the texture cache: records found again by their descriptor, made, loaded
// and recorded in the allocation list under the current render channel; their small operations;
// the render channel setter and the texture archive word.
#include <vdk/guest/frame.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/memory/memory_api.h"
#include "render/core/core_api.h"
#include "render/core/core_records.h"
#include "render/core/textures/texture_records.h"
#include "render/resources/texture_lookup_api.h"
#include "render/spatial/spatial_records.h"
#include "resource/image/image_api.h"
#include "script/errors/errors_api.h"

namespace tavo::render::core {

namespace {

using resources::TextureRecord;
using TexturePtr = vdk::GuestPtr<TextureRecord>;

// Callers pass a guest word that receives a record address. GetOrCreateTexture turns a name into a
// descriptor and looks it up; only on a miss does it allocate a zeroed record, fill it through
// LoadTexture and list it under the current render channel, so that channel must be set first.
// Other routines here build records directly from given sizes, and the small helpers afterwards
// read or adjust one record's mip count, flags or pixel address.
constexpr uint32_t kTextureRecordBytes = sizeof(TextureRecord);

// A size doubled by the option byte, refused when a record's 16-bit field cannot hold it.
bool Doubled(uint32_t size, vdk::be_u16& current, vdk::be_u16& full) {
  // The size is widened to 32 bits, so the doubling cannot wrap before the test: 32,767 gives
  // 65,534 and passes, 32,768 gives 65,536 and is refused with both fields untouched.
  if (size * 2 > kMaxTextureSize) return false;
  current = static_cast<uint16_t>(size * 2);
  full = static_cast<uint16_t>(size * 2);
  return true;
}

}  // namespace

// The channel stays in force until the next call. RunTextureReleasePass also reads it, to choose
// whose textures the second pass drops.
void SetRenderMemoryChannel(uint8_t channel) {
  vdk::guest::Enter(kSetRenderMemoryChannel);
  *resources::kCurrentRenderChannel = channel;
}
VDK_GUEST_FUNCTION(kSetRenderMemoryChannel, SetRenderMemoryChannel);

// The result tells a hit from a miss, not success from failure: 0 means an existing record was
// found, 1 means a new one was attempted, even if the allocation or the load failed. A caller that
// needs to know must look at the cell.
uint32_t GetOrCreateTexture(vdk::GuestPtr<vdk::be_u32> cell, uint32_t /*ignored*/, uint32_t name,
                            uint32_t flags, uint32_t extra) {
  vdk::guest::Enter<"GetOrCreateTexture">();
  // The descriptor is built in guest stack memory because the lookup and the loader take guest
  // addresses; it is valid only until this function returns.
  vdk::guest::StackFrame frame(resources::kTextureNameBytes);
  const uint32_t descriptor = frame.locals();
  resources::BuildTextureDescriptor(descriptor, name);
  *cell = resources::FindLoadedTexture(descriptor);
  if (*cell != 0) return 0;
  AllocTextureRecord(cell);
  if (LoadTexture(cell, descriptor, flags, extra) != 0) resources::TrackRenderAllocation(*cell);
  return 1;
}

// Refills the record already in the cell, so its address stays the same for other holders. The
// descriptor must be ready-made, as no name is converted here, and the result is that of the load.
uint32_t ReloadTexture(vdk::GuestPtr<vdk::be_u32> cell, uint32_t /*ignored*/, uint32_t descriptor,
                       uint32_t flags, uint32_t extra) {
  vdk::guest::Enter<"ReloadTexture">();
  if (cell.address() == 0 || *cell == 0) return 0;
  const uint32_t loaded = LoadTexture(cell, descriptor, flags, extra);
  if (loaded != 0) resources::TrackRenderAllocation(*cell);
  return loaded;
}

uint32_t LoadTexture(vdk::GuestPtr<vdk::be_u32> cell, uint32_t descriptor, uint32_t flags,
                     uint32_t /*extra*/) {
  vdk::guest::Enter<"LoadTexture">();
  if (cell.address() == 0 || *cell == 0) return 0;
  const TexturePtr record(*cell);
  // This word goes in with the caller's flags and is read back after the file type lookup; the
  // tests below use the value read back.
  vdk::guest::StackLocal<vdk::be_u32> type_flags;
  *type_flags = flags;
  if (resources::GetTextureFileType(descriptor, type_flags.ptr()) == 0) return 0;
  const uint32_t typed = *type_flags;
  if ((typed & resources::kTextureFlagDds) != 0 && ReadDdsTexture(record, descriptor, typed) == 0)
    return 0;
  if ((typed & resources::kTextureFlagImageFile) != 0 &&
      ReadImageTextureInfo(record, descriptor, typed) == 0)
    return 0;
  // Squaring comes before the doublings, so they start from the copied height rather than the one
  // the reader stored.
  if ((typed & resources::kTextureFlagSquareRamp) != 0) {
    record->height = record->width;
    record->full_height = record->full_width;
  }
  const uint8_t usage = record->usage;
  if ((resources::kTextureDoubleWidth.Get(usage) || resources::kTextureDoubleHeight.Get(usage)) &&
      !kSettingsNoSizeDoubling.Get(kRendererSettings->texture_options)) {
    // Both size fields take twice the current width, so 256 becomes 512 in each. The height is
    // handled afterwards on its own; if it is refused, a width already doubled stays doubled.
    if (resources::kTextureDoubleWidth.Get(usage) &&
        !Doubled(record->width, record->width, record->full_width))
      return 0;
    if (resources::kTextureDoubleHeight.Get(usage) &&
        !Doubled(record->height, record->height, record->full_height))
      return 0;
  }
  return 1;
}

// The cell is written even when the allocation fails, so it then holds 0 and LoadTexture returns 0
// for it.
void AllocTextureRecord(vdk::GuestPtr<vdk::be_u32> cell) {
  vdk::guest::Enter<"AllocTextureRecord">();
  const uint32_t record = engine::memory::kEngineAlloc(kTextureRecordBytes, 0);
  if (record != 0) {
    vdk::crt::Memset(record, 0, kTextureRecordBytes);
    TexturePtr(record)->kind = resources::kTextureKindLoaded;
  }
  *cell = record;
}

// Height comes first here, while CreateNamedRenderTexture takes width first. The new record is not
// put in the allocation list.
uint32_t NewTextureRecord(uint32_t height, uint32_t width) {
  vdk::guest::Enter<"NewTextureRecord">();
  const uint32_t address = engine::memory::kEngineAlloc(kTextureRecordBytes, 1);
  if (address == 0) return 0;
  vdk::crt::Memset(address, 0, kTextureRecordBytes);
  const TexturePtr record(address);
  record->height = static_cast<uint16_t>(height);
  record->full_height = static_cast<uint16_t>(height);
  record->width = static_cast<uint16_t>(width);
  record->full_width = static_cast<uint16_t>(width);
  record->kind = resources::kTextureKindLoaded;
  return address;
}

// The engine's free takes the address of a word holding the block, hence the local copy. The
// caller's own copy of the address is not cleared.
void FreeTextureRecord(uint32_t record) {
  vdk::guest::Enter<"FreeTextureRecord">();
  vdk::guest::StackLocal<vdk::be_u32> block;
  *block = record;
  engine::memory::kEngineFree(block.ptr(), 1);
}

uint32_t CreateNamedRenderTexture(uint32_t name, uint32_t width, uint32_t height) {
  vdk::guest::Enter<"CreateNamedRenderTexture">();
  vdk::guest::StackLocal<vdk::be_u32> cell;
  AllocTextureRecord(cell.ptr());
  const uint32_t address = *cell;
  if (address == 0) return 0;
  const TexturePtr record(address);
  record->flags = resources::kTextureFlagNamedRender;
  record->usage = 0;
  record->kind = resources::kTextureKindNamedRender;
  // Reading at most one byte less than the field leaves room for the terminator.
  vdk::guest::WriteString(record.Field(&TextureRecord::name).address(),
                          vdk::guest::ReadString(name, resources::kTextureNameBytes - 1),
                          resources::kTextureNameBytes);
  // A count of 0 makes RecomputeMipCounts pass over this record.
  record->level_count = 0;
  record->width = static_cast<uint16_t>(width);
  record->full_width = static_cast<uint16_t>(width);
  record->height = static_cast<uint16_t>(height);
  record->full_height = static_cast<uint16_t>(height);
  resources::TrackRenderAllocation(address);
  return address;
}

void SetTexturePixelData(TexturePtr record, uint32_t address) {
  vdk::guest::Enter<"SetTexturePixelData">();
  record->pixel_data = address;
}

uint32_t GetTexturePixelData(TexturePtr record) {
  vdk::guest::Enter<"GetTexturePixelData">();
  return record->pixel_data;
}

// Judged by the alpha flag alone; the pixels are not examined.
uint32_t IsTextureOpaque(TexturePtr record) {
  vdk::guest::Enter<"IsTextureOpaque">();
  return (record->flags & resources::kTextureFlagAlpha) == 0 ? 1 : 0;
}

// The count is nonzero, so if the record is listed, a later mip recount replaces it with one
// computed from the size.
void SetTextureSingleMip(TexturePtr record) {
  vdk::guest::Enter<"SetTextureSingleMip">();
  record->level_count = 1;
}

uint32_t MipLevelsDownTo4(int32_t size) {
  vdk::guest::Enter<"MipLevelsDownTo4">();
  if (size > 8192) return 13;
  // Finds the k for which size lies above 2^k and at most 2^(k+1): 3 and 4 give 1, 256 gives 7,
  // 8192 gives 12. Sizes of 2 or less match nothing and give 0.
  for (uint32_t k = 1; k <= 12; ++k) {
    if (size > 2 && size <= (int32_t{1} << (k + 1))) return k;
  }
  return 0;
}

uint32_t IsPowerOfTwoSize(uint32_t size) {
  vdk::guest::Enter<"IsPowerOfTwoSize">();
  // Subtracting 1 flips the lowest set bit and those below it, so 64 & 63 is 0 but 96 & 95 is 64.
  // Zero would pass that test and is excluded separately.
  return size != 0 && size <= 8192 && (size & (size - 1)) == 0 ? 1 : 0;
}

void ComputeMipCount(TexturePtr record) {
  vdk::guest::Enter<"ComputeMipCount">();
  const int32_t height = record->height;
  const int32_t width = record->width;
  // A side below 2 leaves the old count in place.
  if (height < 2 || width < 2) return;
  const uint32_t a = MipLevelsDownTo4(width);
  const uint32_t b = MipLevelsDownTo4(height);
  // The larger side decides: 256 by 64 gives 7 and 5, so 8 levels.
  record->level_count = (a > b ? a : b) + 1;
}

void CheckTextureSizePow2(TexturePtr record) {
  vdk::guest::Enter<"CheckTextureSizePow2">();
  const uint32_t height = record->height;
  const uint32_t width = record->width;
  // Equal sides need only one test. 256 by 96 is reported, with the record's name passed along.
  const bool bad =
      IsPowerOfTwoSize(height) == 0 || (width != height && IsPowerOfTwoSize(width) == 0);
  if (!bad) return;
  script::errors::kRaiseError(kTextureErrorFatalBelow, *spatial::kSpatialModuleId, 0,
                              kTextureErrorSize, 0xFFFFFFFFu, 255, 255,
                              record.Field(&TextureRecord::name).address());
}

// Only forgets the archive word; CloseTextureArchive instead hands the word's address to the image
// code to close it.
void ClearTextureArchive() {
  vdk::guest::Enter(kClearTextureArchive);
  *kTextureArchive = 0;
}
VDK_GUEST_FUNCTION(kClearTextureArchive, ClearTextureArchive);

void CloseTextureArchive() {
  vdk::guest::Enter(kCloseTextureArchive);
  resource::image::CloseArchive(kTextureArchive);
}
VDK_GUEST_FUNCTION(kCloseTextureArchive, CloseTextureArchive);

}  // namespace tavo::render::core
