// The shader cache file reader on any file, as the vertex cache and, by the first byte, also as
// the pixel cache: it ends, keeps every name within its bound, holds microcode blocks of the
// records' sizes, writes caches that read back as they were, creates the renderer's shaders from
// what it read, writes nothing next to the shader tables, closes what it opened and frees every
// entry, with the guest heap in checking mode (fuzz_heap_checks.h).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_quiet.h"
#include "render/parameters/parameters_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace parameters = tavo::render::parameters;

// The shader tables (0x829A3ED0, three of 512 bytes) and the external slots (0x82CDE600, 20
// bytes), each with guard bytes around it.
struct SlotRange {
  uint32_t first;
  uint32_t end;
};
constexpr SlotRange kSlotRanges[] = {{0x829A3ED0, 0x829A3ED0 + 3 * 512},
                                     {0x82CDE600, 0x82CDE600 + 20}};
constexpr uint32_t kGuardBytes = 0x100;
constexpr uint32_t kDirectory = 0x82C00000;
constexpr uint32_t kWrittenDirectory = 0x82C00040;
constexpr uint8_t kGuardByte = 0xA5;

class ShaderCacheWorld {
 public:
  ShaderCacheWorld() {
    vdk::guest::WriteString(kDirectory, "game:\\shaders", 0x40);
    vdk::guest::WriteString(kWrittenDirectory, "cache:\\shaders", 0x40);
    vdk::files::DataRoots roots;
    roots.game_data = top_.path() / "game";
    roots.cache = top_.path() / "cache";
    std::filesystem::create_directories(roots.game_data / "shaders");
    std::filesystem::create_directories(roots.cache / "utility/shaders");
    vdk::files::FileSystem::Get().Configure(roots);
    FuzzCheck(vdk::files::FileSystem::Get().MountUtilityDrive() == vdk::files::kStatusSuccess,
              "the utility drive");
  }
  ~ShaderCacheWorld() { vdk::files::FileSystem::Get().Configure({}); }
  ShaderCacheWorld(const ShaderCacheWorld&) = delete;
  ShaderCacheWorld& operator=(const ShaderCacheWorld&) = delete;

  void Read(const uint8_t* data, size_t size) {
    uint8_t* const base = guest_.base();
    for (const SlotRange& r : kSlotRanges) {
      for (uint32_t a = r.first - kGuardBytes; a < r.end + kGuardBytes; ++a)
        vdk::mem::Store8(base, a, a < r.first || a >= r.end ? kGuardByte : 0);
    }
    const std::filesystem::path folder = top_.path() / "game/shaders";
    Write(folder / "vertex_shaders.cache", data, size);
    const std::filesystem::path pixel = folder / "pixel_shaders.cache";
    if (size > 0 && (data[0] & 1) != 0) {
      Write(pixel, data, size);
    } else {
      std::filesystem::remove(pixel);
    }
    parameters::LoadShaderCaches(0, kDirectory);
    CheckCaches();
    // What was read, written and read again is what was read.
    const std::vector<Shader> read = Snapshot();
    parameters::SaveShaderCaches(0, kWrittenDirectory);
    parameters::ClearShaderCaches();
    parameters::LoadShaderCaches(0, kWrittenDirectory);
    FuzzCheck(Snapshot() == read, "the written caches read back as they were");
    parameters::CreateRendererShaders(0, 0);
    for (const SlotRange& r : kSlotRanges) {
      for (uint32_t a = r.first - kGuardBytes; a < r.end + kGuardBytes; ++a) {
        if (a < r.first || a >= r.end) {
          FuzzCheck(vdk::mem::Load8(base, a) == kGuardByte, "no write next to the shader tables");
        }
      }
    }
    // The objects made go back to the layer.
    for (const SlotRange& r : kSlotRanges) {
      for (uint32_t a = r.first; a < r.end; a += 4) {
        const uint32_t object = vdk::mem::Load32(base, a);
        if (object != 0) vdk::graphics::Release(object);
      }
    }
    parameters::ClearShaderCaches();
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    heap_checks_.AfterRun(heap);
    FuzzCheck(heap.Stats().live_blocks == 0, "every entry, microcode and FILE record freed");
  }

 private:
  static void Write(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  struct Shader {
    parameters::ShaderStage stage;
    std::string name;
    uint32_t crc;
    std::string microcode;
    bool operator==(const Shader&) const = default;
  };
  static std::vector<Shader> Snapshot() {
    std::vector<Shader> shaders;
    for (const parameters::ShaderStage stage :
         {parameters::ShaderStage::kVertex, parameters::ShaderStage::kPixel}) {
      for (const parameters::CachedShader& shader : parameters::CachedShaders(stage)) {
        const vdk::GuestPtr<parameters::ShaderCacheEntry> entry(shader.entry);
        const uint32_t size = entry->microcode_size;
        const auto* bytes = reinterpret_cast<const char*>(vdk::guest::HostOf(entry->microcode));
        shaders.push_back({stage, shader.name, entry->source_crc,
                           size != 0 ? std::string(bytes, size) : std::string()});
      }
    }
    return shaders;
  }

  // Each name within its bound, each entry with a microcode block of its size.
  void CheckCaches() {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    for (const parameters::ShaderStage stage :
         {parameters::ShaderStage::kVertex, parameters::ShaderStage::kPixel}) {
      for (const parameters::CachedShader& shader : parameters::CachedShaders(stage)) {
        FuzzCheck(shader.name.size() < parameters::kShaderNameCapacity, "a name is bounded");
        const vdk::GuestPtr<parameters::ShaderCacheEntry> entry(shader.entry);
        FuzzCheck(heap.IsLive(shader.entry), "an entry is a live block");
        const uint32_t microcode = entry->microcode;
        FuzzCheck(microcode != 0 || entry->microcode_size == 0, "microcode for a size");
        if (microcode != 0) {
          FuzzCheck(heap.IsLive(microcode) && heap.Size(microcode) >= entry->microcode_size,
                    "the microcode block holds its size");
        }
      }
    }
  }

  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::TempFolder top_{"tavo_fuzz_shader_cache_"};
  tavo::fuzz::HeapChecks heap_checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ShaderCacheWorld world;
  world.Read(data, size);
  return 0;
}
