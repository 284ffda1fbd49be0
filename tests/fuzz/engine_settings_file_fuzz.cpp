// The settings file readers on any file: the input's first bytes choose the output size, the
// section and the key, the rest is the file, written where the readers look (the utility drive of
// a fresh temporary folder). Every string the readers get and every output is a checking-heap
// block of exactly its size, so no read or write may pass a block; the line reader must end
// within the file's bytes.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include <vdk/guest/guest.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/kernel/exports_objects.h>

#include "engine/game/game_api.h"
#include "fuzz_checked_world.h"
#include "fuzz_target.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace game = tavo::engine::game;

constexpr std::string_view kSections[] = {"Video", "", "Startup", "[Video]", "Video;"};
constexpr std::string_view kKeys[] = {"Width", "", "W", "=", ";", "[", "Width=640"};

class SettingsFileWorld : public tavo::fuzz::CheckedGuestWorld {
 public:
  SettingsFileWorld() {
    std::random_device random;
    top_ = std::filesystem::temp_directory_path() /
           ("tavo_settings_fuzz_" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(top_ / "game");
    std::filesystem::create_directories(top_ / "cache");
    vdk::files::DataRoots roots;
    roots.game_data = top_ / "game";
    roots.cache = top_ / "cache";
    vdk::files::FileSystem::Get().Configure(roots);
    FuzzCheck(vdk::files::FileSystem::Get().MountUtilityDrive() == vdk::files::kStatusSuccess,
              "the utility drive");
    for (const auto& [address, text] :
         {std::pair<uint32_t, const char*>{0x82874CF0, "["}, {0x82874CF4, "]"},
          {0x82874CF8, "["}, {0x82874CFC, "]"}, {0x82874D00, "%d"}}) {
      std::memcpy(vdk::guest::HostOf(address), text, std::strlen(text) + 1);
    }
  }
  ~SettingsFileWorld() {
    vdk::files::FileSystem::Get().Configure({});
    std::error_code ec;
    std::filesystem::remove_all(top_, ec);
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    const uint32_t out_size = byte() * 4u;
    const uint8_t choice = byte();
    const std::string_view file(reinterpret_cast<const char*>(data + at), size - at);
    {
      std::ofstream out(top_ / "cache" / "utility" / "st.ini", std::ios::binary | std::ios::trunc);
      out.write(file.data(), static_cast<std::streamsize>(file.size()));
    }
    const uint32_t section = Text(heap, kSections[choice % std::size(kSections)]);
    const uint32_t key = Text(heap, kKeys[(choice / 8) % std::size(kKeys)]);
    const uint32_t fallback = Text(heap, "dflt");
    const uint32_t path = Text(heap, "z:\\st.ini");
    // The output block is exactly as big as the reader may write (255 bytes at most).
    const uint32_t written = out_size > 254 ? 255 : out_size;
    const uint32_t out = heap.Allocate(written == 0 ? 1 : written);
    FuzzCheck(out != 0, "the output block");
    game::kGetProfileString(section, key, fallback, out, out_size, path);
    if (written != 0) {
      FuzzCheck(std::memchr(vdk::guest::HostOf(out), 0, written) != nullptr,
                "the output is terminated");
    }
    game::kGetProfileInt(section, key, -5, path);

    // Every line, one by one: each call that stores a line reads at least one byte.
    const uint32_t line = heap.Allocate(256);
    FuzzCheck(line != 0, "the line block");
    const uint32_t handle = vdk::files::CreateFileA(path, vdk::files::kGenericRead, 1, 0,
                                                    vdk::files::kOpenExisting, 0, 0);
    FuzzCheck(handle != 0xFFFFFFFFu, "the file opens");
    size_t lines = 0;
    while (game::kReadProfileLine(handle, line) == 0) {
      FuzzCheck(++lines <= file.size(), "the lines end with the file");
      FuzzCheck(std::memchr(vdk::guest::HostOf(line), 0, 256) != nullptr, "the line is terminated");
    }
    vdk::kernel::CloseHandle(handle);

    for (const uint32_t block : {section, key, fallback, path, out, line}) {
      FuzzCheck(heap.Free(block), "a block of the run is live");
    }
    checks_.AfterRun(heap);
  }

 private:
  static uint32_t Text(vdk::heap::GuestHeap& heap, std::string_view text) {
    const uint32_t block = heap.Allocate(static_cast<uint32_t>(text.size() + 1));
    FuzzCheck(block != 0, "a text block");
    std::memcpy(vdk::guest::HostOf(block), text.data(), text.size());
    *vdk::guest::HostOf(block + static_cast<uint32_t>(text.size())) = 0;
    return block;
  }

  std::filesystem::path top_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<SettingsFileWorld>(data, size);
}
