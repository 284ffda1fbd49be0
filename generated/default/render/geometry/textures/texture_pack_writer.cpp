// Writing texture packs: the pack of every texture in the allocation list (a development switch
// at start-up) and the dump of one memory channel's textures (a render parameter at level load).
// Both write the same two files (the data padded to 4096-byte blocks, and the descriptor of a
// count and 276-byte records), only on the writable drive, and never through a file that did not
// open.
#include <cstring>
#include <optional>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/path_mapper.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/graphics/texture_headers.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/textures/texture_pack_internal.h"
#include "render/geometry/textures/texture_pack_records.h"
#include "render/resources/allocation_list_records.h"
#include "render/resources/device_objects_records.h"
#include "render/resources/resources_records.h"

namespace tavo::render::geometry {

namespace {

using resources::kFreeAllocationMarker;
using resources::kRenderAllocationEntries;
using resources::kRenderAllocationList;
using TexturePtr = vdk::GuestPtr<resources::TextureRecord>;

constexpr char kWriteMode[] = "wb";
constexpr uint32_t kModeBytes = 8;

// The length test comes first so that the three indexed characters exist. Either case of the
// letter is accepted: for 'D' the second comparison works out to 'd'. A bare "D:" or a relative
// path fails.
bool StartsWithDrive(const std::string& path, char upper) {
  return path.size() >= 3 && (path[0] == upper || path[0] == upper - 'A' + 'a') && path[1] == ':' &&
         path[2] == '\\';
}

// WritePackFiles asks this once to count the textures and again to write them, so both passes must
// use the same test or the count at the head of the descriptor would differ from the records after
// it. Without a channel, each occupied entry with a resource qualifies.
bool Listed(uint32_t i, std::optional<uint32_t> channel) {
  const resources::RenderAllocationList& list = *kRenderAllocationList;
  if (list.channels[i] == kFreeAllocationMarker || list.resources[i] == 0) return false;
  return !channel || list.channels[i] == *channel;
}

// An empty write succeeds without touching the stream, which lets WriteTexture pass address 0 for
// a level that has no data.
bool WriteAll(uint32_t buffer, uint32_t size, uint32_t stream) {
  return size == 0 || vdk::files::Fwrite(buffer, 1, size, stream) == size;
}

// The stack frame of one texture's record and the layout query's outputs.
struct WriterLocals {
  // These fields live in guest memory because the stream and layout routines take guest addresses.
  // One instance serves a whole pack, so WriteTexture has to reset what it uses for each texture.
  TexturePackRecord record;
  vdk::Pad<12> unused_276;
  vdk::be_u32 base_size;
  vdk::be_u32 mip_size;
  vdk::be_u32 word;
  vdk::Pad<4> unused_300;
  // Zeros for padding, cleared once by WritePackFiles and only read afterwards. The filler is at
  // most 4095 bytes, so one block is enough.
  vdk::be_u8 filler[kPackBlockAlignment];
};

// A work word from the engine allocator's second channel, freed at the end of the scope.
class WorkWord {
 public:
  WorkWord() : frame_(sizeof(vdk::be_u32)) {
    // The address of the allocated word is kept in a guest stack cell, not just in a C++ member,
    // because the free routine is given a pointer to that cell.
    cell_ = frame_.locals();
    vdk::guest::At<vdk::be_u32>(cell_) = engine::memory::kEngineAlloc(4, 1);
    // The word starts at zero so that value() reads as "no data" when the layout query is skipped.
    if (address() != 0) vdk::guest::At<vdk::be_u32>(address()) = 0;
  }
  ~WorkWord() {
    if (address() != 0) engine::memory::kEngineFree(vdk::GuestPtr<vdk::be_u32>(cell_), 1);
  }
  uint32_t address() const { return vdk::guest::At<vdk::be_u32>(cell_); }
  // A failed allocation also reads as 0, so callers treat it like a level without data.
  uint32_t value() const {
    return address() != 0 ? vdk::guest::At<vdk::be_u32>(address()).get() : 0;
  }

