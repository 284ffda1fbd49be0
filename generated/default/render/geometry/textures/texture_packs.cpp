// Loading texture packs: the data file read whole into a texture pool, the descriptor into a
// channel pool, then every texture record of the allocation list still waiting for its data
// bound, in list order, to the next descriptor record. Pack files are data: a descriptor record
// is used only when its count says it exists, it lies inside the descriptor, its base and mip
// data lie inside the data block (in 64 bits), on the block boundaries the GPU reads, and hold at
// least the bytes the texture's layout needs; a record that fails is used up and its texture
// left unloaded.
#include <algorithm>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/graphics/texture_headers.h>
#include <vdkruntime/graphics/texture_layout.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/handles.h>

#include "render/geometry/geometry_api.h"
#include "render/geometry/textures/texture_pack_internal.h"
#include "render/geometry/textures/texture_pack_records.h"
#include "render/resources/device_objects_records.h"
#include "render/resources/resources_records.h"
#include "resource/level/level_api.h"

namespace tavo::render::geometry {

namespace {

using resources::kFreeAllocationMarker;
using resources::kRenderAllocationEntries;
using resources::kRenderAllocationList;
using TexturePtr = vdk::GuestPtr<resources::TextureRecord>;

constexpr char kReadMode[] = "rb";
// The copy of a path whose first character becomes the writable drive's letter.
constexpr uint32_t kCopyPathBytes = 264;
constexpr uint32_t kTextureHeaderBytes = 52;

// What a loader hands to BindPack once both files are in memory. data and records are guest
// addresses of pool blocks, and the sizes count bytes actually read, so the checks made against
// them cover only filled memory.
struct PackBlock {
  uint32_t data;
  uint32_t data_size;
  uint32_t records;
  uint32_t records_bytes;  // the descriptor's bytes after its count
  uint32_t count;          // the descriptor's count
};

// The sum is widened because it can wrap in 32 bits: offset 0xFFFFF000 with size 0x2000 would
// become 0x1000 and seem to fit. A range ending exactly at data_size is inside.
bool InsideData(uint32_t offset, uint32_t size, uint32_t data_size) {
  return static_cast<uint64_t>(offset) + size <= data_size;
}

// Binds the texture to the record when the record describes data the texture can use.
void BindTexture(const TexturePtr texture, const TexturePackRecord& record, const PackBlock& pack) {
  const uint32_t base_size = record.base_size;
  const uint32_t base_offset = record.base_offset;
  const uint32_t mip_size = record.mip_size;
  const uint32_t mip_offset = record.mip_offset;
  // The format comes from the texture record, since the descriptor carries none. The same value
  // serves the layout check and the header, which must agree.
  const uint32_t format = texture->format == kPackFormatDxt1Code ? vdk::graphics::kFormatDxt1Linear
                                                                 : vdk::graphics::kFormatDxt5Linear;
  vdk::graphics::LayoutRequest request;
  request.width = texture->width;
  request.height = texture->height;
  request.levels = texture->level_count;
  request.format = format;
  const std::optional<vdk::graphics::TextureLayout> layout =
      vdk::graphics::ComputeTextureLayout(request);
  // The tests below form a chain in which the first failure names the reason. The missing layout
  // has to be tested first because the later branches dereference it.
  const char* refusal = nullptr;
  if (!layout) {
    refusal = "no texture of its size and levels";
  } else if (!InsideData(base_offset, base_size, pack.data_size) ||
             (mip_size != 0 && !InsideData(mip_offset, mip_size, pack.data_size))) {
    refusal = "data outside the pack";
  } else if (base_size < layout->base_size || mip_size < layout->mip_size) {
    // A record without mips is caught here when the texture's levels need them: its mip_size of 0
    // is below the layout's.
    refusal = "less data than its layout needs";
  } else if ((pack.data + base_offset) % kPackBlockAlignment != 0 ||
             (layout->mip_size != 0 && (pack.data + mip_offset) % kPackBlockAlignment != 0)) {
    // Absolute addresses are tested, not file offsets, so the block's own address counts too. The
    // mip address matters only when the layout has mip data.
    refusal = "data off a block boundary";
  }
  // A refusal leaves the texture record untouched, so its loaded mark stays unset.
  if (refusal != nullptr) {
    VDK_LOG_ERROR(TexturePackLog(), "pack texture \"{}\" not bound: {}",
                  vdk::guest::ReadString(vdk::guest::AddressOf(&texture->name[0]),
                                         resources::kTextureNameBytes),
                  refusal);
    return;
  }
  // The header is a separate heap block. It is freed here if it cannot be filled in; otherwise the
  // texture record keeps its address.
  const uint32_t header = vdk::crt::Malloc(kTextureHeaderBytes);
  if (header == 0) return;
  if (vdk::graphics::SetTextureHeader(texture->width, texture->height, texture->level_count, 0,
                                      format, 0, 0, 0, 0, header, 0, 0) == 0) {
    vdk::crt::Free(header);
    return;
  }
  // The header was built without data addresses and is now pointed into the pool block. The pixels
  // are not copied, so the block must stay in place for as long as the texture is used.
  vdk::graphics::OffsetBaseTextureAddress(header, pack.data + base_offset, pack.data + mip_offset);
  // The record is changed only once the header is complete, so a failure above never leaves it
  // half bound.
  texture->texture = header;
  texture->loaded = 1;
}

// The listed records of the channels the filter accepts that are not loaded yet, each with the
// next descriptor record, while records remain.
template <typename Filter>
void BindPack(const PackBlock& pack, Filter accepts) {
  // The division drops a partial record at the end. A descriptor with 1380 bytes after its count
  // holds 1380 / 276 = 5 records; if it counts 10, only 5 are used and the mismatch is logged.
  const uint32_t present = pack.records_bytes / sizeof(TexturePackRecord);
  const uint32_t usable = std::min(pack.count, present);
  if (pack.count > present)
    VDK_LOG_ERROR(TexturePackLog(), "pack descriptor counts {} records and holds {}", pack.count,
                  present);
  const resources::RenderAllocationList& list = *kRenderAllocationList;
  uint32_t next = 0;
  for (uint32_t i = 0; i < kRenderAllocationEntries && next < usable; ++i) {
    if (list.channels[i] == kFreeAllocationMarker || list.resources[i] == 0) continue;
    if (!accepts(list.channels[i].get())) continue;
    const TexturePtr texture(list.resources[i]);
    // A loaded texture takes no descriptor record. With A loaded and B and C waiting, record 0
    // goes to B and record 1 to C: pairing is by position alone, and the names in the records are
    // not compared.
    if (texture->loaded == 1) continue;
    const vdk::GuestPtr<TexturePackRecord> record(pack.records + next * sizeof(TexturePackRecord));
    // Advancing before the bind means that a refused record is still consumed, so the textures
    // after it keep their own records.
    ++next;
    BindTexture(texture, *record, pack);
  }
}

// The last four characters are replaced whatever they are, so "level.tpd" gives "level.tpi". The
// name must have at least four characters; both loaders check this before calling.
std::string DescriptorName(const std::string& data_name) {
  return data_name.substr(0, data_name.size() - kPackSuffixLength) + kPackDescriptorSuffix;
}

// The console file routines' side of LoadTexturePack: one open file and what was read.
struct OpenedFile {
  // The struct has no destructor, so each path out of a load has to call Close. The default is the
  // invalid handle, which makes an unopened file harmless to close.
  uint32_t handle = vdk::kernel::kInvalidHandleValue;
  uint32_t size = 0;
  bool copy = false;
  bool valid() const { return handle != vdk::kernel::kInvalidHandleValue; }
  void Close() {
    if (valid()) vdk::kernel::CloseHandle(handle);
    // Forgetting the handle makes a second Close do nothing.
    handle = vdk::kernel::kInvalidHandleValue;
  }
};

// Output words in guest memory for the file routines: OpenForRead uses the first two, ReadInto the
// last.
struct FileWords {
  vdk::be_u32 handle;
  vdk::be_u32 size;
  vdk::be_u32 bytes_read;
};

OpenedFile OpenForRead(uint32_t path, uint32_t prefer_copy) {
  vdk::guest::StackFrame frame(sizeof(FileWords));
  const vdk::GuestPtr<FileWords> words(frame.locals());
  // OpenFileForRead stores a size only when a file opened, so this supplies the 0 for a failed
  // open.
  words->size = 0;
  OpenedFile file;
  file.copy = OpenFileForRead(path, vdk::guest::AddressOf(&words->handle),
                              vdk::guest::AddressOf(&words->size), prefer_copy) != 0;
  file.handle = words->handle;
  file.size = words->size;
  return file;
}

uint32_t ReadInto(const OpenedFile& file, uint32_t buffer, uint32_t length) {
  vdk::guest::StackFrame frame(sizeof(FileWords));
  const vdk::GuestPtr<FileWords> words(frame.locals());
  // The result of ReadFile is not examined; a read that stores no count comes back as 0 bytes, and
  // callers compare the returned count with what they asked for.
  words->bytes_read = 0;
  vdk::files::ReadFile(file.handle, buffer, length,
                       vdk::GuestPtr<vdk::be_u32>(vdk::guest::AddressOf(&words->bytes_read)),
                       vdk::GuestPtr<vdk::files::Overlapped>());
  return words->bytes_read;
}

// A guest copy of host text for the routines that take a path.
class GuestText {
 public:
  explicit GuestText(const std::string& text) : frame_(kCopyPathBytes) {
    vdk::guest::WriteString(frame_.locals(), text, kCopyPathBytes);
  }
  // The address is good only while this object lives, so callers keep it in a named variable until
  // the last use of the path.
  uint32_t address() const { return frame_.locals(); }

