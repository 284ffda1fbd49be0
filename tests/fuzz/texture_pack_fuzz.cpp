// Texture packs as the data set holds them: a data file and a descriptor of any bytes (count,
// sizes, offsets, names), loaded through both loaders (the checked copy on the writable drive,
// or the read-only drive's pack) onto texture records of the input's sizes, formats, levels and
// channels. No binding may point a texture outside its pack's data, no walk may leave the
// descriptor; the run frees every texture header and checks the heap.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "frontend/movie/movie_api.h"
#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/textures/texture_pack_records.h"
#include "render/resources/allocation_list_records.h"
#include "render/resources/device_objects_records.h"
#include "render/resources/resources_records.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace geometry = tavo::render::geometry;
namespace resources = tavo::render::resources;

constexpr uint32_t kTextures = 8;
constexpr uint32_t kStrings = 0x82650000;
constexpr uint32_t kRootPath = 0x82651000;

class TexturePackWorld {
 public:
  TexturePackWorld() : guest_(16, 80), folder_("tavo_texture_pack_fuzz_") {
    vdk::runtime::WriteFunctionTable(guest_.base(),
                                     tavo::engine::game::kShowFatalFileError.kAddress,
                                     vdk::guest::HostFunction<&FatalError>());
    // The data-root path that chooses a checksum list (none is loaded: a copy never checks out).
    vdk::runtime::WriteFunctionTable(guest_.base(),
                                     tavo::frontend::movie::kGetDataPathBuffer.kAddress,
                                     vdk::guest::HostFunction<&RootPath>());
    vdk::guest::WriteString(kRootPath, "game:\\release", 64);
    std::filesystem::create_directories(folder_.path() / "game" / "packs");
    vdk::files::DataRoots roots;
    roots.game_data = folder_.path() / "game";
    roots.cache = folder_.path() / "cache";
    vdk::files::FileSystem::Get().Configure(roots);
    FuzzCheck(vdk::files::FileSystem::Get().MountUtilityDrive() == 0, "utility drive");
    std::filesystem::create_directories(folder_.path() / "cache" / "utility" / "packs");
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    for (uint32_t i = 0; i < kTextures; ++i)
      records_[i] = heap.AllocateZeroed(1, sizeof(resources::TextureRecord));
  }

  // Input: 4 bytes per texture (width and height in 16-pixel steps, levels and format, channel
  // and loaded), a byte of loader choices, the descriptor's length (2 bytes), the descriptor, and
  // the rest the data file.
  void Run(const uint8_t* data, size_t size) {
    constexpr size_t kHead = 4 * kTextures + 3;
    if (size < kHead) return;
    resources::RenderAllocationList& list = *resources::kRenderAllocationList;
    for (uint32_t i = 0; i < resources::kRenderAllocationEntries; ++i) {
      list.channels[i] = resources::kFreeAllocationMarker;
      list.resources[i] = 0;
    }
    for (uint32_t i = 0; i < kTextures; ++i) {
      const uint8_t* b = data + 4 * i;
      const vdk::GuestPtr<resources::TextureRecord> t(records_[i]);
      t->format = (b[2] & 0x80) != 0 ? 888 : 8888;
      t->width = static_cast<uint16_t>((b[0] & 0x0F) * 16 + (b[0] >> 4));
      t->height = static_cast<uint16_t>((b[1] & 0x0F) * 16 + (b[1] >> 4));
      t->level_count = b[2] & 0x0F;
      t->loaded = (b[3] & 0x80) != 0 ? 1 : 0;
      t->texture = 0;
      vdk::guest::WriteString(vdk::guest::AddressOf(&t->name[0]), "t" + std::to_string(i), 8);
      list.channels[i * 3] = b[3] & 0x07;
      list.resources[i * 3] = records_[i];
    }
    const uint8_t choice = data[4 * kTextures];
    const size_t descriptor_size =
        std::min<size_t>(size - kHead, data[4 * kTextures + 1] << 8 | data[4 * kTextures + 2]);
    const std::string descriptor(reinterpret_cast<const char*>(data + kHead), descriptor_size);
    const std::string pack(reinterpret_cast<const char*>(data + kHead + descriptor_size),
                           size - kHead - descriptor_size);
    Write("game/packs/p.tpd", pack);
    Write("game/packs/p.tpi", descriptor);
    if ((choice & 1) != 0) {  // a writable-drive copy: its checksums are listed nowhere
      Write("cache/utility/packs/p.tpd", pack);
      Write("cache/utility/packs/p.tpi", descriptor);
    }
    vdk::guest::WriteString(kStrings, "d:\\packs\\p.tpd", 64);
    uint32_t pool = 0;
    if ((choice & 2) != 0) {
      const uint32_t channel = (choice >> 2) & 0x0F;
      pool = channel / 2;
      geometry::LoadTexturePackForChannel(kStrings, channel);
    } else {
      geometry::LoadTexturePack(kStrings, choice & 1);
    }
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    tavo::fuzz::HeapChecks::AfterStep(heap);
    CheckBindings(geometry::GetTexturePoolStart(pool), pack.size());
    for (uint32_t i = 0; i < kTextures; ++i) {
      const vdk::GuestPtr<resources::TextureRecord> t(records_[i]);
      if (t->texture != 0 && heap.IsLive(t->texture)) heap.Free(t->texture);
      t->texture = 0;
    }
    for (uint32_t p = 0; p < geometry::kPoolCount; ++p) {
      geometry::ResetTexturePool(p);
      geometry::ResetChannelPool(p);
    }
    geometry::kTexturePoolWords->shared_pack_loaded = 0;
    checks_.AfterRun(heap);
  }

 private:
  static void FatalError(uint32_t) {}
  static uint32_t RootPath() { return kRootPath; }

  void Write(const std::string& relative, const std::string& bytes) {
    std::ofstream out(folder_.path() / relative, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  // Every bound texture's levels lie inside the pack's data, read to the start of its pool.
  void CheckBindings(uint32_t block, size_t data_size) {
    for (uint32_t i = 0; i < kTextures; ++i) {
      const vdk::GuestPtr<resources::TextureRecord> t(records_[i]);
      if (t->texture == 0) continue;
      const std::optional<vdk::graphics::TextureLayout> layout =
          vdk::graphics::LayoutOf(t->texture);
      FuzzCheck(layout.has_value(), "a bound header describes a texture");
      const uint32_t level = vdk::graphics::LevelAddress(t->texture, 0);
      FuzzCheck(
          level >= block && static_cast<uint64_t>(level) + layout->base_size <= block + data_size,
          "a bound texture's data lies in its pack");
      for (uint32_t l = 1; l < layout->levels; ++l) {
        const uint32_t mip = vdk::graphics::LevelAddress(t->texture, l);
        FuzzCheck(mip >= block && static_cast<uint64_t>(mip) + layout->level[l].size <=
                                      static_cast<uint64_t>(block) + data_size,
                  "a bound texture's mips lie in its pack");
      }
    }
  }

  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::TempFolder folder_;
  tavo::fuzz::HeapChecks checks_;
  uint32_t records_[kTextures] = {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TexturePackWorld world;
  world.Run(data, size);
  return 0;
}