 private:
  vdk::guest::StackFrame frame_;
  uint32_t cell_ = 0;
};

// One texture's record and data; offset moves past its padded block. False when a write failed.
bool WriteTexture(uint32_t record_address, uint32_t data, uint32_t descriptor, uint32_t& offset,
                  vdk::GuestPtr<WriterLocals> locals) {
  const TexturePtr texture(record_address);
  // The record takes its full size before the pack entry is made. BindTexture later computes the
  // layout it demands from width and height, so these must describe the data being written.
  texture->height = texture->full_height.get();
  texture->width = texture->full_width.get();
  const WorkWord base_data;
  const WorkWord mip_data;
  // The locals are shared by all textures of the pack; without this reset, a skipped query would
  // leave the previous texture's sizes here.
  locals->base_size = 0;
  locals->mip_size = 0;
  if (texture->texture != 0 && base_data.address() != 0 && mip_data.address() != 0) {
    vdk::graphics::GetTextureLayout(
        texture->texture, base_data.address(), vdk::guest::AddressOf(&locals->base_size), 0,
        mip_data.address(), vdk::guest::AddressOf(&locals->mip_size), 0, 0);
  }
  // A level without data (a header not pointed at memory) is written as empty.
  const uint32_t base_size = base_data.value() != 0 ? locals->base_size.get() : 0;
  // Sizes and addresses are judged together: a size is kept only when its address is non-zero, so
  // WriteAll is never asked to read from address 0.
  const uint32_t mip_size = mip_data.value() != 0 ? locals->mip_size.get() : 0;

  TexturePackRecord& record = locals->record;
  // Clearing the whole record keeps the tail of a longer previous name out of the file.
  std::memset(&record, 0, sizeof(record));
  record.base_size = base_size;
  record.base_offset = offset;
  record.mip_size = mip_size;
  // Mip data follows the base data directly, with filler only after both. With offset 8192, base
  // size 4096 and mip size 1000, mip_offset is 12288, 5096 bytes are used, 3096 bytes of filler
  // follow, and the next texture starts at 16384.
  record.mip_offset = offset + base_size;
  const std::string name = vdk::guest::ReadString(vdk::guest::AddressOf(&texture->name[0]),
                                                  resources::kTextureNameBytes);
  vdk::guest::WriteString(vdk::guest::AddressOf(&record.name[0]), name, kPackNameBytes);
  bool ok = WriteAll(vdk::guest::AddressOf(&record), sizeof(record), descriptor);
  // The write stands to the left of && so that it still runs after an earlier failure; swapping
  // the operands would skip it and shift the data that follows.
  ok = WriteAll(base_data.value(), base_size, data) && ok;
  ok = WriteAll(mip_data.value(), mip_size, data) && ok;
  const uint32_t used = base_size + mip_size;
  offset += used;
  if (used % kPackBlockAlignment != 0) {
    const uint32_t filler = kPackBlockAlignment - used % kPackBlockAlignment;
    ok = WriteAll(vdk::guest::AddressOf(&locals->filler[0]), filler, data) && ok;
    offset += filler;
  }
  // BindPack passes over records marked 1, so a later pack load does not bind this texture again.
  texture->loaded = 1;
  return ok;
}

}  // namespace

vdk::LogCategoryId TexturePackLog() {
  // The category is registered on the first call and the same id is returned from then on; the
  // loaders and the writer share it.
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("texture_pack");
  return id;
}

uint32_t OpenPackStream(const std::string& path, const char* mode) {
  // The longest accepted path has 259 characters, which leaves one byte of the buffer for the
  // terminator.
  if (path.size() >= kPackPathBytes) return 0;
  // One frame holds both strings: the path at its start and the mode right behind it, at byte 260.
  vdk::guest::StackFrame frame(kPackPathBytes + kModeBytes);
  vdk::guest::WriteString(frame.locals(), path, kPackPathBytes);
  vdk::guest::WriteString(frame.locals() + kPackPathBytes, mode, kModeBytes);
  return vdk::files::Fopen(frame.locals(), frame.locals() + kPackPathBytes);
}

std::optional<std::string> WritablePackPath(const std::string& name) {
  std::string path = name;
  // A name such as "D:\packs\a.tpd" becomes "z:\packs\a.tpd"; a name already on Z passes
  // unchanged, and any other drive is turned away by the next test.
  if (StartsWithDrive(path, 'D')) path[0] = 'z';
  if (!StartsWithDrive(path, 'Z')) return std::nullopt;
  const std::shared_ptr<vdk::files::PathMapper> mapper = vdk::files::FileSystem::Get().mapper();
  if (!mapper) return std::nullopt;
  const vdk::files::MapResult mapped = mapper->Map(path, vdk::files::Intent::kWrite);
  // The prefix alone does not decide: the mapper must also resolve the path to drive z and report
  // it as not read-only. The guest path is what is returned, since the stream is opened through
  // the guest file routines.
  if (!mapped.ok() || mapped.path.read_only || mapped.path.drive != "z") return std::nullopt;
  return path;
}

void WritePackFiles(const std::string& data_path, const std::string& descriptor_path,
                    std::optional<uint32_t> channel) {
  // Both names are settled before either file is opened, because opening with "wb" already creates
  // or empties a file.
  const std::optional<std::string> data_name = WritablePackPath(data_path);
  const std::optional<std::string> descriptor_name = WritablePackPath(descriptor_path);
  if (!data_name || !descriptor_name) {
    VDK_LOG_ERROR(TexturePackLog(), "pack \"{}\" not written: not a path on the writable drive",
                  data_path);
    return;
  }
  const uint32_t data = OpenPackStream(*data_name, kWriteMode);
  const uint32_t descriptor = data != 0 ? OpenPackStream(*descriptor_name, kWriteMode) : 0;
  if (data == 0 || descriptor == 0) {
    VDK_LOG_ERROR(TexturePackLog(), "pack \"{}\" not written: its files did not open", data_path);
    // Only the data stream can be open here, since the descriptor is tried after it.
    if (data != 0) vdk::files::Fclose(data);
    return;
  }
  vdk::guest::StackFrame frame(sizeof(WriterLocals));
  const vdk::GuestPtr<WriterLocals> locals(frame.locals());
  std::memset(&locals->filler[0], 0, kPackBlockAlignment);

  // The count precedes the records in the descriptor, so it takes a pass of its own before any
  // texture is written.
  uint32_t count = 0;
  for (uint32_t i = 0; i < kRenderAllocationEntries; ++i)
    count += Listed(i, channel);
  locals->word = count;
  bool ok = WriteAll(vdk::guest::AddressOf(&locals->word), 4, descriptor);
  // Running position in the data file. WriteTexture advances it by whole blocks, so each texture
  // starts on a multiple of 4096.
  uint32_t offset = 0;
  for (uint32_t i = 0; i < kRenderAllocationEntries; ++i) {
    if (!Listed(i, channel)) continue;
    ok = WriteTexture(kRenderAllocationList->resources[i], data, descriptor, offset, locals) && ok;
  }
  if (!ok) VDK_LOG_ERROR(TexturePackLog(), "pack \"{}\": a write failed", data_path);
  vdk::files::Fclose(data);
  vdk::files::Fclose(descriptor);
}

void ShowPackDataError() {
  engine::game::kShowFatalFileError(0);
}

// Also known as LoadExtraRendererData.
void WriteTexturePack(uint32_t base_name) {
  vdk::guest::Enter(kWriteTexturePack);
  if (base_name == 0) return;  // no path (the level data loader gave none): nothing to write
  const std::string base = vdk::guest::ReadString(base_name, kPackPathBytes);
  // The base name carries no suffix. With the four characters added it must still fit
  // OpenPackStream's limit, so the longest usable base has 255 characters.
  WritePackFiles(base + kPackDataSuffix, base + kPackDescriptorSuffix, std::nullopt);
}
VDK_GUEST_FUNCTION(kWriteTexturePack, WriteTexturePack);

// Also known as LoadRendererDataPath.
void DumpChannelTextures(uint32_t name, uint32_t channel) {
  vdk::guest::Enter(kDumpChannelTextures);
  if (name == 0) return;  // no path: nothing to write
  // The channel number is appended in decimal before the suffix: "Z:\dump" with channel 3 gives
  // "Z:\dump3.tpd" and "Z:\dump3.tpi".
  const std::string base = vdk::guest::ReadString(name, kPackPathBytes) + std::to_string(channel);
  WritePackFiles(base + kPackDataSuffix, base + kPackDescriptorSuffix, channel);
}
VDK_GUEST_FUNCTION(kDumpChannelTextures, DumpChannelTextures);

}  // namespace tavo::render::geometry
