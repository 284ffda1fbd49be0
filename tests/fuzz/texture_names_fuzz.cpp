// Texture names as level data and mods give them: any bytes as the name, the game path and the
// names of listed records, reduced to descriptors into buffers of any room, typed by extension in
// a buffer of their exact size, looked up among the listed records and copied into and out of a
// record. No write may leave its block (the checking heap's red zones); every descriptor fits its
// room and is lower case with backslashes; a lookup returns a listed record or 0.
#include <cstdint>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "frontend/movie/movie_api.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "render/resources/allocation_list_records.h"
#include "render/resources/device_objects_api.h"
#include "render/resources/texture_lookup_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace resources = tavo::render::resources;

constexpr uint32_t kRecordBytes = 336;
constexpr uint32_t kRecordCount = 6;

uint32_t g_data_path = 0;
uint32_t g_alt_mode = 0;
uint32_t DataPath() { return g_data_path; }
uint32_t AltChannelMode() { return g_alt_mode; }

class TextureNamesWorld {
 public:
  TextureNamesWorld() {
    vdk::runtime::WriteFunctionTable(world_.base(), tavo::frontend::movie::kGetDataPathBuffer.kAddress,
                                     vdk::guest::HostFunction<&DataPath>());
    vdk::runtime::WriteFunctionTable(world_.base(), tavo::engine::game::kGetAltChannelMode.kAddress,
                                     vdk::guest::HostFunction<&AltChannelMode>());
  }

  void Run(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    // The first byte: the descriptor's room and the channel mode; then texts cut at zero bytes.
    const uint32_t control = size > 0 ? data[0] : 0;
    g_alt_mode = control & 1;
    std::vector<std::string> texts;
    for (size_t at = size > 0 ? 1 : 0; at <= size && texts.size() < 2 + kRecordCount;) {
      const size_t end = bytes.find('\0', at);
      texts.push_back(bytes.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    while (texts.size() < 2)
      texts.emplace_back();
    std::vector<uint32_t> blocks;
    const auto text_block = [&](const std::string& text) {
      const uint32_t block = heap.Allocate(static_cast<uint32_t>(text.size()) + 1);
      FuzzCheck(block != 0, "a text block");
      vdk::guest::WriteString(block, text, text.size() + 1);
      blocks.push_back(block);
      return block;
    };
    g_data_path = text_block(texts[0].substr(0, 300));
    const uint32_t name = text_block(texts[1]);

    // The descriptor, into a room of 1 to 512 bytes.
    const uint32_t room = 1 + ((control >> 1) * 4 % 512);
    const uint32_t descriptor = heap.Allocate(room);
    blocks.push_back(descriptor);
    resources::BuildTextureDescriptor(descriptor, name, room);
    const std::string written = vdk::guest::ReadString(descriptor, room);
    FuzzCheck(written.size() < room, "the descriptor is terminated inside its room");
    for (const char c : written)
      FuzzCheck(c != '/' && !(c >= 'A' && c <= 'Z'), "the descriptor is lowered, with backslashes");
    tavo::fuzz::HeapChecks::AfterStep(heap);

    // The file type, in the name's own block.
    const uint32_t flags = heap.AllocateZeroed(1, 4);
    blocks.push_back(flags);
    const uint32_t typed = resources::GetTextureFileType(name, vdk::GuestPtr<vdk::be_u32>(flags));
    const uint32_t bits = vdk::guest::At<vdk::be_u32>(flags);
    FuzzCheck(typed == 0 ? bits == 0 : (bits == 0x1000 || bits == 0x4000 || bits == 0x8000),
              "one type bit for a typed name, none otherwise");
    tavo::fuzz::HeapChecks::AfterStep(heap);

    // Records named by the further texts under channels 0, 2, 4 and 6, then the lookup.
    resources::ResetRenderAllocationList();
    std::vector<uint32_t> records;
    for (size_t i = 2; i < texts.size(); ++i) {
      const uint32_t record = heap.AllocateZeroed(1, kRecordBytes);
      FuzzCheck(record != 0, "a record");
      blocks.push_back(record);
      records.push_back(record);
      resources::SetTextureName(resources::TexturePtr(record), text_block(texts[i]));
      *resources::kCurrentRenderChannel = static_cast<uint32_t>(2 * (i % 4));
      resources::TrackRenderAllocation(record);
    }
    const uint32_t found = resources::FindLoadedTexture(descriptor);
    const uint32_t found_by_name = resources::FindLoadedTexture(name);
    for (const uint32_t result : {found, found_by_name}) {
      if (result == 0) continue;
      const uint32_t index = resources::FindTrackedResourceIndex(result);
      FuzzCheck(index < resources::kRenderAllocationEntries, "a lookup returns a listed record");
      const uint32_t channel = resources::kRenderAllocationList->channels[index];
      FuzzCheck(channel != (g_alt_mode == 1 ? 6u : 4u), "never a record of phase 2's channel");
    }
    // The name copied out of a record into a room of a record's name.
    if (!records.empty()) {
      const uint32_t out = heap.Allocate(resources::kTextureNameBytes);
      blocks.push_back(out);
      resources::GetTextureName(resources::TexturePtr(records.front()), out);
    }
    tavo::fuzz::HeapChecks::AfterStep(heap);

    resources::ResetRenderAllocationList();
    for (const uint32_t block : blocks)
      heap.Free(block);
    g_data_path = 0;
    checks_.AfterRun(heap);
  }

 private:
  tavo::fuzz::GuestFuzzWorld world_;
  tavo::fuzz::HeapChecks checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TextureNamesWorld world;
  world.Run(data, size);
  return 0;
}
