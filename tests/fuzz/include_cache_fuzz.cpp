// The shader include-file cache on any folder tree and any requests: the input is a list of steps
// that make files, folders and links back up the tree below the shader folder, and requests of
// any bytes through the include handler, the look-up, the load and the preload (a step's top bit
// puts the shader folder's path before its name). Every step ends; every cached name fits the
// name buffer and is folded; every entry is a live block whose bytes hold its size; the handler
// hands out a file or nothing and writes only its two out words; every entry and its bytes are
// freed at the end, with the guest heap in checking mode (fuzz_heap_checks.h).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "frontend/movie/movie_api.h"
#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "render/parameters/parameters_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace parameters = tavo::render::parameters;

constexpr uint32_t kDataRoot = 0x82C00000;
constexpr uint32_t kName = 0x82C00100;
constexpr uint32_t kNameCapacity = 0x1100;
constexpr uint32_t kOut = 0x82C01400;  // the data word, then the size word
constexpr uint32_t kGuardBytes = 0x40;
constexpr uint8_t kGuardByte = 0xA5;
constexpr char kFolderPrefix[] = "game:\\shaders\\";

constexpr size_t kMaxSteps = 48;
constexpr size_t kMaxContent = 4096;
constexpr size_t kMaxDepth = 6;

uint32_t CopyDataRoot(uint32_t buffer) {
  if (buffer == 0) return kDataRoot;
  vdk::guest::WriteString(buffer, "game:\\", 16);
  return buffer;
}

// Reads the input front to back; past its end every read gives zeros.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Bytes(size_t count) {
    const size_t n = std::min(count, size_ - std::min(at_, size_));
    std::string bytes(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return bytes;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A relative host path below the shader folder made of the bytes: letters, digits and dots in
// components that are never "." or "..", at most kMaxDepth of them.
std::filesystem::path TreePath(const std::string& bytes) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789._";
  std::filesystem::path path;
  std::string component;
  size_t depth = 0;
  auto flush = [&] {
    if (!component.empty() && component != "." && component != ".." && depth < kMaxDepth) {
      path /= component;
      ++depth;
    }
    component.clear();
  };
  for (const char c : bytes) {
    const auto u = static_cast<uint8_t>(c);
    if (u % 8 == 0) {
      flush();
    } else {
      component += kChars[u % (sizeof(kChars) - 1)];
    }
  }
  flush();
  return path;
}

class IncludeCacheWorld {
 public:
  IncludeCacheWorld() {
    vdk::guest::WriteString(kDataRoot, "game:\\", 16);
    vdk::runtime::WriteFunctionTable(guest_.base(), tavo::frontend::movie::kCopyDataRootPath.kAddress,
                                     vdk::guest::HostFunction<&CopyDataRoot>());
    vdk::files::DataRoots roots;
    roots.game_data = top_.path() / "game";
    vdk::files::FileSystem::Get().Configure(roots);
  }
  ~IncludeCacheWorld() { vdk::files::FileSystem::Get().Configure({}); }
  IncludeCacheWorld(const IncludeCacheWorld&) = delete;
  IncludeCacheWorld& operator=(const IncludeCacheWorld&) = delete;

  void Run(const uint8_t* data, size_t size) {
    const std::filesystem::path folder = top_.path() / "game/shaders";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    Input input(data, size);
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    for (size_t step = 0; step < kMaxSteps && !input.empty(); ++step) {
      const uint8_t op = input.Byte();
      const std::string argument = input.Bytes(input.Byte());
      switch (op % 7) {
        case 0: {  // a file
          const std::filesystem::path path = folder / TreePath(argument);
          const size_t length = (size_t{input.Byte()} << 8 | input.Byte()) % (kMaxContent + 1);
          const std::string content = input.Bytes(length);
          std::filesystem::create_directories(path.parent_path(), ignored);
          std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
          break;
        }
        case 1:  // a folder
          std::filesystem::create_directories(folder / TreePath(argument), ignored);
          break;
        case 2: {  // a folder that leads back to itself or to its parent
          const std::filesystem::path path = folder / TreePath(argument);
          std::filesystem::create_directories(path.parent_path(), ignored);
          std::filesystem::create_directory_symlink((op & 8) != 0 ? ".." : ".", path, ignored);
          break;
        }
        default:
          Request(op, argument);
          break;
      }
      tavo::fuzz::HeapChecks::AfterStep(heap);
    }
    CheckCache(heap);
    parameters::ClearIncludeFileCache();
    heap_checks_.AfterRun(heap);
    FuzzCheck(heap.Stats().live_blocks == 0, "every entry and its bytes freed");
  }

 private:
  void Request(uint8_t op, const std::string& argument) {
    uint8_t* const base = guest_.base();
    const std::string name = ((op & 0x80) != 0 ? kFolderPrefix : "") + argument;
    vdk::guest::WriteString(kName, name, kNameCapacity);
    switch (op % 7) {
      case 3: {
        for (uint32_t a = kOut - kGuardBytes; a < kOut + 8 + kGuardBytes; ++a)
          vdk::mem::Store8(base, a, kGuardByte);
        const uint32_t result = parameters::OpenIncludeFile(0, 0, kName, 0, kOut, kOut + 4);
        const uint32_t bytes = vdk::mem::Load32(base, kOut);
        const uint32_t count = vdk::mem::Load32(base, kOut + 4);
        if (result == 0) {
          FuzzCheck(count == 0 || (bytes != 0 && vdk::heap::ProcessHeap()->IsLive(bytes) &&
                                   vdk::heap::ProcessHeap()->Size(bytes) >= count),
                    "handed-out bytes hold their count");
        } else {
          FuzzCheck(result == parameters::kIncludeNotOpened && bytes == 0 && count == 0,
                    "nothing handed out for a file not had");
        }
        for (uint32_t a = kOut - kGuardBytes; a < kOut + 8 + kGuardBytes; ++a) {
          if (a < kOut || a >= kOut + 8)
            FuzzCheck(vdk::mem::Load8(base, a) == kGuardByte, "only the two out words written");
        }
        break;
      }
      case 4:
        parameters::GetIncludeFile(0, kName);
        break;
      case 5:
        parameters::LoadIncludeFile(0, kName);
        break;
      default:
        parameters::PreloadIncludeDirectory(0, kName);
        break;
    }
  }

  static void CheckCache(vdk::heap::GuestHeap& heap) {
    for (const parameters::CachedIncludeFile& file : parameters::CachedIncludeFiles()) {
      FuzzCheck(file.name.size() < parameters::kIncludeNameCapacity, "a name fits its buffer");
      for (const char c : file.name) FuzzCheck(c < 'A' || c > 'Z', "a name is folded");
      if (file.entry == 0) continue;
      FuzzCheck(heap.IsLive(file.entry), "an entry is a live block");
      const vdk::GuestPtr<parameters::IncludeFileEntry> entry(file.entry);
      const uint32_t bytes = entry->bytes;
      if (bytes != 0) {
        FuzzCheck(heap.IsLive(bytes) && heap.Size(bytes) >= entry->size,
                  "an entry's bytes hold its size");
      }
    }
  }

  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::TempFolder top_{"tavo_fuzz_include_cache_"};
  tavo::fuzz::HeapChecks heap_checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IncludeCacheWorld world;
  world.Run(data, size);
  return 0;
}
