// One save, ratio in one run: WriteSaveGameContent of a 4096-byte save buffer over the previous
// save on a temporary user data folder, through the content layer (the package staged, its file
// written through the file layer, the stage's files and folder synced, the folders swapped by
// rename, the display name written beside and renamed), against the same 4104 bytes written
// beside the previous file on the host, synced, renamed over it and the folder synced.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/system/content.h>

#include "frontend/menus/storage_records.h"
#include "frontend/services/save_content_api.h"
#include "frontend/services/signin_api.h"
#include "guest_pair_bench.h"

namespace {

namespace fs = std::filesystem;
namespace services = tavo::frontend::services;

constexpr uint32_t kSaveBytes = 4096;
constexpr uint32_t kName = 0x82CA0000;
constexpr uint32_t kData = 0x82CA1000;

// The host side: the bytes beside the file, synced, renamed over it, the folder synced.
bool WriteBesideAndRename(const fs::path& folder, const std::vector<uint8_t>& bytes) {
  const fs::path fresh = folder / "SAVE0.new";
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ok = ::fsync(fd) == 0 && ok;
  ::close(fd);
  std::error_code ec;
  fs::rename(fresh, folder / "SAVE0", ec);
  const int dir = ::open(folder.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
  if (dir >= 0) {
    ok = ::fsync(dir) == 0 && ok;
    ::close(dir);
  }
  return ok && !ec;
}

void SaveThroughLayerVsHostRename(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(16);
  std::random_device random;
  const fs::path top = fs::temp_directory_path() / ("tavo_bench_save_" + std::to_string(random()));
  fs::create_directories(top / "user");
  fs::create_directories(top / "game");
  fs::create_directories(top / "host");
  vdk::files::DataRoots roots;
  roots.game_data = top / "game";
  roots.user_data = top / "user";
  vdk::files::FileSystem::Get().Configure(roots);
  vdk::system::ResetContentForTesting();
  services::SignInConsole console;
  console.get_signin_state = [](uint32_t) { return 1u; };
  services::SetSignInConsole(std::move(console));
  tavo::frontend::menus::kStorageState->device_id = vdk::system::kSaveDeviceId;
  vdk::guest::WriteString(kName, "SAVE0", 16);

  std::vector<uint8_t> file(8 + kSaveBytes);
  std::memcpy(file.data(), "AAAA", 4);
  file[6] = kSaveBytes >> 8;
  for (uint32_t i = 0; i < kSaveBytes; ++i) {
    file[8 + i] = static_cast<uint8_t>(i * 13 + 7);
    *vdk::guest::HostOf(kData + i) = file[8 + i];
  }
  bool layer_ok = true;
  bool host_ok = true;
  tavo::bench::TimePair(
      state, 1, [&] { host_ok = WriteBesideAndRename(top / "host", file) && host_ok; },
      [&] { layer_ok = services::WriteSaveGameContent(kData, kSaveBytes, kName, 0) && layer_ok; },
      "host_ns", "layer_ns");
  std::error_code ec;
  const bool same = fs::file_size(top / "user/content/saves/SAVE0/SAVE0", ec) == file.size() &&
                    fs::file_size(top / "host/SAVE0", ec) == file.size();
  services::SetSignInConsole({});
  vdk::system::ResetContentForTesting();
  vdk::files::FileSystem::Get().Configure({});
  fs::remove_all(top, ec);
  if (!layer_ok || !host_ok || !same) state.SkipWithError("a save failed");
}
BENCHMARK(SaveThroughLayerVsHostRename)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