 private:
  vdk::guest::StackFrame frame_;
};

// The end of a failed load: both files closed, pool 0 of both sets emptied as far as the load
// took them.
void Abandon(OpenedFile& data, OpenedFile& descriptor, bool reset_texture, bool reset_system) {
  data.Close();
  descriptor.Close();
  // The flags follow how far the load got: the texture pool is reset once the data block has been
  // taken, the channel pool only once the descriptor block has been taken as well.
  if (reset_texture) ResetTexturePool(0);
  if (reset_system) ResetChannelPool(0);
}

// Measures by seeking to the end, then returns to the start so that the caller can read from the
// first byte. Failure is negative, which callers must test before converting to unsigned.
int32_t StreamSize(uint32_t stream) {
  if (vdk::files::Fseek(stream, 0, vdk::files::kSeekEnd) != 0) return -1;
  const int32_t size = vdk::files::Ftell(stream);
  if (vdk::files::Fseek(stream, 0, vdk::files::kSeekSet) != 0) return -1;
  return size;
}

}  // namespace

uint32_t OpenFileForRead(uint32_t path, uint32_t handle_out, uint32_t size_out,
                         uint32_t prefer_copy) {
  vdk::guest::Enter<"OpenFileForRead">();
  const auto open = [](uint32_t name) {
    return vdk::files::CreateFileA(name, vdk::files::kGenericRead, vdk::files::kFileShareRead, 0,
                                   vdk::files::kOpenExisting, vdk::files::kFileFlagSequentialScan,
                                   0);
  };
  // The function result says which file was opened: 1 for the copy on Z, 0 for the named path or
  // for none. Whether anything opened at all shows only in handle_out.
  uint32_t handle = vdk::kernel::kInvalidHandleValue;
  uint32_t copied = 0;
  if (prefer_copy != 0) {
    std::string copy = vdk::guest::ReadString(path, kCopyPathBytes);
    // A path too long for the copy has no copy.
    if (!copy.empty() && copy.size() < kCopyPathBytes) {
      // Only the drive letter changes: "D:\a.tpd" is looked for as "Z:\a.tpd".
      copy[0] = 'Z';
      const GuestText name(copy);
      handle = open(name.address());
      copied = handle != vdk::kernel::kInvalidHandleValue ? 1 : 0;
    }
  }
  // Reached with an invalid handle both when no copy was wanted and when the copy did not open, so
  // a missing copy falls back to the named path.
  if (handle == vdk::kernel::kInvalidHandleValue) handle = open(path);
  vdk::guest::At<vdk::be_u32>(handle_out) = handle;
  if (handle != vdk::kernel::kInvalidHandleValue)
    vdk::guest::At<vdk::be_u32>(size_out) =
        vdk::files::GetFileSize(handle, vdk::GuestPtr<vdk::be_u32>());
  return copied;
}

void LoadTexturePack(uint32_t data_path, uint32_t prefer_copy) {
  vdk::guest::Enter<"LoadTexturePack">();
  const std::string path = vdk::guest::ReadString(data_path, kPackPathBytes);
  // The name must hold a suffix for DescriptorName to replace, and must be shorter than the read
  // limit; a name that reaches the limit may have been cut off.
  if (path.size() >= kPackPathBytes || path.size() < kPackSuffixLength) {
    ShowPackDataError();
    return;
  }
  OpenedFile data = OpenForRead(data_path, prefer_copy);
  OpenedFile descriptor;
  if (!data.valid()) {
    ShowPackDataError();
    return;
  }
  // The data block is taken from pool 0 before the descriptor is opened, so failures from here on
  // must also reset that texture pool.
  const uint32_t block = AllocFromTexturePool(data.size, 0);
  if (block == 0) {
    Abandon(data, descriptor, false, false);
    ShowPackDataError();
    return;
  }
  const GuestText descriptor_name(DescriptorName(path));
  descriptor = OpenForRead(descriptor_name.address(), prefer_copy);
  if (!descriptor.valid()) {
    Abandon(data, descriptor, true, false);
    ShowPackDataError();
    return;
  }
  const uint32_t records = AllocFromChannelPool(descriptor.size, 0);
  if (records == 0) {
    Abandon(data, descriptor, true, false);
    ShowPackDataError();
    return;
  }
  const uint32_t data_read = ReadInto(data, block, data.size);
  // Only a copy is compared with the recorded checksum. The sum covers the bytes actually read.
  if (data.copy && resource::level::ComputeAdditiveChecksum(block, data_read) !=
                       resource::level::LookupFileChecksum(data_path)) {
    Abandon(data, descriptor, true, true);
    // Abandon has closed the handles and emptied the pools first, so the file is no longer held
    // open here and the retry allocates afresh.
    resource::level::DeleteFileOnWritableDrive(data_path);
    // Without a preferred copy, OpenFileForRead returns 0 and the copy flag stays false, so the
    // nested call cannot come back here: there is at most one retry.
    LoadTexturePack(data_path, 0);
    return;
  }
  // A descriptor without its count cannot be read.
  if (data_read != data.size || descriptor.size < 4) {
    Abandon(data, descriptor, true, true);
    ShowPackDataError();
    return;
  }
  // The count is read into the start of the records block and taken out at once, because the next
  // read overwrites it. The records then begin at the block's first byte, where BindPack expects
  // them.
  ReadInto(descriptor, records, 4);
  const uint32_t count = vdk::guest::At<vdk::be_u32>(records);
  const uint32_t records_read = ReadInto(descriptor, records, descriptor.size - 4);
  // The count is no longer in the buffer, so it is added to the sum of the records before the
  // comparison.
  if (descriptor.copy && count + resource::level::ComputeAdditiveChecksum(records, records_read) !=
                             resource::level::LookupFileChecksum(descriptor_name.address())) {
    Abandon(data, descriptor, true, true);
    resource::level::DeleteFileOnWritableDrive(descriptor_name.address());
    LoadTexturePack(data_path, 0);
    return;
  }
  if (records_read != descriptor.size - 4) {
    Abandon(data, descriptor, true, true);
    ShowPackDataError();
    return;
  }
  // This load serves all channels, so the filter accepts any listed texture that is still waiting.
  BindPack({block, data_read, records, records_read, count}, [](uint32_t) { return true; });
  // The files can be closed, but the data block stays allocated because the bound headers point
  // into it.
  data.Close();
  descriptor.Close();
}

void LoadTexturePackForChannel(uint32_t data_path, uint32_t channel) {
  vdk::guest::Enter<"LoadTexturePackForChannel">();
  const bool shared = channel < 2;
  // Channels 0 and 1 share one pack, so once it is bound a call for either returns before opening
  // anything.
  if (shared && kTexturePoolWords->shared_pack_loaded != 0) return;
  // Two channels share a pool: 2 and 3 give pool 1, 6 and 7 give pool 3. Channel 8 gives 4 and is
  // refused below.
  const uint32_t pool = channel / 2;
  const std::string path = vdk::guest::ReadString(data_path, kPackPathBytes);
  if (pool >= kPoolCount || path.size() >= kPackPathBytes || path.size() < kPackSuffixLength) {
    VDK_LOG_ERROR(TexturePackLog(), "pack \"{}\" of channel {} refused", path, channel);
    return;
  }
  // Both start at 0 so that fail closes just the streams that opened, wherever it is called.
  uint32_t data = 0;
  uint32_t descriptor = 0;
  const auto fail = [&] {
    if (data != 0) vdk::files::Fclose(data);
    if (descriptor != 0) vdk::files::Fclose(descriptor);
    ShowPackDataError();
  };
  data = OpenPackStream(path, kReadMode);
  descriptor = OpenPackStream(DescriptorName(path), kReadMode);
  if (data == 0) return fail();
  const int32_t data_size = StreamSize(data);
  // A negative size must not reach the allocator as a huge unsigned number; it yields block 0 and
  // takes the same failure path as a full pool.
  const uint32_t block = data_size >= 0 ? AllocFromTexturePool(data_size, pool) : 0;
  if (block == 0) return fail();
  const uint32_t size = static_cast<uint32_t>(data_size);
  if (vdk::files::Fread(block, 1, size, data) != size) return fail();
  if (descriptor == 0) return fail();
  const int32_t descriptor_size = StreamSize(descriptor);
  // A descriptor shorter than its four-byte count gets no block and fails.
  const uint32_t records = descriptor_size >= 4 ? AllocFromChannelPool(descriptor_size, pool) : 0;
  if (records == 0) return fail();
  const uint32_t records_bytes = static_cast<uint32_t>(descriptor_size) - 4;
  if (vdk::files::Fread(records, 1, 4, descriptor) != 4) return fail();
  const uint32_t count = vdk::guest::At<vdk::be_u32>(records);
  // The request is for the whole file size, but four bytes are already consumed, so a complete
  // read returns records_bytes. A 1384-byte file yields 4, then 1380 bytes, which is five records.
  if (vdk::files::Fread(records, 1, descriptor_size, descriptor) != records_bytes) return fail();
  // The shared pack binds textures of both channels 0 and 1. Any other pack binds its own channel
  // only: one for channel 5 leaves channel 4 alone, although both use pool 2.
  BindPack({block, size, records, records_bytes, count},
           [&](uint32_t listed) { return shared ? listed < 2 : listed == channel; });
  vdk::files::Fclose(data);
  vdk::files::Fclose(descriptor);
  // Set only after binding, so a load that failed earlier can be tried again.
  if (shared) kTexturePoolWords->shared_pack_loaded = 1;
}

int32_t PackQueryStub() {
  vdk::guest::Enter<"PackQueryStub">();
  return -1;
}

}  // namespace tavo::render::geometry
